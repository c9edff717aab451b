#pragma once
// Files as the whole product reads and writes them: UTF-8 paths, whole-file reads,
// and the one durable, atomic way to replace a file.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tq520 {

// Paths and names are UTF-8 text in the product; these convert on every platform.
std::filesystem::path utf8_path(std::string_view text);
std::string path_utf8(const std::filesystem::path& path);

// The whole contents of a file, or nothing with error saying why (a missing file,
// a folder, a read error, or a file too large to hold).
std::optional<std::string> read_whole_file(const std::filesystem::path& file,
                                           std::string* error = nullptr);

// Replaces target with bytes so that a crash or a power cut leaves either the old
// file or the new one, never an empty or half file: the bytes go to a temporary file
// beside target, which is flushed to the disk, renamed over target, and then the
// folder itself is flushed. The new file keeps the mode bits (and the owner, where the
// system allows) of the file it replaces; a symbolic link stays a link and the file it
// names is replaced. On failure target is untouched, the temporary file is removed and
// error names the file and the reason.
bool write_file_atomic(const std::filesystem::path& target, std::string_view bytes,
                       std::string* error = nullptr);

// Replaces several files as one step: every new file is written and flushed before
// any target is replaced, and when a later target cannot be replaced the earlier
// ones get their old contents back (or are removed when they did not exist), so the
// files always come from the same save.
bool write_files_atomic(const std::vector<std::pair<std::filesystem::path, std::string_view>>& files,
                        std::string* error = nullptr);

// The name keep_damaged_copy gives the next copy of file: file + ".bak" when that is
// free, otherwise file + ".bak.1", ".bak.2", ... the first free one. A window that
// opened a damaged file names it when it says that a save keeps a copy.
std::filesystem::path damaged_copy_name(const std::filesystem::path& file);

// Copies a file that could not be read beside it under damaged_copy_name(file), so the
// next save does not destroy what it held. The copy is written atomically and never
// replaces an older copy. copy receives its name (empty when file does not exist, which
// leaves nothing to keep). Returns false (with the reason) when the copy fails.
bool keep_damaged_copy(const std::filesystem::path& file, std::string* error = nullptr,
                       std::filesystem::path* copy = nullptr);

// The steps of a durable replace, named for fault injection in tests.
// Link: a file about to be replaced gets a second name to put it back by (a file
// system without hard links fails there, and the file is read instead).
enum class WriteStage { Create, Write, Flush, Replace, Link };

// A test seam: when set, it is asked before each stage of every durable write and
// may return a reason (e.g. "No space left on device") to make that stage fail as
// the system would. Empty in the product.
using WriteFaultHook =
    std::function<std::optional<std::string>(const std::filesystem::path& file, WriteStage stage)>;
void set_write_fault_hook(WriteFaultHook hook);

}  // namespace tq520
