/*
 * Loads XML files with error messages that give a line and column, turns documents into text, and
 * replaces files atomically by writing a temporary file beside the target and renaming it over the
 * target.
 */
#include "core/app/XmlFile.hpp"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace tq520 {

namespace fs = std::filesystem;

namespace {

// Line and column (both from 1) of a byte offset in a file's contents.
std::pair<long, long> line_column(const std::string& data, std::ptrdiff_t offset) {
  long line = 1, col = 1;
  for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(data.size()); ++i) {
    if (data[static_cast<std::size_t>(i)] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return {line, col};
}

}  // namespace

XmlLoadResult load_xml_file(pugi::xml_document& doc, const fs::path& file,
                            unsigned int options) {
  XmlLoadResult r;
  // Emptied first, so every failed load returns with an empty document.
  doc.reset();
  std::error_code ec;
  // If the existence check itself fails, the file also counts as missing.
  if (!fs::exists(file, ec)) {
    r.missing = true;
    r.error = "file not found: " + file.string();
    return r;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    r.error = "cannot open " + file.string();
    return r;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string data = ss.str();
  const pugi::xml_parse_result pr =
      doc.load_buffer(data.data(), data.size(), options, pugi::encoding_auto);
  if (!pr) {
    const auto [line, col] = line_column(data, pr.offset);
    r.error = file.filename().string() + ": " + pr.description() + " at line " +
              std::to_string(line) + ", column " + std::to_string(col);
    // Drops any nodes the failed parse had already built.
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
  return out.str();
}

bool write_file_atomic(const fs::path& target, std::string_view bytes, std::string* error) {
  std::random_device rd;
  // Placed in the target's own folder so the rename stays within one filesystem; the random suffix
  // lies between 0 and 999999.
  const fs::path tmp =
      target.parent_path() / (target.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      if (error) *error = "cannot create " + tmp.string();
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the stream state is checked, so buffered write errors show here.
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + tmp.string();
      out.close();
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  // Replaces an existing target in one step; if the rename fails, the temporary file is removed
  // and the target stays as it was.
  fs::rename(tmp, target, ec);
  if (ec) {
    if (error) *error = "cannot replace " + target.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

bool save_xml_atomic(const pugi::xml_document& doc, const fs::path& target, std::string* error) {
  return write_file_atomic(target, xml_to_string(doc), error);
}

}  // namespace tq520
