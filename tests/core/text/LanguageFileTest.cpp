// Language files: the entry-line rules, encodings and line ends, unreadable files,
// the English fallback of Load_Language, and the translations shipped in LANGUAGE/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/text/TextTable.hpp"
#include "support/TempDir.hpp"

#if defined(__unix__)
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace tq520 {
namespace {

const std::string P = "\xC2\xB6";  // pilcrow in UTF-8

// A table with only the built-in English texts, used as the starting point and as the expected
// value of entries a language file leaves alone.
TextTable english() {
  TextTable t;
  Fill_English_Texts(t);
  return t;
}

using test::TempDir;

// One block of language-file lines and the single entry it should leave at index, either a text or
// the English one.
struct LineCase {
  const char* name;
  std::string lines;
  int index;
  std::string expected;  // "<english>" keeps the English text
};

TEST(LanguageLines, RulesOfTheEntryLine) {
  const std::string kEnglish = "<english>";
  // Entries above index 5499 stay English, matching the limit 5500 set by the fill; and without a
  // blank before '=' the last character of the index is lost, so "STR12=Info" sets entry 1 and
  // leaves 12 English.
  const std::vector<LineCase> cases = {
      {"plain entry", "STR18 = Errore! Progetto non valido", 18, "Errore! Progetto non valido"},
      {"blanks and tabs around the text are dropped", "STR18 =\t  Fehler  \t", 18, "Fehler"},
      {"blanks around the line are dropped", "   STR18 = Fehler", 18, "Fehler"},
      {"pilcrows keep the blanks at both ends", "STR1 = " + P + " Step " + P, 1, " Step "},
      {"a leading pilcrow alone is dropped", "STR1 = " + P + "Passo", 1, "Passo"},
      {"the text ends before the next pilcrow", "STR1 = " + P + "Passo " + P + " rest", 1, "Passo "},
      {"a pilcrow inside cuts the text", "STR1 = Pas" + P + "so", 1, "Pas"},
      {"two pilcrows give an empty text", "STR1 = " + P + P, 1, ""},
      {"a note is cut off", "STR18 = Fehler /#/ a note for translators", 18, "Fehler"},
      {"a note cuts even between pilcrows", "STR18 = " + P + " a /#/ b " + P, 18, " a"},
      {"a note alone keeps the English text", "STR18 = /#/ only a note", 18, kEnglish},
      {"an empty text keeps the English text", "STR18 = ", 18, kEnglish},
      {"an equals sign in the text stays", "STR18 = a = b", 18, "a = b"},
      {"no blank before '=': the last digit is lost", "STR12=Info", 1, "Info"},
      {"no blank before '=': the written index is untouched", "STR12=Info", 12, kEnglish},
      {"extra blanks before '=' are trimmed", "STR18  =  Fehler", 18, "Fehler"},
      {"a non-ASCII character before '=' is dropped whole", "STR18\xC3\xA9= Fehler", 18, "Fehler"},
      {"a non-ASCII character alone before '=' leaves no index", "STR\xC3\xA9= Fehler", 18, kEnglish},
      {"index 0", "STR0 = Inizio", 0, "Inizio"},
      {"index 5499 is the last one replaced", "STR5499 = x", 5499, "x"},
      {"index 5500 is not replaced", "STR5500 = x", 5500, kEnglish},
      {"index 5599 is not replaced", "STR5599 = x", 5599, kEnglish},
      {"lower-case str is not an entry", "str18 = x", 18, kEnglish},
      {"a line without '=' is not an entry", "STR18 x", 18, kEnglish},
      {"a non-numeric index is skipped", "STR1a8 = x", 18, kEnglish},
      {"a later line for the same index wins", "STR18 = first\nSTR18 = second", 18, "second"},
      {"a later empty line does not undo an entry", "STR18 = first\nSTR18 = ", 18, "first"},
      {"headings and notes are ignored", "; heading\n[Section]\nSTR18 = x", 18, "x"},
  };
  for (const auto& c : cases) {
    TextTable t = english();
    apply_language_lines(t, c.lines);
    // The "<english>" marker stands for the built-in text of that same index.
    const std::string want = c.expected == kEnglish ? std::string(english_text(c.index)) : c.expected;
    EXPECT_EQ(t[c.index], want) << c.name;
  }
}

TEST(LanguageLines, NegativeAndTooLargeIndicesChangeNothing) {
  const TextTable before = english();
  TextTable t = english();
  // An index below zero, at 5600, too long for an int, or absent altogether changes no entry:
  // every line here must be skipped.
  apply_language_lines(t, "STR-1 = x\nSTR5600 = x\nSTR99999999999 = x\nSTR = x\nSTR=x");
  // ASSERT stops at the first entry that changed.
  for (int i = 0; i < t.size(); ++i) ASSERT_EQ(t[i], before[i]) << "index " << i;
}

TEST(LanguageLines, LineEndsCrLfAndCrLfMixed) {
  TextTable t = english();
  // A lone CR, a lone LF, CRLF and LF CR each end a line; the empty line between the LF and CR of
  // "\n\r" changes nothing, so STR5 is still read.
  apply_language_lines(t, "STR1 = a\rSTR2 = b\nSTR3 = c\r\nSTR4 = d\n\rSTR5 = e");
  EXPECT_EQ(t[1], "a");
  EXPECT_EQ(t[2], "b");
  EXPECT_EQ(t[3], "c");
  EXPECT_EQ(t[4], "d");
  EXPECT_EQ(t[5], "e");
}

// A byte order mark followed by each 16-bit unit in the chosen order; a character outside the
// basic plane is already two units in a u16string and is written as two.
std::string utf16(const std::u16string& s, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : s) {
    // The high and low byte of one unit, swapped for little-endian.
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

struct EncodingCase {
  const char* name;
  std::string bytes;
};

TEST(LanguageFile, ByteOrderMarkSelectsTheEncoding) {
  // Each file sets 15 to "Novità €", 16 to " Schlüssel " (pilcrows) and 17 to an emoji
  // outside the basic plane where the encoding can carry it.
  const std::u16string text16 =
      u"STR15 = Novit\u00E0 \u20AC\r\nSTR16 = \u00B6 Schl\u00FCssel \u00B6\r\nSTR17 = \U0001F600\r\n";
  // The same three entries in each encoding; every result is compared as UTF-8 text, with the
  // pilcrows removed and the blanks they guard kept.
  const std::vector<EncodingCase> cases = {
      {"UTF-8 with BOM",
       "\xEF\xBB\xBFSTR15 = Novit\xC3\xA0 \xE2\x82\xAC\r\nSTR16 = \xC2\xB6 Schl\xC3\xBCssel "
       "\xC2\xB6\r\nSTR17 = \xF0\x9F\x98\x80\r\n"},
      {"UTF-16 LE", utf16(text16, false)},
      {"UTF-16 BE", utf16(text16, true)},
  };
  TempDir dir;
  for (const auto& c : cases) {
    TextTable t = english();
    ASSERT_TRUE(Load_Language_File(t, dir.write("x.lng", c.bytes))) << c.name;
    EXPECT_EQ(t[15], "Novit\xC3\xA0 \xE2\x82\xAC") << c.name;
    EXPECT_EQ(t[16], " Schl\xC3\xBCssel ") << c.name;
    EXPECT_EQ(t[17], "\xF0\x9F\x98\x80") << c.name;
  }
}

TEST(LanguageFile, WithoutByteOrderMarkTheBytesAreWindows1252) {
  TempDir dir;
  TextTable t = english();
  // 0xE8 è, 0x80 €, 0x9C œ, 0xB6 the pilcrow, 0xFC ü.
  ASSERT_TRUE(Load_Language_File(
      t, dir.write("x.lng", "STR15 = Propriet\xE8 \x80 \x9C\nSTR16 = \xB6 Gr\xFC\xDF \xB6\n")));
  // Bytes 0x80 and 0x9C lie in the range where Windows-1252 differs from ISO 8859-1, so the
  // expected UTF-8 tells the two apart.
  EXPECT_EQ(t[15], "Propriet\xC3\xA8 \xE2\x82\xAC \xC5\x93");
  EXPECT_EQ(t[16], " Gr\xC3\xBC\xC3\x9F ");
}

TEST(LanguageFile, MalformedSequencesBecomeReplacementCharacters) {
  // Broken UTF-8 after a UTF-8 mark, and a lone surrogate in UTF-16, must not pass
  // invalid text on to the windows.
  EXPECT_EQ(decode_language_bytes("\xEF\xBB\xBF" "a\xC3z\xED\xA0\x80"),
            "a\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  // In UTF-16 LE, 'a', then 0xD800 (a high surrogate with no low one after it), then 'b': only the
  // surrogate becomes one replacement character.
  EXPECT_EQ(decode_language_bytes(std::string("\xFF\xFE" "a\0\x00\xD8" "b\0", 8)), "a\xEF\xBF\xBD" "b");
  // After "a" in UTF-16 BE one byte is left over; it is dropped without a replacement character.
  EXPECT_EQ(decode_language_bytes(std::string("\xFE\xFF\0a\0", 5)), "a");  // odd last byte
}

TEST(LanguageFile, UnreadableFileKeepsTheTableAndSaysSo) {
  TempDir dir;
  // A directory with a language file's name can't be read as a file.
  fs::create_directories(dir.path() / "Folder.lng");
  const TextTable before = english();
  for (const auto& path : {dir.path() / "Missing.lng", dir.path() / "Folder.lng"}) {
    TextTable t = english();
    // Both the missing file and the directory return false, and the table keeps every English
    // entry.
    EXPECT_FALSE(Load_Language_File(t, path)) << path;
    for (int i = 0; i < t.size(); ++i) ASSERT_EQ(t[i], before[i]) << path << " index " << i;
  }
}

TEST(LanguageFile, EmptyOrBinaryFilesAreReadAndChangeNothing) {
  TempDir dir;
  const TextTable before = english();
  // An empty file, binary bytes and a lone UTF-8 mark are all read (true), but none holds an entry
  // line, so nothing changes.
  for (const std::string& bytes : {std::string(), std::string("\0\x01\xFF\xFE\x00STR", 8),
                                  std::string("\xEF\xBB\xBF")}) {
    TextTable t = english();
    EXPECT_TRUE(Load_Language_File(t, dir.write("x.lng", bytes)));
    for (int i = 0; i < t.size(); ++i) ASSERT_EQ(t[i], before[i]) << "index " << i;
  }
}

TEST(LoadLanguage, ChosenLanguageOverlaysEnglish) {
  TempDir dir;
  dir.write("Pirate.lng", "STR18 = Arr! No ship here\n");
  // English.lng carries a different text for 18; when the chosen file exists it is not applied.
  dir.write("English.lng", "STR18 = should not be read\n");
  TextTable t;
  std::string name = "Pirate";
  Load_Language(t, dir.path(), name);
  EXPECT_EQ(name, "Pirate");
  // The table starts empty and still ends with all 5600 entries, so Load_Language fills English
  // before it applies the file.
  EXPECT_EQ(t.size(), 5600);
  EXPECT_EQ(t[18], "Arr! No ship here");
  // Entry 15 is not in the file, so it keeps the built-in English text.
  EXPECT_EQ(t[15], "New Configuration");  // not in the file: English
}

TEST(LoadLanguage, ReloadStartsFromEnglishAgain) {
  TempDir dir;
  dir.write("A.lng", "STR15 = only in A\n");
  dir.write("B.lng", "STR16 = only in B\n");
  TextTable t;
  std::string name = "A";
  Load_Language(t, dir.path(), name);
  name = "B";
  // The second load starts again from English, so A's entry 15 is gone and only B's 16 stays.
  Load_Language(t, dir.path(), name);
  EXPECT_EQ(t[15], "New Configuration");
  EXPECT_EQ(t[16], "only in B");
}

TEST(LoadLanguage, MissingLanguageFallsBackToEnglishCorrectedByEnglishLng) {
  TempDir dir;
  dir.write("English.lng", "STR18 = Error! Configuration not valid\n");
  // Names that reach outside the folder or into a subfolder are treated as missing: the name is
  // reset to "English" and English.lng corrects the built-in texts.
  for (std::string name : {"Deleted", "../Deleted", "sub/Deleted", "sub\\Deleted"}) {
    TextTable t;
    Load_Language(t, dir.path(), name);
    EXPECT_EQ(name, "English");
    EXPECT_EQ(t[18], "Error! Configuration not valid");
    EXPECT_EQ(t[0], "Begin");
  }
}

TEST(LoadLanguage, MissingLanguageWithoutEnglishLngGivesBuiltInEnglish) {
  TempDir dir;
  TextTable t;
  std::string name = "Deleted";
  // The folder itself does not exist, so neither the chosen file nor English.lng is found and only
  // the built-in texts remain.
  Load_Language(t, dir.path() / "no such folder", name);
  EXPECT_EQ(name, "English");
  EXPECT_EQ(t.size(), 5600);
  EXPECT_EQ(t[18], "Error! Project not Valid");
}

TEST(LoadLanguage, AFolderNamedLikeALanguageIsNoLanguage) {
  TempDir dir;
  fs::create_directories(dir.path() / "Folder.lng");
  dir.write("English.lng", "STR18 = Error! Configuration not valid\n");
  TextTable t;
  std::string name = "Folder";
  // The name resolves to a directory, so it falls back to "English" just as a missing file does.
  Load_Language(t, dir.path(), name);
  EXPECT_EQ(name, "English");
  EXPECT_EQ(t[18], "Error! Configuration not valid");
}

#if defined(__unix__)
TEST(LoadLanguage, LanguageFileThatCannotBeReadKeepsEnglishAndTheName) {
  // A pipe has a name but no text to read; opening it for reading would wait for a
  // writer, so it must be refused without being opened.
  TempDir dir;
  // mkfifo returns 0 on success; the pipe has the language's file name but no file text.
  ASSERT_EQ(::mkfifo((dir.path() / "Locked.lng").c_str(), 0600), 0);
  TextTable t;
  std::string name = "Locked";
  // The pipe exists, so the name is kept; its content is not applied, and with no English.lng the
  // built-in texts stay.
  Load_Language(t, dir.path(), name);
  EXPECT_EQ(name, "Locked");
  EXPECT_EQ(t.size(), 5600);
  EXPECT_EQ(t[18], "Error! Project not Valid");
}
#endif

// Counts occurrences of what in s, moving one character past each match, so overlapping matches
// are counted too.
int count_of(const std::string& s, const std::string& what) {
  int n = 0;
  for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// Runs once per language listed in the instantiation at the end of this file.
class ShippedLanguage : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedLanguage, LoadsTranslatesTheMainWindowAndKeepsPlaceholdersAndBlanks) {
  // The LANGUAGE folder of the source tree, where the shipped language files and flags live.
  const fs::path dir = fs::path(TQ520_SOURCE_DIR) / "LANGUAGE";
  std::string name = GetParam();
  TextTable t;
  Load_Language(t, dir, name);
  // An unchanged name shows the file was found and read; a fallback would have reset it to
  // "English".
  ASSERT_EQ(name, GetParam());
  const TextTable en = english();
  // These entries are shown in the main window and its first dialogs, so each one must differ from
  // English.
  EXPECT_NE(t[15], en[15]);
  EXPECT_NE(t[18], en[18]);
  EXPECT_NE(t[9], en[9]);
  EXPECT_NE(t[100], en[100]);
  EXPECT_NE(t[202], en[202]);
  EXPECT_NE(t[320], en[320]);
  int translated = 0;
  for (int i = 0; i < t.size(); ++i) {
    if (t[i] == en[i]) continue;
    ++translated;
    // The same number of "%d" placeholders keeps the values passed when a message is formatted in
    // line with its text.
    EXPECT_EQ(count_of(t[i], "%d"), count_of(en[i], "%d")) << GetParam() << " index " << i;
    // ASSERT ends this entry's checks before back() and front() could run on an empty string;
    // en[i] is never empty, as the English text tests check.
    ASSERT_FALSE(t[i].empty()) << GetParam() << " index " << i;
    // A piece of a composed message keeps the blank that joins it to the next piece.
    if (en[i].back() == ' ') {
      EXPECT_EQ(t[i].back(), ' ') << GetParam() << " index " << i;
    }
    if (en[i].front() == ' ') {
      EXPECT_EQ(t[i].front(), ' ') << GetParam() << " index " << i;
    }
  }
  // More than 100 changed entries shows the file was read and not merely found.
  EXPECT_GT(translated, 100);
  // Its flag and the fallback flag are BMP pictures beside it.
  for (const auto& flag : {dir / (std::string(GetParam()) + ".bmp"), dir / "DefaultFlag.bmp"}) {
    std::ifstream in(flag, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    EXPECT_TRUE(in && magic[0] == 'B' && magic[1] == 'M') << flag;
  }
}

// The file is read line by line and a later line of an index replaces an earlier one, so
// an index named twice silently shows whichever text comes last: each index is named once,
// and only indices the program has.
TEST_P(ShippedLanguage, NamesEachIndexOnceAndOnlyTheProgramsIndices) {
  std::ifstream in(fs::path(TQ520_SOURCE_DIR) / "LANGUAGE" / (std::string(GetParam()) + ".lng"));
  ASSERT_TRUE(in);
  const TextTable en = english();
  std::vector<int> lineOf(static_cast<std::size_t>(en.size()), 0);
  std::string line;
  int number = 0, entries = 0;
  while (std::getline(in, line)) {
    ++number;
    // An entry line starts with "STR" and has a blank before its '=', the form the shipped files
    // use.
    const auto eq = line.find(" =");
    if (line.rfind("STR", 0) != 0 || eq == std::string::npos) continue;
    // The index is the text between "STR" and " =".
    const int index = std::stoi(line.substr(3, eq - 3));
    ++entries;
    ASSERT_GE(index, 0) << GetParam() << " line " << number;
    ASSERT_LT(index, en.size()) << GetParam() << " line " << number;
    EXPECT_FALSE(en[index].empty()) << GetParam() << " line " << number << ": STR" << index
                                    << " is no text of the program";
    // Line numbers start at 1, so 0 in lineOf means the index has not been seen yet; otherwise the
    // message names both lines.
    EXPECT_EQ(lineOf[static_cast<std::size_t>(index)], 0)
        << GetParam() << ": STR" << index << " on line " << number << " and on line "
        << lineOf[static_cast<std::size_t>(index)];
    lineOf[static_cast<std::size_t>(index)] = number;
  }
  EXPECT_GT(entries, 100);
}

// Each shipped language runs both tests above.
INSTANTIATE_TEST_SUITE_P(LanguageFolder, ShippedLanguage, ::testing::Values("Italiano", "Deutsch"));

}  // namespace
}  // namespace tq520
