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

// The folder's entries hold a rename: flush them too. A folder that cannot be opened
// or flushed (some file systems refuse) leaves the rename done, as the system's own
// tools do.
void flush_folder_of(const std::filesystem::path& file) {
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

bool write_new_file_durably(const std::filesystem::path& file, std::string_view bytes,
                            const std::filesystem::path& like, std::string& error) {
  struct stat model {};
  const bool hasModel = !like.empty() && ::stat(like.c_str(), &model) == 0;
  // Owner-only while the bytes go in when there is a model: a 0600 file's contents are
  // never readable by others, not even for a moment.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        hasModel ? 0600 : 0666);
  if (fd < 0) {
    error = errno_text(errno);
    return false;
  }
  if (hasModel) {
    // Owner first (a change of owner may clear the set-id bits), then the mode. Only
    // the superuser may give a file away, and some file systems keep no modes: the
    // file then stays as the system made it, which is no reason to refuse the save.
    (void)::fchown(fd, model.st_uid, model.st_gid);
    (void)::fchmod(fd, model.st_mode & 07777);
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
  flush_folder_of(to);
  return true;
}

bool rename_file_new_durably(const std::filesystem::path& from, const std::filesystem::path& to,
                             bool& exists, std::string& error) {
  exists = false;
  // A hard link is made only when the name is free, with no moment in which another
  // file of that name could be replaced.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    flush_folder_of(to);
    return true;
  }
  const int err = errno;
  if (err == EEXIST) {
    exists = true;
    error = errno_text(err);
    return false;
  }
  // File systems without hard links (FAT, some network shares): look, then rename.
  if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK) {
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
      exists = true;
      error = errno_text(EEXIST);
      return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
      error = errno_text(errno);
      return false;
    }
    flush_folder_of(to);
    return true;
  }
  error = errno_text(err);
  return false;
}

bool link_file(const std::filesystem::path& existing, const std::filesystem::path& second,
               std::string& error) {
  if (::link(existing.c_str(), second.c_str()) == 0) return true;
  error = errno_text(errno);
  return false;
}

}  // namespace tq520::detail
