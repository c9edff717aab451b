// The spreadsheet clipboard text: what the reader makes of any text, written back and
// read again, must give the same rows.
#include <cstdint>
#include <string_view>

#include "core/exchange/Delimited.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tq520::rules::TextRows rows = tq520::rules::parse_clipboard_text(text);
  if (tq520::rules::parse_clipboard_text(tq520::rules::clipboard_text(rows)) != rows)
    __builtin_trap();
  return 0;
}
