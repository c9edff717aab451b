#pragma once
// Reading and writing the product's XML files with pugixml.
#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "core/util/FileUtil.hpp"

namespace tq520 {

// Parse options that keep comments, declarations and processing instructions as
// nodes, so that "the first node of the document" means what it says.
constexpr unsigned int kXmlParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_declaration | pugi::parse_pi;

// The options the compiler parses every project file with, and the LoRaWAN editor its
// file: an element holding only blanks also keeps them as its text. A document parsed
// with them can serve both.
constexpr unsigned int kProjectParseOptions = kXmlParseOptions | pugi::parse_ws_pcdata_single;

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

// The message of a failed parse of a file: its name, the reason, and the line and column
// (both from 1) of the offset, counted in the file's bytes read again (an in-place parse
// has changed its own).
std::string parse_error_text(const std::filesystem::path& file, const pugi::xml_parse_result& pr);

// The values of a fixed list of attributes of one element, found in one walk over its
// attributes. The first attribute of a name counts, as element.attribute(name) gives
// it. A walk over attributes in the list's order costs one comparison each, where a
// look-up by name costs one for every attribute before it: the project files hold
// thousands of rows of ten attributes.
template <std::size_t N>
class AttributeValues {
 public:
  AttributeValues(pugi::xml_node element, const std::array<const char*, N>& names) {
    std::size_t expect = 0;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
      const char* name = a.name();
      std::size_t k = expect;
      for (std::size_t tries = 0; tries < N; ++tries, k = k + 1 == N ? 0 : k + 1) {
        if (std::strcmp(names[k], name) != 0) continue;
        if (!values_[k]) values_[k] = a.value();
        expect = k + 1 == N ? 0 : k + 1;
        break;
      }
    }
  }
  // The value of names[i], or nullptr when the element has no such attribute.
  const char* operator[](std::size_t i) const { return values_[i]; }
  const std::array<const char*, N>& values() const { return values_; }

 private:
  std::array<const char*, N> values_{};
};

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
