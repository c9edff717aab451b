#pragma once
// The operating system's calls behind a durable file replace: write a new file and
// flush it to the disk, rename it over another (or beside it, never over it), flush a
// folder's entries.
#include <filesystem>
#include <string>
#include <string_view>

namespace tq520::detail {

// Creates file (which must not exist), writes bytes and flushes them to the disk.
// When like names an existing file, the new file takes its permission bits (on
// Windows its attributes) and, where the system allows, its owner and group; a file
// system that keeps no such bits is no failure. The new file is never readable by
// more users than like while its bytes are written. On failure error holds the
// system's reason and the partial file may remain.
bool write_new_file_durably(const std::filesystem::path& file, std::string_view bytes,
                            const std::filesystem::path& like, std::string& error);

// Renames from over to (replacing it) with the rename itself made durable.
bool replace_file_durably(const std::filesystem::path& from, const std::filesystem::path& to,
                          std::string& error);

// Gives from the name to, made durable, only when no file of that name exists; then
// exists is set and nothing changes. from is gone after a success.
bool rename_file_new_durably(const std::filesystem::path& from, const std::filesystem::path& to,
                             bool& exists, std::string& error);

// Gives the existing file a second name (a hard link), which must be free. False, with
// the system's reason, where the file system has no hard links; nothing is flushed: the
// second name serves only while the program runs.
bool link_file(const std::filesystem::path& existing, const std::filesystem::path& second,
               std::string& error);

}  // namespace tq520::detail
