/*
 * Checks which entries of a folder count as language files, and in what order, how many pages of
 * six a list of them fills, and the name shown for a file.
 */
#include <gtest/gtest.h>

#include <utility>

#include "core/app/LanguageList.hpp"
#include "support/Links.hpp"
#include "support/TempDir.hpp"

using namespace tq520;
namespace fs = std::filesystem;

TEST(LanguageList, RegularLngFilesSortedIgnoringCase) {
  tq520::test::TempDir dir;
  // Only names ending in lower-case .lng with something before the extension are kept; the others
  // here differ in letter case, lack a stem or have text after the extension.
  for (const char* n : {"zulu.lng", "Alpha.lng", "beta.lng", ".lng", "Upper.LNG", "notes.txt",
                        "Italiano.lng.bak"})
    tq520::test::write_file(dir.path() / n, "STR0 = x\n");
  fs::create_directories(dir.path() / "Folder.lng");
  EXPECT_EQ(List_Language_Files(dir.path()),
            (std::vector<std::string>{"Alpha.lng", "beta.lng", "zulu.lng"}));
  EXPECT_TRUE(List_Language_Files(dir.path() / "none").empty());
}

TEST(LanguageList, LinksAreNoLanguageFiles) {
  tq520::test::TempDir dir;
  tq520::test::write_file(dir.path() / "beta.lng", "STR0 = x\n");
  for (const auto& [target, link] : {std::pair{"beta.lng", "Link.lng"},
                                      std::pair{"missing", "Dangling.lng"}}) {
    // An empty answer means the link was made; otherwise it holds the reason, and the test is
    // skipped where links cannot be made.
    const std::string why = tq520::test::make_symlink(dir.path() / target, dir.path() / link);
    if (!why.empty()) GTEST_SKIP() << why;
  }
  EXPECT_EQ(List_Language_Files(dir.path()), (std::vector<std::string>{"beta.lng"}));
}

TEST(LanguageList, PagesOfSix) {
  EXPECT_EQ(language_page_count(0), 0);
  EXPECT_EQ(language_page_count(1), 1);
  EXPECT_EQ(language_page_count(6), 1);
  EXPECT_EQ(language_page_count(7), 2);
  // Thirteen languages fill two full pages and start a third: thirteen divided by six, rounded up,
  // is 3.
  EXPECT_EQ(language_page_count(13), 3);
  EXPECT_EQ(language_name_of("Deutsch.lng"), "Deutsch");
}
