#pragma once
// The operating system's calls behind a durable file replace: write a new file and
// flush it to the disk, rename it over another, flush a folder's entries.
#include <filesystem>
#include <string>
#include <string_view>

namespace tq520::detail {

// Creates file (which must not exist), writes bytes and flushes them to the disk.
// On failure error holds the system's reason and the partial file may remain.
bool write_new_file_durably(const std::filesystem::path& file, std::string_view bytes,
                            std::string& error);

// Renames from over to (replacing it) with the rename itself made durable.
bool replace_file_durably(const std::filesystem::path& from, const std::filesystem::path& to,
                          std::string& error);

}  // namespace tq520::detail
