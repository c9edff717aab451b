#include <gtest/gtest.h>

#include "core/app/LanguageList.hpp"
#include "support/TempDir.hpp"

using namespace tq520;
namespace fs = std::filesystem;

TEST(LanguageList, RegularLngFilesSortedIgnoringCase) {
  tq520::test::TempDir dir;
  for (const char* n : {"zulu.lng", "Alpha.lng", "beta.lng", ".lng", "Upper.LNG", "notes.txt",
                        "Italiano.lng.bak"})
    tq520::test::write_file(dir.path() / n, "STR0 = x\n");
  fs::create_directories(dir.path() / "Folder.lng");
  fs::create_symlink(dir.path() / "beta.lng", dir.path() / "Link.lng");
  fs::create_symlink(dir.path() / "missing", dir.path() / "Dangling.lng");
  EXPECT_EQ(List_Language_Files(dir.path()),
            (std::vector<std::string>{"Alpha.lng", "beta.lng", "zulu.lng"}));
  EXPECT_TRUE(List_Language_Files(dir.path() / "none").empty());
}

TEST(LanguageList, PagesOfSix) {
  EXPECT_EQ(language_page_count(0), 0);
  EXPECT_EQ(language_page_count(1), 1);
  EXPECT_EQ(language_page_count(6), 1);
  EXPECT_EQ(language_page_count(7), 2);
  EXPECT_EQ(language_page_count(13), 3);
  EXPECT_EQ(language_name_of("Deutsch.lng"), "Deutsch");
}
