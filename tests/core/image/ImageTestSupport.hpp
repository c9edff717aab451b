#pragma once
// Helpers of the image tests: temporary project folders, the three project files in the
// form the editors write them, byte access, and a small JSON validity checker.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/image/Compiler.hpp"
#include "support/TempDir.hpp"

namespace tq520::image::test {

namespace fs = std::filesystem;

using tq520::test::TempDir;
using tq520::test::write_file;

// A file that cannot be opened yields an empty vector rather than an error.
inline std::vector<std::uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Qualified so it reaches the shared text reader, not the byte reader of the same name above.
inline std::string read_text(const fs::path& p) { return tq520::test::read_file(p); }

// "DA 1B 01 26" -> {0xDA, 0x1B, 0x01, 0x26}
inline std::vector<std::uint8_t> hex(std::string_view s) {
  std::vector<std::uint8_t> out;
  int hi = -1;
  // Any character that is not a hex digit is skipped, so bytes may be grouped with blanks freely.
  // Digits pair high nibble first, and an odd last digit is dropped, e.g. "ABC" gives {0xAB}.
  for (char c : s) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

inline std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& v, std::size_t off,
                                       std::size_t n) {
  // An out-of-range request gives an empty vector instead of throwing. Comparing n with size - off
  // keeps off + n from overflowing, e.g. size 10, off 8, n 3 gives {}.
  if (off > v.size() || n > v.size() - off) return {};
  return {v.begin() + static_cast<std::ptrdiff_t>(off),
          v.begin() + static_cast<std::ptrdiff_t>(off + n)};
}

inline std::uint32_t u32(const std::vector<std::uint8_t>& v, std::size_t off) {
  // Least significant byte first: 24 80 08 00 reads as 0x00088024. at() throws std::out_of_range
  // when fewer than four bytes remain.
  return static_cast<std::uint32_t>(v.at(off)) | static_cast<std::uint32_t>(v.at(off + 1)) << 8 |
         static_cast<std::uint32_t>(v.at(off + 2)) << 16 |
         static_cast<std::uint32_t>(v.at(off + 3)) << 24;
}

inline std::string pargen_xml(std::string_view elements) {
  return "<Par_Gen>\n" + std::string(elements) + "</Par_Gen>\n<!--SW_VERSION = 1.000-->\n";
}

// One device element; `attrs` replaces the defaults of a valid enabled ABP device.
inline std::string device_xml(std::string_view attrs, std::string_view uplinks,
                              std::string_view downlinks) {
  // Both rule lists are always written, possibly empty, since the compiler rejects a device
  // lacking LoRaWAN_Rules or LoRaWAN_DownLink_Rules.
  return "<LoRaWAN_Device " + std::string(attrs) +
         ">\n<LoRaWAN_Rules>\n<LoRaWAN_UpLink_Rules>\n" + std::string(uplinks) +
         "</LoRaWAN_UpLink_Rules>\n<LoRaWAN_DownLink_Rules>\n" + std::string(downlinks) +
         "</LoRaWAN_DownLink_Rules>\n</LoRaWAN_Rules>\n</LoRaWAN_Device>\n";
}

// Enable comes first with no blank before it, and each other attribute follows one blank.
// device_attrs and device_without rely on this to find names.
inline const char* kAbpDevice =
    "Enable=\"Y\" DeviceEUI=\"0011223344556677\" JoinEUI=\"0000000000000000\" "
    "DeviceName=\"Dev\" ActivationMethod=\"Activation by Personalization [ABP]\" "
    "NetworkSessionKey=\"00000000000000000000000000000000\" "
    "ApplicationSessionKey=\"00000000000000000000000000000000\" ApplicationKey=\"\" "
    "DeviceAddress=\"00000001\" Class=\"A\" DiagTimeOut=\"0\" RX2_Datarate=\"\" Mnemonic=\"\"";

inline std::string lorawan_xml(std::string_view devices) {
  return "<LoRaWAN_Gateway>\n<LoRaWAN_Devices_List>\n" + std::string(devices) +
         "</LoRaWAN_Devices_List>\n</LoRaWAN_Gateway>\n<!--SW_VERSION = 1.000-->\n";
}

inline std::string uplink(std::string_view extra = "") {
  // Extra attributes come after the defaults, and the compiler counts the first of repeated
  // attributes. So extra can add attributes but cannot override a default.
  std::string s = "<Rule Enable=\"Y\" Port=\"1\" StartBit=\"0\" NumberBits=\"1\" PositionBit=\"0\"";
  if (!extra.empty()) s += " " + std::string(extra);
  return s + " />\n";
}

inline std::string downlink(std::string_view extra = "") {
  // Downlinks add the three trigger flags and Time; a downlink without Time is rejected.
  std::string s =
      "<Rule Enable=\"Y\" Port=\"1\" StartBit=\"0\" NumberBits=\"1\" OnChange=\"N\" "
      "OnCommand=\"N\" OnTimer=\"N\" Time=\"\" PositionBit=\"0\"";
  if (!extra.empty()) s += " " + std::string(extra);
  return s + " />\n";
}

inline std::string modbus_xml(std::string_view reads, std::string_view writes) {
  return "<PROFINET_Master_to_Modbus_TCP_Master>\n<Modbus_Read>\n" + std::string(reads) +
         "</Modbus_Read>\n<Modbus_Write>\n" + std::string(writes) +
         "</Modbus_Write>\n</PROFINET_Master_to_Modbus_TCP_Master>\n<!--SW_VERSION = 1.000-->\n";
}

// A read row; attributes given in `attrs` come first and win over the defaults after them.
inline std::string read_row(std::string_view attrs) {
  return "<row " + std::string(attrs) +
         " Enable=\"Y\" IP_Address=\"10.0.0.1\" Port=\"502\" Slave_ID=\"1\" Type=\"Holding Register\" "
         "Address=\"0\" NPoint=\"1\" PollTime=\"1000\" MaxError=\"0\" Position=\"0\" Bit=\"\" "
         "Swap=\"N\" SwapWord=\"N\" Index_Topic=\"-1\" Mnemonic=\"\" />\n";
}

inline std::string write_row(std::string_view attrs) {
  // As in read_row, attrs come before the defaults, so their values are the ones counted.
  return "<row " + std::string(attrs) +
         " Enable=\"Y\" IP_Address=\"10.0.0.1\" Port=\"502\" Slave_ID=\"1\" Type=\"Holding Register\" "
         "Address=\"0\" NPoint=\"1\" PollTime=\"0\" OnChange=\"N\" OnCMD=\"N\" MaxError=\"0\" "
         "Position=\"0\" Bit=\"\" Swap=\"N\" SwapWord=\"N\" Mnemonic=\"\" />\n";
}

// Compiles a project made of the given files (an empty text leaves the file out).
inline CompileResult compile_files(std::string_view pargen, std::string_view lorawan,
                                   std::string_view modbus) {
  TempDir dir;
  // Each call gets a fresh folder, and an empty text leaves its file out, so Compile_Banks finds
  // it missing rather than empty.
  if (!pargen.empty()) write_file(dir.path() / "ParGen.xml", pargen);
  if (!lorawan.empty()) write_file(dir.path() / "LoRaWAN_Gateway.xml", lorawan);
  if (!modbus.empty()) write_file(dir.path() / "ModbusTCPM_SetAccess.xml", modbus);
  return Compile_Banks(dir.path());
}

// ---- JSON ---------------------------------------------------------------------------

// Removes /* ... */ comments (outside of strings).
inline std::string strip_block_comments(std::string_view s) {
  std::string out;
  bool inString = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (inString) {
      out.push_back(c);
      if (c == '\\' && i + 1 < s.size()) out.push_back(s[++i]);
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
      out.push_back(c);
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const std::size_t end = s.find("*/", i + 2);
      // Returns the text so far plus a marker that cannot parse as JSON, so the check then fails.
      if (end == std::string_view::npos) return out + "/*unterminated";
      i = end + 1;
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Strict JSON (RFC 8259) validity of a whole text; `why` tells where it fails.
class JsonChecker {
 public:
  // Holds only a view, so the text must outlive the checker; p_ walks forward through it by
  // recursive descent.
  explicit JsonChecker(std::string_view s) : s_(s) {}
  bool valid(std::string* why) {
    // The text must be one value followed only by whitespace. On failure, why gets the offset and
    // up to 40 characters starting 20 before it.
    bool ok = value() && (ws(), p_ == s_.size());
    if (!ok && why) *why = "invalid JSON near offset " + std::to_string(p_) + ": \"" +
                           std::string(s_.substr(p_ > 20 ? p_ - 20 : 0, 40)) + "\"";
    return ok;
  }

 private:
  void ws() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r'))
      ++p_;
  }
  bool lit(std::string_view w) {
    // substr stops at the end of the text, so a cut-off literal such as "tru" fails.
    if (s_.substr(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }
  bool value() {
    ws();
    if (p_ >= s_.size()) return false;
    const char c = s_[p_];
    if (c == '{') return object();
    if (c == '[') return array();
    if (c == '"') return string();
    if (c == 't') return lit("true");
    if (c == 'f') return lit("false");
    if (c == 'n') return lit("null");
    return number();
  }
  bool object() {
    ++p_;
    ws();
    if (p_ < s_.size() && s_[p_] == '}') return ++p_, true;
    for (;;) {
      ws();
      // Each key must be a string. After a comma another key is required, so a trailing comma
      // fails.
      if (p_ >= s_.size() || s_[p_] != '"' || !string()) return false;
      ws();
      if (p_ >= s_.size() || s_[p_] != ':') return false;
      ++p_;
      if (!value()) return false;
      ws();
      if (p_ < s_.size() && s_[p_] == ',') { ++p_; continue; }
      if (p_ < s_.size() && s_[p_] == '}') return ++p_, true;
      return false;
    }
  }
  bool array() {
    ++p_;
    ws();
    if (p_ < s_.size() && s_[p_] == ']') return ++p_, true;
    for (;;) {
      // After a comma a value is required, so "[1,]" fails when number meets ']'.
      if (!value()) return false;
      ws();
      if (p_ < s_.size() && s_[p_] == ',') { ++p_; continue; }
      if (p_ < s_.size() && s_[p_] == ']') return ++p_, true;
      return false;
    }
  }
  bool string() {
    ++p_;
    while (p_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[p_]);
      if (c == '"') return ++p_, true;
      // Raw control bytes below 0x20 are rejected, while bytes from 0x80 up pass without any UTF-8
      // check.
      if (c < 0x20) return false;
      if (c == '\\') {
        if (++p_ >= s_.size()) return false;
        const char e = s_[p_];
        if (e == 'u') {
          for (int k = 1; k <= 4; ++k)
            if (p_ + k >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[p_ + k])))
              return false;
          p_ += 4;
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return false;
        }
      }
      ++p_;
    }
    return false;
  }
  bool number() {
    const std::size_t start = p_;
    if (p_ < s_.size() && s_[p_] == '-') ++p_;
    if (p_ >= s_.size()) return false;
    // A leading zero stands alone: in "01" only the 0 is read, and the leftover 1 fails in the
    // caller.
    if (s_[p_] == '0') {
      ++p_;
    } else if (s_[p_] >= '1' && s_[p_] <= '9') {
      while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
    } else {
      return false;
    }
    if (p_ < s_.size() && s_[p_] == '.') {
      ++p_;
      // A fraction or exponent needs at least one digit, so "1." and "1e" fail.
      if (p_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[p_]))) return false;
      while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
    }
    if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
      ++p_;
      if (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) ++p_;
      if (p_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[p_]))) return false;
      while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
    }
    return p_ > start;
  }

  std::string_view s_;
  std::size_t p_ = 0;
};

inline bool json_valid(std::string_view s, std::string* why = nullptr) {
  return JsonChecker(s).valid(why);
}

}  // namespace tq520::image::test
