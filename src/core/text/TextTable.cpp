/*
 * Builds the 5600 English texts once from the generated entries, leaving a blank at every unlisted
 * index, and lets TextTable reset to them. text and set ignore indices outside the table.
 */
#include "core/text/TextTable.hpp"

#include <array>

namespace tq520 {

namespace {

// text returns a reference, so the blank for a bad index must outlive the call.
const std::string kBlank = " ";

struct EnglishEntry {
  int index;
  std::string_view text;
};

// Only the indices in use are listed; every other index holds a single blank.
constexpr EnglishEntry kEnglishEntries[] = {
#include "english_texts.inc"
};

const std::array<std::string_view, kTextTableSize>& english_table() {
  // Made on the first call; the function-local static is initialised once, even under concurrent
  // calls.
  static const auto table = [] {
    std::array<std::string_view, kTextTableSize> t;
    t.fill(" ");
    for (const auto& e : kEnglishEntries) t[static_cast<std::size_t>(e.index)] = e.text;
    return t;
  }();
  return table;
}

}  // namespace

const std::string& TextTable::text(int index) const {
  if (index < 0 || index >= static_cast<int>(texts_.size())) return kBlank;
  return texts_[static_cast<std::size_t>(index)];
}

void TextTable::set(int index, std::string value) {
  if (index >= 0 && index < static_cast<int>(texts_.size()))
    texts_[static_cast<std::size_t>(index)] = std::move(value);
}

std::string_view english_text(int index) {
  if (index < 0 || index >= kTextTableSize) return " ";
  return english_table()[static_cast<std::size_t>(index)];
}

const TextTable& built_in_english_texts() {
  static const TextTable table = [] {
    TextTable t;
    Fill_English_Texts(t);
    return t;
  }();
  return table;
}

void Fill_English_Texts(TextTable& table) {
  // Clearing first keeps the size at exactly kTextTableSize, whatever the table held.
  table.clear();
  for (const auto text : english_table()) table.append(std::string(text));
  table.setOverrideLimit(kTextTableOverrideLimit);
}

}  // namespace tq520
