#pragma once
// A message is data until a window shows it: a text-table index and the whole
// numbers that fill its %d placeholders, in order.
#include <cstddef>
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

// The texts of a count in its forms: `none` for 0, `one` for 1, `many` for more. The
// forms of one and of none leave out the count's own placeholder, so the values that
// fill `many` fill them too (a value left over is not used).
struct CountForms {
  int none;
  int one;
  int many;
  constexpr int of(std::size_t count) const { return count == 0 ? none : count == 1 ? one : many; }
};

// A text of the table with its placeholders (%d and %s alike) filled in order by texts.
std::string fill_text(std::string_view text, std::initializer_list<std::string> values);

}  // namespace tq520
