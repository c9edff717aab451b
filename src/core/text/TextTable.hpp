#pragma once
// The indexed table of every text the user sees: 5600 entries, English built in,
// a language file overlays entries 0 .. TextTableOverrideLimit-1.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tq520 {

constexpr int kTextTableSize = 5600;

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
  int overrideLimit_ = 5500;
};

// The built-in English text of an index (a single blank for unused indices).
std::string_view english_text(int index);

// Clears the table and appends the 5600 built-in English texts.
void Fill_English_Texts(TextTable& table);

// Overlays entries from a language file (byte-order mark selects UTF-8/UTF-16,
// none means Windows-1252). Returns false when the file cannot be read.
bool Load_Language_File(TextTable& table, const std::filesystem::path& file);

// Fill_English_Texts, then the file of languageName in languageDir; when it is
// missing, languageName becomes "English" and English.lng is applied if present.
void Load_Language(TextTable& table, const std::filesystem::path& languageDir,
                   std::string& languageName);

}  // namespace tq520
