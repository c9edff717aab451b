#pragma once
// Reading a whole file in the fewest system calls: the project files are read on every
// compilation, and looking a file up by its name again for its type and its size costs
// as much as reading a small one.
#include <cstddef>
#include <filesystem>

namespace tq520 {

struct WholeFileRead {
  enum class Outcome {
    Read,      // data holds the file's `size` bytes (null when the file is empty)
    Missing,   // nothing of that name
    NotAFile,  // a folder or a device
    Failed,    // anything else: ask again the ordinary way, which says why
  };
  Outcome outcome = Outcome::Failed;
  void* data = nullptr;  // from the caller's allocate; the caller frees it
  std::size_t size = 0;
};

// Opens the file once and reads it whole into one block of allocate(size); on any outcome
// but Read nothing is left allocated (release frees a block it gave up on). A file that
// grows or shrinks while it is read is Failed.
WholeFileRead read_whole_regular_file(const std::filesystem::path& file, void* (*allocate)(std::size_t),
                                      void (*release)(void*));

}  // namespace tq520
