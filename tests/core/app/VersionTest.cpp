/*
 * Checks three pieces of the update check. Is_Newer_Version compares a service answer with
 * kSoftwareVersion. Conv_Version turns an optional first word followed by "digit.three digits"
 * into an integer. The URL helpers build the version check, download and home page addresses.
 */
#include <gtest/gtest.h>

#include "core/app/AppState.hpp"
#include "core/app/Version.hpp"
#include "core/app/WebLinks.hpp"

using namespace tq520;

TEST(Version, ServiceAnswersAgainstThisVersion) {
  // The rows expect kSoftwareVersion to read as 1000: 1.001 counts as newer, while 1.000 and
  // anything below it do not. Text that Conv_Version cannot read (empty, blank, "1.0", a page of
  // HTML) never counts as newer.
  struct Case {
    const char* answer;
    bool newer;
  } cases[] = {
      {"VER. 1.001", true},  {"  ver. 2.000\r\n", true}, {"1.001", true},
      {"VER. 1.000", false}, {"VER. 0.999", false},       {"VER. 0.000", false},
      {"", false},           {"   ", false},              {"VER. 1.0", false},
      {"VER. 1.00x", false}, {"<html>Not found</html>", false},
      {"VER. x.001", false},     {"VER.\t1.001", true},    {"VER.\t1.000", false},
  };
  // The answer is printed in quotes, so a failing row shows its blanks and its CR LF.
  for (const auto& c : cases)
    EXPECT_EQ(Is_Newer_Version(c.answer, kSoftwareVersion), c.newer) << '"' << c.answer << '"';
}

TEST(Version, ConvVersionReadsDigitDotThreeDigits) {
  // The value is the digit times 1000 plus the three digits, so "1.002" gives 1002.
  EXPECT_EQ(Conv_Version("1.000"), 1000);
  EXPECT_EQ(Conv_Version("VER. 1.002"), 1002);
  EXPECT_EQ(Conv_Version("A B 1.002"), -1);  // only the first word is skipped
  EXPECT_EQ(Conv_Version("VER.\t1.002"), 1002);  // any blank ends the word
  // Any text that does not read gives -1.
  EXPECT_EQ(Conv_Version("1.00"), -1);
  EXPECT_EQ(Conv_Version("VER. -.001"), -1);
}

// version_check_url appends the fixed path and query to whatever base it is given, here a loopback
// address.
TEST(WebLinks, PathsAndQueryKeysOfTheService) {
  EXPECT_EQ(version_check_url("http://127.0.0.1:8080"),
            "http://127.0.0.1:8080/home/download/GetversionSW.asp?nomesw=SWTQ520");
  EXPECT_EQ(download_page_url(), maker_site_base() + "/Home/download/download.asp#HDTQ520");
  EXPECT_EQ(home_page_url(), maker_site_base() + "/HOME/default.asp?frompg=SWTQ520");
}
