#pragma once
// The three tables of the LoRaWAN editor as column definitions: the device table (one row
// per device record) and the uplink and downlink rule tables (one row per rule of the
// bound device). The window shows them; the CSV formats and tests read the same columns.
#include <vector>

#include "core/rules/Table.hpp"

namespace tq520 {

// Data columns of the device table: Enable, then the device's text fields in the order
// of DeviceText (column kColFirstText + i holds DeviceText i).
namespace lorawan_device {
enum Column : int {
  Enable = 1, DeviceEUI, JoinEUI, DeviceName, ActMethod, NetSessKey, AppSessKey, AppKey,
  DevAdd, ClassLoRa, DiagTimeOut, RX2Datarate, Mnemonic
};
inline constexpr int kFirstText = DeviceEUI;
inline constexpr int kColumns = 13;
}  // namespace lorawan_device

// The device table: Enable keeps a check state; Activation Method, Class and RX2 Datarate
// are lists (the RX2 items of the default band; the editor sets those of the project's).
const std::vector<rules::ColumnDef>& lorawan_device_columns();
// The rule tables: columns 1 to 10 in the order of the rule elements' attributes; an
// emptied table shows new rules (Enable "Y", the other check boxes "N").
const std::vector<rules::ColumnDef>& lorawan_uplink_columns();
const std::vector<rules::ColumnDef>& lorawan_downlink_columns();

}  // namespace tq520
