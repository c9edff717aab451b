/*
 * Checks Move_GroupBoxs, which turns a ParGen into a PanelLayout holding an ordered row list per
 * panel and flags for what is open or enabled. Each test changes values step by step, rebuilds the
 * layout and reads back row lists, row numbers, shown rows or flags.
 */
#include <gtest/gtest.h>

#include "core/params/PanelLayout.hpp"

namespace tq520 {
namespace {

// The Panel value indexes rows directly, and the panel's list is returned by value.
std::vector<Row> rows(const PanelLayout& l, Panel p) { return l.rows[static_cast<std::size_t>(p)]; }

TEST(PanelLayout, DefaultsShowTheAccessPointWithoutPasswordOrDhcpRows) {
  const PanelLayout l = Move_GroupBoxs(ParGen());
  EXPECT_EQ(rows(l, Panel::LoRaWAN), (std::vector<Row>{Row::RfBand, Row::NetworkType,
                                                        Row::DiagnosticPosition, Row::Rx2Datarate}));
  EXPECT_EQ(rows(l, Panel::WiFi),
            (std::vector<Row>{Row::WiFiType, Row::WiFiIp, Row::WiFiMask, Row::WiFiGateway,
                              Row::WiFiSsid, Row::WiFiSecureType, Row::WiFiEnableDhcp,
                              Row::WiFiMaxClient, Row::WiFiChannel}));
  EXPECT_EQ(rows(l, Panel::EthernetConnection).size(), 6u);
  EXPECT_EQ(rows(l, Panel::ModbusTCPMaster).size(), 5u);
  // Select_Device defaults to "0", so the Wi-Fi panel stays closed.
  EXPECT_FALSE(l.wifiPanelOpen);  // "Only Ethernet Cable"
  EXPECT_FALSE(l.dhcpWiFiEnabled);
  EXPECT_TRUE(l.modbusAddressEnabled);
}

TEST(PanelLayout, RowsFollowTheValues) {
  ParGen v;
  v[P::LoRaWAN_RF_Band] = "US915";
  EXPECT_EQ(Move_GroupBoxs(v).rowNumber(Row::FrequencySubBand), 5);
  v[P::LoRaWAN_RF_Band] = "";
  EXPECT_FALSE(Move_GroupBoxs(v).shown(Row::FrequencySubBand));

  v[P::WiFi_Secure_Type] = "1";  // WPA: the password comes between Secure Type and DHCP
  PanelLayout l = Move_GroupBoxs(v);
  // The numbers are one-based positions within the panel: in the default Wi-Fi list, Secure Type
  // sits sixth, and the password row pushes DHCP from seventh to eighth.
  EXPECT_EQ(l.rowNumber(Row::WiFiSecureType), 6);
  EXPECT_EQ(l.rowNumber(Row::WiFiPassword), 7);
  EXPECT_EQ(l.rowNumber(Row::WiFiEnableDhcp), 8);

  v.setFlag(P::WiFi_EN_DHCP, true);
  l = Move_GroupBoxs(v);
  // With DHCP on, the DHCP rows follow the DHCP box; rows 10 and 12 hold rows not checked here,
  // and the channel moves to 13.
  EXPECT_EQ(l.rowNumber(Row::WiFiDhcpFirstIp), 9);
  EXPECT_EQ(l.rowNumber(Row::WiFiLeaseTime), 11);
  EXPECT_EQ(l.rowNumber(Row::WiFiChannel), 13);

  v[P::WiFi_Type] = "1";  // station
  l = Move_GroupBoxs(v);
  // A station keeps only these six rows, dropping the DHCP, client-count and channel rows.
  EXPECT_EQ(rows(l, Panel::WiFi),
            (std::vector<Row>{Row::WiFiType, Row::WiFiIp, Row::WiFiMask, Row::WiFiGateway,
                              Row::WiFiSsid, Row::WiFiPassword}));
  EXPECT_FALSE(l.shown(Row::WiFiIp2));
  EXPECT_TRUE(l.wifiAddressEnabled);
}

TEST(PanelLayout, EnablingFollowsTheDhcpBoxesAndTheConnection) {
  ParGen v;
  v.setFlag(P::Eth_Conn_DHCP_Cable, true);
  v.setFlag(P::Eth_Conn_DHCP_WiFi, true);
  PanelLayout l = Move_GroupBoxs(v);
  EXPECT_FALSE(l.modbusAddressEnabled);
  // Wi-Fi addresses are greyed out only for a station with Wi-Fi DHCP on; an access point ignores
  // that box, while cable DHCP disables the Modbus address.
  EXPECT_TRUE(l.wifiAddressEnabled);  // access point: never greyed out

  v[P::WiFi_Type] = "1";
  v[P::Select_Device] = "1";
  l = Move_GroupBoxs(v);
  EXPECT_FALSE(l.wifiAddressEnabled);
  EXPECT_TRUE(l.wifiPanelOpen);
  EXPECT_TRUE(l.dhcpWiFiEnabled);
}

}  // namespace
}  // namespace tq520
