#pragma once
// The indexed table of every text the user sees: 5600 entries, English built in,
// a language file overlays entries 0 .. TextTableOverrideLimit-1.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq520 {

constexpr int kTextTableSize = 5600;
constexpr int kTextTableOverrideLimit = 5500;

class TextTable {
 public:
  // Index outside the table gives a single blank, like an unused entry.
  const std::string& text(int index) const;
  const std::string& operator[](int index) const { return text(index); }
  void set(int index, std::string value);
  void clear() { texts_.clear(); }
  void append(std::string value) { texts_.push_back(std::move(value)); }
  int size() const { return static_cast<int>(texts_.size()); }

  int overrideLimit() const { return overrideLimit_; }
  void setOverrideLimit(int limit) { overrideLimit_ = limit; }

 private:
  std::vector<std::string> texts_;  // UTF-8
  int overrideLimit_ = kTextTableOverrideLimit;
};

// The built-in English text of an index (a single blank for unused indices and for
// indices outside the table).
std::string_view english_text(int index);

// Clears the table and appends the 5600 built-in English texts.
void Fill_English_Texts(TextTable& table);

// A table of the built-in English texts, made once: what the command line prints and
// what a window falls back on when it is given no table.
const TextTable& built_in_english_texts();

// Overlays entries from a language file (byte-order mark selects UTF-8/UTF-16,
// none means Windows-1252). Returns false when the file cannot be read; the table is
// then unchanged.
bool Load_Language_File(TextTable& table, const std::filesystem::path& file);

// Fill_English_Texts, then the file of languageName in languageDir; when it is
// missing, languageName becomes "English" and English.lng is applied if present.
// A name holding a path separator names no file in languageDir and counts as missing.
void Load_Language(TextTable& table, const std::filesystem::path& languageDir,
                   std::string& languageName);

// --- Pieces of the language-file format, for tools and tests ---

// The UTF-8 text of a language file's bytes: a UTF-8 or UTF-16 (LE/BE) byte-order
// mark selects that encoding, otherwise the bytes are Windows-1252. Malformed
// sequences become U+FFFD.
std::string decode_language_bytes(std::string_view bytes);

// Applies every entry line of an already decoded language file, in order.
void apply_language_lines(TextTable& table, std::string_view utf8);

// What to write after "STR<index> = " so that the loader reads back exactly text:
// the text itself, or the text between pilcrows when blanks at its ends would be
// trimmed (or it is empty). No form exists (nullopt) for a text holding a line
// break, a pilcrow or the note mark "/#/", which the loader would cut.
std::optional<std::string> language_file_form(std::string_view text);

struct LanguageFileOutput {
  std::string bytes;             // UTF-8 with byte-order mark
  std::vector<int> unwritable;   // indices whose text has no language-file form
};

// A language file of the table: the header lines (each written behind "; "), then
// "STR<index> = <text>" for every entry that is not a single blank. Entries from the
// override limit on are listed with a note saying that a file cannot replace them.
LanguageFileOutput write_language_file(const TextTable& table,
                                       const std::vector<std::string>& header);

}  // namespace tq520
