// The language-file loader: decoding (byte-order marks, UTF-16, Windows-1252) and the
// entry lines. The table is filled with the built-in English texts once; every input
// overlays the same table, since what a line does never depends on what an entry held.
#include <cstdint>
#include <string_view>

#include "core/text/TextTable.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tq520::TextTable table = [] {
    tq520::TextTable t;
    tq520::Fill_English_Texts(t);
    return t;
  }();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tq520::apply_language_lines(table, tq520::decode_language_bytes(bytes));
  return 0;
}
