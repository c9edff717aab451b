// Language files: decoding, the entry-line rules, and writing a table back out.
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/util/FileUtil.hpp"
#include "core/util/TextUtil.hpp"
#include "core/text/TextTable.hpp"

namespace tq520 {

namespace {

constexpr std::string_view kPilcrow = "\xC2\xB6";  // U+00B6 in UTF-8
constexpr std::string_view kNoteMark = "/#/";
constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Copies UTF-8, replacing every malformed, overlong or surrogate sequence by U+FFFD.
std::string clean_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b0 = static_cast<unsigned char>(in[i]);
    if (b0 < 0x80) {
      out += static_cast<char>(b0);
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) {
      len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      len = 4, cp = b0 & 0x07, min = 0x10000;
    }
    bool ok = len > 0 && i + static_cast<std::size_t>(len) <= in.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(in[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (b & 0x3F);
    }
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      out.append(in.substr(i, static_cast<std::size_t>(len)));
      i += static_cast<std::size_t>(len);
    } else {
      append_utf8(out, kReplacement);
      ++i;  // resynchronise on the next byte
    }
  }
  return out;
}

std::string decode_utf16(std::string_view in, bool bigEndian) {
  std::string out;
  out.reserve(in.size());
  const std::size_t units = in.size() / 2;  // an odd last byte is dropped
  auto unit = [&](std::size_t k) -> char32_t {
    const auto a = static_cast<unsigned char>(in[2 * k]);
    const auto b = static_cast<unsigned char>(in[2 * k + 1]);
    return bigEndian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
  };
  for (std::size_t k = 0; k < units; ++k) {
    const char32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
      const char32_t low = unit(k + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++k;
        continue;
      }
    }
    append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
  }
  return out;
}

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones map to the C1 control of
// the same value, as the system's own conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string decode_cp1252(std::string_view in) {
  std::string out;
  out.reserve(in.size() + in.size() / 4);
  for (char ch : in) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) out += ch;
    else if (b < 0xA0) append_utf8(out, kCp1252High[b - 0x80]);
    else append_utf8(out, b);
  }
  return out;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// One line of a language file, already trimmed of blanks at both ends.
void apply_line(TextTable& table, std::string_view line) {
  if (!starts_with(line, "STR")) return;
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  // The index runs from the fourth character to two before the equals sign: the
  // character just before '=' (normally the blank) is always dropped, all of its
  // bytes when it is not ASCII.
  if (eq < 4) return;
  std::size_t cut = eq - 1;
  while (cut > 3 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  const auto index = parse_int32(line.substr(3, cut - 3));
  if (!index || *index < 0 || *index >= table.overrideLimit()) return;

  std::string_view text = trim_view(line.substr(eq + 1));
  if (text.empty()) return;
  if (const std::size_t note = text.find(kNoteMark); note != std::string_view::npos) {
    text = trim_view(text.substr(0, note));
    if (text.empty()) return;
  }
  if (starts_with(text, kPilcrow)) text.remove_prefix(kPilcrow.size());
  if (const std::size_t end = text.find(kPilcrow); end != std::string_view::npos)
    text = text.substr(0, end);
  table.set(*index, std::string(text));
}

std::filesystem::path path_from_utf8(const std::string& s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

// A language file is present when something other than a folder has its name: a
// folder named like a language is no language, while a file that exists but cannot be
// read still counts (its texts then stay English).
bool is_file(const std::filesystem::path& p) {
  std::error_code ec;
  const auto status = std::filesystem::status(p, ec);
  return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace

std::string decode_language_bytes(std::string_view bytes) {
  if (starts_with(bytes, "\xEF\xBB\xBF")) return clean_utf8(bytes.substr(3));
  if (starts_with(bytes, "\xFF\xFE")) return decode_utf16(bytes.substr(2), false);
  if (starts_with(bytes, "\xFE\xFF")) return decode_utf16(bytes.substr(2), true);
  return decode_cp1252(bytes);
}

void apply_language_lines(TextTable& table, std::string_view utf8) {
  std::size_t start = 0;
  while (start <= utf8.size()) {
    std::size_t end = utf8.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = utf8.size();
    // CR LF leaves an empty line between the two, which the rules skip like any other.
    const std::string_view line = trim_view(utf8.substr(start, end - start));
    if (!line.empty()) apply_line(table, line);
    start = end + 1;
  }
}

bool Load_Language_File(TextTable& table, const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  // Unreadable or too large to hold: the table stays as it is.
  const std::optional<std::string> bytes = read_whole_file(file);
  if (!bytes) return false;
  apply_language_lines(table, decode_language_bytes(*bytes));
  return true;
}

void Load_Language(TextTable& table, const std::filesystem::path& languageDir,
                   std::string& languageName) {
  Fill_English_Texts(table);
  const bool plainName = languageName.find_first_of("/\\") == std::string::npos &&
                         languageName.find('\0') == std::string::npos;
  if (plainName) {
    const auto file = languageDir / path_from_utf8(languageName + ".lng");
    if (is_file(file)) {
      Load_Language_File(table, file);
      return;
    }
  }
  languageName = "English";
  const auto english = languageDir / "English.lng";
  if (is_file(english)) Load_Language_File(table, english);
}

std::optional<std::string> language_file_form(std::string_view text) {
  for (char c : text)
    if (c == '\r' || c == '\n') return std::nullopt;
  if (text.find(kNoteMark) != std::string_view::npos) return std::nullopt;
  const std::size_t pilcrow = text.find(kPilcrow);
  if (pilcrow != std::string_view::npos) return std::nullopt;
  const bool needsMarks = text.empty() || is_blank(text.front()) || is_blank(text.back());
  if (!needsMarks) return std::string(text);
  std::string form;
  form.reserve(text.size() + 2 * kPilcrow.size());
  form += kPilcrow;
  form += text;
  form += kPilcrow;
  return form;
}

LanguageFileOutput write_language_file(const TextTable& table,
                                       const std::vector<std::string>& header) {
  LanguageFileOutput out;
  out.bytes = "\xEF\xBB\xBF";
  for (const auto& line : header) {
    out.bytes += "; ";
    out.bytes += line;
    out.bytes += '\n';
  }
  for (int i = 0; i < table.size(); ++i) {
    const std::string& text = table.text(i);
    if (text == " ") continue;
    const auto form = language_file_form(text);
    if (!form) {
      out.unwritable.push_back(i);
      continue;
    }
    out.bytes += "STR" + std::to_string(i) + " = " + *form;
    if (i >= table.overrideLimit()) out.bytes += " /#/ fixed: a language file does not replace it";
    out.bytes += '\n';
  }
  return out;
}

}  // namespace tq520
