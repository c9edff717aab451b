#pragma once
// Where a list ends, in one place: what a row of a request table, a rule or a device
// record holds. The editors' checks and writers, the imports and the file checks all
// ask this, so an empty row in the middle of a list never ends it (rows below it are
// neither dropped by a save nor left unchecked).
//
// A row is
//   Empty       when every text and list cell is blank after trimming; check boxes never
//               count as data, so a row holding only its default check boxes is empty.
//               The writers skip it (the rows below move up) and the editors' checks
//               pass it by.
//   Keyed       when it holds its key: the Slave IP Address of a request; the Port or
//               the Start Test of an uplink rule; the Port of a downlink rule; the
//               Device EUI of a device.
//   MissingKey  when it holds data but not its key: the check refuses it with a message
//               naming the row and the key, whether the row is enabled or not, so the
//               data is neither lost nor written without its key.
#include "core/rules/LoRaWAN.hpp"
#include "core/rules/Table.hpp"

namespace tq520::rules {

enum class RowContent { Empty, Keyed, MissingKey };

// Whether a data row holds data: a text or list cell (hidden ones included) that is not
// blank; check cells never count.
bool row_holds_data(const Table& t, int row);
// A data row of a table whose key is the text of keyColumn: check cells are ignored,
// every other data cell (hidden ones included) counts.
RowContent row_content(const Table& t, int row, int keyColumn);
// A row of the Modbus read or write table (the key is the Slave IP Address).
RowContent modbus_row_content(const Table& t, int row);
// The rows a walk over what a table holds needs to visit, from row 1: every row after
// them holds no data (row_holds_data). They end at the last row written since the table
// was emptied, or at the table's end when the columns' initial texts are data.
int rows_in_use(const Table& t);

}  // namespace tq520::rules

namespace tq520 {

using rules::RowContent;

// A rule of the kind: its flags never count, its texts do.
RowContent rule_content(const TRuleLoRa& rule, RuleKind kind);
// A device record: its texts and its rules count (a record that holds rules but no
// Device EUI holds data), its Enable flag does not.
RowContent device_content(const TDeviceLoRa& device);
// The rows a walk over what a device list holds needs to visit, from row 1: every row
// after them is empty (device_content), so it holds no device either.
int devices_in_use(const DeviceList& devices);

}  // namespace tq520
