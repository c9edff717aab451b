/*
 * Drives Controllo_Dati through tables of field edits and checks which message, by index, it
 * reports first, along with the arguments some messages carry; it also checks is_host_name_or_ipv4
 * directly. Each case starts from a default-constructed ParGen, overwrites only the listed fields
 * with text, and compares the returned message's index with the expected one, using -1 when
 * nothing comes back. Only the first failure is reported, so cases that break two fields at once
 * fix the order in which the checks run. Pairs of neighbouring values fix the ends of each range.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "core/params/Checks.hpp"
#include "core/text/TextTable.hpp"

namespace tq520 {
namespace {

// One table row: a label printed when the expectation fails, the field edits applied to a default
// ParGen, and the expected message index.
struct Case {
  const char* name;
  // Edits are applied in sequence, so a later pair for the same field would overwrite an earlier
  // one; each value is raw text, exactly as the field holds it.
  std::vector<std::pair<P, std::string>> edits;
  int expected;  // message index, -1 when every check passes
};

// Read together, the cases expect gating: DNS bytes, the Modbus and Wi-Fi gateways and the
// access-point DHCP block are only checked when their enable field is "1", and a station with
// Wi-Fi DHCP skips its whole address block. They also expect precedence: with band and network
// type both empty, the band's 1396 wins, and a bad server address gives 3701 ahead of a bad Modbus
// address.
TEST(Controllo_Dati, FirstFailureInOrder) {
  // Range ends come in adjacent pairs: the diagnostic position passes at 1536 and fails at 1537,
  // the Modbus timeout passes at 0 and 100000 but fails at 100001, at empty text and at
  // 4294967296, which does not fit in 32 bits, and the keep-alive passes at 3600 but fails at 0
  // and 3601.
  const Case cases[] = {
      {"defaults pass", {}, -1},
      {"DNS off lets 300 pass", {{P::Eth_Conn_Primary_DNS1, "300"}}, -1},
      {"DNS on: primary byte 1",
       {{P::Eth_Conn_Enable_DNS, "1"}, {P::Eth_Conn_Primary_DNS1, "300"}}, 1051},
      {"DNS on: secondary byte 4",
       {{P::Eth_Conn_Enable_DNS, "1"}, {P::Eth_Conn_Secondary_DNS4, "-1"}}, 1058},
      {"DNS before Modbus",
       {{P::Eth_Conn_Enable_DNS, "1"}, {P::Eth_Conn_Primary_DNS3, ""},
        {P::Modbus_TCP_Master_IP1, "256"}},
       1053},
      {"no band", {{P::LoRaWAN_RF_Band, ""}}, 1396},
      {"band before network type",
       {{P::LoRaWAN_RF_Band, ""}, {P::LoRaWAN_Network_Type, ""}}, 1396},
      {"no network type", {{P::LoRaWAN_Network_Type, ""}}, 1397},
      {"diagnostic 1536", {{P::LoRaWAN_Diagostic_Position, "1536"}}, -1},
      {"diagnostic 1537", {{P::LoRaWAN_Diagostic_Position, "1537"}}, 1408},
      {"diagnostic -0", {{P::LoRaWAN_Diagostic_Position, "-0"}}, -1},
      {"Modbus address byte 2", {{P::Modbus_TCP_Master_IP2, "a"}}, 1066},
      {"Modbus mask byte 4 = 256", {{P::Modbus_TCP_Master_SM4, "256"}}, 1072},
      {"Modbus mask checked under cable DHCP",
       {{P::Eth_Conn_DHCP_Cable, "1"}, {P::Modbus_TCP_Master_SM3, "999"}}, 1071},
      {"Modbus gateway off lets 999 pass", {{P::Modbus_TCP_Master_GAT1, "999"}}, -1},
      {"Modbus gateway on", {{P::Modbus_TCP_Master_EN_GAT, "1"}, {P::Modbus_TCP_Master_GAT1, "999"}},
       1073},
      {"timeout empty", {{P::Modbus_TCP_Master_TimeOut, ""}}, 1077},
      {"timeout 100001", {{P::Modbus_TCP_Master_TimeOut, "100001"}}, 1077},
      {"timeout 0", {{P::Modbus_TCP_Master_TimeOut, "0"}}, -1},
      {"timeout 100000", {{P::Modbus_TCP_Master_TimeOut, "100000"}}, -1},
      {"timeout beyond 32 bits", {{P::Modbus_TCP_Master_TimeOut, "4294967296"}}, 1077},
      {"cyclic 10001", {{P::Modbus_TCP_Master_Cyclic, "10001"}}, 1078},
      {"AP address checked with only cable", {{P::WiFi_IP4, "256"}}, 1187},
      {"AP mask byte 1", {{P::WiFi_SM1, "x"}}, 1188},
      {"AP gateway off", {{P::WiFi_GAT2, "999"}}, -1},
      {"AP gateway on", {{P::WiFi_EN_Gateway, "1"}, {P::WiFi_GAT2, "999"}}, 1193},
      {"AP address checked even with Wi-Fi DHCP",
       {{P::Eth_Conn_DHCP_WiFi, "1"}, {P::WiFi_IP1, "300"}}, 1184},
      {"AP DHCP off: lease 0 not checked", {{P::WiFi_Lease_Time, "0"}}, -1},
      {"AP DHCP on: lease 0", {{P::WiFi_EN_DHCP, "1"}, {P::WiFi_Lease_Time, "0"}}, 1204},
      {"AP DHCP on: lease 99999999", {{P::WiFi_EN_DHCP, "1"}, {P::WiFi_Lease_Time, "99999999"}},
       -1},
      {"AP DHCP on: first address before lease",
       {{P::WiFi_EN_DHCP, "1"}, {P::WiFi_DHCP_First_IP2, "300"}, {P::WiFi_Lease_Time, "0"}}, 1197},
      {"AP DHCP on: mask", {{P::WiFi_EN_DHCP, "1"}, {P::WiFi_DHCP_SM4, "256"}}, 1203},
      {"AP DHCP off: bad DHCP bytes pass", {{P::WiFi_DHCP_SM4, "256"}}, -1},
      {"station: lease 0 not checked",
       {{P::WiFi_Type, "1"}, {P::WiFi_EN_DHCP, "1"}, {P::WiFi_Lease_Time, "0"}}, -1},
      {"station address", {{P::WiFi_Type, "1"}, {P::WiFi_IP3, "256"}}, 1207},
      {"station mask", {{P::WiFi_Type, "1"}, {P::WiFi_SM2, ""}}, 1210},
      {"station gateway on", {{P::WiFi_Type, "1"}, {P::WiFi_EN_Gateway, "1"}, {P::WiFi_GAT4, "-5"}},
       1216},
      {"station with Wi-Fi DHCP skips the block",
       {{P::WiFi_Type, "1"}, {P::Eth_Conn_DHCP_WiFi, "1"}, {P::WiFi_IP1, "300"},
        {P::WiFi_EN_Gateway, "1"}, {P::WiFi_GAT1, "300"}},
       -1},
      {"second block never checked", {{P::WiFi_Type, "1"}, {P::WiFi_IP2_IP1, "300"}}, -1},
      {"host name, SSID and password are not checked",
       {{P::Eth_Conn_Device_Name, std::string(40, 'x')}, {P::WiFi_SSID, ""}, {P::WiFi_PWD, ""}},
       -1},
      // Order between neighbouring checks, and the ends of the ranges.
      {"primary DNS before secondary",
       {{P::Eth_Conn_Enable_DNS, "1"}, {P::Eth_Conn_Primary_DNS4, "256"},
        {P::Eth_Conn_Secondary_DNS1, "256"}},
       1054},
      {"band before diagnostic", {{P::LoRaWAN_RF_Band, " "}, {P::LoRaWAN_Diagostic_Position, "x"}},
       1396},
      {"network type before diagnostic",
       {{P::LoRaWAN_Network_Type, ""}, {P::LoRaWAN_Diagostic_Position, "-1"}}, 1397},
      {"diagnostic before Modbus",
       {{P::LoRaWAN_Diagostic_Position, "-1"}, {P::Modbus_TCP_Master_IP1, "-1"}}, 1408},
      {"Modbus address before mask",
       {{P::Modbus_TCP_Master_IP4, "256"}, {P::Modbus_TCP_Master_SM1, "256"}}, 1068},
      {"Modbus mask before gateway",
       {{P::Modbus_TCP_Master_SM2, "256"}, {P::Modbus_TCP_Master_EN_GAT, "1"},
        {P::Modbus_TCP_Master_GAT1, "256"}},
       1070},
      {"Modbus gateway byte 3", {{P::Modbus_TCP_Master_EN_GAT, "1"}, {P::Modbus_TCP_Master_GAT3, "256"}},
       1075},
      {"gateway before timeout",
       {{P::Modbus_TCP_Master_EN_GAT, "1"}, {P::Modbus_TCP_Master_GAT4, "256"},
        {P::Modbus_TCP_Master_TimeOut, "-1"}},
       1076},
      {"timeout before cyclic",
       {{P::Modbus_TCP_Master_TimeOut, "-1"}, {P::Modbus_TCP_Master_Cyclic, "-1"}}, 1077},
      {"cyclic 10000", {{P::Modbus_TCP_Master_Cyclic, "10000"}}, -1},
      {"cyclic before Wi-Fi", {{P::Modbus_TCP_Master_Cyclic, ""}, {P::WiFi_IP1, "256"}}, 1078},
      {"AP address before mask", {{P::WiFi_IP2, "256"}, {P::WiFi_SM1, "256"}}, 1185},
      {"AP gateway before DHCP",
       {{P::WiFi_EN_Gateway, "1"}, {P::WiFi_GAT4, "256"}, {P::WiFi_EN_DHCP, "1"},
        {P::WiFi_DHCP_First_IP1, "256"}},
       1195},
      {"AP DHCP mask before lease",
       {{P::WiFi_EN_DHCP, "1"}, {P::WiFi_DHCP_SM1, "256"}, {P::WiFi_Lease_Time, "0"}}, 1200},
      {"AP DHCP on: lease 1", {{P::WiFi_EN_DHCP, "1"}, {P::WiFi_Lease_Time, "1"}}, -1},
      {"AP DHCP on: lease 100000000",
       {{P::WiFi_EN_DHCP, "1"}, {P::WiFi_Lease_Time, "100000000"}}, 1204},
      {"station gateway off lets 999 pass", {{P::WiFi_Type, "1"}, {P::WiFi_GAT1, "999"}}, -1},
      {"station mask before gateway",
       {{P::WiFi_Type, "1"}, {P::WiFi_SM4, "256"}, {P::WiFi_EN_Gateway, "1"}, {P::WiFi_GAT1, "256"}},
       1212},
      {"station block checked with only the cable",
       {{P::Select_Device, "0"}, {P::WiFi_Type, "1"}, {P::WiFi_GAT1, "256"},
        {P::WiFi_EN_Gateway, "1"}},
       1213},
      {"end-node fields are not checked",
       {{P::LoRaWAN_Join_EUI, "xyz"}, {P::LoRaWAN_Class, "Z"}, {P::LoRaWAN_Mode, "End Node"}}, -1},
      // The network server, after the diagnostic position and before the Modbus side.
      {"diagnostic before server",
       {{P::LoRaWAN_Diagostic_Position, "-1"}, {P::LoRaWAN_Server_Address, ""}}, 1408},
      {"server before Modbus",
       {{P::LoRaWAN_Server_Address, ""}, {P::Modbus_TCP_Master_IP1, "-1"}}, 3701},
      {"server before ports",
       {{P::LoRaWAN_Server_Address, "a b"}, {P::LoRaWAN_Server_Port_Up, "0"}}, 3701},
      {"uplink port before downlink",
       {{P::LoRaWAN_Server_Port_Up, "0"}, {P::LoRaWAN_Server_Port_Down, "0"}}, 3702},
      {"downlink port before keep-alive",
       {{P::LoRaWAN_Server_Port_Down, "65536"}, {P::LoRaWAN_KeepAlive_Interval, "0"}}, 3703},
      {"uplink port 1", {{P::LoRaWAN_Server_Port_Up, "1"}}, -1},
      {"uplink port 65535", {{P::LoRaWAN_Server_Port_Up, "65535"}}, -1},
      {"uplink port 65536", {{P::LoRaWAN_Server_Port_Up, "65536"}}, 3702},
      {"uplink port empty", {{P::LoRaWAN_Server_Port_Up, ""}}, 3702},
      {"downlink port 0", {{P::LoRaWAN_Server_Port_Down, "0"}}, 3703},
      {"keep-alive 0", {{P::LoRaWAN_KeepAlive_Interval, "0"}}, 3704},
      {"keep-alive 3600", {{P::LoRaWAN_KeepAlive_Interval, "3600"}}, -1},
      {"keep-alive 3601", {{P::LoRaWAN_KeepAlive_Interval, "3601"}}, 3704},
      {"keep-alive x", {{P::LoRaWAN_KeepAlive_Interval, "x"}}, 3704},
  };
  // Each case gets a fresh ParGen, so edits from one row never leak into the next.
  for (const Case& c : cases) {
    ParGen v;
    // operator[] on ParGen serves as a writable slot for the field's text.
    for (const auto& [p, text] : c.edits) v[p] = text;
    // The result is tested for truth and then dereferenced: empty means every check passed,
    // otherwise it carries the failing message's index and args.
    const auto m = Controllo_Dati(v);
    // Mapping an empty result to -1 lets passing and failing rows share one comparison, and the
    // streamed name tells which row broke.
    EXPECT_EQ(m ? m->index : -1, c.expected) << c.name;
  }
}

// Besides its index, the diagnostic message carries the bound it was compared against, so a value
// of 1537 yields args holding exactly 1536, the largest position the cases accept.
TEST(Controllo_Dati, DiagnosticMessageCarriesItsUpperBound) {
  ParGen v;
  v[P::LoRaWAN_Diagostic_Position] = "1537";
  const auto m = Controllo_Dati(v);
  // ASSERT stops the test here if no message came back, because the next lines dereference m.
  ASSERT_TRUE(m);
  EXPECT_EQ(m->index, 1408);
  EXPECT_EQ(m->args, (std::vector<std::int64_t>{1536}));
}

}  // namespace
}  // namespace tq520

namespace tq520 {
namespace {

// What the concentrator can resolve: a host name or a dotted IPv4 address.
TEST(Controllo_Dati, ServerAddressIsAHostNameOrAnIpv4Address) {
  // A 63-character label is the longest the cases accept; appending one more 'a' in a later row
  // makes a 64-character label that must be rejected.
  const std::string label63(63, 'a');
  // Each row pairs a candidate text with whether it must be accepted. Total length is traced as
  // three labels of 63 plus one of 61 and three dots, 250 + 3 = 253 characters, accepted; a last
  // label of 62 gives 254, rejected. Other rows reject blanks, empty labels, edge hyphens,
  // underscores, non-ASCII bytes, ports and schemes, and IPv4 forms with an octet over 255, too
  // few or too many octets, or a leading zero.
  const struct {
    std::string text;
    bool ok;
  } cases[] = {
      {"eu1.cloud.example.net", true},
      {"lns", true},
      {"LNS-2.Example.org", true},
      {"gw.example.org.", true},  // fully qualified
      {"192.168.1.10", true},
      {"0.0.0.0", true},
      {"255.255.255.255", true},
      {label63 + ".example", true},
      {std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." +
           std::string(61, 'd'),
       true},  // 253 characters
      {std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." +
           std::string(62, 'd'),
       false},  // 254
      {label63 + "a.example", false},  // a label of 64
      {"", false},
      {".", false},
      {" lns.example", false},
      {"lns.example ", false},
      {"lns example", false},
      {"lns..example", false},
      {".lns", false},
      {"-lns.example", false},
      {"lns-.example", false},
      {"lns_1.example", false},
      {"l\xC3\xA9ns.example", false},
      {"lns.example:1700", false},
      {"udp://lns.example", false},
      {"256.1.1.1", false},
      {"192.168.1", false},
      {"192.168.1.1.1", false},
      {"010.1.1.1", false},  // read as octal by some resolvers
      {"1.2.3.", false},
      {"1234", false},
  };
  // The text itself is streamed on failure, so the offending input appears in the report.
  for (const auto& c : cases) EXPECT_EQ(is_host_name_or_ipv4(c.text), c.ok) << c.text;
}

// Port and keep-alive messages carry both ends of their range as args: a downlink port of 0
// reports {1, 65535}, and a keep-alive of 0 reports {1, 3600}.
TEST(Controllo_Dati, ServerMessagesCarryTheirRanges) {
  ParGen v;
  v[P::LoRaWAN_Server_Port_Down] = "0";
  auto m = Controllo_Dati(v);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->args, (std::vector<std::int64_t>{1, 65535}));
  // Back to defaults first, so the downlink port of 0, which is checked before the keep-alive,
  // does not fail first and hide the keep-alive message.
  v = ParGen();
  v[P::LoRaWAN_KeepAlive_Interval] = "0";
  m = Controllo_Dati(v);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->args, (std::vector<std::int64_t>{1, 3600}));
}

}  // namespace
}  // namespace tq520
