/*
 * Validates the parameter values in the fixed order the dialog uses and answers the first failing
 * message number, with any placeholders it needs. A layout from Move_GroupBoxs decides which
 * LoRaWAN and Wi-Fi rows are checked at all. Numeric fields are parsed as 32-bit integers, and any
 * failure reads as -1, so it fails every range. check_par_gen_file loads a file as the dialog does
 * and then runs the same checks.
 */
#include "core/params/Checks.hpp"

#include <algorithm>

#include "core/util/TextUtil.hpp"
#include "core/params/PanelLayout.hpp"

namespace tq520 {

namespace {

// A field's number; an empty text, a text that is not a number, or one too large
// for 32 bits counts as -1 and so fails every range.
long long number(const ParGen& v, P p) { return parse_int32(v[p]).value_or(-1); }

// Both bounds are inclusive.
bool in_range(const ParGen& v, P p, long long lo, long long hi) {
  const long long n = number(v, p);
  return n >= lo && n <= hi;
}

// Four octets starting at first; byte n that fails gives message firstMessage + n - 1.
std::optional<Message> octets(const ParGen& v, P first, int firstMessage) {
  // first + i assumes the four octet fields are consecutive in P. For example, with firstMessage
  // 1051, a failing third octet gives 1053.
  for (int i = 0; i < 4; ++i)
    if (!in_range(v, first + i, 0, 255)) return Message{firstMessage + i, {}};
  return std::nullopt;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_ipv4(std::string_view text) {
  int parts = 0;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    // Empty parts, as in "1..2" or a trailing dot, are rejected, and so are leading zeros such as
    // "01".
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
    int n = 0;
    // No digit test is made here; only is_host_name_or_ipv4 calls this, after it has checked that
    // the text holds only digits and dots.
    for (char c : part) n = n * 10 + (c - '0');
    // At most three digits per part keeps n at 999 or less; a fifth part, as in "1.2.3.4.5", fails
    // here.
    if (n > 255 || ++parts > 4) return false;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  // Fewer than four parts, as in "1.2.3", fail.
  return parts == 4;
}

bool is_host_name(std::string_view text) {
  // Only one final dot is dropped: "a.." leaves "a.", whose empty last label then fails.
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);  // a fully qualified name
  if (text.empty() || text.size() > 253) return false;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view label = text.substr(0, dot);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label)
      if (!(is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    if (dot == std::string_view::npos) return true;
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

bool is_host_name_or_ipv4(std::string_view text) {
  const bool digitsAndDots =
      !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return is_digit(c) || c == '.'; });
  return digitsAndDots ? is_ipv4(text) : is_host_name(text);
}

std::optional<Message> Controllo_Dati(const ParGen& v) {
  // The layout is computed once from the same values, so shown() and wifiAddressEnabled agree with
  // what the dialog would display.
  const PanelLayout layout = Move_GroupBoxs(v);
  std::optional<Message> m;
// Assigns the check's result to m and returns it at once when it holds a message.
#define TQ520_CHECK(expr) \
  if ((m = (expr))) return m

  if (v.flag(P::Eth_Conn_Enable_DNS)) {
    TQ520_CHECK(octets(v, P::Eth_Conn_Primary_DNS1, 1051));
    TQ520_CHECK(octets(v, P::Eth_Conn_Secondary_DNS1, 1055));
  }

  // trim_view makes a value of only blanks count as empty.
  if (trim_view(v[P::LoRaWAN_RF_Band]).empty()) return Message{1396, {}};
  if (layout.shown(Row::NetworkType) && trim_view(v[P::LoRaWAN_Network_Type]).empty())
    return Message{1397, {}};
  if (layout.shown(Row::DiagnosticPosition) &&
      !in_range(v, P::LoRaWAN_Diagostic_Position, 0, kDiagnosticPositionMax))
    return Message{1408, {kDiagnosticPositionMax}};
  // The network server the concentrator text names.
  if (!is_host_name_or_ipv4(v[P::LoRaWAN_Server_Address])) return Message{kServerAddressMessage, {}};
  if (!in_range(v, P::LoRaWAN_Server_Port_Up, kServerPortMin, kServerPortMax))
    return Message{kServerPortUpMessage, {kServerPortMin, kServerPortMax}};
  if (!in_range(v, P::LoRaWAN_Server_Port_Down, kServerPortMin, kServerPortMax))
    return Message{kServerPortDownMessage, {kServerPortMin, kServerPortMax}};
  if (!in_range(v, P::LoRaWAN_KeepAlive_Interval, kKeepAliveMin, kKeepAliveMax))
    return Message{kKeepAliveMessage, {kKeepAliveMin, kKeepAliveMax}};

  // Checked even while cable DHCP has disabled the boxes.
  TQ520_CHECK(octets(v, P::Modbus_TCP_Master_IP1, 1065));
  TQ520_CHECK(octets(v, P::Modbus_TCP_Master_SM1, 1069));
  if (v.flag(P::Modbus_TCP_Master_EN_GAT)) TQ520_CHECK(octets(v, P::Modbus_TCP_Master_GAT1, 1073));
  if (!in_range(v, P::Modbus_TCP_Master_TimeOut, 0, 100000)) return Message{1077, {}};
  if (!in_range(v, P::Modbus_TCP_Master_Cyclic, 0, 10000)) return Message{1078, {}};

  // The Wi-Fi values are checked whatever the connection type is.
  if (v.index(P::WiFi_Type) == 1) {
    if (layout.shown(Row::WiFiIp) && layout.wifiAddressEnabled) {
      TQ520_CHECK(octets(v, P::WiFi_IP1, 1205));
      TQ520_CHECK(octets(v, P::WiFi_SM1, 1209));
      if (v.flag(P::WiFi_EN_Gateway)) TQ520_CHECK(octets(v, P::WiFi_GAT1, 1213));
    }
    // The second block appears only when Move_GroupBoxs finds more than one protocol.
    if (layout.shown(Row::WiFiIp2) && layout.wifiAddressEnabled) {
      TQ520_CHECK(octets(v, P::WiFi_IP2_IP1, 1217));
      TQ520_CHECK(octets(v, P::WiFi_IP2_SM1, 1221));
      if (v.flag(P::WiFi_IP2_EN_Gateway)) TQ520_CHECK(octets(v, P::WiFi_IP2_GAT1, 1225));
    }
  } else if (v.index(P::WiFi_Type) == 0) {
    TQ520_CHECK(octets(v, P::WiFi_IP1, 1184));
    TQ520_CHECK(octets(v, P::WiFi_SM1, 1188));
    if (v.flag(P::WiFi_EN_Gateway)) TQ520_CHECK(octets(v, P::WiFi_GAT1, 1192));
    if (v.flag(P::WiFi_EN_DHCP)) {
      TQ520_CHECK(octets(v, P::WiFi_DHCP_First_IP1, 1196));
      TQ520_CHECK(octets(v, P::WiFi_DHCP_SM1, 1200));
      if (!in_range(v, P::WiFi_Lease_Time, 1, 99999999)) return Message{1204, {}};
    }
  }
#undef TQ520_CHECK
  return std::nullopt;
}

}  // namespace tq520

namespace tq520 {

ParGenFileCheck check_par_gen_file(const std::filesystem::path& file) {
  ParGenFileCheck r;
  const ParGenLoad load = load_par_gen(file);
  // A missing file is not an error: its default values are checked as they stand.
  if (!load.ok && !load.missing) {
    r.readable = false;
    r.error = load.error;
    return r;
  }
  r.failure = Controllo_Dati(load.values);
  return r;
}

}  // namespace tq520
