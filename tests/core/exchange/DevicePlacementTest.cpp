// Placing imported devices into the device table: the same lists through the import of
// the table's own CSV and through the import of The Things Stack's CSV, which share
// where the list starts, the capacity, the Device EUI rules and the rules kept on
// replace. Both files are line based, so the same case names the same lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/exchange/NetworkServers.hpp"
#include "core/exchange/TableCsv.hpp"
#include "core/text/TextTable.hpp"

namespace tq520::rules {
namespace {

const TextTable& english() { return built_in_english_texts(); }

constexpr const char* kAppKey = "8A4F1C2D3E5B6A7980A1B2C3D4E5F607";
constexpr const char* kA = "70B3D57ED0041A01";
constexpr const char* kB = "70B3D57ED0041A02";
constexpr const char* kC = "70B3D57ED0041A03";

void put_device(DeviceList& d, int row, const std::string& eui, const char* port = nullptr) {
  d[row].setText(DeviceText::DeviceEUI, eui);
  d[row].setText(DeviceText::JoinEUI, "0000000000000000");
  d[row].setText(DeviceText::ActMethod, kActMethodOTAA);
  d[row].setText(DeviceText::AppKey, kAppKey);
  d[row].setText(DeviceText::DevAdd, "26011BDA");
  d[row].setText(DeviceText::DiagTimeOut, "0");
  if (port) {
    TRuleLoRa rule;  // rules move with their device unchecked: a port tells them apart
    rule.setText(RuleText::Port, port);
    d[row].UpLinkRules().push_back(rule);
  }
}

// The list as the table's CSV and as The Things Stack's CSV: one device per EUI, in order.
std::string table_csv(const std::vector<std::string>& euis) {
  std::string csv = "DeviceEUI;JoinEUI;ActivationMethod;ApplicationKey;DeviceAddress;DiagTimeOut\n";
  for (const std::string& e : euis)
    csv += e + ";0000000000000000;over-the-air activation [otaa];" + kAppKey + ";26011BDA;0\n";
  return csv;
}
std::string server_csv(const std::vector<std::string>& euis) {
  std::string csv = "dev_eui;app_key\n";
  for (const std::string& e : euis) csv += e + ";" + kAppKey + "\n";
  return csv;
}

// "{col}" stands for the file's Device EUI column.
std::string with_column(std::string text, const std::string& column) {
  const std::size_t at = text.find("{col}");
  if (at != std::string::npos) text.replace(at, 5, column);
  return text;
}

// Row -> "EUI/number of uplink rules" of the first rows of the table.
std::vector<std::string> rows_of(const DeviceList& d, int rows) {
  std::vector<std::string> out;
  for (int r = 1; r <= rows; ++r)
    out.push_back(d[r].DeviceEUI() + "/" + std::to_string(d[r].UpLinkRules().size()));
  return out;
}

TEST(DevicePlacement, CsvAndServerImportsPlaceDevicesAlike) {
  struct Case {
    const char* what;
    void (*table)(DeviceList&);
    std::vector<std::string> list;
    bool append;
    std::vector<std::string> problems;
    std::vector<std::string> rows;  // the first rows of the table afterwards
  } cases[] = {
      {"a device named again on replace keeps its rules, wherever it lands, its EUI in any case",
       [](DeviceList& d) {
         put_device(d, 1, " 70b3d57ed0041a01", "5");
         put_device(d, 2, kB);
       },
       {kB, kA}, false, {}, {std::string(kB) + "/0", std::string(kA) + "/1", "/0"}},
      {"two devices of one EUI in the table: neither one's rules are taken",
       [](DeviceList& d) {
         put_device(d, 1, kA, "5");
         put_device(d, 2, kA, "6");
       },
       {kA}, false, {}, {std::string(kA) + "/0", "/0"}},
      {"append follows the last row that holds anything, not the last device",
       [](DeviceList& d) {
         put_device(d, 1, kA, "5");
         d[3].setText(DeviceText::DeviceName, "spare");  // no EUI, but not empty
       },
       {kB}, true, {}, {std::string(kA) + "/1", "/0", "/0", std::string(kB) + "/0"}},
      {"append: an EUI of the table is refused, a repeat of it names the file's line",
       [](DeviceList& d) { put_device(d, 2, kA, "5"); },
       {"70b3d57ed0041a01", kC, kA}, true,
       {"line 2, column {col}: the Device EUI 70B3D57ED0041A01 is already in the table, in device row 2",
        "line 4, column {col}: the Device EUI 70B3D57ED0041A01 is also on line 2"},
       {"/0", std::string(kA) + "/1", std::string(kC) + "/0", "/0"}},
      {"replace: the first of two devices of an EUI is placed, the second refused",
       [](DeviceList& d) { put_device(d, 1, kA, "5"); },
       {kC, kA, kA}, false, {"line 4, column {col}: the Device EUI 70B3D57ED0041A01 is also on line 3"},
       {std::string(kC) + "/0", std::string(kA) + "/1", "/0"}},
      {"append to a table with one row left: the rest counted, the repeat not reported",
       [](DeviceList& d) {
         for (int r = 1; r <= 999; ++r) {
           char eui[17];
           std::snprintf(eui, sizeof eui, "00000000%08X", r);
           put_device(d, r, eui);
         }
       },
       {kA, kB, kA, kC}, true,
       {"line 3: the device table holds at most 1000 devices: this row and the 2 rows after it are left out"},
       {}},
  };
  for (const Case& c : cases) {
    for (const bool server : {false, true}) {
      DeviceList devices;
      c.table(devices);
      std::vector<std::string> problems;
      if (server) {
        ServerImportOptions o;
        o.append = c.append;
        const ServerImportResult r =
            import_server_devices(server_csv(c.list), ServerFormat::TtsCsv, o, devices, "EU868", english());
        for (const ImportProblem& p : r.problems) problems.push_back(format_server_problem(p, false, english()));
      } else {
        const ImportResult r = import_lorawan_csv(table_csv(c.list), CsvTable::Devices, c.append, devices, true,
                                                  "EU868", english());
        for (const ImportProblem& p : r.problems) problems.push_back(format_problem(p));
      }
      std::vector<std::string> expected;
      for (const std::string& p : c.problems) expected.push_back(with_column(p, server ? "dev_eui" : "DeviceEUI"));
      const char* path = server ? "server list" : "table CSV";
      EXPECT_EQ(problems, expected) << c.what << " (" << path << ")";
      if (!c.rows.empty()) {
        EXPECT_EQ(rows_of(devices, static_cast<int>(c.rows.size())), c.rows) << c.what << " (" << path << ")";
      } else {
        EXPECT_EQ(devices[1000].DeviceEUI(), kA) << c.what << " (" << path << ")";
        EXPECT_TRUE(devices[1000].UpLinkRules().empty()) << c.what << " (" << path << ")";
      }
    }
  }
}

}  // namespace
}  // namespace tq520::rules
