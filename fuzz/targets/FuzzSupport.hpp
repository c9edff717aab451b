#pragma once
// Pieces shared by the fuzz targets: a scratch folder per process, removed at exit, (in memory where the
// system offers one), splitting one input into several files, and the choice of the inputs
// that run a target's costly checks.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <random>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tq520::fuzz {

inline const std::filesystem::path& scratch_dir() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
    auto d = base / ("tq520-fuzz-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(d, ec);
    return d;
  }();
  // Registered once dir is made, so it runs before dir is destroyed (atexit functions
  // and destructors of statics run in the reverse order of their registration).
  static const bool removedAtExit = [] {
    std::atexit([] { std::error_code ignore; std::filesystem::remove_all(scratch_dir(), ignore); });
    return true;
  }();
  (void)removedAtExit;
  return dir;
}

// Writes the bytes as the file's whole content, unbuffered: a C++ file stream (its
// buffer and locale) costs more to open than many a reader's whole run on a small input,
// and even C's files allocate a buffer and a lock each time.
inline void put_file(const std::filesystem::path& file, std::string_view bytes) {
#if defined(_WIN32)
  std::FILE* out = _wfopen(file.c_str(), L"wb");
  if (!out) return;
  std::setvbuf(out, nullptr, _IONBF, 0);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
#else
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
#endif
}

// A file the target writes on every input, written only when its content changes (a
// mutation mostly changes one of several files) or when it was taken away.
class KeptFile {
 public:
  explicit KeptFile(std::filesystem::path file) : file_(std::move(file)) {}
  void put(std::string_view bytes) {
    if (present_ && bytes == content_) return;
    put_file(file_, bytes);
    content_.assign(bytes);
    present_ = true;
  }
  void remove() {
    std::error_code ignore;
    std::filesystem::remove(file_, ignore);
    present_ = false;
  }
  const std::filesystem::path& path() const { return file_; }

 private:
  std::filesystem::path file_;
  std::string content_;
  bool present_ = false;
};

// Splits input at each occurrence of the separator into at most n parts (the last part
// keeps any further separators); missing parts are absent (not empty) files.
inline std::vector<std::string_view> split_input(const std::uint8_t* data, std::size_t size,
                                                 std::string_view separator, std::size_t n) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < n) {
    const std::size_t at = in.find(separator);
    if (at == std::string_view::npos) break;
    parts.push_back(in.substr(0, at));
    in.remove_prefix(at + separator.size());
  }
  parts.push_back(in);
  return parts;
}

// Set by the replay of kept inputs in the tests: every input runs every check there.
inline bool check_every_input = false;

// Whether this input runs the target's costly property checks (save and read back,
// compile and inspect), which would otherwise take most of the fuzzer's time: one input
// in `share`, chosen by a hash of the input's size and of up to 256 of its bytes spread
// over it. The choice depends on the bytes alone, so an input that fails a check fails
// it again whenever it is run.
inline bool run_costly_checks(const std::uint8_t* data, std::size_t size, std::uint32_t share) {
  if (check_every_input || share <= 1) return true;
  std::uint64_t h = 14695981039346656037ull ^ size;
  const std::size_t step = size / 256 + 1;
  for (std::size_t i = 0; i < size; i += step) h = (h ^ data[i]) * 1099511628211ull;
  h ^= h >> 29;
  return h % share == 0;
}

}  // namespace tq520::fuzz
