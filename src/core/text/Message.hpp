#pragma once
// A message is data until a window shows it: a text-table index and the whole
// numbers that fill its %d placeholders, in order.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tq520 {

class TextTable;

struct Message {
  int index = -1;
  std::vector<std::int64_t> args;
  bool empty() const { return index < 0; }
};

// Replaces each %d of the text in turn by the next argument.
std::string format_message(std::string_view text, const std::vector<std::int64_t>& args);
std::string format_message(const TextTable& table, const Message& m);

// A text of the table with its placeholders (%d and %s alike) filled in order by texts.
std::string fill_text(std::string_view text, std::initializer_list<std::string> values);

}  // namespace tq520
