#pragma once
// A message of the table editors as data: pieces shown one after the other without
// separators. A piece is a text-table text (with the whole numbers for its %d
// placeholders) or a decimal number, e.g. text 1838, the row, text 1844, the limit.
#include <cstdint>
#include <string>
#include <vector>

#include "core/text/Message.hpp"

namespace tq520 {
class TextTable;
}

namespace tq520::rules {

struct MessageLine {
  struct Piece {
    int index = -1;  // text-table index; -1: the piece is `number`
    std::vector<std::int64_t> args;
    std::int64_t number = 0;
    bool operator==(const Piece&) const = default;
  };
  std::vector<Piece> pieces;

  MessageLine() = default;
  MessageLine(const Message& m) {  // NOLINT: a plain message is a one-piece line
    if (!m.empty()) pieces.push_back({m.index, m.args, 0});
  }
  MessageLine& text(int index, std::vector<std::int64_t> args = {}) {
    pieces.push_back({index, std::move(args), 0});
    return *this;
  }
  MessageLine& number(std::int64_t n) {
    pieces.push_back({-1, {}, n});
    return *this;
  }
  bool empty() const { return pieces.empty(); }
  // Index of the first text piece (-1 when none): what a test usually asks about.
  int firstText() const {
    for (const Piece& p : pieces)
      if (p.index >= 0) return p.index;
    return -1;
  }
  bool operator==(const MessageLine&) const = default;
};

std::string format_line(const TextTable& texts, const MessageLine& line);

}  // namespace tq520::rules
