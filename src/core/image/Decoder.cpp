/*
 * Decodes a bank 1 and a bank 2 image into a Report tree and a list of problem texts.
 * Inspect_Banks runs Bank1Decoder first, because the Modbus request count it reads from bank 1
 * decides how many records decode_bank2 takes from the Modbus table. decode_bank2 then reads the
 * Modbus table, the LoRaWAN header, the device and rule records with their test data, and the
 * concentrator text. One Problems collector is shared by both banks and ends up as the report's
 * "problems" array. Most checks only add a problem and go on, and fields that lie past the end of
 * a short bank are reported as null.
 */
#include "core/image/Decoder.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>

#include "core/image/ByteReader.hpp"
#include "core/image/Layout.hpp"
#include "core/params/Region.hpp"

namespace tq520::image {

namespace {

// Problems found so far; a badly damaged image could yield thousands, so after the first
// hundred only their number is kept.
class Problems {
 public:
  // Keeps the first kMax problems in order. Later ones only raise the dropped count, so the list
  // never holds more than 100 texts plus one summary line.
  void add(std::string p) {
    if (list_.size() < kMax) list_.push_back(std::move(p));
    else ++dropped_;
  }
  std::vector<std::string> take() {
    // The summary is appended only when something was dropped: 130 problems give 100 texts and
    // "... and 30 more problems". list_ is moved out, so this is called once, at the end, as
    // Inspect_Banks does.
    if (dropped_ > 0) list_.push_back("... and " + std::to_string(dropped_) + " more problems");
    return std::move(list_);
  }

 private:
  static constexpr std::size_t kMax = 100;
  std::vector<std::string> list_;
  std::size_t dropped_ = 0;
};

// Eight uppercase hex digits after 0x: 255 gives "0x000000FF". The 16-byte buffer holds these 10
// characters and the terminator.
std::string hex32(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// Two uppercase digits per byte, high nibble first, in the span's order and with no separators:
// {0x1A, 0x02} gives "1A02".
std::string hex_bytes(std::span<const std::uint8_t> b) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  s.reserve(b.size() * 2);
  for (std::uint8_t c : b) {
    s.push_back(digits[c >> 4]);
    s.push_back(digits[c & 15]);
  }
  return s;
}

// Least significant byte first in the image, shown most significant first as written.
std::string hex_reversed(std::span<const std::uint8_t> b) {
  // A reversed copy is made before formatting, so bytes 01 02 03 print as "030201".
  std::vector<std::uint8_t> r(b.rbegin(), b.rend());
  return hex_bytes(r);
}

std::string dotted(std::span<const std::uint8_t> b) {
  // Any span that is not exactly four bytes long yields empty text rather than a partial address.
  if (b.size() != 4) return {};
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
         std::to_string(b[3]);
}

std::string dotted_u32_msb_first(std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                             static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  return dotted(b);
}

std::string dotted_u32_lsb_first(std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  return dotted(b);
}

// 8-bit characters as UTF-8 (each byte is the code point of its character).
std::string latin1_to_utf8(std::span<const std::uint8_t> b) {
  // Bytes below 0x80 are copied as they are; any other byte becomes two UTF-8 bytes, so 0xE9
  // becomes 0xC3 0xA9. The reserve is only the minimum size.
  std::string s;
  s.reserve(b.size());
  for (std::uint8_t c : b) {
    if (c < 0x80) {
      s.push_back(static_cast<char>(c));
    } else {
      s.push_back(static_cast<char>(0xC0 | (c >> 6)));
      s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return s;
}

// A zero-filled text field: the characters up to the first zero.
std::string field_text(std::span<const std::uint8_t> b) {
  // When the field holds no zero byte, all of its bytes are taken as text.
  const auto end = std::find(b.begin(), b.end(), std::uint8_t{0});
  return latin1_to_utf8(b.subspan(0, static_cast<std::size_t>(end - b.begin())));
}

// An empty span counts as all zero, because the loop never runs.
bool all_zero(std::span<const std::uint8_t> b) {
  // Compared a block at a time against zeros: the Modbus table alone is 32 KiB of mostly
  // empty records, scanned at every inspection.
  static constexpr std::uint8_t kZeros[256] = {};
  while (!b.empty()) {
    const std::size_t n = std::min(b.size(), sizeof kZeros);
    if (std::memcmp(b.data(), kZeros, n) != 0) return false;
    // Advances by the chunk just compared, so a 300-byte span is checked as 256 bytes and then 44.
    b = b.subspan(n);
  }
  return true;
}

// ---- Bank 1 -------------------------------------------------------------------------

struct Bank1Facts {
  // Filled from bank 1 and handed to decode_bank2. It stays empty when bank 1 is absent or ends
  // before the count field, and bank 2 then counts its own non-zero leading records.
  std::optional<std::uint32_t> requestCount;
};

// Gives an inclusive range: from 10 with length 4 gives "10 to 13".
std::string offsets(std::size_t from, std::size_t length) {
  return std::to_string(from) + " to " + std::to_string(from + length - 1);
}

// Reads the parameter block field by field into a report. A field the data ends before
// is reported as null and the block as cut short.
class Bank1Decoder {
 public:
  // data_ and r_ view the caller's bytes without copying them, so the vector must outlive the
  // decoder. run moves the report out, so each decoder runs once.
  Bank1Decoder(std::span<const std::uint8_t> data, Problems& problems)
      : data_(data), r_(data), problems_(problems) {}

  // A wrong size is only recorded as a problem and decoding goes on, so a short bank still yields
  // its leading fields.
  Report run(Bank1Facts& facts) {
    b_.set_number("size", static_cast<std::int64_t>(data_.size()));
    if (data_.size() != kBank1Size)
      problems_.add("bank 1 holds " + std::to_string(data_.size()) + " bytes instead of " +
                    std::to_string(kBank1Size));
    fixed_values_and_cable();
    modbus(facts);
    wifi();
    name_dns_and_version();
    reserved();
    checksum();
    // Each field past the end sets cut_ through missing(). One summary problem is added here,
    // rather than one for every lost field.
    if (cut_)
      problems_.add("bank 1 is cut short at " + std::to_string(data_.size()) +
                    " bytes: the fields beyond its end are missing");
    return std::move(b_);
  }

 private:
  void fixed_values_and_cable() {
    // Each call records the value and adds a problem when it differs from the expected constant.
    fixed32("fixed_0", bank1::kFixed0, bank1::kFixed0Value);
    fixed32("fixed_4", bank1::kFixed4, bank1::kFixed4Value);
    fixed32("fixed_8", bank1::kFixed8, bank1::kFixed8Value);
    fixed32("fixed_12", bank1::kFixed12, bank1::kFixed12Value);
    u32("modbus_timeout_ms", bank1::kModbusTimeout);
    u32("modbus_cyclic_delay_ms", bank1::kModbusCyclic);
    // The last argument is true only for the gateway fields, where all ones is shown as "none".
    ip("cable_ip_address", bank1::kCableIp, false);
    ip("cable_subnet_mask", bank1::kCableMask, false);
    ip("cable_gateway", bank1::kCableGateway, true);
    fixed16("fixed_52", bank1::kFixed52, bank1::kFixed52Value);
    fixed16("fixed_54", bank1::kFixed54, bank1::kFixed54Value);
    fixed16("fixed_56", bank1::kFixed56, bank1::kFixed56Value);
  }

  void modbus(Bank1Facts& facts) {
    facts.requestCount = u32("modbus_request_count", bank1::kModbusCount);
    // A count above the table size is only reported here; decode_modbus_table caps it at
    // kModbusMaxRequests.
    if (facts.requestCount && *facts.requestCount > kModbusMaxRequests)
      problems_.add("bank 1 counts " + std::to_string(*facts.requestCount) +
                    " Modbus requests, more than the " + std::to_string(kModbusMaxRequests) +
                    " records of the table");
    address("modbus_table_address", bank1::kModbusTableAddr, kModbusTableAddress);
    const auto bytes = r_.bytes(bank1::kFixed436, bank1::kFixed436Length);
    // An empty span is taken to mean the field lies past the data. The message assumes
    // kFixed436Length is eight.
    if (bytes.empty()) return missing("fixed_436");
    b_.set("fixed_436", hex_bytes(bytes));
    // Every one of these bytes must equal kFixed436Value.
    if (!std::all_of(bytes.begin(), bytes.end(),
                     [](std::uint8_t c) { return c == bank1::kFixed436Value; }))
      problems_.add("bank 1 offsets " + offsets(bank1::kFixed436, bank1::kFixed436Length) +
                    ": fixed values " + hex_bytes(bytes) + " instead of eight bytes of 8");
  }

  void wifi() {
    text("wifi_ssid", bank1::kWiFiSsid, bank1::kWiFiSsidLength);
    text("wifi_password", bank1::kWiFiPassword, bank1::kWiFiPasswordLength);
    // The value is shown together with its two known bits. Any other set bit is reported with the
    // whole value.
    if (const auto v = r_.u16(bank1::kDhcpFlags)) {
      Report f = Report::object();
      f.set_number("value", *v);
      f.set_flag("cable_dhcp", (*v & bank1::kDhcpCable) != 0);
      f.set_flag("wifi_dhcp", (*v & bank1::kDhcpWiFi) != 0);
      b_.set("dhcp_flags", std::move(f));
      if (*v & ~unsigned{bank1::kDhcpCable | bank1::kDhcpWiFi})
        problems_.add("bank 1 offset " + std::to_string(bank1::kDhcpFlags) +
                      ": unknown address-assignment flags " + std::to_string(*v));
    } else {
      missing("dhcp_flags");
    }
    u8("ap_dhcp_server", bank1::kApDhcpEnable);
    if (const auto v = r_.u8(bank1::kApSecurity)) {
      // Values 0 to 3 index the names; 4 and above are shown as "unknown (n)".
      static const char* kNames[] = {"unsecured", "WPA", "WPA2", "WEP"};
      b_.set("ap_security",
             *v < 4 ? std::string(kNames[*v]) : "unknown (" + std::to_string(*v) + ")");
    } else {
      missing("ap_security");
    }
    if (const auto v = r_.u32(bank1::kApDhcpFirst))
      b_.set("ap_dhcp_first_address", dotted_u32_lsb_first(*v));
    else
      missing("ap_dhcp_first_address");
    if (const auto v = r_.u32(bank1::kApDhcpMask))
      b_.set("ap_dhcp_subnet_mask", dotted_u32_lsb_first(*v));
    else
      missing("ap_dhcp_subnet_mask");
    u32("ap_lease_time_s", bank1::kApLeaseTime);
    u8("ap_max_clients", bank1::kApMaxClients);
    // 0 is access point and 1 is station; any other value is shown as unknown.
    if (const auto v = r_.u8(bank1::kWiFiRole))
      b_.set("wifi_role", *v == 0   ? std::string("access point")
                          : *v == 1 ? std::string("station")
                                    : "unknown (" + std::to_string(*v) + ")");
    else
      missing("wifi_role");
    u8("ap_channel", bank1::kApChannel);
    u8("ap_automatic_channel", bank1::kApAutoChannel);
    ip("wifi_ip_address", bank1::kWiFiIp, false);
    ip("wifi_subnet_mask", bank1::kWiFiMask, false);
    ip("wifi_gateway", bank1::kWiFiGateway, true);
    const auto second = r_.bytes(bank1::kWiFiSecond, bank1::kWiFiSecondLength);
    if (second.empty()) return missing("wifi_second_address");
    b_.set("wifi_second_address", hex_bytes(second));
    // The second Wi-Fi address is expected to be all zero; it is still shown in hex.
    if (!all_zero(second))
      problems_.add("bank 1 offsets " + offsets(bank1::kWiFiSecond, bank1::kWiFiSecondLength) +
                    " (second Wi-Fi address) are not zero");
  }

  void name_dns_and_version() {
    text("device_name", bank1::kDeviceName, bank1::kDeviceNameLength);
    // The field is read again to check its last byte. A name that fills every byte leaves no zero
    // and is reported.
    if (const auto bytes = r_.bytes(bank1::kDeviceName, bank1::kDeviceNameLength);
        !bytes.empty() && bytes.back() != 0)
      problems_.add("bank 1 device name has no terminating zero");
    ip("secondary_dns", bank1::kSecondaryDns, false);
    ip("primary_dns", bank1::kPrimaryDns, false);
    text("version_text", bank1::kVersionText, bank1::kVersionTextLength);
    address("lorawan_area_address", bank1::kLoRaWANAreaAddr, kLoRaWANAreaAddress);
  }

  void reserved() {
    for (const auto& [from, to] : bank1::kReserved) {
      // Reading stops at the first range that starts at or past the end of the data, so every
      // later range in the list is skipped too.
      if (from >= data_.size()) break;
      // The ranges are half-open, and one cut by the end of the data is checked only up to that
      // end.
      const std::size_t end = std::min(to, data_.size());
      if (!all_zero(data_.subspan(from, end - from)))
        problems_.add("bank 1 reserved bytes at offsets " + offsets(from, end - from) +
                      " are not zero");
    }
  }

  void checksum() {
    const auto stored = r_.u32(bank1::kChecksum);
    if (!stored) return missing("checksum");
    // The sum is computed over data_ by bank1::checksum_of. Both values and an ok flag are
    // reported, and a mismatch also adds a problem.
    const std::uint32_t sum = bank1::checksum_of(data_);
    Report c = Report::object();
    c.set_number("stored", *stored);
    c.set_number("computed", sum);
    c.set_flag("ok", *stored == sum);
    b_.set("checksum", std::move(c));
    if (*stored != sum)
      problems_.add("bank 1 checksum mismatch: stored " + std::to_string(*stored) +
                    ", computed " + std::to_string(sum));
  }

  // ---- one field each
  void missing(std::string_view name) {
    // A null Report marks the field as missing, and cut_ makes run add the single cut-short
    // problem.
    b_.set(name, Report());
    cut_ = true;
  }
  template <class T>
  std::optional<T> number(std::string_view name, std::optional<T> v) {
    if (v) b_.set_number(name, *v);
    else missing(name);
    return v;
  }
  std::optional<std::uint32_t> u32(std::string_view name, std::size_t off) {
    return number(name, r_.u32(off));
  }
  std::optional<std::uint16_t> u16(std::string_view name, std::size_t off) {
    return number(name, r_.u16(off));
  }
  std::optional<std::uint8_t> u8(std::string_view name, std::size_t off) {
    return number(name, r_.u8(off));
  }
  template <class T>
  void fixed(std::size_t off, std::optional<T> v, T expected) {
    // The comparison runs only when the value was read; a missing value has already been recorded
    // through missing().
    if (v && *v != expected)
      problems_.add("bank 1 offset " + std::to_string(off) + ": fixed value " +
                    std::to_string(*v) + " instead of " + std::to_string(expected));
  }
  void fixed32(std::string_view name, std::size_t off, std::uint32_t expected) {
    fixed(off, u32(name, off), expected);
  }
  void fixed16(std::string_view name, std::size_t off, std::uint16_t expected) {
    fixed(off, u16(name, off), expected);
  }
  void address(std::string_view name, std::size_t off, std::uint32_t expected) {
    // Addresses are shown in hex and must equal the expected address constant.
    const auto v = r_.u32(off);
    if (!v) return missing(name);
    b_.set(name, hex32(*v));
    if (*v != expected)
      problems_.add("bank 1 offset " + std::to_string(off) + ": " + std::string(name) + " " +
                    hex32(*v) + " instead of " + hex32(expected));
  }
  void ip(std::string_view name, std::size_t off, bool noneWhenAllOnes) {
    const auto bytes = r_.bytes(off, 4);
    if (bytes.empty()) return missing(name);
    if (noneWhenAllOnes && std::all_of(bytes.begin(), bytes.end(), [](auto c) { return c == 255; }))
      b_.set(name, "none (255.255.255.255)");
    else
      b_.set(name, dotted(bytes));
  }
  void text(std::string_view name, std::size_t off, std::size_t len) {
    const auto bytes = r_.bytes(off, len);
    // Text is taken up to the field's first zero byte.
    if (bytes.empty()) return missing(name);
    b_.set(name, field_text(bytes));
  }

  // The bytes being decoded, also used directly by reserved() and checksum().
  std::span<const std::uint8_t> data_;
  ByteReader r_;
  // Shared with the bank 2 decoding, so problems from both banks share one list and one cap.
  Problems& problems_;
  // The bank 1 report under construction, which run moves out.
  Report b_ = Report::object();
  // Set by any field read past the end of the data.
  bool cut_ = false;
};

// ---- Bank 2: records ----------------------------------------------------------------

bool is_brief(const std::vector<bool>* brief, std::size_t index) {
  // A null list, or an index past its end, means the record is decoded in full.
  return brief && index < brief->size() && (*brief)[index];
}

std::string function_name(std::uint8_t f) {
  // Only the listed Modbus codes have names; every other value, as well as 0, fails the check in
  // decode_request.
  switch (f) {
    case 0: return "none";
    case 1: return "read coil status";
    case 2: return "read input status";
    case 3: return "read holding registers";
    case 4: return "read input registers";
    case 5: return "write single coil";
    case 6: return "write single register";
    case 15: return "write multiple coils";
    case 16: return "write multiple registers";
    default: return "unknown";
  }
}

Report decode_request(const RecordReader& r, std::size_t index, bool brief, Problems& problems) {
  // A brief record has 5 keys (function_code, function, slave_ip_address, slave_id, address). A
  // full one adds index and ten more for 16, which matches the reserve.
  Report q = Report::object();
  q.reserve(brief ? 5 : 16);
  if (!brief) q.set_number("index", static_cast<std::int64_t>(index));
  // These fields are read before the branch because the checks below need them even for a brief
  // record.
  const std::uint8_t fc = r.u8(modbus::kFunction);
  const std::uint16_t points = r.u16(modbus::kPoints);
  const std::uint8_t byteCount = r.u8(modbus::kByteCount);
  const std::uint8_t flags = r.u8(modbus::kFlags);
  q.set_number("function_code", fc);
  q.set("function", function_name(fc));
  q.set("slave_ip_address", dotted_u32_msb_first(r.u32(modbus::kIpAddress)));
  if (brief) {
    q.set_number("slave_id", r.u8(modbus::kSlaveId));
    q.set_number("address", r.u16(modbus::kAddress));
  } else {
    q.set_number("port", r.u16(modbus::kPort));
    q.set_number("slave_id", r.u8(modbus::kSlaveId));
    q.set_number("address", r.u16(modbus::kAddress));
    q.set_number("points", points);
    q.set_number("byte_count", byteCount);
    q.set_number("poll_time_ms", r.u32(modbus::kPollTime));
    q.set_number("max_error", r.u32(modbus::kMaxError));
    q.set_number("position", r.u16(modbus::kPosition));
    q.set_number("bit", r.u16(modbus::kBit));
    q.set_number("topic", r.u16(modbus::kTopic));
    Report names = Report::array();
    if (flags & modbus::kFlagOnChange) names.push(Report::text("write on change"));
    if (flags & modbus::kFlagSwapBytes) names.push(Report::text("swap bytes"));
    if (flags & modbus::kFlagSwapWords) names.push(Report::text("swap words"));
    if (flags & modbus::kFlagOnCommand) names.push(Report::text("write on command"));
    q.set_number("flags_value", flags);
    q.set("flags", std::move(names));
  }

  // The checks build their texts only for a record that fails them: most pass.
  auto where = [index] { return "Modbus request " + std::to_string(index); };
  // Both code 0 and any unnamed code are reported, e.g. 7 gives "function code 7 is not a Modbus
  // request".
  if (fc == 0 || function_name(fc) == "unknown")
    problems.add(where() + ": function code " + std::to_string(fc) + " is not a Modbus request");
  // The expected byte count is derived from the function and the point count by
  // modbus::byte_count, so a record whose stored count disagrees is reported.
  const std::uint8_t expected = modbus::byte_count(fc, points);
  if (byteCount != expected)
    problems.add(where() + ": byte count " + std::to_string(byteCount) + " does not match " +
                 std::to_string(points) + " points (" + std::to_string(expected) + ")");
  // The mask with 0xFF keeps the unknown bits within the 8-bit flag byte.
  if (const unsigned unknown = flags & ~unsigned{modbus::kKnownFlags} & 0xFFu)
    problems.add(where() + ": unknown flag bits " + std::to_string(unknown));
  // Both spare ranges must be zero; one problem covers either of them.
  if (!all_zero(r.bytes(modbus::kSpare22, modbus::kSpareLength)) ||
      !all_zero(r.bytes(modbus::kSpare28, modbus::kSpareLength)))
    problems.add(where() + ": reserved bytes are not zero");
  return q;
}

Report decode_device(const RecordReader& r, std::size_t index, std::uint8_t band, bool brief,
                     Problems& problems) {
  // A brief device has dev_eui and name; a full one has 14 keys, counting index.
  Report d = Report::object();
  d.reserve(brief ? 2 : 14);
  if (!brief) d.set_number("index", static_cast<std::int64_t>(index));
  // EUIs and the device address are stored least significant byte first and shown reversed. The
  // keys are shown in stored order.
  d.set("dev_eui", hex_reversed(r.bytes(lorawan::kDevEui, lorawan::kEuiLength)));
  const std::uint32_t options = r.u32(lorawan::kDevOptions);
  if (brief) {
    d.set("name", field_text(r.bytes(lorawan::kDevName, lorawan::kDevNameLength)));
  } else {
    d.set("join_eui", hex_reversed(r.bytes(lorawan::kJoinEui, lorawan::kEuiLength)));
    d.set("name", field_text(r.bytes(lorawan::kDevName, lorawan::kDevNameLength)));
    d.set("network_session_key", hex_bytes(r.bytes(lorawan::kNwkSKey, lorawan::kKeyLength)));
    d.set("application_session_key", hex_bytes(r.bytes(lorawan::kAppSKey, lorawan::kKeyLength)));
    d.set("application_key", hex_bytes(r.bytes(lorawan::kAppKey, lorawan::kKeyLength)));
    d.set("device_address", hex_reversed(r.bytes(lorawan::kDevAddr, lorawan::kDevAddrLength)));
    d.set("options", hex32(options));
    static const char* kClass[] = {"A", "B", "C", "3 (unknown)"};
    // The class is taken from the option bits under kDevOptionClassMask. A masked value of 3 is
    // shown as unknown.
    d.set("class", kClass[options & lorawan::kDevOptionClassMask]);
    d.set("activation", options & lorawan::kDevOptionOtaa ? "OTAA" : "ABP");
    d.set_number("diag_timeout_ms", r.u32(lorawan::kDevTimeout));
    const std::uint8_t dl = r.u8(lorawan::kDevDlSettings);
    d.set_number("rx2_datarate", dl);
    d.set("rx2_datarate_name", std::string(rx2_name(band, dl)));
  }
  auto where = [index] { return "LoRaWAN device " + std::to_string(index); };
  // These checks run for brief records as well. Every device must have the always-set option bit.
  if (!(options & lorawan::kDevOptionAlways))
    problems.add(where() + ": option bit 0x20 is not set");
  if (options & ~lorawan::kDevKnownOptions)
    problems.add(where() + ": unknown option bits in " + hex32(options));
  if (!all_zero(r.bytes(lorawan::kDevSpare, lorawan::kDevSpareLength)))
    problems.add(where() + ": spare bytes are not zero");
  return d;
}

Report decode_rule(const RecordReader& r, std::size_t index, std::uint32_t devices, bool brief,
                   Problems& problems) {
  // A brief rule has direction and device. A full one has up to 16 keys once decode_rules adds the
  // test data keys.
  Report u = Report::object();
  u.reserve(brief ? 2 : 16);
  const std::uint16_t options = r.u16(lorawan::kRuleOptions);
  const bool down = (options & lorawan::kRuleDownlink) != 0;
  const std::uint16_t device = r.u16(lorawan::kRuleDevice);
  if (!brief) u.set_number("index", static_cast<std::int64_t>(index));
  u.set("direction", down ? "downlink" : "uplink");
  u.set_number("device", device);
  if (!brief) {
    u.set_number("port", r.u16(lorawan::kRulePort));
    auto test_position = [&](std::string_view name, std::uint16_t v) {
      // kRuleNoTest means no test and is shown as "none (65535)" rather than as a position.
      if (v == lorawan::kRuleNoTest) u.set(name, "none (65535)");
      else u.set_number(name, v);
    };
    test_position("start_test", r.u16(lorawan::kRuleStartTest));
    test_position("len_test", r.u16(lorawan::kRuleLenTest));
    u.set("test_data_address", hex32(r.u32(lorawan::kRuleDataTestAdd)));
    u.set_number("time_poll_ms", r.u32(lorawan::kRuleTimePoll));
    u.set_number("frame_offset", r.u16(lorawan::kRuleFrameOffset));
    u.set_number("memory_position", r.u16(lorawan::kRuleMemoryOffset));
    u.set_number("num_bytes", r.u16(lorawan::kRuleNumBytes));
    u.set_number("options_value", options);
    Report names = Report::array();
    if (options & lorawan::kRuleOnChange) names.push(Report::text("on change"));
    if (options & lorawan::kRuleOnCommand) names.push(Report::text("on command"));
    if (options & lorawan::kRuleOnTimer) names.push(Report::text("on timer"));
    u.set("options", std::move(names));
  }
  auto where = [index] { return "LoRaWAN rule " + std::to_string(index); };
  // The device index must be below the header's device count: with 3 devices, only 0 to 2 are
  // valid.
  if (device >= devices)
    problems.add(where() + ": device " + std::to_string(device) + " does not exist (" +
                 std::to_string(devices) + " devices)");
  if (options & ~unsigned{lorawan::kRuleKnownOptions})
    problems.add(where() + ": unknown option bits " + std::to_string(options));
  return u;
}

// ---- Bank 2: the parts ----------------------------------------------------------------

// The bank 2 offset of a device address when [addr, addr + length) lies in the data.
std::optional<std::size_t> bank2_offset(std::uint64_t addr, std::uint64_t length,
                                        std::size_t size) {
  // Addresses below the bank 2 base lie outside it. Checking o > size first keeps size - o from
  // wrapping. For example, base + 100 with length 20 in 150 bytes gives offset 100.
  if (addr < kBank2DeviceAddress) return std::nullopt;
  const std::uint64_t o = addr - kBank2DeviceAddress;
  if (o > size || length > size - o) return std::nullopt;
  return static_cast<std::size_t>(o);
}

// The Modbus table: the requests bank 1 counts (without bank 1, the leading records
// that are not all zero), and any record past them that is not zero.
void decode_modbus_table(const ByteReader& r, std::optional<std::uint32_t> count,
                         const std::vector<bool>* brief, Report& b, Problems& problems) {
  // These are the records that fit in the data, capped at the table's size.
  const std::size_t records = std::min(kModbusMaxRequests, r.size() / kModbusRecordSize);
  // The dereference holds because callers pass i below records, so the record fits.
  auto record = [&](std::size_t i) { return *r.record(i * kModbusRecordSize, kModbusRecordSize); };
  std::size_t used = 0;
  if (count) {
    // A bank 1 count is trusted even when it exceeds the records present; the loop below reports
    // the excess.
    used = std::min<std::size_t>(*count, kModbusMaxRequests);
  } else {
    while (used < records && !all_zero(record(used).bytes(0, kModbusRecordSize))) ++used;
    b.set("modbus_request_count_note", "bank 1 absent: count taken from the non-zero records");
  }
  Report requests = Report::array();
  requests.reserve(std::min(used, records));
  for (std::size_t i = 0; i < used; ++i) {
    // Requests counted beyond the data give one problem for the whole range, and the loop stops.
    if (i >= records) {
      problems.add("Modbus requests " + std::to_string(i) + " to " + std::to_string(used - 1) +
                   " lie beyond the end of bank 2");
      break;
    }
    requests.push(decode_request(record(i), i, is_brief(brief, i), problems));
  }
  b.set("modbus_requests", std::move(requests));
  std::size_t stray = 0, firstStray = 0;
  for (std::size_t i = used; i < records; ++i)
    if (!all_zero(record(i).bytes(0, kModbusRecordSize)) && stray++ == 0) firstStray = i;
  if (stray > 0)
    problems.add(std::to_string(stray) + " Modbus records past the request count " +
                 std::to_string(used) + " are not zero (the first is record " +
                 std::to_string(firstStray) + ")");
}

// The header values that decode_bank2 uses to locate and check the device list, the rule list and
// the concentrator text.
struct LoRaWANHeader {
  std::uint32_t numDevices, numRules, devList, ruleList, confAddr, mode;
  std::uint8_t band;
};

LoRaWANHeader decode_lorawan_header(const RecordReader& h, Report& b, Problems& problems) {
  // All fields are read from the header record itself, which decode_bank2 has already found to
  // fit.
  const LoRaWANHeader x{h.u32(lorawan::kNumDevices),       h.u32(lorawan::kNumRules),
                        h.u32(lorawan::kAddressDevList),   h.u32(lorawan::kAddressRuleList),
                        h.u32(lorawan::kAddressConfFile),  h.u32(lorawan::kOperatingMode),
                        h.u8(lorawan::kRfBand)};
  Report hd = Report::object();
  hd.set_number("num_devices", x.numDevices);
  hd.set_number("num_rules", x.numRules);
  hd.set("address_device_list", hex32(x.devList));
  hd.set("address_rule_list", hex32(x.ruleList));
  hd.set("address_concentrator_text", hex32(x.confAddr));
  hd.set("operating_mode", hex32(x.mode) + (x.mode == lorawan::kModeGateway   ? " (gateway)"
                                            : x.mode == lorawan::kModeEndNode ? " (end node)"
                                            : x.mode == 0 ? " (no parameter file)"
                                                          : " (unknown)"));
  // A band code with no known region is shown as unknown and reported.
  const Region* region = region_of_code(x.band);
  hd.set("rf_band",
         region ? std::string(region->name) : "unknown (" + std::to_string(x.band) + ")");
  const std::uint8_t dr = h.u8(lorawan::kDataRate);
  hd.set_number("rx2_datarate", dr);
  hd.set("rx2_datarate_name", std::string(rx2_name(x.band, dr)));
  hd.set_number("adaptive_datarate", h.u8(lorawan::kAdaptiveDataRate));
  hd.set_number("transmission_type", h.u8(lorawan::kTransmissionType));
  hd.set_number("diagnostic_position", h.u32(lorawan::kPositionDiagnostic));
  hd.set_number("frequency_sub_band", h.u8(lorawan::kFreqSubBand));
  b.set("lorawan_header", std::move(hd));
  if (!region) problems.add("LoRaWAN header: unknown RF band " + std::to_string(x.band));
  // Mode 0 is accepted and shown as "no parameter file"; any value other than 0 and the two known
  // modes is reported.
  if (x.mode != 0 && x.mode != lorawan::kModeGateway && x.mode != lorawan::kModeEndNode)
    problems.add("LoRaWAN header: unknown operating mode " + hex32(x.mode));
  if (!all_zero(h.bytes(lorawan::kHeaderSpare, lorawan::kHeaderSpareLength)))
    problems.add("LoRaWAN header: spare bytes are not zero");
  return x;
}

void decode_devices(const ByteReader& r, const LoRaWANHeader& x, std::uint64_t listAddress,
                    const std::vector<bool>* brief, Report& b, Problems& problems) {
  Report devices = Report::array();
  // listAddress is always the expected device list address, at or above the base, so the
  // subtraction cannot wrap.
  const std::size_t start = static_cast<std::size_t>(listAddress - kBank2DeviceAddress);
  // The device count is cut to the records that fit after start; with no room, fit is 0.
  const std::size_t fit = r.size() > start ? (r.size() - start) / lorawan::kDeviceSize : 0;
  const std::size_t n = std::min<std::uint64_t>(x.numDevices, fit);
  if (n < x.numDevices)
    problems.add("bank 2 ends after " + std::to_string(n) + " of " +
                 std::to_string(x.numDevices) + " device records");
  devices.reserve(n);
  // Each record fits because i is below fit.
  for (std::size_t i = 0; i < n; ++i)
    devices.push(decode_device(*r.record(start + i * lorawan::kDeviceSize, lorawan::kDeviceSize),
                               i, x.band, is_brief(brief, i), problems));
  b.set("devices", std::move(devices));
}

// The rule records, each with its test data: a rule's bytes run from its address to the
// next rule's, the last one's to the concentrator text.
void decode_rules(const ByteReader& r, const LoRaWANHeader& x, std::uint64_t listAddress,
                  std::uint64_t rulesEnd, const std::vector<bool>* brief, Report& b,
                  Problems& problems) {
  // Rules are gathered in a vector first, because each rule's test data ends where the next rule's
  // begins, which is known only once all addresses are read.
  std::vector<Report> rules;
  std::vector<std::uint32_t> testAddr;
  // A list address outside the data gives no offset and a fit of 0.
  const auto start = bank2_offset(listAddress, 0, r.size());
  const std::size_t fit = start ? (r.size() - *start) / lorawan::kRuleSize : 0;
  const std::size_t n = std::min<std::uint64_t>(x.numRules, fit);
  if (n < x.numRules)
    problems.add("bank 2 ends after " + std::to_string(n) + " of " + std::to_string(x.numRules) +
                 " rule records");
  testAddr.reserve(n);
  rules.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const RecordReader rec = *r.record(*start + i * lorawan::kRuleSize, lorawan::kRuleSize);
    rules.push_back(decode_rule(rec, i, x.numDevices, is_brief(brief, i), problems));
    testAddr.push_back(rec.u32(lorawan::kRuleDataTestAdd));
  }

  // The first test data must begin exactly at rulesEnd, directly after the last rule record.
  if (!testAddr.empty() && testAddr.front() != rulesEnd)
    problems.add("LoRaWAN rule 0: test data address " + hex32(testAddr.front()) +
                 " does not follow the rule records");
  for (std::size_t i = 0; i < testAddr.size(); ++i) {
    // The last rule's data ends at the concentrator text. For addresses A and A+6 and text at
    // A+10, the lengths are 6 and 4.
    const std::uint32_t end = i + 1 < testAddr.size() ? testAddr[i + 1] : x.confAddr;
    Report& item = rules[i];
    // An end below the start, or a range past the data, gives no offset. The rule then gets a null
    // test_data entry and a problem.
    const auto off =
        end >= testAddr[i] ? bank2_offset(testAddr[i], end - testAddr[i], r.size()) : std::nullopt;
    if (!off) {
      problems.add("LoRaWAN rule " + std::to_string(i) + ": test data from " + hex32(testAddr[i]) +
                   " to " + hex32(end) + " does not lie in bank 2");
      item.set("test_data", Report());
      continue;
    }
    const auto bytes = r.bytes(*off, end - testAddr[i]);
    // Brief rules skip the test data keys, although their range has still been checked above.
    if (is_brief(brief, i)) continue;
    item.set_number("test_data_length", static_cast<std::int64_t>(bytes.size()));
    item.set("test_data", hex_bytes(bytes));
    // A text form is added only when every byte is printable ASCII, from 0x20 to 0x7E.
    if (!bytes.empty() && std::all_of(bytes.begin(), bytes.end(),
                                      [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; }))
      item.set("test_data_text", latin1_to_utf8(bytes));
  }
  Report list = Report::array();
  list.reserve(rules.size());
  for (Report& item : rules) list.push(std::move(item));
  b.set("rules", std::move(list));
}

// The concentrator text: from its address to the first zero byte, which ends the bank.
void decode_conf_text(std::span<const std::uint8_t> data, std::uint32_t confAddr, Report& b,
                      Problems& problems) {
  // An offset equal to the size lies outside, since the text needs at least its terminating zero
  // inside the bank.
  const auto off = bank2_offset(confAddr, 0, data.size());
  if (!off || *off >= data.size()) {
    b.set("concentrator_text", Report());
    problems.add("concentrator text address " + hex32(confAddr) + " lies outside bank 2");
    return;
  }
  const auto rest = data.subspan(*off);
  const auto zero = std::find(rest.begin(), rest.end(), std::uint8_t{0});
  const std::size_t len = static_cast<std::size_t>(zero - rest.begin());
  // The reported length counts the terminating zero when one is found.
  b.set_number("concentrator_text_length", static_cast<std::int64_t>(len + (zero != rest.end())));
  b.set("concentrator_text", latin1_to_utf8(rest.subspan(0, len)));
  if (zero == rest.end()) {
    problems.add("concentrator text has no terminating zero");
  } else if (*off + len + 1 != data.size()) {
    problems.add(std::to_string(data.size() - (*off + len + 1)) +
                 " bytes follow the end of the concentrator text");
  }
  // The search stops at the zero, so only the text itself is checked.
  if (std::find(rest.begin(), zero, std::uint8_t{'\r'}) != zero)
    problems.add("concentrator text contains a carriage return");
}

Report decode_bank2(std::span<const std::uint8_t> data, std::optional<std::uint32_t> count,
                    const BriefRecords* brief, Problems& problems) {
  const ByteReader r(data);
  Report b = Report::object();
  b.set_number("size", static_cast<std::int64_t>(data.size()));
  // A bank over the limit is still decoded in full.
  if (data.size() > kBank2MaxSize)
    problems.add("bank 2 holds " + std::to_string(data.size()) + " bytes, more than its limit of " +
                 std::to_string(kBank2MaxSize));

  decode_modbus_table(r, count, brief ? &brief->requests : nullptr, b, problems);

  const auto header = r.record(kLoRaWANAreaOffset, lorawan::kHeaderSize);
  // When the header does not fit, the lists and the text are not decoded, and only the Modbus part
  // is returned.
  if (!header) {
    problems.add("bank 2 holds " + std::to_string(data.size()) +
                 " bytes: too short for the Modbus table and the LoRaWAN header (" +
                 std::to_string(kLoRaWANAreaOffset + lorawan::kHeaderSize) + " bytes)");
    return b;
  }
  const LoRaWANHeader x = decode_lorawan_header(*header, b, problems);

  // Where the lists must lie, from the counts.
  const std::uint64_t expectDev = kLoRaWANAreaAddress + lorawan::kHeaderSize;
  // These sums are 64-bit so that large header counts cannot wrap. Two devices place the rule list
  // 2 × kDeviceSize after the device list.
  const std::uint64_t expectRule = expectDev + std::uint64_t{lorawan::kDeviceSize} * x.numDevices;
  const std::uint64_t rulesEnd = expectRule + std::uint64_t{lorawan::kRuleSize} * x.numRules;
  if (x.devList != expectDev)
    problems.add("LoRaWAN header: device list address " + hex32(x.devList) + " instead of " +
                 hex32(static_cast<std::uint32_t>(expectDev)));
  if (x.ruleList != expectRule)
    problems.add("LoRaWAN header: rule list address " + hex32(x.ruleList) + " does not follow " +
                 std::to_string(x.numDevices) + " device records (expected " +
                 (expectRule > 0xFFFFFFFFu ? std::string("beyond 32 bits")
                                           : hex32(static_cast<std::uint32_t>(expectRule))) +
                 ")");

  // The lists are decoded at the addresses the counts give, not at the header's. A wrong header
  // address is therefore reported but does not move the decoding.
  decode_devices(r, x, expectDev, brief ? &brief->devices : nullptr, b, problems);
  decode_rules(r, x, expectRule, rulesEnd, brief ? &brief->rules : nullptr, b, problems);
  // With rules present, the text address is checked through the last rule's test data end. With
  // none, it must equal rulesEnd directly.
  if (x.numRules == 0 && x.confAddr != rulesEnd)
    problems.add("LoRaWAN header: concentrator text address " + hex32(x.confAddr) +
                 " does not follow the rule records");
  decode_conf_text(data, x.confAddr, b, problems);
  return b;
}

}  // namespace

// Either bank may be null; a missing bank is reported and its key is left out. Bank 1 goes first
// so that its request count reaches bank 2.
Inspection Inspect_Banks(const std::vector<std::uint8_t>* bank1,
                         const std::vector<std::uint8_t>* bank2, const BriefRecords* brief) {
  Inspection out;
  Problems problems;
  out.report = Report::object();
  Bank1Facts facts;
  if (bank1) out.report.set("bank1", Bank1Decoder(*bank1, problems).run(facts));
  else problems.add("bank 1 is missing");
  if (bank2) out.report.set("bank2", decode_bank2(*bank2, facts.requestCount, brief, problems));
  else problems.add("bank 2 is missing");
  // The problems are taken once and kept both as strings in out.problems and as the report's
  // "problems" array.
  out.problems = problems.take();
  Report list = Report::array();
  for (const std::string& p : out.problems) list.push(Report::text(p));
  out.report.set("problems", std::move(list));
  return out;
}

}  // namespace tq520::image
