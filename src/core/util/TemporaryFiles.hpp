#pragma once
// What interrupted saves leave behind, and how it is cleared away.
#include <filesystem>

namespace tq520 {

// Removes what an earlier, interrupted save of target left beside it: the temporary
// files of write_file_atomic, found by their name alone (target's name, ".tmp" and one
// to nine digits) and only those older than this process, so that a write in progress
// is never touched. Every save does it for its own target; call it at start for the
// files a program will save. Nothing else is removed, and a failure is no error.
void remove_stale_temporaries(const std::filesystem::path& target);

}  // namespace tq520
