#include "core/text/TextTable.hpp"

// Placeholder until the built-in English table and the language loader land.
namespace tq520 {

namespace {
const std::string kBlank = " ";
}

const std::string& TextTable::text(int index) const {
  if (index < 0 || index >= static_cast<int>(texts_.size())) return kBlank;
  return texts_[static_cast<std::size_t>(index)];
}

void TextTable::set(int index, std::string value) {
  if (index >= 0 && index < static_cast<int>(texts_.size()))
    texts_[static_cast<std::size_t>(index)] = std::move(value);
}

std::string_view english_text(int) { return " "; }

void Fill_English_Texts(TextTable& table) {
  table.clear();
  for (int i = 0; i < kTextTableSize; ++i) table.append(std::string(english_text(i)));
  table.setOverrideLimit(5500);
}

bool Load_Language_File(TextTable&, const std::filesystem::path&) { return false; }

void Load_Language(TextTable& table, const std::filesystem::path&, std::string& languageName) {
  Fill_English_Texts(table);
  languageName = "English";
}

}  // namespace tq520
