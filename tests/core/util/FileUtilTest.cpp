// The durable writer: what a failed save leaves behind, tried through the fault seam
// rather than by filling real disks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/util/FileUtil.hpp"
#include "core/util/TemporaryFiles.hpp"
#include "core/platform/Executable.hpp"
#include "core/platform/ReadFile.hpp"
#include "support/Links.hpp"
#include "support/TempDir.hpp"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace tq520 {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// Makes every durable write fail at one stage with the system's wording, for as long
// as it lives.
class FailingWriter {
 public:
  FailingWriter(WriteStage stage, std::string reason, fs::path only = {}) {
    set_write_fault_hook([=](const fs::path& file, WriteStage s) -> std::optional<std::string> {
      if (s == stage && (only.empty() || file == only)) return reason;
      return std::nullopt;
    });
  }
  ~FailingWriter() { set_write_fault_hook(nullptr); }
};

std::vector<fs::path> entries(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(WriteFileAtomic, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path f = dir.path() / "ParGen.xml";
  write_file(f, "old contents that are longer than the new ones");
  std::string error;
  ASSERT_TRUE(write_file_atomic(f, "new", &error)) << error;
  EXPECT_EQ(read_file(f), "new");
  EXPECT_EQ(entries(dir.path()), std::vector<fs::path>{"ParGen.xml"});
}

struct FailureCase {
  const char* name;
  WriteStage stage;
  const char* reason;
};

class WriteFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WriteFailure, KeepsTheOldFileAndNamesFileAndReason) {
  const FailureCase& c = GetParam();
  TempDir dir;
  const fs::path f = dir.path() / "Vantor.xml";
  write_file(f, "old");
  FailingWriter failing(c.stage, c.reason);
  std::string error;
  EXPECT_FALSE(write_file_atomic(f, "new", &error));
  EXPECT_NE(error.find("Vantor.xml"), std::string::npos) << error;
  EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  EXPECT_EQ(read_file(f), "old");
  EXPECT_EQ(entries(dir.path()), std::vector<fs::path>{"Vantor.xml"});
}

INSTANTIATE_TEST_SUITE_P(
    Stages, WriteFailure,
    ::testing::Values(FailureCase{"FullDiskWhileWriting", WriteStage::Write, "No space left on device"},
                      FailureCase{"ReadOnlyFolder", WriteStage::Create, "Read-only file system"},
                      FailureCase{"FlushFails", WriteStage::Flush, "Input/output error"},
                      FailureCase{"RenameRefused", WriteStage::Replace, "Permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteFileAtomic, RealFailuresKeepTheOldStateAndSayWhy) {
  TempDir dir;
  // A folder where the file should be.
  const fs::path folder = dir.path() / "bank1.bin";
  fs::create_directory(folder);
  std::string error;
  EXPECT_FALSE(write_file_atomic(folder, "x", &error));
  EXPECT_NE(error.find("folder"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(folder));
  // A folder that does not exist.
  error.clear();
  EXPECT_FALSE(write_file_atomic(dir.path() / "missing" / "a.xml", "x", &error));
  EXPECT_NE(error.find("a.xml"), std::string::npos) << error;
  EXPECT_EQ(entries(dir.path()), std::vector<fs::path>{"bank1.bin"});
}

// The first file is put back from a second name it was given before, or, on a file
// system without hard links, from its contents read before.
TEST(WriteFilesAtomic, ASecondFileThatCannotBeReplacedPutsTheFirstBack) {
  TempDir dir;
  const fs::path a = dir.path() / "bank1.bin", b = dir.path() / "bank2.bin";
  for (const bool hardLinks : {true, false}) {
    SCOPED_TRACE(hardLinks ? "hard links" : "no hard links");
    write_file(a, "old1");
    write_file(b, "old2");
    {
      set_write_fault_hook([&](const fs::path& file, WriteStage s) -> std::optional<std::string> {
        if (s == WriteStage::Replace && file == b) return "Permission denied";
        if (s == WriteStage::Link && !hardLinks) return "Operation not permitted";
        return std::nullopt;
      });
      std::string error;
      EXPECT_FALSE(write_files_atomic({{a, "new1"}, {b, "new2"}}, &error));
      EXPECT_NE(error.find("bank2.bin"), std::string::npos) << error;
      set_write_fault_hook(nullptr);
    }
    EXPECT_EQ(read_file(a), "old1");
    EXPECT_EQ(read_file(b), "old2");
    EXPECT_EQ(entries(dir.path()), (std::vector<fs::path>{"bank1.bin", "bank2.bin"}));
    // A save that succeeds leaves no second name behind either.
    ASSERT_TRUE(write_files_atomic({{a, "new1"}, {b, "new2"}}));
    EXPECT_EQ(entries(dir.path()), (std::vector<fs::path>{"bank1.bin", "bank2.bin"}));
  }

  // Without an old first file, the new one is taken away again.
  fs::remove(a);
  {
    FailingWriter failing(WriteStage::Replace, "Permission denied", b);
    EXPECT_FALSE(write_files_atomic({{a, "new1"}, {b, "new2"}}));
  }
  EXPECT_FALSE(fs::exists(a));
  ASSERT_TRUE(write_files_atomic({{a, "new1"}, {b, "new2"}}));
  EXPECT_EQ(read_file(a), "new1");
  EXPECT_EQ(read_file(b), "new2");
}

TEST(ReadWholeFile, GivesEveryByteOrSaysWhy) {
  TempDir dir;
  const fs::path f = dir.path() / "x.bin";
  write_file(f, std::string("a\0\r\nb", 5));
  EXPECT_EQ(read_whole_file(f), std::string("a\0\r\nb", 5));
  std::string error;
  EXPECT_FALSE(read_whole_file(dir.path() / "none", &error));
  EXPECT_NE(error.find("none"), std::string::npos);
  EXPECT_FALSE(read_whole_file(dir.path(), &error));
  EXPECT_NE(error.find("folder"), std::string::npos);
}

// One opening tells a file's bytes from a missing file and from what is no file, without
// waiting on a pipe for a writer.
TEST(ReadWholeRegularFile, SaysWhatItFoundInOneLook) {
  using Outcome = WholeFileRead::Outcome;
  TempDir dir;
  const fs::path f = dir.path() / "x.bin";
  const std::string bytes("a\0\r\nb", 5);
  write_file(f, bytes);
  WholeFileRead r = read_whole_regular_file(f, std::malloc, std::free);
  ASSERT_EQ(r.outcome, Outcome::Read);
  EXPECT_EQ(std::string(static_cast<const char*>(r.data), r.size), bytes);
  std::free(r.data);

  write_file(dir.path() / "empty", "");
  r = read_whole_regular_file(dir.path() / "empty", std::malloc, std::free);
  EXPECT_EQ(r.outcome, Outcome::Read);
  EXPECT_EQ(r.size, 0u);
  EXPECT_EQ(r.data, nullptr);

  EXPECT_EQ(read_whole_regular_file(dir.path() / "none", std::malloc, std::free).outcome, Outcome::Missing);
  EXPECT_EQ(read_whole_regular_file(f / "inner", std::malloc, std::free).outcome, Outcome::Missing);
  EXPECT_EQ(read_whole_regular_file(dir.path(), std::malloc, std::free).outcome, Outcome::NotAFile);
#if !defined(_WIN32)
  const fs::path pipe = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(read_whole_regular_file(pipe, std::malloc, std::free).outcome, Outcome::NotAFile);
#endif
}

// A save replaces the file by a rename; the file keeps what the user set on it. Windows
// keeps no mode bits but the read-only attribute (0444 against 0666).
TEST(WriteFileAtomic, KeepsTheModeBitsOfTheFileItReplaces) {
  TempDir dir;
  const bool posix = executable_file_name("x") == "x";
  const std::vector<fs::perms> modes = posix ? std::vector<fs::perms>{fs::perms(0600), fs::perms(0444), fs::perms(0640)}
                                             : std::vector<fs::perms>{fs::perms(0444), fs::perms(0666)};
  for (const fs::perms mode : modes) {
    const fs::path f = dir.path() / "LoRaWAN_Gateway.xml";
    write_file(f, "old");
    fs::permissions(f, mode);
    std::string error;
    ASSERT_TRUE(write_file_atomic(f, "new", &error)) << error;
    EXPECT_EQ(read_file(f), "new");
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, mode)
        << "mode " << std::oct << static_cast<int>(mode);
    fs::permissions(f, fs::perms::owner_all, fs::perm_options::add);
    fs::remove(f);
  }
  if (!posix) return;
  // The two-file save keeps each file's own mode.
  const fs::path a = dir.path() / "bank1.bin", b = dir.path() / "bank2.bin";
  write_file(a, "1");
  write_file(b, "2");
  fs::permissions(a, fs::perms(0600));
  fs::permissions(b, fs::perms(0664));
  ASSERT_TRUE(write_files_atomic({{a, "new1"}, {b, "new2"}}));
  EXPECT_EQ(fs::status(a).permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_EQ(fs::status(b).permissions() & fs::perms::all, fs::perms(0664));
}

// A project file that is a symbolic link (a relative one, through a second link) stays
// a link: the new contents go to the file it names, written beside that file.
TEST(WriteFileAtomic, WritesThroughSymbolicLinksToTheirTarget) {
  TempDir dir;
  fs::create_directory(dir.path() / "shared");
  const fs::path real = dir.path() / "shared" / "ParGen.xml";
  write_file(real, "old");
  fs::permissions(real, fs::perms(0600));
  const fs::path hop = dir.path() / "shared" / "current.xml";
  if (const std::string why = test::make_symlink("ParGen.xml", hop); !why.empty())
    GTEST_SKIP() << why;
  const fs::path link = dir.path() / "ParGen.xml";
  fs::create_symlink(fs::path("shared") / "current.xml", link);

  std::string error;
  ASSERT_TRUE(write_file_atomic(link, "new", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(hop));
  EXPECT_EQ(read_file(real), "new");
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_EQ(entries(dir.path() / "shared"), (std::vector<fs::path>{"ParGen.xml", "current.xml"}));

  ASSERT_TRUE(write_files_atomic({{link, "newer"}}, &error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_file(real), "newer");

  // A link whose target does not exist yet creates that target.
  const fs::path dangling = dir.path() / "Vantor.xml";
  fs::create_symlink(fs::path("shared") / "Vantor.xml", dangling);
  ASSERT_TRUE(write_file_atomic(dangling, "v", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(read_file(dir.path() / "shared" / "Vantor.xml"), "v");
}

// A damaged file is kept before the save replaces it; a later damaged file never
// replaces an older copy, which may be the only one of the user's data.
// A save killed between its temporary file and the rename leaves the temporary file; the
// next save of the same file removes it, and only what that writer's names look like
// and an earlier process left.
TEST(WriteFileAtomic, TheNextSaveRemovesTheTemporaryFilesOfAnInterruptedOne) {
  TempDir dir;
  const fs::path target = dir.file("ParGen.xml");
  write_file(target, "old");
  const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const struct {
    const char* name;
    bool stale;    // written before this process began
    bool removed;
  } files[] = {
      {"ParGen.xml.tmp1", true, true},
      {"ParGen.xml.tmp123456789", true, true},
      {"ParGen.xml.tmp1234567890", true, false},  // not a name the writer gives
      {"ParGen.xml.tmp", true, false},
      {"ParGen.xml.tmp12x", true, false},
      {"ParGen.xml.bak", true, false},
      {"LoRaWAN_Gateway.xml.tmp42", true, false},  // another file's: its own save
      {"ParGen.xml.tmp77", false, false},  // as new as a write in progress
  };
  for (const auto& f : files) {
    write_file(dir.file(f.name), "partial");
    if (f.stale) fs::last_write_time(dir.file(f.name), before);
  }
  std::string error;
  ASSERT_TRUE(write_file_atomic(target, "new", &error)) << error;
  EXPECT_EQ(read_file(target), "new");
  for (const auto& f : files) EXPECT_EQ(fs::exists(dir.file(f.name)), !f.removed) << f.name;

  // The same at start, for a file that is not saved yet.
  const fs::path other = dir.file("LoRaWAN_Gateway.xml");
  remove_stale_temporaries(other);
  EXPECT_FALSE(fs::exists(dir.file("LoRaWAN_Gateway.xml.tmp42")));
  EXPECT_FALSE(fs::exists(other));
}

TEST(KeepDamagedCopy, NumbersTheCopiesAndNeverOverwritesOne) {
  TempDir dir;
  const fs::path f = dir.path() / "LoRaWAN_Gateway.xml";
  write_file(f, "damaged 1");
  EXPECT_EQ(damaged_copy_name(f), dir.path() / "LoRaWAN_Gateway.xml.bak");
  std::string error;
  fs::path copy;
  ASSERT_TRUE(keep_damaged_copy(f, &error, &copy)) << error;
  EXPECT_EQ(copy, dir.path() / "LoRaWAN_Gateway.xml.bak");

  write_file(f, "damaged 2");
  EXPECT_EQ(damaged_copy_name(f), dir.path() / "LoRaWAN_Gateway.xml.bak.1");
  ASSERT_TRUE(keep_damaged_copy(f, &error, &copy)) << error;
  EXPECT_EQ(copy, dir.path() / "LoRaWAN_Gateway.xml.bak.1");
  write_file(f, "damaged 3");
  ASSERT_TRUE(keep_damaged_copy(f, &error));

  EXPECT_EQ(read_file(dir.path() / "LoRaWAN_Gateway.xml.bak"), "damaged 1");
  EXPECT_EQ(read_file(dir.path() / "LoRaWAN_Gateway.xml.bak.1"), "damaged 2");
  EXPECT_EQ(read_file(dir.path() / "LoRaWAN_Gateway.xml.bak.2"), "damaged 3");
  EXPECT_EQ(entries(dir.path()),
            (std::vector<fs::path>{"LoRaWAN_Gateway.xml", "LoRaWAN_Gateway.xml.bak",
                                   "LoRaWAN_Gateway.xml.bak.1", "LoRaWAN_Gateway.xml.bak.2"}));

  // Nothing to keep for a missing file; a copy that cannot be written says why and
  // leaves no half copy.
  ASSERT_TRUE(keep_damaged_copy(dir.path() / "none.xml", &error, &copy)) << error;
  EXPECT_TRUE(copy.empty());
  {
    FailingWriter failing(WriteStage::Write, "No space left on device");
    EXPECT_FALSE(keep_damaged_copy(f, &error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  }
  EXPECT_EQ(entries(dir.path()).size(), 4u);
}

}  // namespace
}  // namespace tq520
