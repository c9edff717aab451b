#pragma once
// The folder each kind of file was last chosen in, so that the next file dialog for
// that kind starts there (for this run of the program).
#include <QString>

namespace tq520 {

enum class FileKind { Table, DeviceList, FrameLog, MemoryFile, Picture };

// The folder of the last file chosen for kind; empty before the first (the dialog then
// starts where it always does).
QString last_folder(FileKind kind);
// Remembers the folder of file, chosen in a dialog for kind; an empty name changes nothing.
void remember_folder(FileKind kind, const QString& file);

}  // namespace tq520
