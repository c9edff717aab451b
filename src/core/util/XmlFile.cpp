#include "core/util/XmlFile.hpp"

#include "core/platform/ReadFile.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tq520 {

namespace fs = std::filesystem;

namespace {

// Line and column (both from 1) of a byte offset in a file's contents: the line ends
// before the offset are found with memchr rather than by a test of every byte.
std::pair<long, long> line_column(const std::string& data, std::ptrdiff_t offset) {
  const std::size_t end =
      offset <= 0 ? 0 : std::min(static_cast<std::size_t>(offset), data.size());
  long line = 1;
  std::size_t lineStart = 0;
  const char* const begin = data.data();
  for (const char* p = begin;
       (p = static_cast<const char*>(std::memchr(p, '\n', end - static_cast<std::size_t>(p - begin))));
       ++p) {
    ++line;
    lineStart = static_cast<std::size_t>(p - begin) + 1;
  }
  return {line, static_cast<long>(end - lineStart) + 1};
}

std::string parse_error_text(const fs::path& file, const std::string& bytes, const pugi::xml_parse_result& pr) {
  const auto [line, col] = line_column(bytes, pr.offset);
  return file.filename().string() + ": " + pr.description() + " at line " + std::to_string(line) +
         ", column " + std::to_string(col);
}

}  // namespace

std::string parse_error_text(const fs::path& file, const pugi::xml_parse_result& pr) {
  return parse_error_text(file, read_whole_file(file).value_or(std::string()), pr);
}

XmlLoadResult load_xml_file(pugi::xml_document& doc, const fs::path& file,
                            unsigned int options) {
  XmlLoadResult r;
  doc.reset();
  // One opening of the file finds it, its kind and its bytes, read straight into a buffer
  // the document takes over and parses in place (a string first would be cleared and
  // copied once more); anything unusual is looked at again the ordinary way, which says why.
  using Outcome = WholeFileRead::Outcome;
  const WholeFileRead read =
      read_whole_regular_file(file, pugi::get_memory_allocation_function(), pugi::get_memory_deallocation_function());
  std::error_code ec;
  if (read.outcome == Outcome::Missing || (read.outcome == Outcome::Failed && !fs::exists(file, ec))) {
    r.missing = true;
    r.error = "file not found: " + file.string();
    return r;
  }
  pugi::xml_parse_result pr;
  std::optional<std::string> bytes;
  std::optional<pugi::xml_parse_result> inPlace;
  if (read.outcome == Outcome::Read && read.data)
    inPlace = doc.load_buffer_inplace_own(read.data, read.size, options, pugi::encoding_auto);
  if (inPlace) {
    pr = *inPlace;
  } else {
    bytes = read_whole_file(file, &r.error);
    if (!bytes) return r;
    pr = doc.load_buffer(bytes->data(), bytes->size(), options, pugi::encoding_auto);
  }
  if (!pr) {
    r.error = bytes ? parse_error_text(file, *bytes, pr) : parse_error_text(file, pr);
    doc.reset();
    return r;
  }
  r.ok = true;
  return r;
}

pugi::xml_node first_node(const pugi::xml_document& doc) { return doc.first_child(); }

std::string xml_to_string(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  const std::string raw = out.str();
  // The serialiser writes line ends as line feeds, so every carriage return here
  // comes from a text's own value.
  std::string escaped;
  escaped.reserve(raw.size());
  for (char c : raw) {
    if (c == '\r')
      escaped += "&#13;";
    else
      escaped += c;
  }
  return escaped;
}

bool save_xml_atomic(const pugi::xml_document& doc, const fs::path& target, std::string* error) {
  return write_file_atomic(target, xml_to_string(doc), error);
}

}  // namespace tq520
