#include "core/rules/ListEnd.hpp"

#include <algorithm>

#include "core/util/TextUtil.hpp"

namespace tq520::rules {

namespace {
bool blank(std::string_view s) { return trim_view(s).empty(); }
}  // namespace

bool row_holds_data(const Table& t, int row) {
  for (int c = 1; c <= t.columns(); ++c)
    if (!t.isCheck(c) && !blank(t.text(row, c))) return true;
  return false;
}

RowContent row_content(const Table& t, int row, int keyColumn) {
  if (!blank(t.text(row, keyColumn))) return RowContent::Keyed;
  return row_holds_data(t, row) ? RowContent::MissingKey : RowContent::Empty;
}

int rows_in_use(const Table& t) {
  // The rows after the touched ones all hold the initial cells: the first of them
  // stands for every one.
  const int touched = std::min(t.touchedRows(), t.rows());
  if (touched < t.rows() && row_holds_data(t, touched + 1)) return t.rows();
  return touched;
}

RowContent modbus_row_content(const Table& t, int row) {
  // The Slave IP Address stands in the same column of both request tables.
  return row_content(t, row, 2);
}

}  // namespace tq520::rules

namespace tq520 {

namespace {
bool blank(std::string_view s) { return trim_view(s).empty(); }
}  // namespace

RowContent rule_content(const TRuleLoRa& rule, RuleKind kind) {
  const bool keyed = !blank(rule.Port()) ||
                     (kind == RuleKind::Uplink && !blank(rule.StartTest()));
  if (keyed) return RowContent::Keyed;
  for (const RuleColumn& c : rule_columns(kind))
    if (!c.isFlag && !blank(rule.text(static_cast<RuleText>(c.field))))
      return RowContent::MissingKey;
  return RowContent::Empty;
}

RowContent device_content(const TDeviceLoRa& device) {
  if (!blank(device.DeviceEUI())) return RowContent::Keyed;
  for (std::size_t i = 0; i < kDeviceTextCount; ++i)
    if (!blank(device.text(static_cast<DeviceText>(i)))) return RowContent::MissingKey;
  for (const RuleKind kind : {RuleKind::Uplink, RuleKind::Downlink}) {
    const auto& rules = device.rules(kind);
    if (std::any_of(rules.begin(), rules.end(), [&](const TRuleLoRa& r) {
          return rule_content(r, kind) != RowContent::Empty;
        }))
      return RowContent::MissingKey;
  }
  return RowContent::Empty;
}

int devices_in_use(const DeviceList& devices) {
  // The rows after the recorded ones all read as the same new device.
  const int recorded = std::min(devices.recordedRows(), DeviceList::size());
  if (recorded < DeviceList::size() && device_content(devices[recorded + 1]) != RowContent::Empty)
    return DeviceList::size();
  return recorded;
}

}  // namespace tq520
