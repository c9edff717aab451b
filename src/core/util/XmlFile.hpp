#pragma once
// Reading and writing the product's XML files with pugixml.
#include <filesystem>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "core/util/FileUtil.hpp"

namespace tq520 {

// Parse options that keep comments, declarations and processing instructions as
// nodes, so that "the first node of the document" means what it says.
constexpr unsigned int kXmlParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_declaration | pugi::parse_pi;

struct XmlLoadResult {
  bool ok = false;
  bool missing = false;   // the file does not exist
  std::string error;      // readable reason, with line and column for parse errors
  explicit operator bool() const { return ok; }
};

// Loads a file into doc. On failure doc is left empty and error says why.
// options: pugixml parse options (kXmlParseOptions unless a reader needs more).
XmlLoadResult load_xml_file(pugi::xml_document& doc, const std::filesystem::path& file,
                            unsigned int options = kXmlParseOptions);

// The first node of the document, whatever its kind (may be a comment or declaration).
pugi::xml_node first_node(const pugi::xml_document& doc);

// Serialises doc without an XML declaration, UTF-8, indented with tabs. A carriage
// return inside a text is written as the character reference &#13;, since a reader
// turns a raw one into a line feed; attribute values already escape theirs.
std::string xml_to_string(const pugi::xml_document& doc);

// xml_to_string, written durably and atomically (write_file_atomic).
bool save_xml_atomic(const pugi::xml_document& doc, const std::filesystem::path& target,
                     std::string* error = nullptr);

}  // namespace tq520
