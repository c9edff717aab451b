#pragma once
// What the parameter dialog shows and enables for a set of values: the rows of each
// panel from the top, the enabled state of the controls that depend on other fields
// and whether the Wi-Fi panel is open. The dialog applies it; the checks read it.
#include <array>
#include <vector>

#include "core/params/ParGen.hpp"

namespace tq520 {

enum class Panel : int { SelectDevice, EthernetConnection, LoRaWAN, ModbusTCPMaster, WiFi };
inline constexpr int kPanelCount = 5;

// One row of a panel (a caption with its input, a check box, or an address row).
enum class Row : int {
  // Select Device
  SelectDevice,
  // Ethernet Connection
  DeviceName, DhcpCable, DhcpWiFi, EnableDns, PrimaryDns, SecondaryDns,
  // LoRaWAN (gateway layout)
  RfBand, NetworkType, DiagnosticPosition, Rx2Datarate, FrequencySubBand,
  // Modbus TCP Master
  ModbusIp, ModbusMask, ModbusGateway, ModbusTimeOut, ModbusCyclicDelay,
  // Wi-Fi
  WiFiType, WiFiIp, WiFiMask, WiFiGateway, WiFiSsid, WiFiSecureType, WiFiPassword,
  WiFiEnableDhcp, WiFiDhcpFirstIp, WiFiDhcpMask, WiFiLeaseTime, WiFiMaxClient, WiFiChannel,
  // Wi-Fi, second address block (never shown on this device)
  WiFiSection1, WiFiIp2, WiFiMask2, WiFiGateway2,
};
inline constexpr int kRowCount = static_cast<int>(Row::WiFiGateway2) + 1;

struct PanelLayout {
  // Shown rows of each panel from the top (row 1 first).
  std::array<std::vector<Row>, kPanelCount> rows;
  // CB_EthConn_En_DHCP_WiFi: enabled only when the device has Wi-Fi.
  bool dhcpWiFiEnabled = false;
  // Modbus TCP Master address, mask, gateway boxes and gateway check box.
  bool modbusAddressEnabled = true;
  // First Wi-Fi address block: address, mask, gateway check box and boxes.
  bool wifiAddressEnabled = true;
  // The Wi-Fi panel: expanded and enabled, or collapsed and disabled.
  bool wifiPanelOpen = true;

  bool shown(Row r) const;
  // Row number from 1 inside its panel, 0 when hidden.
  int rowNumber(Row r) const;
};

Panel panel_of(Row r);

// The layout rules of the dialog (Move_GroupBoxs) as a function of the values.
PanelLayout Move_GroupBoxs(const ParGen& v);

}  // namespace tq520
