/*
 * Reads one whole regular file into a buffer from allocate, which the caller then owns and frees
 * with release. Any failure after allocating releases the buffer here. The outcome is set only for
 * Missing, NotAFile and Read; any other failure returns it at its default. An empty file is Read
 * with a null buffer.
 */
#include "core/platform/ReadFile.hpp"

#include <fstream>
#include <system_error>

namespace tq520 {

WholeFileRead read_whole_regular_file(const std::filesystem::path& file, void* (*allocate)(std::size_t),
                                      void (*release)(void*)) {
  namespace fs = std::filesystem;
  using Outcome = WholeFileRead::Outcome;
  WholeFileRead r;
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  // This is tested before ec, so a missing file reports Missing whatever ec holds.
  if (st.type() == fs::file_type::not_found) {
    r.outcome = Outcome::Missing;
    return r;
  }
  if (ec) return r;
  if (!fs::is_regular_file(st)) {
    r.outcome = Outcome::NotAFile;
    return r;
  }
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return r;
  const std::streamoff end = in.tellg();
  // Files of 2^40 bytes or more are refused, and the stream must seek back to the start before
  // reading.
  if (end < 0 || end >= (std::streamoff{1} << 40) || !in.seekg(0)) return r;
  const auto size = static_cast<std::size_t>(end);
  char* data = nullptr;
  if (size > 0) {
    data = static_cast<char*>(allocate(size));
    if (!data) return r;
    if (!in.read(data, static_cast<std::streamsize>(size))) {
      release(data);
      return r;
    }
  }
  char extra = 0;
  // One more read must hit end of file, so a file that grew after tellg is refused.
  if (in.read(&extra, 1) || !in.eof()) {
    if (data) release(data);
    return r;
  }
  r.outcome = Outcome::Read;
  r.data = data;
  r.size = size;
  return r;
}

}  // namespace tq520
