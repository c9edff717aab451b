/*
 * Loads the case file once into a map from case name to its key/value pairs, kept in a
 * function-local static so every later lookup reuses the same parse. The other helpers build on
 * that map: `frame_vector` picks one case, `vector_bytes` turns one field's text into bytes, and
 * `read_text_file` returns a file's whole contents.
 */
#pragma once
// The frames made by an independent LoRaWAN implementation (vectors/make_vectors.js),
// read from vectors/vectors.txt: one [name] block a case, "key = value" lines.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/frames/FrameInput.hpp"

namespace tq520::test {

inline std::filesystem::path frame_vectors_dir() {
  return std::filesystem::path(TQ520_SOURCE_DIR) / "tests" / "core" / "frames" / "vectors";
}

using FrameVector = std::map<std::string, std::string>;

// A line starting with '[' opens a new case. Empty lines and lines starting with '#' are skipped.
// Pairs before any header go under the empty name, and a repeated key overwrites the earlier one.
// If the file cannot be opened the initializer throws, so the static stays unset and the next call
// tries again.
inline const std::map<std::string, FrameVector>& frame_vectors() {
  static const std::map<std::string, FrameVector> all = [] {
    std::map<std::string, FrameVector> out;
    std::ifstream in(frame_vectors_dir() / "vectors.txt");
    if (!in) throw std::runtime_error("vectors.txt cannot be read");
    std::string line, name;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      if (line[0] == '[') {
        // "[abc]" gives "abc". Without a ']', find returns npos, and npos - 1 makes substr take
        // the rest of the line.
        name = line.substr(1, line.find(']') - 1);
        continue;
      }
      const auto eq = line.find(" = ");
      // The key runs up to the first space, so "phy = 40 01" gives key "phy". A line with no " = "
      // keeps its key with an empty value.
      const std::string key = line.substr(0, line.find(' '));
      out[name][key] = eq == std::string::npos ? std::string() : line.substr(eq + 3);
    }
    return out;
  }();
  return all;
}

// Throws std::out_of_range for an unknown case name.
inline const FrameVector& frame_vector(const std::string& name) { return frame_vectors().at(name); }

inline frames::Bytes vector_bytes(const std::string& name, const std::string& field = "phy") {
  const std::string& text = frame_vector(name).at(field);
  // An empty value gives no bytes and is never passed to the decoder.
  if (text.empty()) return {};
  return *frames::decode_frame_text(text);
}

inline std::string read_text_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace tq520::test
