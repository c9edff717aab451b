// `tq520 texts` and the language-file writer: what the command prints is read back by
// the loader to exactly the built-in table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/text/TextTable.hpp"
#include "support/Programs.hpp"

namespace fs = std::filesystem;

namespace tq520 {
namespace {

// P holds the pilcrow mark; a value written between two of them keeps the blanks at its ends when
// it is loaded.
const std::string P = "\xC2\xB6";

// Each case pairs a text with the form the writer gives it. The form is nullopt where none exists,
// as for texts holding "/#/", a pilcrow or a line break. Blanks or a tab at an end, and the empty
// text, are wrapped in pilcrows.
TEST(LanguageFileForm, WritesPilcrowsOnlyWhereTheLoaderWouldChangeTheText) {
  struct Case {
    std::string text;
    std::optional<std::string> form;
  };
  const std::vector<Case> cases = {
      {"Begin", "Begin"},
      {"Error %d, rule %d", "Error %d, rule %d"},
      {"None Configuration Opened ", P + "None Configuration Opened " + P},
      {" / ", P + " / " + P},
      {"\tTab", P + "\tTab" + P},
      {"", P + P},
      {"a = b", "a = b"},
      {"a/#/b", std::nullopt},
      {"a" + P + "b", std::nullopt},
      {P + "b", std::nullopt},
      {"two\nlines", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(language_file_form(c.text), c.form) << "[" << c.text << "]";
    // Each form that exists is loaded as entry 7 of a full English table and must give the text
    // back unchanged, so writer and loader agree on that case.
    if (!c.form) continue;
    TextTable t;
    Fill_English_Texts(t);
    apply_language_lines(t, "STR7 = " + *c.form);
    EXPECT_EQ(t[7], c.text) << "read back [" << c.text << "]";
  }
}

// Of ten single blanks, entries 0, 4, 5, 6, 8 and 9 stay blank and are left out, and entry 2 has
// no form and is reported by its index. Entry 7 lies past the limit of 5 set before it, so its
// line ends with a note that a language file does not replace it.
TEST(LanguageFileWriter, ListsNonBlankEntriesAndReportsUnwritableOnes) {
  TextTable t;
  for (int i = 0; i < 10; ++i) t.append(" ");
  t.set(1, "One");
  t.set(2, "a/#/b");
  t.set(3, " three");
  t.setOverrideLimit(5);
  t.set(7, "Fixed");
  const auto out = write_language_file(t, {"header"});
  EXPECT_EQ(out.bytes, "\xEF\xBB\xBF; header\nSTR1 = One\nSTR3 = " + P + " three" + P +
                           "\nSTR7 = Fixed /#/ fixed: a language file does not replace it\n");
  EXPECT_EQ(out.unwritable, std::vector<int>{2});
}

// Binary mode keeps every byte, so the three leading bytes and the line ends are compared as
// written.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TextsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and a random number keep each test's folder apart from those of tests run at
    // the same time.
    dir_ = fs::temp_directory_path() / ("tq520_texts_" + std::string(info->name()) + "_" +
                                        std::to_string(std::random_device{}()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a folder that cannot be removed from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  // Runs tq520 with args; with stdoutFile its standard output is saved there.
  int run(const std::vector<std::string>& args, const fs::path& stdoutFile = {}) {
    const auto r = test::run_program(test::built_program("tq520"), args);
    if (!stdoutFile.empty()) std::ofstream(stdoutFile, std::ios::binary) << r.out;
    return r.exitCode;
  }
  fs::path dir_;
};

TEST_F(TextsCommand, OutputReadsBackToTheBuiltInTable) {
  const fs::path file = dir_ / "English template.lng";
  ASSERT_EQ(run({"texts"}, file), 0);
  const std::string bytes = read_all(file);
  ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");

  // Into a table of single blanks: every replaceable entry comes back as English.
  TextTable blank;
  // A language file replaces only entries below kTextTableOverrideLimit, so only those are
  // compared.
  for (int i = 0; i < kTextTableSize; ++i) blank.append(" ");
  ASSERT_TRUE(Load_Language_File(blank, file));
  for (int i = 0; i < kTextTableOverrideLimit; ++i)
    ASSERT_EQ(blank[i], english_text(i)) << "index " << i;

  // As a language of its own: the whole table is unchanged.
  fs::copy_file(file, dir_ / "Template.lng");
  TextTable loaded;
  std::string name = "Template";
  // Load_Language finds the copy by the name Template in dir_, and every entry, those past the
  // limit included, must equal English.
  Load_Language(loaded, dir_, name);
  ASSERT_EQ(loaded.size(), kTextTableSize);
  for (int i = 0; i < kTextTableSize; ++i) ASSERT_EQ(loaded[i], english_text(i)) << "index " << i;

  // The texts with blanks at their ends are written between pilcrows.
  EXPECT_NE(bytes.find("\nSTR9 = " + P + "None Configuration Opened " + P + "\n"), std::string::npos);
  EXPECT_NE(bytes.find("\nSTR18 = Error! Project not Valid\n"), std::string::npos);
  EXPECT_EQ(bytes.find("\nSTR29 ="), std::string::npos);  // single blanks are left out
}

TEST_F(TextsCommand, OutputOptionWritesTheSameFile) {
  const fs::path a = dir_ / "a.lng", b = dir_ / "b.lng";
  ASSERT_EQ(run({"texts"}, a), 0);
  ASSERT_EQ(run({"texts", "-o", b.string()}), 0);
  EXPECT_EQ(read_all(a), read_all(b));
}

}  // namespace
}  // namespace tq520
