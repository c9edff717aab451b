#pragma once
// A small model of The Things Stack's CSV device import (its devicetemplates converter
// and the text forms of its EUI, address and key types), written from that server's
// source, to test what our export makes on the server rather than what our own
// import reads back:
//
// - The file is decoded as UTF-8 only when its first 1024 bytes say so: a byte-order
//   mark is recognised but not removed (it joins the first column's name); otherwise
//   those bytes, less a partial character at their end, must hold a byte of 0x80 or
//   more and be valid UTF-8, or the whole file is read as Windows-1252.
// - The separator is ';' when the first line holds one, else ',' when it holds one,
//   else ';'.
// - Records as Go's encoding/csv reads them: quotes with "" inside, leading blanks of
//   a field dropped, empty lines skipped, a bare quote in an unquoted field an error,
//   and every record as many fields as the first.
// - Each header column with a known name has a setter that runs on every row, with
//   the cell as it stands, an empty one included. EUIs, addresses and keys are hex of
//   their exact length, or empty, which gives all zeros. app_key and nwk_key also set
//   supports_join; dev_addr, app_s_key and f_nwk_s_int_key create the session.
//   supports_class_c is read as Go's strconv.ParseBool reads it. Unknown columns
//   (supports_join, mac_settings.*) are ignored.
// - Without an id column the device id is "eui-" and the DevEUI in lower case; the
//   server then takes only ids of [a-z0-9] with single inner hyphens, 3 to 36 long,
//   each once per application.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tq520::test::tts {

struct Session {
  std::string devAddr = "00000000";  // upper-case hex, as the server prints it
  std::optional<std::string> appSKey, fNwkSIntKey;
};

struct Device {
  std::string id;
  std::string devEui, joinEui;  // upper-case hex; empty when never set
  std::string name, description;
  std::optional<std::string> appKey, nwkKey;
  bool supportsJoin = false;
  bool supportsClassC = false;
  std::optional<Session> session;
};

struct Conversion {
  std::vector<Device> devices;
  std::string error;  // the first error, which stops the import
  bool ok() const { return error.empty(); }
};

// ^[a-z0-9](?:[-]?[a-z0-9]){2,}$, at most 36 characters.
inline bool id_accepted(std::string_view id) {
  if (id.empty() || id.size() > 36) return false;
  const auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (!alnum(id.front())) return false;
  int groups = 0;
  for (std::size_t i = 1; i < id.size(); ++i, ++groups) {
    if (id[i] == '-') ++i;
    if (i >= id.size() || !alnum(id[i])) return false;
  }
  return groups >= 2;
}

namespace detail {

inline bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
    if (more == 9 || i + more >= s.size() + (more == 0 ? 1 : 0)) return false;
    for (std::size_t k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

// The text as the server decodes it (Windows-1252 shown as Latin-1, which differs only
// in 0x80-0x9F: enough to tell a changed text from an unchanged one).
inline std::string decode(std::string_view bytes) {
  std::string_view head = bytes.substr(0, 1024);
  if (head.starts_with("\xEF\xBB\xBF")) return std::string(bytes);
  for (std::size_t i = head.size(); i > 0 && i + 4 > head.size(); --i) {
    const auto b = static_cast<unsigned char>(head[i - 1]);
    if (b < 0x80) break;
    if ((b & 0xC0) != 0x80) {
      head = head.substr(0, i - 1);
      break;
    }
  }
  bool high = false;
  for (char c : head) high = high || static_cast<unsigned char>(c) >= 0x80;
  if (high && valid_utf8(head)) return std::string(bytes);
  std::string out;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Go's encoding/csv with TrimLeadingSpace; an error text when the file is malformed.
inline std::vector<std::vector<std::string>> records(std::string_view text, char comma, std::string& error) {
  std::vector<std::vector<std::string>> out;
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; };
  while (i < text.size()) {
    // Empty lines (and a lone CR LF) are skipped.
    if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      i += text[i] == '\n' ? 1 : 2;
      continue;
    }
    std::vector<std::string> record;
    for (;;) {
      while (i < text.size() && blank(text[i]) && !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
        ++i;
      std::string field;
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) {
            error = "extraneous or missing \" in quoted-field";
            return out;
          }
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;  // CR LF in quotes: LF
          field += text[i++];
        }
        if (i < text.size() && text[i] != comma && text[i] != '\n' && text[i] != '\r') {
          error = "extraneous or missing \" in quoted-field";
          return out;
        }
      } else {
        while (i < text.size() && text[i] != comma && text[i] != '\n' &&
               !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
          if (text[i] == '"') {
            error = "bare \" in non-quoted-field";
            return out;
          }
          field += text[i++];
        }
      }
      record.push_back(std::move(field));
      if (i < text.size() && text[i] == comma) {
        ++i;
        continue;
      }
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      break;
    }
    if (!out.empty() && record.size() != out.front().size()) {
      error = "wrong number of fields";
      return out;
    }
    out.push_back(std::move(record));
  }
  return out;
}

// Hex of exactly `bytes` bytes, or empty (all zeros); nothing for anything else.
inline std::optional<std::string> hex_value(std::string_view text, std::size_t bytes) {
  if (text.empty()) return std::string(bytes * 2, '0');
  if (text.size() != bytes * 2) return std::nullopt;
  std::string out;
  for (char c : text) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return std::nullopt;
    out += c;
  }
  return out;
}

inline std::optional<bool> parse_bool(std::string_view t) {
  for (const char* s : {"1", "t", "T", "TRUE", "true", "True"})
    if (t == s) return true;
  for (const char* s : {"0", "f", "F", "FALSE", "false", "False"})
    if (t == s) return false;
  return std::nullopt;
}

}  // namespace detail

inline Conversion convert(std::string_view bytes) {
  Conversion result;
  const std::string text = detail::decode(bytes);
  char comma = ';';
  const std::string_view head = std::string_view(text).substr(0, 1024);
  const std::string_view firstLine = head.substr(0, head.find('\n'));
  if (firstLine.find(';') != std::string_view::npos) comma = ';';
  else if (firstLine.find(',') != std::string_view::npos) comma = ',';
  std::string error;
  const auto rows = detail::records(text, comma, error);
  if (!error.empty()) {
    result.error = "parse CSV: " + error;
    return result;
  }
  if (rows.empty()) {
    result.error = "no known columns in CSV header";
    return result;
  }
  const std::set<std::string> known{"id", "dev_eui", "join_eui", "app_eui", "name", "description",
                                    "frequency_plan_id", "lorawan_version", "lorawan_phy_version", "brand_id",
                                    "model_id", "hardware_version", "firmware_version", "band_id", "app_key",
                                    "nwk_key", "rx1_delay", "supports_32_bit_f_cnt", "dev_addr", "app_s_key",
                                    "f_nwk_s_int_key", "last_f_cnt_up", "last_n_f_cnt_down", "last_a_f_cnt_down",
                                    "supports_class_c"};
  const std::vector<std::string>& header = rows.front();
  bool anyKnown = false;
  for (const std::string& h : header) anyKnown = anyKnown || known.count(h);
  if (!anyKnown) {
    result.error = "no known columns in CSV header";
    return result;
  }
  std::set<std::string> ids;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    Device d;
    bool hasId = false, hasEui = false;
    const auto fail = [&](std::size_t column) {
      result.error = "parse CSV field at line " + std::to_string(r) + " column " + std::to_string(column + 1);
    };
    for (std::size_t c = 0; c < header.size() && result.ok(); ++c) {
      const std::string& column = header[c];
      const std::string& v = rows[r][c];
      const auto hex = [&](std::size_t n) {
        auto h = detail::hex_value(v, n);
        if (!h) fail(c);
        return h.value_or("");
      };
      if (column == "id") {
        d.id = v;
        hasId = true;
      } else if (column == "dev_eui") {
        d.devEui = hex(8);
        hasEui = true;
      } else if (column == "join_eui" || column == "app_eui") {
        d.joinEui = hex(8);
      } else if (column == "name") {
        d.name = v;
      } else if (column == "description") {
        d.description = v;
      } else if (column == "app_key") {
        d.appKey = hex(16);
        d.supportsJoin = true;
      } else if (column == "nwk_key") {
        d.nwkKey = hex(16);
        d.supportsJoin = true;
      } else if (column == "dev_addr") {
        if (!d.session) d.session.emplace();
        d.session->devAddr = hex(4);
      } else if (column == "app_s_key") {
        if (!d.session) d.session.emplace();
        d.session->appSKey = hex(16);
      } else if (column == "f_nwk_s_int_key") {
        if (!d.session) d.session.emplace();
        d.session->fNwkSIntKey = hex(16);
      } else if (column == "supports_class_c") {
        const auto b = detail::parse_bool(v);
        if (!b) fail(c);
        d.supportsClassC = b.value_or(false);
      }
    }
    if (!result.ok()) return result;
    if (!hasId && hasEui) {
      d.id = "eui-";
      for (char ch : d.devEui) d.id += static_cast<char>(ch >= 'A' && ch <= 'F' ? ch - 'A' + 'a' : ch);
    }
    // The device's creation: the id must be one the server takes, once.
    if (!id_accepted(d.id)) {
      result.error = "invalid device id \"" + d.id + "\"";
      return result;
    }
    if (!ids.insert(d.id).second) {
      result.error = "device id \"" + d.id + "\" already exists";
      return result;
    }
    result.devices.push_back(std::move(d));
  }
  return result;
}

}  // namespace tq520::test::tts
