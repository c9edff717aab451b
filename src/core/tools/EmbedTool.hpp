#pragma once
// What the build tools that compile data files in share.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace tq520::tools {

// The bytes of a text as the inside of a C++ string literal. Every byte outside plain
// printable ASCII is an octal escape, so the compiler sees exactly the bytes of the
// data file whatever its source character set.
inline std::string c_literal_body(std::string_view text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out;
}

// Writes the generated file; the tool's exit code (1 when it cannot be written).
inline int write_generated(const char* path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    std::cerr << path << ": cannot be written\n";
    return 1;
  }
  return 0;
}

}  // namespace tq520::tools
