/*
 * Derives what the parameter dialog shows from a set of values: the visible rows of each panel in
 * order from the top, plus the enabled state of a few address controls. panel_of maps a row to its
 * panel by enum ranges, and rowNumber searches that panel's list to give a 1-based position, or 0
 * when the row is hidden. Controllo_Dati reads this same layout to decide which checks apply.
 */
#include "core/params/PanelLayout.hpp"

#include <algorithm>
#include <string>

#include "core/params/Protocols.hpp"
#include "core/params/Region.hpp"

namespace tq520 {

Panel panel_of(Row r) {
  if (r == Row::SelectDevice) return Panel::SelectDevice;
  // This relies on the declaration order of Row: each panel's rows are contiguous, and the second
  // Wi-Fi block after WiFiChannel falls to WiFi. A new Row must be placed inside its panel's
  // range.
  if (r <= Row::SecondaryDns) return Panel::EthernetConnection;
  if (r <= Row::FrequencySubBand) return Panel::LoRaWAN;
  if (r <= Row::ModbusCyclicDelay) return Panel::ModbusTCPMaster;
  return Panel::WiFi;
}

bool PanelLayout::shown(Row r) const { return rowNumber(r) > 0; }

int PanelLayout::rowNumber(Row r) const {
  const auto& list = rows[static_cast<std::size_t>(panel_of(r))];
  const auto it = std::find(list.begin(), list.end(), r);
  // For example, DiagnosticPosition is row 3 of LoRaWAN, and FrequencySubBand is row 5, or 0 when
  // it is not listed.
  return it == list.end() ? 0 : static_cast<int>(it - list.begin()) + 1;
}

PanelLayout Move_GroupBoxs(const ParGen& v) {
  PanelLayout l;
  const bool withWiFi = v.index(P::Select_Device) == 1;

  l.rows[static_cast<std::size_t>(Panel::SelectDevice)] = {Row::SelectDevice};

  l.rows[static_cast<std::size_t>(Panel::EthernetConnection)] = {
      Row::DeviceName, Row::DhcpCable, Row::DhcpWiFi, Row::EnableDns, Row::PrimaryDns,
      Row::SecondaryDns};
  l.dhcpWiFiEnabled = withWiFi;

  auto& lora = l.rows[static_cast<std::size_t>(Panel::LoRaWAN)];
  lora = {Row::RfBand, Row::NetworkType, Row::DiagnosticPosition, Row::Rx2Datarate};
  // Only US915 splits its channels into frequency sub-bands.
  const Region* region = find_region(v[P::LoRaWAN_RF_Band]);
  // An RF band that find_region does not know gives no sub-band row.
  if (region && region->band == RfBand::US915) lora.push_back(Row::FrequencySubBand);

  l.rows[static_cast<std::size_t>(Panel::ModbusTCPMaster)] = {
      Row::ModbusIp, Row::ModbusMask, Row::ModbusGateway, Row::ModbusTimeOut,
      Row::ModbusCyclicDelay};
  l.modbusAddressEnabled = !v.flag(P::Eth_Conn_DHCP_Cable);

  auto& wifi = l.rows[static_cast<std::size_t>(Panel::WiFi)];
  if (v.index(P::WiFi_Type) == 1) {
    // Station: one address block per protocol with its own Wi-Fi address.
    std::string first, second;
    // The protocol count returned by Get_Protocol_Names decides whether the section row and the
    // second address block are added.
    const int protocols = Get_Protocol_Names(first, second);
    wifi = {Row::WiFiType};
    if (protocols > 1) wifi.push_back(Row::WiFiSection1);
    wifi.insert(wifi.end(), {Row::WiFiIp, Row::WiFiMask, Row::WiFiGateway});
    if (protocols > 1) wifi.insert(wifi.end(), {Row::WiFiIp2, Row::WiFiMask2, Row::WiFiGateway2});
    wifi.insert(wifi.end(), {Row::WiFiSsid, Row::WiFiPassword});
    l.wifiAddressEnabled = !v.flag(P::Eth_Conn_DHCP_WiFi);
  } else {
    // Access point. The address controls are always enabled here, so a station
    // layout seen earlier never leaves them greyed out.
    wifi = {Row::WiFiType, Row::WiFiIp, Row::WiFiMask, Row::WiFiGateway, Row::WiFiSsid,
            Row::WiFiSecureType};
    // Secure-type index 0 hides the password row.
    if (v.index(P::WiFi_Secure_Type) != 0) wifi.push_back(Row::WiFiPassword);
    wifi.push_back(Row::WiFiEnableDhcp);
    // The three DHCP rows follow the enable box only while it is checked, which also moves the
    // rows below it.
    if (v.flag(P::WiFi_EN_DHCP))
      wifi.insert(wifi.end(), {Row::WiFiDhcpFirstIp, Row::WiFiDhcpMask, Row::WiFiLeaseTime});
    wifi.insert(wifi.end(), {Row::WiFiMaxClient, Row::WiFiChannel});
    l.wifiAddressEnabled = true;
  }

  l.wifiPanelOpen = withWiFi;
  return l;
}

}  // namespace tq520
