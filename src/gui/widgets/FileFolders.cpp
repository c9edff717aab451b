/*
 * Keeps one folder per FileKind in a function-static array indexed by the enum value, holding the
 * absolute folder of the last file chosen.
 */
#include "gui/widgets/FileFolders.hpp"

#include <QFileInfo>
#include <array>

namespace tq520 {

namespace {

std::array<QString, 5>& folders() {
  static std::array<QString, 5> f;
  return f;
}

}  // namespace

QString last_folder(FileKind kind) { return folders()[static_cast<std::size_t>(kind)]; }

void remember_folder(FileKind kind, const QString& file) {
  if (file.isEmpty()) return;
  folders()[static_cast<std::size_t>(kind)] = QFileInfo(file).absolutePath();
}

}  // namespace tq520
