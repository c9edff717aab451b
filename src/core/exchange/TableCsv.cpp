/*
 * Imports and exports CSV files for the LoRaWAN device table, the uplink and downlink rules of
 * each device, and the Modbus read and write request tables. On import, read_body turns the bytes
 * into a header and the non-blank records after it. map_header then ties each header field to a
 * column index, and a table-specific importer fills a working copy of the records while gathering
 * ImportProblems with their CSV line and column. Once the file has passed its up-front checks,
 * that copy replaces the caller's records, even when problems were reported. Export writes a
 * header of attribute names, then one row per record, rule or request. Each table's column list is
 * built once, as a function-local static.
 */
#include "core/exchange/TableCsv.hpp"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

#include "core/exchange/DevicePlacement.hpp"
#include "core/text/Message.hpp"
#include "core/rules/BlockEdit.hpp"
#include "core/rules/MessageLine.hpp"
#include "core/rules/ListEnd.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::rules {

namespace {

// Pairs each table with the name used on the command line. csv_table_name and csv_table_from_name
// search this array linearly.
struct TableName {
  CsvTable table;
  const char* name;
};
// The names must match exactly: csv_table_from_name compares case-sensitively, so "Devices" gives
// nullopt.
constexpr TableName kTableNames[] = {{CsvTable::Devices, "devices"},
                                     {CsvTable::Uplink, "uplink"},
                                     {CsvTable::Downlink, "downlink"},
                                     {CsvTable::ModbusRead, "modbus-read"},
                                     {CsvTable::ModbusWrite, "modbus-write"}};

// The texts of the import reports.
constexpr int kLineColumnMessage = 3050, kLineMessage = 3051, kColumnMessage = 3052;
// Used by field_value to reword the kNotAnItem and kNotACheck reasons of cell_value_for so that
// they quote the offending cell text.
constexpr int kNotAnItemValue = 3059, kNotACheckValue = 3060;
constexpr int kNoHeader = 3061, kUnknownColumn = 3062, kColumnTwice = 3063, kExtraFields = 3064;
constexpr int kUnknownEUI = 3067, kAmbiguousEUI = 3068;
constexpr int kNoPortNorStart = 3069, kNoPort = 3070, kTooManyUplinks = 3071,
              kTooManyDownlinks = 3072;
constexpr int kNotLoRaWAN = 3073, kNoDevicesInEndNode = 3074, kColumnMissing = 3075;
constexpr int kNotModbus = 3076, kNoSlaveAddress = 3078;
// "…holds at most N requests: this row and the M rows after it are left out", by M.
constexpr CountForms kTooManyRequests{3722, 3723, 3077};
// The texts of the reasons of cell_value_for that an import words with the value.
constexpr int kNotAnItem = 3053, kNotACheck = 3054;

// Looks up the text at index in texts and fills its placeholders with values, in order.
std::string say(const TextTable& texts, int index, std::initializer_list<std::string> values = {}) {
  return fill_text(texts.text(index), values);
}

std::string number(std::size_t n) { return std::to_string(n); }

// The table that the one-argument format_problem uses, so command-line output is in English.
const TextTable& english_table() { return built_in_english_texts(); }

// The key under which Device EUIs are compared: trimmed and upper-cased in ASCII, so " ab12 " and
// "AB12" both give "AB12".
std::string key_of(std::string_view eui) { return to_upper_ascii(trim_view(eui)); }

// Whether a row holds no data: every field of a known column that is not skipped
// (check boxes, whose defaults say nothing) is blank. Such rows are left out without a
// word, as the editors leave out empty rows on save.
bool empty_row(const TextRecord& r, const std::vector<int>& fieldColumn,
               const std::function<bool(int)>& skipped) {
  // The loop stops at the shorter of the row and the header. Missing trailing fields count as
  // blank, and fields past the header are left to check_extra_fields.
  for (std::size_t f = 0; f < r.fields.size() && f < fieldColumn.size(); ++f) {
    const int k = fieldColumn[f];
    // Fields of unknown or repeated columns (k < 0) are never data, so a row holding text only
    // there still counts as empty.
    if (k >= 0 && !skipped(k) && !trim_view(r.fields[f]).empty()) return false;
  }
  return true;
}

// A check-box column definition for cell_value_for; import_devices uses it for Enable and
// import_rules for flags.
ColumnDef check_def() {
  ColumnDef s;
  s.kind = CellKind::Check;
  return s;
}

// A list column whose value must be one of items; used for the device method and class.
ColumnDef list_def(std::vector<std::string> items) {
  ColumnDef s;
  s.kind = CellKind::List;
  s.items = std::move(items);
  return s;
}

// A field's value for a column of the given kind; a problem when it does not fit.
std::optional<CellValue> field_value(const ColumnDef& def, const std::string& text, int line,
                                     const std::string& attribute,
                                     std::vector<ImportProblem>& problems, const TextTable& texts) {
  // cell_value_for fills why when the text does not fit the column. The problem is recorded here
  // and nullopt returned, so the caller keeps the field's default.
  Message why;
  auto v = cell_value_for(def, text, why);
  if (!v) {
    // The two common reasons are replaced by wordings that include the cell text; any other reason
    // is formatted as the editor formats it.
    const std::string message = why.index == kNotAnItem   ? say(texts, kNotAnItemValue, {text})
                                : why.index == kNotACheck ? say(texts, kNotACheckValue, {text})
                                                          : format_message(texts, why);
    problems.push_back({line, attribute, message});
  }
  return v;
}

// A text field's value as it stands; a problem when a cell cannot hold it.
bool text_fits(const std::string& text, int line, const std::string& attribute,
               std::vector<ImportProblem>& problems, const TextTable& texts) {
  // A text the cell cannot hold is reported under the attribute, and false tells the caller to
  // leave the field unset.
  const auto problem = cell_text_problem(text);
  if (problem) problems.push_back({line, attribute, format_message(texts, *problem)});
  return !problem;
}

// The records after the header; the header is the first record that is not blank.
struct CsvBody {
  // Stays false unless a header was found; importers return at once when it is false.
  bool ok = false;
  TextRecord header;
  std::vector<TextRecord> rows;
};
// Every CSV parse problem is copied, using the text index when p.text >= 0 and otherwise the
// parser's own message. If the document is not ok, nothing further is read. Leading blank records
// are skipped to find the header, and blank records after it are dropped, each record keeping its
// own line number.
CsvBody read_body(std::string_view bytes, std::vector<ImportProblem>& problems,
                  const TextTable& texts) {
  CsvBody body;
  CsvDocument doc = parse_csv(bytes);  // its records move into the body
  for (const CsvProblem& p : doc.problems)
    problems.push_back({p.line, "", p.text >= 0 ? say(texts, p.text) : p.message});
  if (!doc.ok()) return body;
  std::size_t i = 0;
  while (i < doc.records.size() && blank_record(doc.records[i])) ++i;
  if (i == doc.records.size()) {
    problems.push_back({0, "", say(texts, kNoHeader)});
    return body;
  }
  body.header = std::move(doc.records[i]);
  for (++i; i < doc.records.size(); ++i)
    if (!blank_record(doc.records[i])) body.rows.push_back(std::move(doc.records[i]));
  body.ok = true;
  return body;
}

// Reports fields beyond the header's columns that hold text.
void check_extra_fields(const TextRecord& r, std::size_t headerFields,
                        std::vector<ImportProblem>& problems, const TextTable& texts) {
  // Reports at most one problem per row: with a 3-field header, a row of 5 fields whose fifth
  // holds text gets one report, and whitespace-only extras get none.
  for (std::size_t i = headerFields; i < r.fields.size(); ++i)
    if (!trim_view(r.fields[i]).empty()) {
      problems.push_back({r.line, "", say(texts, kExtraFields)});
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

// Four forms, chosen by what is known: line and column, line only, column only, or the bare
// message when the line is 0 and the column empty.
std::string format_problem(const ImportProblem& p, const TextTable& texts) {
  if (p.line > 0 && !p.column.empty())
    return say(texts, kLineColumnMessage, {std::to_string(p.line), p.column, p.message});
  if (p.line > 0) return say(texts, kLineMessage, {std::to_string(p.line), p.message});
  if (!p.column.empty()) return say(texts, kColumnMessage, {p.column, p.message});
  return p.message;
}

std::string format_problem(const ImportProblem& p) { return format_problem(p, english_table()); }

// A linear search of fieldColumn; entries of -1 never match a real column index.
bool HeaderMap::has(int k) const {
  return std::find(fieldColumn.begin(), fieldColumn.end(), k) != fieldColumn.end();
}

// All columns are tried by attribute name before any by English title, so an attribute match wins
// even over an earlier column's title. An empty header field becomes -1 without a report. Of two
// fields naming the same column, the first keeps it and the second becomes -1 and is reported.
HeaderMap map_header(const TextRecord& header, const std::vector<CsvColumn>& columns,
                     const TextTable& texts) {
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
        map.problems.push_back({header.line, std::string(name), say(texts, kUnknownColumn)});
    } else if (map.has(found)) {
      map.problems.push_back({header.line, std::string(name), say(texts, kColumnTwice)});
      found = -1;
    }
    map.fieldColumn.push_back(found);
  }
  return map;
}

// ---- LoRaWAN ---------------------------------------------------------------------------

namespace {

// One title per device column: Enable first, then each device text in DeviceText order, matching
// kDeviceAttributes.
constexpr int kDeviceTitles[kDeviceTextCount + 1] = {5419, 5420, 5421, 5422, 5423, 5424, 5425,
                                                     5426, 5427, 5428, 5429, 5515, 5430};
constexpr int kUplinkTitles[kRuleColumnCount] = {5444, 5445, 5446, 5447, 5448,
                                                 5449, 5450, 5451, 5452, 5453};
constexpr int kDownlinkTitles[kRuleColumnCount] = {5465, 5466, 5467, 5468, 5469,
                                                   5470, 5471, 5472, 5473, 5474};
// The DeviceEUI column that starts every rule table shares the device table's Device EUI title, so
// either header form is accepted.
constexpr int kDeviceEUITitle = 5420;
constexpr const char* kDeviceEUIColumn = "DeviceEUI";

// Column 0 is DeviceEUI and rule column i becomes CSV column i + 1. import_rules relies on this
// when it maps CSV column k to rule column k - 1.
std::vector<CsvColumn> make_rule_columns(RuleKind kind, const int* titles) {
  std::vector<CsvColumn> cols{{kDeviceEUIColumn, kDeviceEUITitle}};
  const RuleColumns& rc = rule_columns(kind);
  for (std::size_t i = 0; i < rc.size(); ++i) cols.push_back({rc[i].attribute, titles[i]});
  return cols;
}

// Any table other than Uplink gives Downlink; callers pass only the two rule tables.
RuleKind rule_kind(CsvTable t) { return t == CsvTable::Uplink ? RuleKind::Uplink : RuleKind::Downlink; }

// The attribute of a device check failure's column (device table columns 1 .. 13).
std::string device_failure_column(const LoRaWANCheckFailure& f) {
  // Check failures number columns from 1, so column 1 is kDeviceAttributes[0] (Enable). Any column
  // outside 1 .. kDeviceTextCount + 1 gives "", which reports the problem against the whole row.
  return f.column >= 1 && f.column <= static_cast<int>(kDeviceTextCount) + 1
             ? kDeviceAttributes[static_cast<std::size_t>(f.column - 1)]
             : "";
}
// Failure column 1 is rule column 0, that is CSV column 1, the first column after DeviceEUI; out
// of range gives "".
std::string rule_failure_column(RuleKind kind, const LoRaWANCheckFailure& f) {
  return f.column >= 1 && f.column <= static_cast<int>(kRuleColumnCount)
             ? rule_columns(kind)[static_cast<std::size_t>(f.column - 1)].attribute
             : "";
}

// The row reading and the checking are handed to place_devices as two callbacks. read turns body
// row i into an ImportedDevice, or nullopt for a row without data. check reports a placed device's
// first failure at its place. result.imported is the count of placed devices, and the placed table
// replaces devices.
ImportResult import_devices(const CsvBody& body, const HeaderMap& map, bool append,
                            DeviceList& devices, const TextTable& texts, ImportResult result) {
  const auto& columns = lorawan_csv_columns(CsvTable::Devices);
  const ColumnDef methodDef = list_def(Act_Meth_SL());
  const ColumnDef classDef = list_def(Class_SL());
  const ColumnDef enableDef = check_def();
  const auto read = [&](std::size_t i, std::vector<ImportProblem>& problems) -> std::optional<ImportedDevice> {
    const TextRecord& rec = body.rows[i];
    // Only Enable (column 0) is skipped, since its check-box default says nothing; a row holding
    // only an Enable value is left out.
    if (empty_row(rec, map.fieldColumn, [](int k) { return k == 0; })) return std::nullopt;
    check_extra_fields(rec, map.fieldColumn.size(), problems, texts);
    // Starts from a default device, with the row's CSV line and the DeviceEUI attribute alongside
    // it.
    ImportedDevice entry{{}, rec.line, kDeviceEUIColumn};
    TDeviceLoRa& device = entry.device;
    for (std::size_t f = 0; f < rec.fields.size() && f < map.fieldColumn.size(); ++f) {
      const int k = map.fieldColumn[f];
      if (k < 0) continue;
      const std::string& text = rec.fields[f];
      const std::string& attr = columns[static_cast<std::size_t>(k)].attribute;
      // An unreadable Enable value is reported, and the device keeps its default enable state.
      if (k == 0) {
        if (auto v = field_value(enableDef, text, rec.line, attr, problems, texts)) device.setEnable(v->checked);
        continue;
      }
      // The method and the class take the list's items: the compiler reads any other
      // text as ABP and class A, which a file must not say by accident. The RX2 data
      // rate is taken as it stands, as the editor keeps a value its list does not
      // hold and the compiler uses it.
      const auto field = static_cast<DeviceText>(k - 1);
      // CSV column k, for k ≥ 1, is DeviceText k - 1, which is the order in which
      // export_lorawan_csv writes the texts.
      const ColumnDef* def = field == DeviceText::ActMethod   ? &methodDef
                             : field == DeviceText::ClassLoRa ? &classDef
                                                              : nullptr;
      // A text the cell cannot hold leaves that device field at its default; the problem has
      // already been recorded.
      if (!def) {
        if (text_fits(text, rec.line, attr, problems, texts)) device.setText(field, text);
      } else if (auto v = field_value(*def, text, rec.line, attr, problems, texts)) {
        device.setText(field, v->text);
      }
    }
    return entry;
  };
  // Each device is checked as it is placed, its first failure told with its column.
  const auto check = [&](TDeviceLoRa& device, const TDeviceLoRa*, const PlacedDevice& at) {
    // at.row is the record the device was placed in and is passed to the check; at.place becomes
    // the problem's line.
    if (const auto failure = check_device(device, at.row))
      result.problems.push_back({at.place, device_failure_column(*failure), format_message(texts, failure->message)});
  };
  PlacementOptions options;
  options.append = append;
  DevicePlacement placement = place_devices(devices, options, body.rows.size(), read, check, result.problems, texts);
  result.imported = static_cast<int>(placement.placed.size());
  devices = std::move(placement.table);
  return result;
}

// In gateway mode every row names its device by the DeviceEUI column. In end-node mode
// the tables hold the node's own frames: every row belongs to record 1, the node,
// whatever the column says (the node's identity is set elsewhere), and the rules of the
// file's other device elements are left as they are.
ImportResult import_rules(const CsvBody& body, const HeaderMap& map, CsvTable table, bool append,
                          DeviceList& devices, bool gatewayMode, const TextTable& texts,
                          ImportResult result) {
  const RuleKind kind = rule_kind(table);
  const RuleColumns& ruleCols = rule_columns(kind);
  std::map<std::string, std::vector<int>> byEui;
  // Read through a const reference, so looking up records neither changes devices nor makes
  // records in it.
  const DeviceList& current = devices;  // read only: reading makes no record
  // Rows past those in use hold no device and no rules.
  const int lastRow = gatewayMode ? devices_in_use(current) : 1;
  // Maps each EUI key to every record carrying it. If records 3 and 7 both hold "ab12",
  // byEui["AB12"] is {3, 7}, and rows naming that EUI are reported as ambiguous, with count 2.
  for (int r = 1; r <= lastRow; ++r)
    if (current[r].isDevice()) byEui[key_of(current[r].DeviceEUI())].push_back(r);
  // All changes go to this copy, which replaces devices only at the end.
  DeviceList work = devices;
  // Without append, this kind's rules are cleared for records 1 .. lastRow before any row is read.
  // Records past lastRow keep theirs.
  if (!append)
    for (int r = 1; r <= lastRow; ++r)
      if (!current[r].rules(kind).empty()) work[r].rules(kind).clear();
  const ColumnDef flagDef = check_def();
  // Makes sure a full device is reported once, at its first rejected row; its later rows are
  // dropped silently.
  std::map<int, bool> fullReported;
  std::map<int, bool> trimmed;  // devices whose empty rules at the end are dropped
  for (const TextRecord& rec : body.rows) {
    // DeviceEUI and the flag columns are skipped, so a row holding only an EUI and flags counts as
    // empty and is left out without a report.
    const auto skipped = [&](int k) {
      return k == 0 || ruleCols[static_cast<std::size_t>(k - 1)].isFlag;
    };
    if (empty_row(rec, map.fieldColumn, skipped)) continue;
    check_extra_fields(rec, map.fieldColumn.size(), result.problems, texts);
    TRuleLoRa rule;
    std::string eui;
    for (std::size_t f = 0; f < rec.fields.size() && f < map.fieldColumn.size(); ++f) {
      const int k = map.fieldColumn[f];
      if (k < 0) continue;
      const std::string& text = rec.fields[f];
      // The EUI is kept as typed for the message and looked up only in gateway mode.
      if (k == 0) {
        eui = text;
        continue;
      }
      const RuleColumn& rc = ruleCols[static_cast<std::size_t>(k - 1)];
      // rc.field indexes RuleText for text columns and RuleFlag for flag columns, chosen by
      // isFlag.
      if (!rc.isFlag) {
        if (text_fits(text, rec.line, rc.attribute, result.problems, texts))
          rule.setText(static_cast<RuleText>(rc.field), text);
      } else if (auto v = field_value(flagDef, text, rec.line, rc.attribute, result.problems, texts)) {
        rule.setFlag(static_cast<RuleFlag>(rc.field), v->checked);
      }
    }
    // Record 1, the end node, unless gateway mode finds the owner by EUI.
    int d = 1;
    if (gatewayMode) {
      const auto owners = byEui.find(key_of(eui));
      // An unknown EUI is reported before the key check below. The row's field problems have
      // already been recorded by then.
      if (owners == byEui.end() || owners->second.empty()) {
        result.problems.push_back({rec.line, kDeviceEUIColumn, say(texts, kUnknownEUI, {eui})});
        continue;
      }
      if (owners->second.size() > 1) {
        result.problems.push_back({rec.line, kDeviceEUIColumn,
                                   say(texts, kAmbiguousEUI, {number(owners->second.size()), eui})});
        continue;
      }
      d = owners->second.front();
    }
    // Only a rule with its key (RowContent::Keyed) is stored, so every rule appended to a list
    // holds data.
    if (rule_content(rule, kind) != RowContent::Keyed) {
      result.problems.push_back(
          {rec.line, "Port", say(texts, kind == RuleKind::Uplink ? kNoPortNorStart : kNoPort)});
      continue;
    }
    std::vector<TRuleLoRa>& list = work[d].rules(kind);
    // Appended rules follow the last rule that holds anything.
    if (append && !trimmed[d]) {
      while (!list.empty() && rule_content(list.back(), kind) == RowContent::Empty) list.pop_back();
      // Trailing empty rules are trimmed once per device, before its first row from this file.
      // Later rows from the same file are never popped, which is safe because only keyed rules are
      // pushed.
      trimmed[d] = true;
    }
    // Once a device holds kMaxRulesPerKind rules, this row and every later row for that device are
    // dropped.
    if (list.size() >= kMaxRulesPerKind) {
      if (!fullReported[d])
        result.problems.push_back(
            {rec.line, "", say(texts, kind == RuleKind::Uplink ? kTooManyUplinks : kTooManyDownlinks,
                               {std::to_string(d), number(kMaxRulesPerKind)})});
      fullReported[d] = true;
      continue;
    }
    list.push_back(std::move(rule));
    // u is the new rule's 1-based place in its device's list; with d it identifies the rule for
    // the check.
    const int u = static_cast<int>(list.size());
    const auto failure = kind == RuleKind::Uplink ? check_uplink_rule(list.back(), d, u)
                                                  : check_downlink_rule(list.back(), d, u);
    // A rule that fails its check is still stored and counted; only its first failure is reported.
    if (failure)
      result.problems.push_back({rec.line, rule_failure_column(kind, *failure),
                                 format_message(texts, failure->message)});
    ++result.imported;
  }
  devices = std::move(work);
  return result;
}

}  // namespace

// Each list is built once, on the first call. Any table other than Devices and Uplink gets the
// downlink columns.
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
  // Gateway mode walks every record of the list, not only those in use; records without a device
  // are skipped below.
  const int lastRow = gatewayMode ? DeviceList::size() : 1;
  for (int r = 1; r <= lastRow; ++r) {
    const TDeviceLoRa& d = devices[r];
    // In end-node mode record 1 is the node, whether its element names an EUI or not.
    if (!d.isDevice() && gatewayMode) continue;
    if (table == CsvTable::Devices) {
      // Enable is written as "Y" or "N", then the texts in DeviceText order, which is the column
      // order import_devices reads back.
      std::vector<std::string> row{d.Enable() ? "Y" : "N"};
      for (std::size_t t = 0; t < kDeviceTextCount; ++t)
        row.push_back(d.text(static_cast<DeviceText>(t)));
      rows.push_back(std::move(row));
      continue;
    }
    const RuleKind kind = rule_kind(table);
    for (const TRuleLoRa& rule : d.rules(kind)) {
      // Every rule row repeats its device's EUI. In end-node mode this may be empty, which
      // import_rules accepts because it ignores the column there.
      std::vector<std::string> row{d.DeviceEUI()};
      for (const RuleColumn& c : rule_columns(kind)) row.push_back(rule_cell(rule, c));
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

// Both mode checks run before the bytes are parsed, so a refused table changes nothing and reports
// a single line-0 problem.
ImportResult import_lorawan_csv(std::string_view bytes, CsvTable table, bool append,
                                DeviceList& devices, bool gatewayMode, std::string_view band,
                                const TextTable& texts) {
  (void)band;  // the RX2 column is taken as it stands, whatever the band's list
  ImportResult result;
  if (!is_lorawan_table(table)) {
    result.problems.push_back({0, "", say(texts, kNotLoRaWAN)});
    return result;
  }
  if (table == CsvTable::Devices && !gatewayMode) {
    result.problems.push_back({0, "", say(texts, kNoDevicesInEndNode)});
    return result;
  }
  const CsvBody body = read_body(bytes, result.problems, texts);
  if (!body.ok) return result;
  const auto& columns = lorawan_csv_columns(table);
  const HeaderMap map = map_header(body.header, columns, texts);
  // Header problems are kept, but the import goes on with the columns that could be mapped.
  result.problems.insert(result.problems.end(), map.problems.begin(), map.problems.end());
  // End-node rules need no DeviceEUI column: they all belong to the node.
  const bool needsEui = table == CsvTable::Devices || gatewayMode;
  // DeviceEUI is column 1 of the device table, after Enable, and column 0 of the rule tables.
  // Without it, the import stops before devices is touched.
  if (needsEui && !map.has(table == CsvTable::Devices ? 1 : 0)) {
    result.problems.push_back({body.header.line, "", say(texts, kColumnMissing, {kDeviceEUIColumn})});
    return result;
  }
  if (table == CsvTable::Devices)
    return import_devices(body, map, append, devices, texts, std::move(result));
  return import_rules(body, map, table, append, devices, gatewayMode, texts, std::move(result));
}

// ---- Modbus ----------------------------------------------------------------------------

namespace {

// A title of -1 means none, so map_header matches that column by attribute only.
constexpr int kReadTitles[modbus_read::kColumns] = {1809, 1810, 1811, 1812, 1813, 1814, 1815, 1816,
                                                    1817, 1818, 1819, 1820, 1900, -1, 1821};
constexpr int kWriteTitles[modbus_write::kColumns] = {1823, 1824, 1825, 1826, 1827, 1828,
                                                      1829, 1830, 1831, 1832, 1833, 1834,
                                                      1835, 1836, 1901, 1837};

// Table columns of the CSV columns, in order (the read table's Topic left out).
std::vector<int> modbus_table_columns(CsvTable table) {
  // Table columns are 1-based, and CSV column k is table column cols[k]; leaving a column out
  // shifts the CSV indexes of the columns after it.
  std::vector<int> cols;
  const int n = table == CsvTable::ModbusRead ? modbus_read::kColumns : modbus_write::kColumns;
  for (int c = 1; c <= n; ++c)
    if (!(table == CsvTable::ModbusRead && c == modbus_read::Topic)) cols.push_back(c);
  return cols;
}

// Expects a 1-based table column of the given table.
const char* modbus_attribute(CsvTable table, int column) {
  return table == CsvTable::ModbusRead ? kModbusReadAttributes[static_cast<std::size_t>(column - 1)]
                                       : kModbusWriteAttributes[static_cast<std::size_t>(column - 1)];
}

rules::Table& modbus_table(ModbusTables& t, CsvTable table) {
  return table == CsvTable::ModbusRead ? t.read : t.write;
}

// The row after the last one that holds anything: where appended rows go.
int modbus_append_row(const rules::Table& t) {
  // Returns 1 past the last row holding data among the rows in use. If rows 1, 2 and 5 hold data,
  // appending starts at 6; if none do, it starts at 1.
  int last = 0;
  for (int r = 1, end = rules::rows_in_use(t); r <= end; ++r)
    if (rules::row_holds_data(t, r)) last = r;
  return last + 1;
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

// Rows without data are skipped, so gaps between requests do not appear in the file and a
// re-import places the requests in consecutive rows.
TextRows export_modbus_csv(const ModbusTables& tables, CsvTable table) {
  TextRows rows;
  std::vector<std::string> header;
  for (const CsvColumn& c : modbus_csv_columns(table)) header.push_back(c.attribute);
  rows.push_back(std::move(header));
  const rules::Table& t = table == CsvTable::ModbusRead ? tables.read : tables.write;
  const std::vector<int> cols = modbus_table_columns(table);
  for (int r = 1, end = rules::rows_in_use(t); r <= end; ++r) {
    if (!rules::row_holds_data(t, r)) continue;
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
    result.problems.push_back({0, "", say(texts, kNotModbus)});
    return result;
  }
  const CsvBody body = read_body(bytes, result.problems, texts);
  if (!body.ok) return result;
  const auto& columns = modbus_csv_columns(table);
  const std::vector<int> tableCols = modbus_table_columns(table);
  const HeaderMap map = map_header(body.header, columns, texts);
  result.problems.insert(result.problems.end(), map.problems.begin(), map.problems.end());
  // CSV column 1 is the table column that cells[2] holds below, the Slave IP Address.
  if (!map.has(1)) {  // IP_Address
    result.problems.push_back({body.header.line, "", say(texts, kColumnMissing, {"IP_Address"})});
    return result;
  }
  // All writes go to this copy, which replaces tables at the end.
  ModbusTables work = tables;
  rules::Table& t = modbus_table(work, table);
  int row = 1;
  if (append) {
    row = modbus_append_row(t);
  } else {
    t.clear();  // Enable "Y" in every row
  }
  // The first row written by this import; the check below covers firstRow through row - 1.
  const int firstRow = row;
  // Maps each written table row to its CSV line, so check failures can be reported by line.
  std::map<int, int> lineOfRow;
  for (std::size_t i = 0; i < body.rows.size(); ++i) {
    const TextRecord& rec = body.rows[i];
    // Check-box columns are skipped by empty_row, because their defaults say nothing.
    const auto isCheck = [&](int k) { return t.isCheck(tableCols[static_cast<std::size_t>(k)]); };
    if (empty_row(rec, map.fieldColumn, isCheck)) continue;
    // When the table is full, the rest of the file is dropped in one report. after counts the body
    // rows following this one, empty ones included; with 12 rows and the table full at index 9,
    // after is 2, which picks both the count and the plural form.
    if (row > t.rows()) {
      const std::size_t after = body.rows.size() - i - 1;
      result.problems.push_back({rec.line, "", say(texts, kTooManyRequests.of(after),
                                                   {std::to_string(t.rows()), number(after)})});
      break;
    }
    check_extra_fields(rec, map.fieldColumn.size(), result.problems, texts);
    // Indexed by table column from 1; index 0 is unused.
    std::vector<std::string> cells(static_cast<std::size_t>(t.columns()) + 1);
    // Any Enable value read from the file overwrites this default.
    cells[1] = std::string(1, 'Y');  // Enable on, as a new row has it
    for (std::size_t f = 0; f < rec.fields.size() && f < map.fieldColumn.size(); ++f) {
      const int k = map.fieldColumn[f];
      if (k < 0) continue;
      const int c = tableCols[static_cast<std::size_t>(k)];
      // A value that does not fit its column is reported, and the cell keeps its default: empty,
      // or "Y" for Enable.
      if (auto v = field_value(t.def(c), rec.fields[f], rec.line,
                               columns[static_cast<std::size_t>(k)].attribute, result.problems, texts))
        cells[static_cast<std::size_t>(c)] = v->text;
    }
    // A row without an address is neither written nor counted, and row does not advance, so the
    // next row takes its place.
    if (trim_view(cells[2]).empty()) {
      result.problems.push_back({rec.line, "IP_Address", say(texts, kNoSlaveAddress)});
      continue;
    }
    // Every column is written, so nothing left in the target row survives alongside the imported
    // values.
    for (int c = 1; c <= t.columns(); ++c) t.setText(row, c, cells[static_cast<std::size_t>(c)]);
    lineOfRow[row] = rec.line;
    ++row;
    ++result.imported;
  }
  // The editor's own check over the imported rows (firstRow up to row, without it); each
  // one's first failure.
  const int tableIndex = table == CsvTable::ModbusRead ? 0 : 1;
  // When nothing was imported, row - 1 is below firstRow. Failures in rows without a recorded line
  // are skipped.
  for (const ModbusFailure& f : check_modbus_table_rows(work, tableIndex, firstRow, row - 1)) {
    const auto line = lineOfRow.find(f.row);
    if (line == lineOfRow.end()) continue;
    result.problems.push_back({line->second, modbus_attribute(table, f.column), format_line(texts, f.message)});
  }
  std::stable_sort(result.problems.begin(), result.problems.end(),
                   [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
  tables = std::move(work);
  return result;
}

}  // namespace tq520::rules
