#include "core/platform/ReadFile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq520 {

WholeFileRead read_whole_regular_file(const std::filesystem::path& file, void* (*allocate)(std::size_t),
                                      void (*release)(void*)) {
  using Outcome = WholeFileRead::Outcome;
  WholeFileRead r;
  // Not blocking: a pipe of that name would otherwise wait for a writer. A regular file
  // reads the same either way.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    r.outcome = (errno == ENOENT || errno == ENOTDIR) ? Outcome::Missing : Outcome::Failed;
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    r.outcome = Outcome::NotAFile;
    return r;
  }
  if (st.st_size < 0 || st.st_size >= (off_t{1} << 40)) {
    ::close(fd);
    return r;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  char* data = nullptr;
  if (size > 0) {
    data = static_cast<char*>(allocate(size));
    if (!data) {
      ::close(fd);
      return r;
    }
  }
  // Up to the size, then one byte more, which must find the end.
  std::size_t done = 0;
  char extra = 0;
  bool whole = false;
  for (;;) {
    const bool atSize = done == size;
    const ssize_t n = atSize ? ::read(fd, &extra, 1) : ::read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (atSize) {
      whole = n == 0;
      break;
    }
    if (n == 0) break;  // shorter than its size said
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (!whole) {
    if (data) release(data);
    return r;
  }
  r.outcome = Outcome::Read;
  r.data = data;
  r.size = size;
  return r;
}

}  // namespace tq520
