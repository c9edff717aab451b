/*
 * Fills text-table texts with values: format_message puts numbers into %d only, while fill_text
 * puts texts into %d and %s alike.
 */
#include "core/text/Message.hpp"

#include "core/text/TextTable.hpp"

namespace tq520 {

std::string format_message(std::string_view text, const std::vector<std::int64_t>& args) {
  std::string out;
  out.reserve(text.size() + 8 * args.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Once the arguments run out, every other % is copied as it stands: "%d of %d" with {3} gives
    // "3 of %d".
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'd' && next < args.size()) {
      out += std::to_string(args[next++]);
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string format_message(const TextTable& table, const Message& m) {
  return format_message(table.text(m.index), m.args);
}

std::string fill_text(std::string_view text, std::initializer_list<std::string> values) {
  // The text between the placeholders is copied in runs: long logs fill some texts for
  // every frame.
  std::size_t size = text.size();
  for (const std::string& v : values) size += v.size();
  std::string out;
  out.reserve(size);
  auto next = values.begin();
  std::size_t from = 0;
  for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i)) {
    if (i + 1 < text.size() && (text[i + 1] == 'd' || text[i + 1] == 's') && next != values.end()) {
      out.append(text, from, i - from);
      out += *next++;
      from = i + 2;
      i = from;
    } else {
      // A lone %, or a placeholder met after the values are used up, stays in the next copied run:
      // "5%" with {"a"} stays "5%".
      ++i;
    }
  }
  out.append(text, from);
  return out;
}

}  // namespace tq520
