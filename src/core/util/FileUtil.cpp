#include "core/util/FileUtil.hpp"
#include "core/util/TemporaryFiles.hpp"

#include <algorithm>
#include <chrono>
#include <array>
#include <atomic>
#include <fstream>
#include <future>
#include <random>
#include <system_error>

#include "core/platform/DurableFile.hpp"

namespace tq520 {

namespace fs = std::filesystem;

fs::path utf8_path(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string path_utf8(const fs::path& path) {
  const std::u8string u = path.u8string();
  return std::string(u.begin(), u.end());
}

std::optional<std::string> read_whole_file(const fs::path& file, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  try {
    std::error_code ec;
    if (fs::is_directory(file, ec)) return fail(path_utf8(file) + " is a folder");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot open " + path_utf8(file));
    // In one read of the size the file has, then in blocks for whatever it has grown
    // by meanwhile: a character at a time through the stream buffer costs a tenth of the
    // time a project takes to load, and growing the string as it fills copies it again.
    std::string bytes;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!ec && size > 0 && size < (std::uintmax_t{1} << 40)) {
      bytes.resize(static_cast<std::size_t>(size));
      in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    std::array<char, 1 << 16> block;
    while (in && (in.read(block.data(), block.size()) || in.gcount() > 0))
      bytes.append(block.data(), static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return fail("cannot read " + path_utf8(file));
    return bytes;
  } catch (const std::exception&) {
    return fail("cannot read " + path_utf8(file) + ": too large to hold");
  }
}

namespace {

WriteFaultHook& fault_hook() {
  static WriteFaultHook hook;
  return hook;
}

// The reason a test wants this stage to fail with, if any.
std::optional<std::string> injected_fault(const fs::path& file, WriteStage stage) {
  const WriteFaultHook& hook = fault_hook();
  return hook ? hook(file, stage) : std::nullopt;
}

// When this process began writing files: a temporary file older than that is left by an
// earlier process, never one of our writes in progress. Time stamps may be kept in whole
// seconds (the Windows runtime's stat) or two (FAT), so a file written just after the
// start can read as older: only files older than the start by more than that count.
const fs::file_time_type kProcessStart = fs::file_time_type::clock::now() - std::chrono::seconds(3);

// target's name, ".tmp" and one to nine digits: the names temporary_beside gives.
bool is_temporary_of(const fs::path& file, const fs::path& target) {
  const std::string name = path_utf8(file.filename());
  const std::string prefix = path_utf8(target.filename()) + ".tmp";
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

fs::path temporary_beside(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  const unsigned tag = (seed + counter++ * 7919u) % 1000000000u;
  return target.parent_path() / (target.filename().native() + utf8_path(".tmp" + std::to_string(tag)).native());
}

void remove_quietly(const fs::path& file) {
  std::error_code ignore;
  fs::remove(file, ignore);
}

// The file a path names: the path itself, or for a symbolic link (a chain of them) the
// file at its end, which may not exist yet. A save goes there, so the link stays a link.
// A chain too long to follow (a loop) gives the path itself, and the save then fails
// or replaces the link as the system decides.
fs::path final_target(const fs::path& path) {
  fs::path p = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) return p;
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) return p;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return path;
}

// Writes bytes durably into a new temporary file beside the file target names (the
// end of its links); returns the temporary file's path. The new file takes the mode
// and owner of the file it will replace, or of model when one is given. Messages name
// target as the caller gave it.
std::optional<fs::path> write_temporary(const fs::path& target, std::string_view bytes,
                                        std::string& error, const fs::path& model = {}) {
  const fs::path real = final_target(target);
  std::error_code ec;
  if (fs::is_directory(real, ec)) {
    error = "cannot write " + path_utf8(target) + ": it is a folder";
    return std::nullopt;
  }
  const fs::path tmp = temporary_beside(real);
  std::string why;
  remove_stale_temporaries(real);
  if (auto f = injected_fault(target, WriteStage::Create)) {
    error = "cannot create a file beside " + path_utf8(target) + ": " + *f;
    return std::nullopt;
  }
  if (auto f = injected_fault(target, WriteStage::Write)) {
    error = "cannot write " + path_utf8(target) + ": " + *f;
    return std::nullopt;
  }
  if (auto f = injected_fault(target, WriteStage::Flush)) {
    error = "cannot write " + path_utf8(target) + ": " + *f;
    return std::nullopt;
  }
  const fs::path like = !model.empty() ? model : fs::exists(real, ec) ? real : fs::path();
  if (!detail::write_new_file_durably(tmp, bytes, like, why)) {
    remove_quietly(tmp);
    error = "cannot write " + path_utf8(target) + ": " + why;
    return std::nullopt;
  }
  return tmp;
}

bool replace(const fs::path& tmp, const fs::path& target, std::string& error) {
  std::string why;
  if (auto f = injected_fault(target, WriteStage::Replace)) {
    why = *f;
  } else if (detail::replace_file_durably(tmp, final_target(target), why)) {
    return true;
  }
  error = "cannot replace " + path_utf8(target) + ": " + why;
  return false;
}

}  // namespace

void remove_stale_temporaries(const fs::path& target) {
  if (target.filename().empty()) return;
  const fs::path real = final_target(target);
  const fs::path dir = real.parent_path().empty() ? fs::path(".") : real.parent_path();
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (!is_temporary_of(it->path(), real) || !it->is_regular_file(sec)) continue;
    const fs::file_time_type written = fs::last_write_time(it->path(), sec);
    if (!sec && written < kProcessStart) remove_quietly(it->path());
  }
}

void set_write_fault_hook(WriteFaultHook hook) { fault_hook() = std::move(hook); }

bool write_file_atomic(const fs::path& target, std::string_view bytes, std::string* error) {
  std::string why;
  const auto tmp = write_temporary(target, bytes, why);
  if (tmp && replace(*tmp, target, why)) return true;
  if (tmp) remove_quietly(*tmp);
  if (error) *error = why;
  return false;
}

namespace {

// Runs step(i) for each i below n, all at the same time: for steps that mostly wait for
// the disk, whose waits then overlap. Where no thread can be started, one after another.
template <typename Step>
void at_once(std::size_t n, const Step& step) {
  std::vector<std::future<void>> others;
  for (std::size_t i = 1; i < n; ++i) {
    try {
      others.push_back(std::async(std::launch::async, [&step, i] { step(i); }));
    } catch (const std::system_error&) {
      step(i);
    }
  }
  if (n > 0) step(0);
  for (auto& f : others) f.get();
}

}  // namespace

bool write_files_atomic(const std::vector<std::pair<fs::path, std::string_view>>& files,
                        std::string* error) {
  std::string why;
  auto fail = [&](const std::vector<fs::path>& temps) {
    for (const auto& t : temps) remove_quietly(t);
    if (error) *error = why;
    return false;
  };

  // Every file is written and flushed to the disk beside the others; the first that
  // fails, in the given order, says why.
  std::vector<std::optional<fs::path>> written(files.size());
  std::vector<std::string> whys(files.size());
  at_once(files.size(), [&](std::size_t i) {
    written[i] = write_temporary(files[i].first, files[i].second, whys[i]);
  });
  std::vector<fs::path> temps;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (written[i]) temps.push_back(*written[i]);
  for (std::size_t i = 0; i < files.size(); ++i)
    if (!written[i]) {
      why = whys[i];
      return fail(temps);
    }
  // The files being replaced, kept to be put back should a later file fail to take its
  // place: under a second name (a hard link, which copies nothing), or where the file
  // system has no hard links, as their contents.
  std::vector<std::optional<fs::path>> aside(files.size());
  std::vector<std::optional<std::string>> old(files.size());
  auto drop_aside = [&] {
    at_once(aside.size(), [&aside](std::size_t i) {
      if (aside[i]) remove_quietly(*aside[i]);
    });
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::error_code ec;
    if (!fs::exists(files[i].first, ec)) continue;
    const fs::path real = final_target(files[i].first);
    const fs::path second = temporary_beside(real);
    std::string noLink;
    if (!injected_fault(files[i].first, WriteStage::Link) && detail::link_file(real, second, noLink)) {
      aside[i] = second;
      continue;
    }
    old[i] = read_whole_file(files[i].first, &why);
    if (!old[i]) {
      drop_aside();
      return fail(temps);
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (replace(temps[i], files[i].first, why)) continue;
    for (std::size_t j = 0; j < i; ++j) {
      std::string ignore;
      if (aside[j]) {
        if (detail::replace_file_durably(*aside[j], final_target(files[j].first), ignore)) aside[j].reset();
      } else if (old[j]) {
        write_file_atomic(files[j].first, *old[j], &ignore);
      } else {
        remove_quietly(final_target(files[j].first));
      }
    }
    drop_aside();
    return fail(std::vector<fs::path>(temps.begin() + static_cast<std::ptrdiff_t>(i), temps.end()));
  }
  drop_aside();
  return true;
}

fs::path damaged_copy_name(const fs::path& file) {
  fs::path name = file;
  name += ".bak";
  for (unsigned n = 1;; ++n) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(name, ec))) return name;
    name = file;
    name += ".bak." + std::to_string(n);
  }
}

bool keep_damaged_copy(const fs::path& file, std::string* error, fs::path* copy) {
  if (copy) copy->clear();
  std::string why;
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  std::error_code ec;
  if (!fs::exists(file, ec)) return true;  // nothing left to keep
  const auto bytes = read_whole_file(file, &why);
  if (!bytes) return fail(why);
  // The copy is written whole under a temporary name, then takes the first free name;
  // another program taking that name meanwhile moves it on to the next one.
  const fs::path first = damaged_copy_name(file);
  // The copy is as private as the file it keeps.
  const auto tmp = write_temporary(first, *bytes, why, file);
  if (!tmp) return fail(why);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path name = damaged_copy_name(file);
    bool exists = false;
    if (detail::rename_file_new_durably(*tmp, name, exists, why)) {
      if (copy) *copy = name;
      return true;
    }
    if (!exists) break;
  }
  remove_quietly(*tmp);
  return fail("cannot copy " + path_utf8(file) + " to " + path_utf8(first) + ": " + why);
}

}  // namespace tq520
