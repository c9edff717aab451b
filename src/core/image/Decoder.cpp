#include "core/image/Decoder.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

#include "core/image/ByteWriter.hpp"
#include "core/image/Layout.hpp"
#include "core/params/Region.hpp"

namespace tq520::image {

namespace {

// Problems found so far; a badly damaged image could yield thousands, so after the first
// hundred only their number is kept.
class Problems {
 public:
  void add(std::string p) {
    if (list_.size() < kMax) list_.push_back(std::move(p));
    else ++dropped_;
  }
  std::vector<std::string> take() {
    if (dropped_ > 0) list_.push_back("... and " + std::to_string(dropped_) + " more problems");
    return std::move(list_);
  }

 private:
  static constexpr std::size_t kMax = 100;
  std::vector<std::string> list_;
  std::size_t dropped_ = 0;
};

std::string hex32(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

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
  std::vector<std::uint8_t> r(b.rbegin(), b.rend());
  return hex_bytes(r);
}

std::string dotted(std::span<const std::uint8_t> b) {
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
  const auto end = std::find(b.begin(), b.end(), std::uint8_t{0});
  return latin1_to_utf8(b.subspan(0, static_cast<std::size_t>(end - b.begin())));
}

bool all_zero(std::span<const std::uint8_t> b) {
  return std::all_of(b.begin(), b.end(), [](std::uint8_t c) { return c == 0; });
}

// ---- Bank 1 -------------------------------------------------------------------------

struct Bank1Facts {
  std::optional<std::uint32_t> requestCount;
};

Report decode_bank1(std::span<const std::uint8_t> data, Problems& problems, Bank1Facts& facts) {
  const ByteReader r(data);
  Report b = Report::object();
  b.set_number("size", static_cast<std::int64_t>(data.size()));
  if (data.size() != kBank1Size)
    problems.add("bank 1 holds " + std::to_string(data.size()) + " bytes instead of " +
                 std::to_string(kBank1Size));
  bool cut = false;
  auto missing = [&](std::string_view name) {
    b.set(name, Report());
    cut = true;
  };
  auto u32 = [&](std::string_view name, std::size_t off) -> std::optional<std::uint32_t> {
    const auto v = r.u32(off);
    if (v) b.set_number(name, *v);
    else missing(name);
    return v;
  };
  auto u16 = [&](std::string_view name, std::size_t off) -> std::optional<std::uint16_t> {
    const auto v = r.u16(off);
    if (v) b.set_number(name, *v);
    else missing(name);
    return v;
  };
  auto u8 = [&](std::string_view name, std::size_t off) -> std::optional<std::uint8_t> {
    const auto v = r.u8(off);
    if (v) b.set_number(name, *v);
    else missing(name);
    return v;
  };
  auto fixed32 = [&](std::string_view name, std::size_t off, std::uint32_t expected) {
    const auto v = u32(name, off);
    if (v && *v != expected)
      problems.add("bank 1 offset " + std::to_string(off) + ": fixed value " + std::to_string(*v) +
                   " instead of " + std::to_string(expected));
  };
  auto fixed16 = [&](std::string_view name, std::size_t off, std::uint16_t expected) {
    const auto v = u16(name, off);
    if (v && *v != expected)
      problems.add("bank 1 offset " + std::to_string(off) + ": fixed value " + std::to_string(*v) +
                   " instead of " + std::to_string(expected));
  };
  auto address = [&](std::string_view name, std::size_t off, std::uint32_t expected) {
    const auto v = r.u32(off);
    if (!v) return missing(name);
    b.set(name, hex32(*v));
    if (*v != expected)
      problems.add("bank 1 offset " + std::to_string(off) + ": " + std::string(name) + " " +
                   hex32(*v) + " instead of " + hex32(expected));
  };
  auto ip = [&](std::string_view name, std::size_t off, bool noneWhenAllOnes) {
    const auto bytes = r.bytes(off, 4);
    if (bytes.empty()) return missing(name);
    if (noneWhenAllOnes && all_of(bytes.begin(), bytes.end(), [](auto c) { return c == 255; }))
      b.set(name, "none (255.255.255.255)");
    else
      b.set(name, dotted(bytes));
  };
  auto text = [&](std::string_view name, std::size_t off, std::size_t len) {
    const auto bytes = r.bytes(off, len);
    if (bytes.empty()) return missing(name);
    b.set(name, field_text(bytes));
  };

  fixed32("fixed_0", bank1::kFixed0, bank1::kFixed0Value);
  fixed32("fixed_4", bank1::kFixed4, bank1::kFixed4Value);
  fixed32("fixed_8", bank1::kFixed8, bank1::kFixed8Value);
  fixed32("fixed_12", bank1::kFixed12, bank1::kFixed12Value);
  u32("modbus_timeout_ms", bank1::kModbusTimeout);
  u32("modbus_cyclic_delay_ms", bank1::kModbusCyclic);
  ip("cable_ip_address", bank1::kCableIp, false);
  ip("cable_subnet_mask", bank1::kCableMask, false);
  ip("cable_gateway", bank1::kCableGateway, true);
  fixed16("fixed_52", bank1::kFixed52, bank1::kFixed52Value);
  fixed16("fixed_54", bank1::kFixed54, bank1::kFixed54Value);
  fixed16("fixed_56", bank1::kFixed56, bank1::kFixed56Value);
  facts.requestCount = u32("modbus_request_count", bank1::kModbusCount);
  if (facts.requestCount && *facts.requestCount > kModbusMaxRequests)
    problems.add("bank 1 counts " + std::to_string(*facts.requestCount) +
                 " Modbus requests, more than the " + std::to_string(kModbusMaxRequests) +
                 " records of the table");
  address("modbus_table_address", bank1::kModbusTableAddr, kModbusTableAddress);
  {
    const auto bytes = r.bytes(bank1::kFixed436, bank1::kFixed436Length);
    if (bytes.empty()) {
      missing("fixed_436");
    } else {
      b.set("fixed_436", hex_bytes(bytes));
      if (!std::all_of(bytes.begin(), bytes.end(),
                       [](std::uint8_t c) { return c == bank1::kFixed436Value; }))
        problems.add("bank 1 offsets 436 to 443: fixed values " + hex_bytes(bytes) +
                     " instead of eight bytes of 8");
    }
  }
  text("wifi_ssid", bank1::kWiFiSsid, bank1::kWiFiSsidLength);
  text("wifi_password", bank1::kWiFiPassword, bank1::kWiFiPasswordLength);
  if (const auto v = r.u16(bank1::kDhcpFlags)) {
    Report f = Report::object();
    f.set_number("value", *v);
    f.set_flag("cable_dhcp", (*v & 1) != 0);
    f.set_flag("wifi_dhcp", (*v & 2) != 0);
    b.set("dhcp_flags", std::move(f));
    if (*v & ~3u)
      problems.add("bank 1 offset 1256: unknown address-assignment flags " + std::to_string(*v));
  } else {
    missing("dhcp_flags");
  }
  u8("ap_dhcp_server", bank1::kApDhcpEnable);
  if (const auto v = r.u8(bank1::kApSecurity)) {
    static const char* kNames[] = {"unsecured", "WPA", "WPA2", "WEP"};
    b.set("ap_security", *v < 4 ? std::string(kNames[*v]) : "unknown (" + std::to_string(*v) + ")");
  } else {
    missing("ap_security");
  }
  if (const auto v = r.u32(bank1::kApDhcpFirst)) b.set("ap_dhcp_first_address", dotted_u32_lsb_first(*v));
  else missing("ap_dhcp_first_address");
  if (const auto v = r.u32(bank1::kApDhcpMask)) b.set("ap_dhcp_subnet_mask", dotted_u32_lsb_first(*v));
  else missing("ap_dhcp_subnet_mask");
  u32("ap_lease_time_s", bank1::kApLeaseTime);
  u8("ap_max_clients", bank1::kApMaxClients);
  if (const auto v = r.u8(bank1::kWiFiRole))
    b.set("wifi_role", *v == 0 ? std::string("access point")
                       : *v == 1 ? std::string("station")
                                 : "unknown (" + std::to_string(*v) + ")");
  else
    missing("wifi_role");
  u8("ap_channel", bank1::kApChannel);
  u8("ap_automatic_channel", bank1::kApAutoChannel);
  ip("wifi_ip_address", bank1::kWiFiIp, false);
  ip("wifi_subnet_mask", bank1::kWiFiMask, false);
  ip("wifi_gateway", bank1::kWiFiGateway, true);
  if (const auto bytes = r.bytes(bank1::kWiFiSecond, bank1::kWiFiSecondLength); !bytes.empty()) {
    b.set("wifi_second_address", hex_bytes(bytes));
    if (!all_zero(bytes)) problems.add("bank 1 offsets 1288 to 1299 (second Wi-Fi address) are not zero");
  } else {
    missing("wifi_second_address");
  }
  text("device_name", bank1::kDeviceName, bank1::kDeviceNameLength);
  if (const auto bytes = r.bytes(bank1::kDeviceName, bank1::kDeviceNameLength);
      !bytes.empty() && bytes.back() != 0)
    problems.add("bank 1 device name has no terminating zero");
  ip("secondary_dns", bank1::kSecondaryDns, false);
  ip("primary_dns", bank1::kPrimaryDns, false);
  text("version_text", bank1::kVersionText, bank1::kVersionTextLength);
  address("lorawan_area_address", bank1::kLoRaWANAreaAddr, kLoRaWANAreaAddress);

  // Reserved bytes are zero in every image this compiler writes.
  static constexpr std::pair<std::size_t, std::size_t> kReserved[] = {
      {16, 32},    {58, 72},     {76, 196},    {200, 436},   {444, 1148},
      {1244, 1256}, {1332, 1340}, {1344, 1420}, {1424, 1644}, {1656, 2044}};
  for (const auto& [from, to] : kReserved) {
    if (from >= data.size()) break;
    const std::size_t end = std::min(to, data.size());
    if (!all_zero(data.subspan(from, end - from)))
      problems.add("bank 1 reserved bytes at offsets " + std::to_string(from) + " to " +
                   std::to_string(end - 1) + " are not zero");
  }

  if (const auto stored = r.u32(bank1::kChecksum)) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bank1::kChecksum; ++i) sum += data[i];
    Report c = Report::object();
    c.set_number("stored", *stored);
    c.set_number("computed", sum);
    c.set_flag("ok", *stored == sum);
    b.set("checksum", std::move(c));
    if (*stored != sum)
      problems.add("bank 1 checksum mismatch: stored " + std::to_string(*stored) +
                   ", computed " + std::to_string(sum));
  } else {
    missing("checksum");
  }
  if (cut)
    problems.add("bank 1 is cut short at " + std::to_string(data.size()) +
                 " bytes: the fields beyond its end are missing");
  return b;
}

// ---- Bank 2 -------------------------------------------------------------------------

std::string function_name(std::uint8_t f) {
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

Report decode_request(const ByteReader& r, std::size_t off, std::size_t index, Problems& problems) {
  Report q = Report::object();
  q.set_number("index", static_cast<std::int64_t>(index));
  const std::uint8_t fc = *r.u8(off + modbus::kFunction);
  const std::uint16_t points = *r.u16(off + modbus::kPoints);
  q.set_number("function_code", fc);
  q.set("function", function_name(fc));
  q.set("slave_ip_address", dotted_u32_msb_first(*r.u32(off + modbus::kIpAddress)));
  q.set_number("port", *r.u16(off + modbus::kPort));
  q.set_number("slave_id", *r.u8(off + modbus::kSlaveId));
  q.set_number("address", *r.u16(off + modbus::kAddress));
  q.set_number("points", points);
  q.set_number("byte_count", *r.u8(off + modbus::kByteCount));
  q.set_number("poll_time_ms", *r.u32(off + modbus::kPollTime));
  q.set_number("max_error", *r.u32(off + modbus::kMaxError));
  q.set_number("position", *r.u16(off + modbus::kPosition));
  q.set_number("bit", *r.u16(off + modbus::kBit));
  q.set_number("topic", *r.u16(off + modbus::kTopic));
  const std::uint8_t flags = *r.u8(off + modbus::kFlags);
  Report names = Report::array();
  if (flags & modbus::kFlagOnChange) names.push(Report::text("write on change"));
  if (flags & modbus::kFlagSwapBytes) names.push(Report::text("swap bytes"));
  if (flags & modbus::kFlagSwapWords) names.push(Report::text("swap words"));
  if (flags & modbus::kFlagOnCommand) names.push(Report::text("write on command"));
  q.set_number("flags_value", flags);
  q.set("flags", std::move(names));

  const std::string where = "Modbus request " + std::to_string(index);
  if (fc == 0 || function_name(fc) == "unknown")
    problems.add(where + ": function code " + std::to_string(fc) + " is not a Modbus request");
  const bool bits = fc == 1 || fc == 2 || fc == 5 || fc == 15;
  const auto expected = static_cast<std::uint8_t>(bits ? (points + 7) / 8 : (points & 0xFF) * 2);
  if (*r.u8(off + modbus::kByteCount) != expected)
    problems.add(where + ": byte count " + std::to_string(*r.u8(off + modbus::kByteCount)) +
                 " does not match " + std::to_string(points) + " points (" +
                 std::to_string(expected) + ")");
  if (flags & 0xE2) problems.add(where + ": unknown flag bits " + std::to_string(flags & 0xE2));
  if (!all_zero(r.bytes(off + 22, 2)) || !all_zero(r.bytes(off + 28, 2)))
    problems.add(where + ": reserved bytes are not zero");
  return q;
}

Report decode_device(const ByteReader& r, std::size_t off, std::size_t index, std::uint8_t band,
                     Problems& problems) {
  Report d = Report::object();
  d.set_number("index", static_cast<std::int64_t>(index));
  d.set("dev_eui", hex_reversed(r.bytes(off + lorawan::kDevEui, 8)));
  d.set("join_eui", hex_reversed(r.bytes(off + lorawan::kJoinEui, 8)));
  d.set("name", field_text(r.bytes(off + lorawan::kDevName, 16)));
  d.set("network_session_key", hex_bytes(r.bytes(off + lorawan::kNwkSKey, 16)));
  d.set("application_session_key", hex_bytes(r.bytes(off + lorawan::kAppSKey, 16)));
  d.set("application_key", hex_bytes(r.bytes(off + lorawan::kAppKey, 16)));
  d.set("device_address", hex_reversed(r.bytes(off + lorawan::kDevAddr, 4)));
  const std::uint32_t options = *r.u32(off + lorawan::kDevOptions);
  d.set("options", hex32(options));
  static const char* kClass[] = {"A", "B", "C", "3 (unknown)"};
  d.set("class", kClass[options & lorawan::kDevOptionClassMask]);
  d.set("activation", options & lorawan::kDevOptionOtaa ? "OTAA" : "ABP");
  d.set_number("diag_timeout_ms", *r.u32(off + lorawan::kDevTimeout));
  const std::uint8_t dl = *r.u8(off + lorawan::kDevDlSettings);
  d.set_number("rx2_datarate", dl);
  d.set("rx2_datarate_name", std::string(rx2_name(band, dl)));
  const std::string where = "LoRaWAN device " + std::to_string(index);
  if (!(options & lorawan::kDevOptionAlways))
    problems.add(where + ": option bit 0x20 is not set");
  if (options & ~(lorawan::kDevOptionClassMask | lorawan::kDevOptionAlways | lorawan::kDevOptionOtaa))
    problems.add(where + ": unknown option bits in " + hex32(options));
  if (!all_zero(r.bytes(off + 93, 3))) problems.add(where + ": spare bytes are not zero");
  return d;
}

Report decode_rule(const ByteReader& r, std::size_t off, std::size_t index, std::uint32_t devices,
                   Problems& problems) {
  Report u = Report::object();
  const std::uint16_t options = *r.u16(off + lorawan::kRuleOptions);
  const bool down = (options & lorawan::kRuleDownlink) != 0;
  const std::uint16_t device = *r.u16(off + lorawan::kRuleDevice);
  u.set_number("index", static_cast<std::int64_t>(index));
  u.set("direction", down ? "downlink" : "uplink");
  u.set_number("device", device);
  u.set_number("port", *r.u16(off + lorawan::kRulePort));
  const std::uint16_t startTest = *r.u16(off + lorawan::kRuleStartTest);
  const std::uint16_t lenTest = *r.u16(off + lorawan::kRuleLenTest);
  if (startTest == 0xFFFF) u.set("start_test", "none (65535)");
  else u.set_number("start_test", startTest);
  if (lenTest == 0xFFFF) u.set("len_test", "none (65535)");
  else u.set_number("len_test", lenTest);
  u.set("test_data_address", hex32(*r.u32(off + lorawan::kRuleDataTestAdd)));
  u.set_number("time_poll_ms", *r.u32(off + lorawan::kRuleTimePoll));
  u.set_number("frame_offset", *r.u16(off + lorawan::kRuleFrameOffset));
  u.set_number("memory_position", *r.u16(off + lorawan::kRuleMemoryOffset));
  u.set_number("num_bytes", *r.u16(off + lorawan::kRuleNumBytes));
  u.set_number("options_value", options);
  Report names = Report::array();
  if (options & lorawan::kRuleOnChange) names.push(Report::text("on change"));
  if (options & lorawan::kRuleOnCommand) names.push(Report::text("on command"));
  if (options & lorawan::kRuleOnTimer) names.push(Report::text("on timer"));
  u.set("options", std::move(names));
  const std::string where = "LoRaWAN rule " + std::to_string(index);
  if (device >= devices)
    problems.add(where + ": device " + std::to_string(device) + " does not exist (" +
                 std::to_string(devices) + " devices)");
  if (options & ~0x0Fu) problems.add(where + ": unknown option bits " + std::to_string(options));
  return u;
}

Report decode_bank2(std::span<const std::uint8_t> data, std::optional<std::uint32_t> count,
                    Problems& problems) {
  const ByteReader r(data);
  Report b = Report::object();
  b.set_number("size", static_cast<std::int64_t>(data.size()));
  if (data.size() > kBank2MaxSize)
    problems.add("bank 2 holds " + std::to_string(data.size()) + " bytes, more than its limit of " +
                 std::to_string(kBank2MaxSize));

  // Modbus request table.
  const std::size_t records = std::min(kModbusMaxRequests, data.size() / kModbusRecordSize);
  std::size_t used = 0;
  if (count) {
    used = std::min<std::size_t>(*count, kModbusMaxRequests);
  } else {
    // Without bank 1, the requests in use are the leading records that are not all zero.
    while (used < records && !all_zero(r.bytes(used * kModbusRecordSize, kModbusRecordSize))) ++used;
    b.set("modbus_request_count_note", "bank 1 absent: count taken from the non-zero records");
  }
  Report requests = Report::array();
  for (std::size_t i = 0; i < used; ++i) {
    if (i >= records) {
      problems.add("Modbus requests " + std::to_string(i) + " to " + std::to_string(used - 1) +
                   " lie beyond the end of bank 2");
      break;
    }
    requests.push(decode_request(r, i * kModbusRecordSize, i, problems));
  }
  b.set("modbus_requests", std::move(requests));
  std::size_t stray = 0, firstStray = 0;
  for (std::size_t i = used; i < records; ++i)
    if (!all_zero(r.bytes(i * kModbusRecordSize, kModbusRecordSize)) && stray++ == 0) firstStray = i;
  if (stray > 0)
    problems.add(std::to_string(stray) + " Modbus records past the request count " +
                 std::to_string(used) + " are not zero (the first is record " +
                 std::to_string(firstStray) + ")");

  // LoRaWAN area header.
  const std::size_t h = kLoRaWANAreaOffset;
  if (!r.has(h, lorawan::kHeaderSize)) {
    problems.add("bank 2 holds " + std::to_string(data.size()) +
                 " bytes: too short for the Modbus table and the LoRaWAN header (" +
                 std::to_string(h + lorawan::kHeaderSize) + " bytes)");
    return b;
  }
  const std::uint32_t numDevices = *r.u32(h + lorawan::kNumDevices);
  const std::uint32_t numRules = *r.u32(h + lorawan::kNumRules);
  const std::uint32_t devList = *r.u32(h + lorawan::kAddressDevList);
  const std::uint32_t ruleList = *r.u32(h + lorawan::kAddressRuleList);
  const std::uint32_t confAddr = *r.u32(h + lorawan::kAddressConfFile);
  const std::uint32_t mode = *r.u32(h + lorawan::kOperatingMode);
  const std::uint8_t band = *r.u8(h + lorawan::kRfBand);
  {
    Report hd = Report::object();
    hd.set_number("num_devices", numDevices);
    hd.set_number("num_rules", numRules);
    hd.set("address_device_list", hex32(devList));
    hd.set("address_rule_list", hex32(ruleList));
    hd.set("address_concentrator_text", hex32(confAddr));
    hd.set("operating_mode", hex32(mode) + (mode == lorawan::kModeGateway   ? " (gateway)"
                                            : mode == lorawan::kModeEndNode ? " (end node)"
                                            : mode == 0                     ? " (no parameter file)"
                                                                            : " (unknown)"));
    const Region* region = region_of_code(band);
    hd.set("rf_band", region ? std::string(region->name) : "unknown (" + std::to_string(band) + ")");
    const std::uint8_t dr = *r.u8(h + lorawan::kDataRate);
    hd.set_number("rx2_datarate", dr);
    hd.set("rx2_datarate_name", std::string(rx2_name(band, dr)));
    hd.set_number("adaptive_datarate", *r.u8(h + lorawan::kAdaptiveDataRate));
    hd.set_number("transmission_type", *r.u8(h + lorawan::kTransmissionType));
    hd.set_number("diagnostic_position", *r.u32(h + lorawan::kPositionDiagnostic));
    hd.set_number("frequency_sub_band", *r.u8(h + lorawan::kFreqSubBand));
    b.set("lorawan_header", std::move(hd));
    if (!region) problems.add("LoRaWAN header: unknown RF band " + std::to_string(band));
    if (mode != 0 && mode != lorawan::kModeGateway && mode != lorawan::kModeEndNode)
      problems.add("LoRaWAN header: unknown operating mode " + hex32(mode));
    if (!all_zero(r.bytes(h + 33, 3))) problems.add("LoRaWAN header: spare bytes are not zero");
  }

  // Where the lists must lie, from the counts.
  const std::uint64_t expectDev = kLoRaWANAreaAddress + lorawan::kHeaderSize;
  const std::uint64_t expectRule = expectDev + std::uint64_t{lorawan::kDeviceSize} * numDevices;
  const std::uint64_t rulesEnd = expectRule + std::uint64_t{lorawan::kRuleSize} * numRules;
  if (devList != expectDev)
    problems.add("LoRaWAN header: device list address " + hex32(devList) + " instead of " +
                 hex32(static_cast<std::uint32_t>(expectDev)));
  if (ruleList != expectRule)
    problems.add("LoRaWAN header: rule list address " + hex32(ruleList) + " does not follow " +
                 std::to_string(numDevices) + " device records (expected " +
                 (expectRule > 0xFFFFFFFFu ? std::string("beyond 32 bits")
                                           : hex32(static_cast<std::uint32_t>(expectRule))) +
                 ")");

  // Converts a device address into a bank 2 offset, when it lies in the file.
  auto offset_of = [&](std::uint64_t addr, std::uint64_t length) -> std::optional<std::size_t> {
    if (addr < kBank2DeviceAddress) return std::nullopt;
    const std::uint64_t o = addr - kBank2DeviceAddress;
    if (o > data.size() || length > data.size() - o) return std::nullopt;
    return static_cast<std::size_t>(o);
  };

  Report devices = Report::array();
  {
    const std::size_t start = static_cast<std::size_t>(expectDev - kBank2DeviceAddress);
    const std::size_t fit = data.size() > start ? (data.size() - start) / lorawan::kDeviceSize : 0;
    const std::size_t n = std::min<std::uint64_t>(numDevices, fit);
    if (n < numDevices)
      problems.add("bank 2 ends after " + std::to_string(n) + " of " + std::to_string(numDevices) +
                   " device records");
    for (std::size_t i = 0; i < n; ++i)
      devices.push(decode_device(r, start + i * lorawan::kDeviceSize, i, band, problems));
  }
  b.set("devices", std::move(devices));

  std::vector<Report> rules;
  std::vector<std::uint32_t> testAddr;
  {
    const auto start = offset_of(expectRule, 0);
    const std::size_t fit = start ? (data.size() - *start) / lorawan::kRuleSize : 0;
    const std::size_t n = std::min<std::uint64_t>(numRules, fit);
    if (n < numRules)
      problems.add("bank 2 ends after " + std::to_string(n) + " of " + std::to_string(numRules) +
                   " rule records");
    testAddr.reserve(n);
    rules.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t off = *start + i * lorawan::kRuleSize;
      rules.push_back(decode_rule(r, off, i, numDevices, problems));
      testAddr.push_back(*r.u32(off + lorawan::kRuleDataTestAdd));
    }
  }

  // Test data: each rule's bytes run from its address to the next rule's, the last one's
  // to the concentrator text.
  if (!testAddr.empty() && testAddr.front() != rulesEnd)
    problems.add("LoRaWAN rule 0: test data address " + hex32(testAddr.front()) +
                 " does not follow the rule records");
  for (std::size_t i = 0; i < testAddr.size(); ++i) {
    const std::uint32_t end = i + 1 < testAddr.size() ? testAddr[i + 1] : confAddr;
    Report& item = rules[i];
    const auto off = end >= testAddr[i] ? offset_of(testAddr[i], end - testAddr[i]) : std::nullopt;
    if (!off) {
      problems.add("LoRaWAN rule " + std::to_string(i) + ": test data from " + hex32(testAddr[i]) +
                   " to " + hex32(end) + " does not lie in bank 2");
      item.set("test_data", Report());
      continue;
    }
    const auto bytes = r.bytes(*off, end - testAddr[i]);
    item.set_number("test_data_length", static_cast<std::int64_t>(bytes.size()));
    item.set("test_data", hex_bytes(bytes));
    if (!bytes.empty() && std::all_of(bytes.begin(), bytes.end(),
                                      [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; }))
      item.set("test_data_text", latin1_to_utf8(bytes));
  }
  {
    Report list = Report::array();
    for (Report& item : rules) list.push(std::move(item));
    b.set("rules", std::move(list));
  }
  if (numRules == 0 && confAddr != rulesEnd)
    problems.add("LoRaWAN header: concentrator text address " + hex32(confAddr) +
                 " does not follow the rule records");

  // Concentrator text: from its address to the first zero byte, which ends the bank.
  if (const auto off = offset_of(confAddr, 0); off && *off < data.size()) {
    const auto rest = data.subspan(*off);
    const auto zero = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    const std::size_t len = static_cast<std::size_t>(zero - rest.begin());
    b.set_number("concentrator_text_length", static_cast<std::int64_t>(len + (zero != rest.end())));
    b.set("concentrator_text", latin1_to_utf8(rest.subspan(0, len)));
    if (zero == rest.end()) {
      problems.add("concentrator text has no terminating zero");
    } else if (*off + len + 1 != data.size()) {
      problems.add(std::to_string(data.size() - (*off + len + 1)) +
                   " bytes follow the end of the concentrator text");
    }
    if (std::find(rest.begin(), zero, std::uint8_t{'\r'}) != zero)
      problems.add("concentrator text contains a carriage return");
  } else {
    b.set("concentrator_text", Report());
    problems.add("concentrator text address " + hex32(confAddr) + " lies outside bank 2");
  }
  return b;
}

}  // namespace

Inspection Inspect_Banks(const std::vector<std::uint8_t>* bank1,
                         const std::vector<std::uint8_t>* bank2) {
  Inspection out;
  Problems problems;
  out.report = Report::object();
  Bank1Facts facts;
  if (bank1) out.report.set("bank1", decode_bank1(*bank1, problems, facts));
  else problems.add("bank 1 is missing");
  if (bank2) out.report.set("bank2", decode_bank2(*bank2, facts.requestCount, problems));
  else problems.add("bank 2 is missing");
  out.problems = problems.take();
  Report list = Report::array();
  for (const std::string& p : out.problems) list.push(Report::text(p));
  out.report.set("problems", std::move(list));
  return out;
}

}  // namespace tq520::image
