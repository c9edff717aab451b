#include "core/exchange/TableCsv.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "core/app/Message.hpp"
#include "core/rules/BlockEdit.hpp"
#include "core/rules/MessageLine.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::rules {

namespace {

struct TableName {
  CsvTable table;
  const char* name;
};
constexpr TableName kTableNames[] = {{CsvTable::Devices, "devices"},
                                     {CsvTable::Uplink, "uplink"},
                                     {CsvTable::Downlink, "downlink"},
                                     {CsvTable::ModbusRead, "modbus-read"},
                                     {CsvTable::ModbusWrite, "modbus-write"}};

std::string key_of(std::string_view eui) { return to_upper_ascii(trim_view(eui)); }

bool blank_record(const TextRecord& r) {
  return std::all_of(r.fields.begin(), r.fields.end(),
                     [](const std::string& f) { return trim_view(f).empty(); });
}

ColumnDef check_def() {
  ColumnDef s;
  s.kind = CellKind::Check;
  return s;
}

ColumnDef list_def(std::vector<std::string> items) {
  ColumnDef s;
  s.kind = CellKind::List;
  s.items = std::move(items);
  return s;
}

// A field's value for a column of the given kind; a problem when it does not fit.
std::optional<CellValue> field_value(const ColumnDef& def, const std::string& text, int line,
                                     const std::string& attribute,
                                     std::vector<ImportProblem>& problems) {
  std::string reason;
  auto v = cell_value_for(def, text, &reason);
  if (!v) problems.push_back({line, attribute, "\"" + text + "\" is " + reason});
  return v;
}

// The records after the header; the header is the first record that is not blank.
struct CsvBody {
  bool ok = false;
  TextRecord header;
  std::vector<TextRecord> rows;
};
CsvBody read_body(std::string_view bytes, std::vector<ImportProblem>& problems) {
  CsvBody body;
  const CsvDocument doc = parse_csv(bytes);
  for (const CsvProblem& p : doc.problems) problems.push_back({p.line, "", p.message});
  if (!doc.ok()) return body;
  std::size_t i = 0;
  while (i < doc.records.size() && blank_record(doc.records[i])) ++i;
  if (i == doc.records.size()) {
    problems.push_back({0, "", "the file has no header row"});
    return body;
  }
  body.header = doc.records[i];
  for (++i; i < doc.records.size(); ++i)
    if (!blank_record(doc.records[i])) body.rows.push_back(doc.records[i]);
  body.ok = true;
  return body;
}

// Reports fields beyond the header's columns that hold text.
void check_extra_fields(const TextRecord& r, std::size_t headerFields,
                        std::vector<ImportProblem>& problems) {
  for (std::size_t i = headerFields; i < r.fields.size(); ++i)
    if (!trim_view(r.fields[i]).empty()) {
      problems.push_back({r.line, "", "the row has more fields than the header has columns"});
      return;
    }
}

}  // namespace

const char* csv_table_name(CsvTable table) {
  for (const TableName& t : kTableNames)
    if (t.table == table) return t.name;
  return "";
}

std::optional<CsvTable> csv_table_from_name(std::string_view name) {
  for (const TableName& t : kTableNames)
    if (name == t.name) return t.table;
  return std::nullopt;
}

std::string format_problem(const ImportProblem& p) {
  std::string out;
  if (p.line > 0) out += "line " + std::to_string(p.line);
  if (!p.column.empty()) out += (out.empty() ? "column " : ", column ") + p.column;
  return out.empty() ? p.message : out + ": " + p.message;
}

bool HeaderMap::has(int k) const {
  return std::find(fieldColumn.begin(), fieldColumn.end(), k) != fieldColumn.end();
}

HeaderMap map_header(const TextRecord& header, const std::vector<CsvColumn>& columns) {
  HeaderMap map;
  for (const std::string& field : header.fields) {
    const std::string_view name = trim_view(field);
    int found = -1;
    for (std::size_t k = 0; k < columns.size() && found < 0; ++k)
      if (equals_ignore_case_ascii(name, columns[k].attribute)) found = static_cast<int>(k);
    for (std::size_t k = 0; k < columns.size() && found < 0; ++k)
      if (columns[k].title >= 0 && equals_ignore_case_ascii(name, trim_view(english_text(columns[k].title))))
        found = static_cast<int>(k);
    if (found < 0) {
      if (!name.empty())
        map.problems.push_back({header.line, std::string(name), "unknown column"});
    } else if (map.has(found)) {
      map.problems.push_back({header.line, std::string(name), "the column appears twice"});
      found = -1;
    }
    map.fieldColumn.push_back(found);
  }
  return map;
}

// ---- LoRaWAN ---------------------------------------------------------------------------

namespace {

constexpr int kDeviceTitles[kDeviceTextCount + 1] = {5419, 5420, 5421, 5422, 5423, 5424, 5425,
                                                     5426, 5427, 5428, 5429, 5515, 5430};
constexpr int kUplinkTitles[kRuleColumnCount] = {5444, 5445, 5446, 5447, 5448,
                                                 5449, 5450, 5451, 5452, 5453};
constexpr int kDownlinkTitles[kRuleColumnCount] = {5465, 5466, 5467, 5468, 5469,
                                                   5470, 5471, 5472, 5473, 5474};
constexpr int kDeviceEUITitle = 5420;
constexpr const char* kDeviceEUIColumn = "DeviceEUI";

std::vector<CsvColumn> make_rule_columns(RuleKind kind, const int* titles) {
  std::vector<CsvColumn> cols{{kDeviceEUIColumn, kDeviceEUITitle}};
  const RuleColumns& rc = rule_columns(kind);
  for (std::size_t i = 0; i < rc.size(); ++i) cols.push_back({rc[i].attribute, titles[i]});
  return cols;
}

RuleKind rule_kind(CsvTable t) { return t == CsvTable::Uplink ? RuleKind::Uplink : RuleKind::Downlink; }

// The attribute of a device check failure's column (device table columns 1 .. 13).
std::string device_failure_column(const LoRaWANCheckFailure& f) {
  return f.column >= 1 && f.column <= static_cast<int>(kDeviceTextCount) + 1
             ? kDeviceAttributes[static_cast<std::size_t>(f.column - 1)]
             : "";
}
std::string rule_failure_column(RuleKind kind, const LoRaWANCheckFailure& f) {
  return f.column >= 1 && f.column <= static_cast<int>(kRuleColumnCount)
             ? rule_columns(kind)[static_cast<std::size_t>(f.column - 1)].attribute
             : "";
}

int last_device_row(const DeviceList& devices) {
  int last = 0;
  for (int r = 1; r <= DeviceList::size(); ++r)
    if (devices[r].isDevice()) last = r;
  return last;
}

ImportResult import_devices(const CsvBody& body, const HeaderMap& map, bool append,
                            DeviceList& devices, std::string_view band, const TextTable& texts,
                            ImportResult result) {
  const auto& columns = lorawan_csv_columns(CsvTable::Devices);
  // Rules stay with their device when a replaced list names it again.
  std::map<std::string, std::vector<int>> byEui;
  const DeviceList& current = devices;  // read only: reading makes no record
  for (int r = 1; r <= DeviceList::size(); ++r)
    if (current[r].isDevice()) byEui[key_of(current[r].DeviceEUI())].push_back(r);
  DeviceList work;
  int row = 1;
  if (append) {
    work = devices;
    row = last_device_row(devices) + 1;
  }
  const ColumnDef methodDef = list_def(Act_Meth_SL());
  const ColumnDef classDef = list_def(Class_SL());
  const ColumnDef rx2Def = list_def(RX2_SL(band));
  const ColumnDef enableDef = check_def();
  for (std::size_t i = 0; i < body.rows.size(); ++i) {
    const TextRecord& rec = body.rows[i];
    if (row > DeviceList::size()) {
      result.problems.push_back(
          {rec.line, "", "the device table holds at most " + std::to_string(DeviceList::size()) +
                             " devices: this row and the " +
                             std::to_string(body.rows.size() - i - 1) + " rows after it are left out"});
      break;
    }
    check_extra_fields(rec, map.fieldColumn.size(), result.problems);
    TDeviceLoRa device;
    for (std::size_t f = 0; f < rec.fields.size() && f < map.fieldColumn.size(); ++f) {
      const int k = map.fieldColumn[f];
      if (k < 0) continue;
      const std::string& text = rec.fields[f];
      const std::string& attr = columns[static_cast<std::size_t>(k)].attribute;
      if (k == 0) {
        if (auto v = field_value(enableDef, text, rec.line, attr, result.problems))
          device.setEnable(v->checked);
        continue;
      }
      const auto field = static_cast<DeviceText>(k - 1);
      const ColumnDef* def = field == DeviceText::ActMethod     ? &methodDef
                               : field == DeviceText::ClassLoRa   ? &classDef
                               : field == DeviceText::RX2Datarate ? &rx2Def
                                                                  : nullptr;
      if (!def) {
        device.setText(field, text);
      } else if (auto v = field_value(*def, text, rec.line, attr, result.problems)) {
        device.setText(field, v->text);
      }
    }
    if (!device.isDevice()) {
      result.problems.push_back({rec.line, kDeviceEUIColumn,
                                 "the Device EUI is empty, so the row is not a device"});
      continue;
    }
    if (!append) {
      const auto same = byEui.find(key_of(device.DeviceEUI()));
      if (same != byEui.end() && same->second.size() == 1) {
        const TDeviceLoRa& old = devices[same->second.front()];
        device.UpLinkRules() = old.UpLinkRules();
        device.DownLinkRules() = old.DownLinkRules();
      }
    }
    if (const auto failure = check_device(device, row))
      result.problems.push_back({rec.line, device_failure_column(*failure),
                                 format_message(texts, failure->message)});
    work[row] = std::move(device);
    ++row;
    ++result.imported;
  }
  devices = std::move(work);
  return result;
}

ImportResult import_rules(const CsvBody& body, const HeaderMap& map, CsvTable table, bool append,
                          DeviceList& devices, bool gatewayMode, const TextTable& texts,
                          ImportResult result) {
  const RuleKind kind = rule_kind(table);
  const RuleColumns& ruleCols = rule_columns(kind);
  const char* kindName = kind == RuleKind::Uplink ? "uplink" : "downlink";
  std::map<std::string, std::vector<int>> byEui;
  const int lastRow = gatewayMode ? DeviceList::size() : 1;
  const DeviceList& current = devices;  // read only: reading makes no record
  for (int r = 1; r <= lastRow; ++r)
    if (current[r].isDevice()) byEui[key_of(current[r].DeviceEUI())].push_back(r);
  DeviceList work = devices;
  if (!append)
    for (int r = 1; r <= DeviceList::size(); ++r)
      if (!current[r].rules(kind).empty()) work[r].rules(kind).clear();
  const ColumnDef flagDef = check_def();
  std::map<int, bool> fullReported;
  for (const TextRecord& rec : body.rows) {
    check_extra_fields(rec, map.fieldColumn.size(), result.problems);
    TRuleLoRa rule;
    std::string eui;
    for (std::size_t f = 0; f < rec.fields.size() && f < map.fieldColumn.size(); ++f) {
      const int k = map.fieldColumn[f];
      if (k < 0) continue;
      const std::string& text = rec.fields[f];
      if (k == 0) {
        eui = text;
        continue;
      }
      const RuleColumn& rc = ruleCols[static_cast<std::size_t>(k - 1)];
      if (!rc.isFlag)
        rule.setText(static_cast<RuleText>(rc.field), text);
      else if (auto v = field_value(flagDef, text, rec.line, rc.attribute, result.problems))
        rule.setFlag(static_cast<RuleFlag>(rc.field), v->checked);
    }
    const auto owners = byEui.find(key_of(eui));
    if (owners == byEui.end() || owners->second.empty()) {
      result.problems.push_back({rec.line, kDeviceEUIColumn,
                                 "no device has the Device EUI \"" + eui + "\""});
      continue;
    }
    if (owners->second.size() > 1) {
      result.problems.push_back({rec.line, kDeviceEUIColumn,
                                 std::to_string(owners->second.size()) +
                                     " devices have the Device EUI \"" + eui + "\""});
      continue;
    }
    const bool ends = trim_view(rule.Port()).empty() &&
                      (kind == RuleKind::Downlink || trim_view(rule.StartTest()).empty());
    if (ends) {
      result.problems.push_back(
          {rec.line, "Port",
           kind == RuleKind::Uplink
               ? "Port and StartTest are both empty, which would end the rule list"
               : "Port is empty, which would end the rule list"});
      continue;
    }
    const int d = owners->second.front();
    std::vector<TRuleLoRa>& list = work[d].rules(kind);
    if (list.size() >= kMaxRulesPerKind) {
      if (!fullReported[d])
        result.problems.push_back(
            {rec.line, "", "device " + std::to_string(d) + " cannot hold more than " +
                               std::to_string(kMaxRulesPerKind) + " " + kindName +
                               " rules: this row and its later rules are left out"});
      fullReported[d] = true;
      continue;
    }
    list.push_back(std::move(rule));
    const int u = static_cast<int>(list.size());
    const auto failure = kind == RuleKind::Uplink ? check_uplink_rule(list.back(), d, u)
                                                  : check_downlink_rule(list.back(), d, u);
    if (failure)
      result.problems.push_back({rec.line, rule_failure_column(kind, *failure),
                                 format_message(texts, failure->message)});
    ++result.imported;
  }
  devices = std::move(work);
  return result;
}

}  // namespace

const std::vector<CsvColumn>& lorawan_csv_columns(CsvTable table) {
  static const std::vector<CsvColumn> devices = [] {
    std::vector<CsvColumn> cols;
    for (std::size_t i = 0; i < kDeviceAttributes.size(); ++i)
      cols.push_back({kDeviceAttributes[i], kDeviceTitles[i]});
    return cols;
  }();
  static const std::vector<CsvColumn> uplink = make_rule_columns(RuleKind::Uplink, kUplinkTitles);
  static const std::vector<CsvColumn> downlink =
      make_rule_columns(RuleKind::Downlink, kDownlinkTitles);
  return table == CsvTable::Devices ? devices : table == CsvTable::Uplink ? uplink : downlink;
}

TextRows export_lorawan_csv(const DeviceList& devices, bool gatewayMode, CsvTable table) {
  TextRows rows;
  std::vector<std::string> header;
  for (const CsvColumn& c : lorawan_csv_columns(table)) header.push_back(c.attribute);
  rows.push_back(std::move(header));
  const int lastRow = gatewayMode ? DeviceList::size() : 1;
  for (int r = 1; r <= lastRow; ++r) {
    const TDeviceLoRa& d = devices[r];
    if (!d.isDevice()) continue;
    if (table == CsvTable::Devices) {
      std::vector<std::string> row{d.Enable() ? "Y" : "N"};
      for (std::size_t t = 0; t < kDeviceTextCount; ++t)
        row.push_back(d.text(static_cast<DeviceText>(t)));
      rows.push_back(std::move(row));
      continue;
    }
    const RuleKind kind = rule_kind(table);
    for (const TRuleLoRa& rule : d.rules(kind)) {
      std::vector<std::string> row{d.DeviceEUI()};
      for (const RuleColumn& c : rule_columns(kind)) row.push_back(rule_cell(rule, c));
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

ImportResult import_lorawan_csv(std::string_view bytes, CsvTable table, bool append,
                                DeviceList& devices, bool gatewayMode, std::string_view band,
                                const TextTable& texts) {
  ImportResult result;
  if (!is_lorawan_table(table)) {
    result.problems.push_back({0, "", "not a LoRaWAN table"});
    return result;
  }
  if (table == CsvTable::Devices && !gatewayMode) {
    result.problems.push_back(
        {0, "", "the device table is not used in end-node mode; the node's identity is in ParGen.xml"});
    return result;
  }
  const CsvBody body = read_body(bytes, result.problems);
  if (!body.ok) return result;
  const auto& columns = lorawan_csv_columns(table);
  const HeaderMap map = map_header(body.header, columns);
  result.problems.insert(result.problems.end(), map.problems.begin(), map.problems.end());
  if (!map.has(table == CsvTable::Devices ? 1 : 0)) {
    result.problems.push_back(
        {body.header.line, "", std::string("the column ") + kDeviceEUIColumn + " is missing"});
    return result;
  }
  if (table == CsvTable::Devices)
    return import_devices(body, map, append, devices, band, texts, std::move(result));
  return import_rules(body, map, table, append, devices, gatewayMode, texts, std::move(result));
}

// ---- Modbus ----------------------------------------------------------------------------

namespace {

constexpr int kReadTitles[modbus_read::kColumns] = {1809, 1810, 1811, 1812, 1813, 1814, 1815, 1816,
                                                    1817, 1818, 1819, 1820, 1900, -1, 1821};
constexpr int kWriteTitles[modbus_write::kColumns] = {1823, 1824, 1825, 1826, 1827, 1828,
                                                      1829, 1830, 1831, 1832, 1833, 1834,
                                                      1835, 1836, 1901, 1837};

// Table columns of the CSV columns, in order (the read table's Topic left out).
std::vector<int> modbus_table_columns(CsvTable table) {
  std::vector<int> cols;
  const int n = table == CsvTable::ModbusRead ? modbus_read::kColumns : modbus_write::kColumns;
  for (int c = 1; c <= n; ++c)
    if (!(table == CsvTable::ModbusRead && c == modbus_read::Topic)) cols.push_back(c);
  return cols;
}

const char* modbus_attribute(CsvTable table, int column) {
  return table == CsvTable::ModbusRead ? kModbusReadAttributes[static_cast<std::size_t>(column - 1)]
                                       : kModbusWriteAttributes[static_cast<std::size_t>(column - 1)];
}

rules::Table& modbus_table(ModbusTables& t, CsvTable table) {
  return table == CsvTable::ModbusRead ? t.read : t.write;
}

int modbus_list_end(const rules::Table& t) {
  int r = 1;
  while (r <= t.rows() && !trim_view(t.text(r, 2)).empty()) ++r;
  return r;
}

}  // namespace

const std::vector<CsvColumn>& modbus_csv_columns(CsvTable table) {
  static const auto make = [](CsvTable t) {
    std::vector<CsvColumn> cols;
    for (int c : modbus_table_columns(t))
      cols.push_back({modbus_attribute(t, c),
                      (t == CsvTable::ModbusRead ? kReadTitles : kWriteTitles)[c - 1]});
    return cols;
  };
  static const std::vector<CsvColumn> read = make(CsvTable::ModbusRead);
  static const std::vector<CsvColumn> write = make(CsvTable::ModbusWrite);
  return table == CsvTable::ModbusRead ? read : write;
}

TextRows export_modbus_csv(const ModbusTables& tables, CsvTable table) {
  TextRows rows;
  std::vector<std::string> header;
  for (const CsvColumn& c : modbus_csv_columns(table)) header.push_back(c.attribute);
  rows.push_back(std::move(header));
  const rules::Table& t = table == CsvTable::ModbusRead ? tables.read : tables.write;
  const std::vector<int> cols = modbus_table_columns(table);
  for (int r = 1; r < modbus_list_end(t); ++r) {
    std::vector<std::string> row;
    for (int c : cols) row.push_back(t.text(r, c));
    rows.push_back(std::move(row));
  }
  return rows;
}

ImportResult import_modbus_csv(std::string_view bytes, CsvTable table, bool append,
                               ModbusTables& tables, const TextTable& texts) {
  ImportResult result;
  if (table != CsvTable::ModbusRead && table != CsvTable::ModbusWrite) {
    result.problems.push_back({0, "", "not a Modbus table"});
    return result;
  }
  const CsvBody body = read_body(bytes, result.problems);
  if (!body.ok) return result;
  const auto& columns = modbus_csv_columns(table);
  const std::vector<int> tableCols = modbus_table_columns(table);
  const HeaderMap map = map_header(body.header, columns);
  result.problems.insert(result.problems.end(), map.problems.begin(), map.problems.end());
  if (!map.has(1)) {  // IP_Address
    result.problems.push_back({body.header.line, "", "the column IP_Address is missing"});
    return result;
  }
  ModbusTables work = tables;
  rules::Table& t = modbus_table(work, table);
  int row = 1;
  if (append) {
    row = modbus_list_end(t);
  } else {
    t.clear();  // Enable "Y" in every row
  }
  std::map<int, int> lineOfRow;
  for (std::size_t i = 0; i < body.rows.size(); ++i) {
    const TextRecord& rec = body.rows[i];
    if (row > t.rows()) {
      result.problems.push_back(
          {rec.line, "", "the table holds at most " + std::to_string(t.rows()) +
                             " requests: this row and the " +
                             std::to_string(body.rows.size() - i - 1) + " rows after it are left out"});
      break;
    }
    check_extra_fields(rec, map.fieldColumn.size(), result.problems);
    std::vector<std::string> cells(static_cast<std::size_t>(t.columns()) + 1);
    cells[1] = "Y";
    for (std::size_t f = 0; f < rec.fields.size() && f < map.fieldColumn.size(); ++f) {
      const int k = map.fieldColumn[f];
      if (k < 0) continue;
      const int c = tableCols[static_cast<std::size_t>(k)];
      if (auto v = field_value(t.def(c), rec.fields[f], rec.line,
                               columns[static_cast<std::size_t>(k)].attribute, result.problems))
        cells[static_cast<std::size_t>(c)] = v->text;
    }
    if (trim_view(cells[2]).empty()) {
      result.problems.push_back(
          {rec.line, "IP_Address", "the Slave IP Address is empty, which would end the list"});
      continue;
    }
    for (int c = 1; c <= t.columns(); ++c) t.setText(row, c, cells[static_cast<std::size_t>(c)]);
    lineOfRow[row] = rec.line;
    ++row;
    ++result.imported;
  }
  // The editor's own check over the table; each imported row's first failure.
  const int tableIndex = table == CsvTable::ModbusRead ? 0 : 1;
  for (const ModbusFailure& f : Controllo_dati_All(work)) {
    const auto line = lineOfRow.find(f.row);
    if (f.table != tableIndex || line == lineOfRow.end()) continue;
    result.problems.push_back({line->second, modbus_attribute(table, f.column), format_line(texts, f.message)});
  }
  std::stable_sort(result.problems.begin(), result.problems.end(),
                   [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
  tables = std::move(work);
  return result;
}

}  // namespace tq520::rules
