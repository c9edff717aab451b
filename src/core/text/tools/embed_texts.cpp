// Build tool: turns the English text data file into C++ table entries.
//
//   embed_texts <english_texts.txt> <english_texts.inc>
//
// Input lines: "<index><TAB>\"<text>\"" (the text runs to the last double quote of the
// line), "# comment" or empty. The output holds one "{index, \"text\"}," initializer per
// entry, every byte outside plain printable ASCII written as an octal escape, so the
// compiler sees exactly the bytes of the data file whatever its source character set.
// Any malformed line, an index outside 0..5599 or out of ascending order stops the build.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/tools/EmbedTool.hpp"

namespace {

constexpr int kTableSize = 5600;

bool fail(const char* file, int line, const std::string& why) {
  std::cerr << file << ":" << line << ": " << why << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_texts <texts.txt> <out.inc>\n";
    return 2;
  }
  const char* inName = argv[1];
  std::ifstream in(inName, std::ios::binary);
  if (!in) {
    std::cerr << inName << ": cannot be read\n";
    return 1;
  }
  std::ostringstream out;
  out << "// Generated from english_texts.txt by embed_texts; edit the data file instead.\n";
  std::string line;
  int lineNo = 0;
  int last = -1;
  int count = 0;
  bool ok = true;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::size_t p = 0;
    int index = 0;
    while (p < line.size() && line[p] >= '0' && line[p] <= '9' && index < kTableSize) {
      index = index * 10 + (line[p] - '0');
      ++p;
    }
    if (p == 0 || p >= line.size() || line[p] != '\t') {
      ok = fail(inName, lineNo, "expected an index followed by a tab");
      continue;
    }
    ++p;
    const std::size_t close = line.rfind('"');
    if (p >= line.size() || line[p] != '"' || close == p || close != line.size() - 1) {
      ok = fail(inName, lineNo, "the text must stand between double quotes and end the line");
      continue;
    }
    if (index >= kTableSize) {
      ok = fail(inName, lineNo, "index outside 0..5599");
      continue;
    }
    if (index <= last) {
      ok = fail(inName, lineNo, "indices must be listed once each, in ascending order");
      continue;
    }
    const std::string text = line.substr(p + 1, close - p - 1);
    for (unsigned char c : text)
      if (c < 0x20) ok = fail(inName, lineNo, "control character in a text");
    last = index;
    ++count;
    out << "{" << index << ", \"" << tq520::tools::c_literal_body(text) << "\"},\n";
  }
  if (!ok) return 1;
  if (count == 0) {
    std::cerr << inName << ": no entries\n";
    return 1;
  }
  return tq520::tools::write_generated(argv[2], out.str());
}
