// Durable file replace on POSIX systems: fsync the new file, rename, fsync the folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/platform/DurableFile.hpp"

namespace tq520::detail {

namespace {
std::string errno_text(int err) { return std::strerror(err); }
}  // namespace

bool write_new_file_durably(const std::filesystem::path& file, std::string_view bytes,
                            std::string& error) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno_text(errno);
    return false;
  }
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno_text(errno);
      ::close(fd);
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    error = errno_text(errno);
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    error = errno_text(errno);
    return false;
  }
  return true;
}

bool replace_file_durably(const std::filesystem::path& from, const std::filesystem::path& to,
                          std::string& error) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    error = errno_text(errno);
    return false;
  }
  // The rename lives in the folder's entries: flush them too. A folder that cannot be
  // opened or flushed (some file systems refuse) leaves the rename done, as the
  // system's own tools do.
  std::filesystem::path dir = to.parent_path();
  if (dir.empty()) dir = ".";
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace tq520::detail
