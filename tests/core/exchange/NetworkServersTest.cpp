// Device lists of the network servers into and out of the device table: the real
// shapes of each format, bad input, what the servers do not carry, and the round trip
// export -> import through The Things Stack's two forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/exchange/NetworkServers.hpp"
#include "core/exchange/ServerFormats.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/TextUtil.hpp"
#include "core/exchange/TtsCsvModel.hpp"

namespace tq520::rules {
namespace {

namespace fs = std::filesystem;

// The built-in English text table is passed to every import and export, so the messages can be
// compared as English text.
const TextTable& english() { return built_in_english_texts(); }

// Reads a sample file from tests/core/exchange/servers under the source tree. A missing file fails
// the test but yields empty text, so the case still runs.
std::string fixture(const char* name) {
  const auto bytes = read_whole_file(fs::path(TQ520_SOURCE_DIR) / "tests" / "core" / "exchange" / "servers" / name);
  EXPECT_TRUE(bytes) << name;
  return bytes.value_or("");
}

// server_report_lines formats an import's problems and notes into one list.
std::vector<std::string> lines_of(const ServerImportResult& r) { return server_report_lines(r, english()); }

// The problems, then the notes of an export, each formatted.
std::vector<std::string> export_lines(const ServerExportResult& r) {
  // Problems come before notes, matching the order of an import's report.
  std::vector<std::string> lines;
  for (const ImportProblem& p : r.problems) lines.push_back(format_export_problem(p, english()));
  for (const ImportProblem& p : r.notes) lines.push_back(format_export_problem(p, english()));
  return lines;
}

// By default the band is EU868 and the options replace the table rather than append to it.
ServerImportResult import(std::string_view bytes, ServerFormat f, DeviceList& d,
                          std::string_view band = "EU868", ServerImportOptions o = {}) {
  return import_server_devices(bytes, f, o, d, band, english());
}

// A device row as text: the fields the imports set, joined by "|".
std::string row(const TDeviceLoRa& d) {
  // The enable box comes first as Y or N, then every DeviceText field in enum order, each after a
  // '|'. The two activation method constants are shortened to OTAA and ABP so the expected rows
  // stay readable.
  std::string out = d.Enable() ? "Y" : "N";
  for (std::size_t t = 0; t < kDeviceTextCount; ++t) {
    out += '|';
    const std::string& s = d.text(static_cast<DeviceText>(t));
    out += s == kActMethodOTAA ? "OTAA" : s == kActMethodABP ? "ABP" : s;
  }
  return out;
}

// Sixteen zero digits, the Join EUI the expected rows show where a device has none of its own.
constexpr const char* kZero = "0000000000000000";

// Every fixture in the shape its server writes, with what the device table gets.
TEST(NetworkServers, EachFormatFillsTheDeviceTable) {
  // rows lists each imported device as row() prints it, in table order. notes is the whole report
  // of an import that has no problems.
  struct Case {
    const char* file;
    ServerFormat format;
    std::vector<std::string> rows;   // EUI|Join|Name|Method|NwkS|AppS|AppKey|Addr|Class|Diag|RX2|Mnemonic
    std::vector<std::string> notes;  // the report after the import
  } cases[] = {
      {"tts_semicolon.csv", ServerFormat::TtsCsv,
       {"Y|70B3D57ED0041A01|70B3D57ED0000001|Pump 1|OTAA|||8A32F77A011F8BD33B749BD2D3D90212|00000001|C|0||Pump; north well",
        std::string("Y|70B3D57ED0041A02|") + kZero +
            "|valve-2|ABP|A1B2C3D4E5F60718293A4B5C6D7E8F90|1F2E3D4C5B6A79880011223344556677||26011BDA|A|0||"},
       {"line 2: Device Address 00000001 given (the device has not joined yet)"}},
      {"tts_comma.csv", ServerFormat::TtsCsv,
       {"Y|0004A30B001C0530|800000000000000C|meter, hall|OTAA|||E307CC06F5B60B2C9E11BF640B1BF5D3|00000001|A|0||",
        // The server's default id names nothing: the name stays empty.
        "Y|0004A30B001C0531|800000000000000C||OTAA|||E307CC06F5B60B2C9E11BF640B1BF5D4|00000002|C|0||"},
       {"line 2: Device Address 00000001 given (the device has not joined yet)",
        "line 3: Device Address 00000002 given (the device has not joined yet)"}},
      {"tts_stream.json", ServerFormat::TtsJson,
       {"Y|70B3D57ED0041A01|70B3D57ED0000001|Pump 1|OTAA|||8A32F77A011F8BD33B749BD2D3D90212|00000001|C|0|SF9BW125|"
        "pressure at the north well",
        std::string("Y|70B3D57ED0041A02|") + kZero +
            "|valve-2|ABP|A1B2C3D4E5F60718293A4B5C6D7E8F90|1F2E3D4C5B6A79880011223344556677||26011BDA|A|0|SF12BW125|"},
       {"object 1: Device Address 00000001 given (the device has not joined yet)"}},
      {"tts_array.json", ServerFormat::TtsJson,
       {"Y|70B3D57ED0041A03|70B3D57ED0000001|Beacon \xC3\xA8 3|OTAA|||8A4F1C2D3E5B6A7980A1B2C3D4E5F608|00000001|A|0||",
        std::string("Y|70B3D57ED0041A04|") + kZero + "||OTAA|||8A4F1C2D3E5B6A7980A1B2C3D4E5F609|00000002|A|0||"},
       {"object 1, field mac_settings.rx2_data_rate_index: the data-rate index 8 is not in the RX2 list of the "
        "band EU868; RX2 Datarate is left empty",
        "object 1, field supports_class_b: class B is supported, but the device table holds only classes A and C; "
        "the device is set to class A",
        "object 1: Device Address 00000001 given (the device has not joined yet)",
        "object 2: Device Address 00000002 given (the device has not joined yet)"}},
      {"chirpstack_camel.json", ServerFormat::ChirpStackJson,
       {"Y|70B3D57ED0041A05|70B3D57ED0000002|tank-5|OTAA|||8A4F1C2D3E5B6A7980A1B2C3D4E5F60A|00000001||0||level sensor",
        std::string("Y|70B3D57ED0041A06|") + kZero +
            "|meter-6|ABP|A1B2C3D4E5F60718293A4B5C6D7E8F91|1F2E3D4C5B6A79880011223344556678||01AB23CD||0||"},
       {"object 1: Device Address 00000001 given (the device has not joined yet)"}},
      {"chirpstack_snake.json", ServerFormat::ChirpStackJson,
       {"Y|70B3D57ED0041A05|70B3D57ED0000002|tank-5|OTAA|||8A4F1C2D3E5B6A7980A1B2C3D4E5F60A|00000001||0||level sensor",
        std::string("Y|70B3D57ED0041A06|") + kZero +
            "|meter-6|ABP|A1B2C3D4E5F60718293A4B5C6D7E8F91|1F2E3D4C5B6A79880011223344556678||01AB23CD||0||"},
       {"object 1: Device Address 00000001 given (the device has not joined yet)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = fixture(c.file);
    // Detection must name the same format the case imports with.
    EXPECT_EQ(detect_server_format(bytes), c.format);
    DeviceList d;
    const ServerImportResult r = import(bytes, c.format, d);
    EXPECT_TRUE(r.problems.empty()) << testing::PrintToString(lines_of(r));
    EXPECT_EQ(r.imported, static_cast<int>(c.rows.size()));
    std::vector<std::string> got;
    // One row past the expected count is read, so an extra device would show up in got. Rows that
    // are not devices are skipped.
    for (int i = 1; i <= static_cast<int>(c.rows.size()) + 1; ++i)
      if (d[i].isDevice()) got.push_back(row(d[i]));
    EXPECT_EQ(got, c.rows);
    // Each OTAA device is given the next free Device Address from 00000001, and the report notes
    // it by the device's line or object. ABP devices keep the address of their session and get no
    // note.
    EXPECT_EQ(lines_of(r), c.notes);
  }
}

TEST(NetworkServers, RxTwoIndexFollowsTheBand) {
  const std::string list = "dev_eui;app_key;rx2_data_rate_index\n"
                           "70B3D57ED0041A01;8A32F77A011F8BD33B749BD2D3D90212;8\n"
                           "70B3D57ED0041A02;8A32F77A011F8BD33B749BD2D3D90212;DATA_RATE_13\n"
                           "70B3D57ED0041A03;8A32F77A011F8BD33B749BD2D3D90212;6\n";
  // The list gives each RX2 index as a number or as a DATA_RATE_ name. The table's RX2 Datarate
  // becomes the band's name for that index, or stays empty where the band has no such index.
  struct Case {
    const char* band;
    const char* rx2[3];
  } cases[] = {{"US915", {"SF12BW500", "SF7BW500", ""}},
               {"EU868", {"", "", "SF7BW250"}},
               {"AS923", {"", "", "SF7BW250"}}};  // the device table's list for any other band
  for (const Case& c : cases) {
    DeviceList d;
    const ServerImportResult r = import(list, ServerFormat::TtsCsv, d, c.band);
    // An index the band lacks is only a note, so the import still succeeds for every band.
    ASSERT_TRUE(r.ok()) << c.band;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d[i + 1].RX2Datarate(), c.rx2[i]) << c.band << " " << i;
  }
}

TEST(NetworkServers, BadInputIsReportedWithItsPlaceAndField) {
  // A 32-digit key; substr(1) makes a 31-digit one for the first case.
  const std::string key = "8A32F77A011F8BD33B749BD2D3D90212";
  // report is every line server_report_lines gives, problems first. A device still placed despite
  // a problem, such as the 31-digit key, adds its address note after the problems. The base64
  // dev_eui of the second JSON object equals the first object's hex EUI, so it is a duplicate.
  // Malformed JSON is placed by line, not by object.
  struct Case {
    const char* what;
    ServerFormat format;
    std::string bytes;
    std::vector<std::string> report;
  } cases[] = {
      {"key of 31 digits", ServerFormat::TtsCsv, "dev_eui;app_key\n70B3D57ED0041A01;" + key.substr(1) + "\n",
       {"line 2, column app_key: Error Device 1!! Application Key must have 16 bytes (32 characters)",
        "line 2: Device Address 00000001 given (the device has not joined yet)"}},
      {"session key not hex", ServerFormat::TtsJson,
       R"({"ids": {"dev_eui": "70B3D57ED0041A01"}, "session": {"dev_addr": "26011BDA", "keys": {"app_s_key": {"key": ")" +
           key + R"("}, "f_nwk_s_int_key": {"key": "ZZ4F1C2D3E5B6A7980A1B2C3D4E5F607"}}}})",
       {"object 1, field session.keys.f_nwk_s_int_key.key: Error Device 1!! Network Session Key must have only valid "
        "chatacter (0..9 and A..F)"}},
      {"ABP without an address", ServerFormat::ChirpStackJson,
       R"([{"device": {"devEui": "70b3d57ed0041a01"}, "deviceActivation": {"appSKey": ")" + key +
           R"(", "nwkSEncKey": ")" + key + R"("}}])",
       {"object 1, field deviceActivation.devAddr: Error Device 1!! Device Address must have 4 bytes (8 characters)"}},
      {"duplicated EUI in CSV", ServerFormat::TtsCsv,
       "dev_eui,app_key\n70B3D57ED0041A01," + key + "\n\n70b3d57ed0041a01," + key + "\n",
       {"line 4, column dev_eui: the Device EUI 70B3D57ED0041A01 is also on line 2",
        "line 2: Device Address 00000001 given (the device has not joined yet)"}},
      {"duplicated EUI in JSON", ServerFormat::TtsJson,
       R"({"ids": {"dev_eui": "70B3D57ED0041A01"}, "root_keys": {"app_key": {"key": ")" + key +
           R"("}}} {"ids": {"dev_eui": "cLPVftAEGgE="}})",
       {"object 2, field ids.dev_eui: the Device EUI 70B3D57ED0041A01 is also in object 1",
        "object 1: Device Address 00000001 given (the device has not joined yet)"}},
      {"no dev_eui column", ServerFormat::TtsCsv, "DevEUI;app_key\n70B3D57ED0041A01;" + key + "\n",
       {"line 1: the column dev_eui is missing"}},
      {"row without EUI", ServerFormat::TtsCsv, "dev_eui;name\n;pump\n",
       {"line 2, column dev_eui: the Device EUI is empty, so the row is not a device"}},
      {"not a boolean", ServerFormat::TtsCsv, "dev_eui;app_key;supports_class_c\n70B3D57ED0041A01;" + key + ";maybe\n",
       {"line 2, column supports_class_c: \"maybe\" is not true or false",
        "line 2: Device Address 00000001 given (the device has not joined yet)"}},
      {"not a data-rate index", ServerFormat::TtsJson,
       R"({"ids": {"dev_eui": "70B3D57ED0041A01"}, "mac_settings": {"rx2_data_rate_index": "FAST"},)"
       R"( "root_keys": {"app_key": {"key": ")" + key + R"("}}})",
       {"object 1, field mac_settings.rx2_data_rate_index: \"FAST\" is not a data-rate index",
        "object 1: Device Address 00000001 given (the device has not joined yet)"}},
      {"malformed JSON", ServerFormat::ChirpStackJson, "[\n{\"device\": {\"devEui\": \"70b3d57ed0041a01\"}\n,]",
       {"line 3: the JSON text holds an unexpected character"}},
      {"device not an object", ServerFormat::TtsJson, "[1]", {"object 1: a device must be a JSON object"}},
      {"control character in a name", ServerFormat::TtsJson,
       R"({"ids": {"dev_eui": "70B3D57ED0041A01"}, "name": "a\u0007b", "root_keys": {"app_key": {"key": ")" + key +
           R"("}}})",
       {"object 1, field name: a control character (code 7) at character 2: a cell cannot hold control characters "
        "other than the tab",
        "object 1: Device Address 00000001 given (the device has not joined yet)"}},
      {"nothing in the file", ServerFormat::TtsCsv, "dev_eui;app_key\n", {"the file holds no device"}},
      {"a LoRaWAN 1.1 session", ServerFormat::ChirpStackJson,
       R"([{"device": {"devEui": "70b3d57ed0041a01"}, "deviceActivation": {"devAddr": "26011bda", "appSKey": ")" + key +
           R"(", "fNwkSIntKey": ")" + key + R"(", "sNwkSIntKey": "A1B2C3D4E5F60718293A4B5C6D7E8F90", "nwkSEncKey": ")" +
           key + R"("}}])",
       {"object 1, field deviceActivation.fNwkSIntKey: the network session keys in deviceActivation.fNwkSIntKey, "
        "deviceActivation.sNwkSIntKey, deviceActivation.nwkSEncKey differ: a LoRaWAN 1.1 session, and the device "
        "table holds LoRaWAN 1.0.x devices, which have one Network Session Key"}},
      {"a device listing without keys", ServerFormat::ChirpStackJson,
       R"({"totalCount": 1, "result": [{"devEui": "70b3d57ed0041a01", "name": "tank"}]})",
       {"the file is a ChirpStack device listing, which holds no keys: export the devices with their keys and "
        "activation (device, deviceKeys, deviceActivation)"}},
      {"a row without keys", ServerFormat::TtsCsv, "dev_eui;name\n70B3D57ED0041A01;pump\n",
       {"line 2: Error Device 1!! Network Session Key must have 16 bytes (32 characters) (the file has no column "
        "f_nwk_s_int_key; its columns are dev_eui, name)"}},
      {"a boolean Go does not read", ServerFormat::TtsCsv,
       "dev_eui;app_key;supports_class_c\n70B3D57ED0041A01;" + key + ";yes\n",
       {"line 2, column supports_class_c: \"yes\" is not true or false",
        "line 2: Device Address 00000001 given (the device has not joined yet)"}},
      {"an empty array", ServerFormat::ChirpStackJson, "[]", {"the file holds no device"}},
  };
  for (const Case& c : cases) {
    DeviceList d;
    // Each case starts from an empty table.
    const ServerImportResult r = import(c.bytes, c.format, d);
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(lines_of(r), c.report) << c.what;
  }
}

TEST(NetworkServers, MoreThanTheTableHoldsIsReported) {
  std::string list = "dev_eui;app_key\n";
  char eui[17];
  for (int i = 0; i < 1001; ++i) {
    std::snprintf(eui, sizeof eui, "70B3D57E%08X", i);
    list += std::string(eui) + ";8A32F77A011F8BD33B749BD2D3D90212\n";
  }
  DeviceList d;
  // On a fresh table the addresses run 00000001 to 000003E8 (1000) across the thousand devices
  // that fit.
  const ServerImportResult r = import(list, ServerFormat::TtsCsv, d);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(format_server_problem(r.problems[0], false, english()),
            "line 1002: the device table holds at most 1000 devices: this row is left out");
  // The thousand that fit got distinct addresses.
  EXPECT_EQ(d[1000].DevAdd(), "000003E8");

  // Longer lists are refused at their first device too many, with the count of the
  // rest, which is not read.
  std::string longer = list, json = "[";
  // Nine rows past the 1001st, so the refused row has nine after it. These rows use a quoted key
  // and CR LF line ends, which the count of the rest must handle.
  for (int i = 1001; i < 1010; ++i) {
    std::snprintf(eui, sizeof eui, "70B3D57E%08X", i);
    longer += std::string(eui) + ";\"8A32F77A011F8BD33B749BD2D3D90212\"\r\n";
  }
  // 1005 device objects whose names hold braces, brackets and an escaped quote. The count of the
  // four objects after the 1001st must pass through those string contents.
  for (int i = 0; i < 1005; ++i) {
    std::snprintf(eui, sizeof eui, "70B3D57E%08X", i);
    json += std::string(i ? ",\n" : "") + R"({"device": {"devEui": ")" + eui + R"(", "name": "a \"}{[\""}})";
  }
  json += "]";
  struct Case {
    ServerFormat format;
    // A reference to the lists built above, which live for the whole test.
    const std::string& bytes;
    std::string report;
  } cases[] = {
      {ServerFormat::TtsCsv, longer,
       "line 1002: the device table holds at most 1000 devices: this row and the 9 rows after it are left out"},
      {ServerFormat::ChirpStackJson, json,
       "object 1001: the device table holds at most 1000 devices: this row and the 4 rows after it are left out"},
  };
  for (const Case& c : cases) {
    DeviceList table;
    const ServerImportResult r = import(c.bytes, c.format, table);
    // Only the report's first line, the capacity problem, is checked.
    EXPECT_EQ(lines_of(r).front(), c.report);
  }
}

// Replacing the table with a list that names devices already in it keeps what the list
// does not say; appending reports a device that is already there.
TEST(NetworkServers, DevicesAlreadyInTheTableKeepWhatTheListDoesNotCarry) {
  // Row 1 holds the EUI the list repeats, with fields the list does not give: address 00000002, a
  // time-out, RX2, class C, a cleared enable box and one uplink rule. Row 2 holds a device the
  // list leaves out, at address 00000001.
  DeviceList d;
  d[1].setText(DeviceText::DeviceEUI, "70B3D57ED0041A01");
  d[1].setText(DeviceText::DevAdd, "00000002");
  d[1].setText(DeviceText::DiagTimeOut, "600000");
  d[1].setText(DeviceText::RX2Datarate, "SF9BW125");
  d[1].setText(DeviceText::ClassLoRa, "C");
  d[1].setEnable(false);
  TRuleLoRa rule;
  rule.setText(RuleText::Port, "2");
  d[1].UpLinkRules().push_back(rule);
  d[2].setText(DeviceText::DeviceEUI, "70B3D57ED0041A09");
  d[2].setText(DeviceText::DevAdd, "00000001");
  // Two devices given only an EUI and a lowercase nwkKey. The key lands uppercased in the AppKey
  // field, so both are OTAA devices. The first repeats row 1's EUI.
  const std::string list = R"([{"device": {"devEui": "70b3d57ed0041a01"}, "deviceKeys": {"nwkKey": "8a4f1c2d3e5b6a7980a1b2c3d4e5f607"}},
 {"device": {"devEui": "70b3d57ed0041a02"}, "deviceKeys": {"nwkKey": "8acfd54017adc65a065ea0fadef83ea8"}}])";
  {
    DeviceList replaced = d;
    const ServerImportResult r = import(list, ServerFormat::ChirpStackJson, replaced);
    ASSERT_TRUE(r.ok()) << testing::PrintToString(lines_of(r));
    // The list's fields are taken (EUI, zero Join EUI, method, key). The enable box, address,
    // class, time-out and RX2 of the table's device with the same EUI are kept.
    EXPECT_EQ(row(replaced[1]),
              "N|70B3D57ED0041A01|0000000000000000||OTAA|||8A32F77A011F8BD33B749BD2D3D90212|00000002|C|600000|SF9BW125|");
    EXPECT_EQ(replaced[1].UpLinkRules().size(), 1u);
    // 00000002 is taken by the kept device; the replaced table no longer holds 00000001.
    EXPECT_EQ(replaced[2].DevAdd(), "00000001");
    // A device new to the table gets the time-out 0 when the options give none.
    EXPECT_EQ(replaced[2].DiagTimeOut(), "0");
    // Replacing drops row 2's device that the list does not name, so only two devices remain.
    EXPECT_FALSE(replaced[3].isDevice());
  }
  {
    DeviceList replaced = d;
    ServerImportOptions o;
    // A time-out given in the options is set on every listed device, including the one kept from
    // the table, instead of its 600000.
    o.diagTimeOut = 5000;
    o.firstDevAddr = 0x00000001;
    ASSERT_TRUE(import(list, ServerFormat::ChirpStackJson, replaced, "EU868", o).ok());
    EXPECT_EQ(replaced[1].DiagTimeOut(), "5000");
    EXPECT_EQ(replaced[2].DiagTimeOut(), "5000");
  }
  {
    DeviceList appended = d;
    ServerImportOptions o;
    o.append = true;
    // Rows 1 and 2 are taken, so the list goes to rows 3 to 5, with addresses handed out upward
    // from here. After FFFFFFFF none is left free, so the third device gets none.
    o.firstDevAddr = 0xFFFFFFFE;
    const std::string two = R"([{"device": {"devEui": "70b3d57ed0041a03"}, "deviceKeys": {"nwkKey": "8a4f1c2d3e5b6a7980a1b2c3d4e5f607"}},
 {"device": {"devEui": "70b3d57ed0041a04"}, "deviceKeys": {"nwkKey": "8acfd54017adc65a065ea0fadef83ea8"}},
 {"device": {"devEui": "70b3d57ed0041a05"}, "deviceKeys": {"nwkKey": "8acfd54017adc65a065ea0fadef83ea8"}}])";
    const ServerImportResult r = import(two, ServerFormat::ChirpStackJson, appended, "EU868", o);
    EXPECT_EQ(appended[3].DevAdd(), "FFFFFFFE");
    EXPECT_EQ(appended[4].DevAdd(), "FFFFFFFF");
    // One reason for the device left without an address, not the device check's too.
    EXPECT_EQ(lines_of(r),
              (std::vector<std::string>{
                  "object 3, field deviceActivation.devAddr: no Device Address is left free from FFFFFFFE on",
                  "object 1: Device Address FFFFFFFE given (the device has not joined yet)",
                  "object 2: Device Address FFFFFFFF given (the device has not joined yet)"}));
    // Appending the first list again: its first device is already in row 1, which append refuses
    // rather than merges.
    const ServerImportResult again = import(list, ServerFormat::ChirpStackJson, appended, "EU868", o);
    EXPECT_EQ(lines_of(again)[0],
              "object 1, field device.devEui: the Device EUI 70B3D57ED0041A01 is already in the table, in device row 1");
  }
}

// What an export writes, an import reads back: the same device table, through each
// form The Things Stack imports.
TEST(NetworkServers, ExportThenImportGivesTheSameTable) {
  DeviceList d;
  d[1].setText(DeviceText::DeviceEUI, "70B3D57ED0041A01");
  d[1].setText(DeviceText::JoinEUI, "70B3D57ED0000001");
  // A quote and a semicolon in the name test the escaping of both forms and the id made from the
  // name.
  d[1].setText(DeviceText::DeviceName, "Pump \"north\"; 1");
  d[1].setText(DeviceText::ActMethod, kActMethodOTAA);
  d[1].setText(DeviceText::AppKey, "8A32F77A011F8BD33B749BD2D3D90212");
  d[1].setText(DeviceText::DevAdd, "00000007");
  d[1].setText(DeviceText::ClassLoRa, "C");
  d[1].setText(DeviceText::DiagTimeOut, "0");
  d[1].setText(DeviceText::RX2Datarate, "SF9BW125");
  d[1].setText(DeviceText::Mnemonic, "well, north");
  d[2].setText(DeviceText::DeviceEUI, "70B3D57ED0041A02");
  d[2].setText(DeviceText::JoinEUI, kZero);
  d[2].setText(DeviceText::ActMethod, kActMethodABP);
  d[2].setText(DeviceText::NetSessKey, "A1B2C3D4E5F60718293A4B5C6D7E8F90");
  d[2].setText(DeviceText::AppSessKey, "1F2E3D4C5B6A79880011223344556677");
  d[2].setText(DeviceText::DevAdd, "26011BDA");
  d[2].setText(DeviceText::ClassLoRa, "");  // class A, as "A" is
  d[2].setText(DeviceText::DiagTimeOut, "0");
  // Row 3 is row 2 with its own EUI and address, and with row 1's name, so the export must give
  // two devices of one name distinct ids.
  d[3] = d[2];
  d[3].setText(DeviceText::DeviceEUI, "70B3D57ED0041A03");
  d[3].setText(DeviceText::DeviceName, "Pump \"north\"; 1");  // the same id twice
  d[3].setText(DeviceText::DevAdd, "26011BDB");
  // The JSON carries both methods in one file; the CSV one method per file, without the
  // RX2 data rate (which a device already in the table keeps).
  struct Form {
    ServerFormat format;
    ExportActivation activation;
    std::vector<int> rows;
  } forms[] = {{ServerFormat::TtsJson, ExportActivation::All, {1, 2, 3}},
               {ServerFormat::TtsCsv, ExportActivation::OTAA, {1}},
               {ServerFormat::TtsCsv, ExportActivation::ABP, {2, 3}}};
  for (const Form& f : forms) {
    SCOPED_TRACE(server_format_name(f.format));
    // ExportActivation picks which methods go into the file: All for the JSON, one method per CSV.
    const ServerExportResult out = export_server_devices(d, f.format, "EU868", f.activation, english());
    ASSERT_TRUE(out.ok()) << testing::PrintToString(export_lines(out));
    EXPECT_EQ(out.exported, static_cast<int>(f.rows.size()));
    EXPECT_EQ(detect_server_format(out.text), f.format);
    // The import goes into a copy of the table. Fields a form does not carry, such as RX2 in the
    // CSV, are kept from the device with the same EUI, so the rows must match exactly.
    DeviceList back = d;
    const ServerImportResult r = import(out.text, f.format, back);
    ASSERT_TRUE(r.ok()) << testing::PrintToString(lines_of(r));
    // No notes: each OTAA device keeps its table address, so none is given.
    EXPECT_TRUE(r.notes.empty()) << testing::PrintToString(lines_of(r));
    // The list's devices fill the table from row 1 in file order, so the i-th row back is compared
    // with the i-th exported table row.
    for (std::size_t i = 0; i < f.rows.size(); ++i)
      EXPECT_EQ(row(back[static_cast<int>(i) + 1]), row(d[f.rows[i]])) << f.rows[i];
  }
}

TEST(NetworkServers, ExportsTheShapesTheServerImports) {
  DeviceList d;
  // The lowercase EUI and key are written uppercased in every form.
  d[1].setText(DeviceText::DeviceEUI, "70b3d57ed0041a01");
  d[1].setText(DeviceText::JoinEUI, kZero);
  d[1].setText(DeviceText::DeviceName, "Pump 1");
  d[1].setText(DeviceText::ActMethod, kActMethodOTAA);
  d[1].setText(DeviceText::AppKey, "8acfd54017adc65a065ea0fadef83ea8");
  d[1].setText(DeviceText::DevAdd, "00000007");
  d[3].setText(DeviceText::DeviceEUI, "70B3D57ED0041A02");
  d[3].setText(DeviceText::JoinEUI, kZero);
  d[3].setText(DeviceText::ActMethod, kActMethodABP);
  d[3].setText(DeviceText::NetSessKey, "A1B2C3D4E5F60718293A4B5C6D7E8F90");
  d[3].setText(DeviceText::AppSessKey, "1F2E3D4C5B6A79880011223344556677");
  d[3].setText(DeviceText::DevAdd, "26011BDA");
  d[3].setText(DeviceText::ClassLoRa, "C");
  d[3].setText(DeviceText::RX2Datarate, "SF12BW500");  // not of the band: left out
  // Returns the exported text with its formatted problems and notes, for comparison as one pair.
  const auto exported = [&](ServerFormat f, ExportActivation a) {
    const ServerExportResult r = export_server_devices(d, f, "EU868", a, english());
    EXPECT_TRUE(r.ok()) << testing::PrintToString(export_lines(r));
    return std::pair(r.text, export_lines(r));
  };
  // One method per CSV, only the columns the server reads, none of them empty.
  EXPECT_EQ(exported(ServerFormat::TtsCsv, ExportActivation::OTAA),
            std::pair(std::string("id;dev_eui;join_eui;name;app_key;supports_class_c\r\n"
                                  "pump-1;70B3D57ED0041A01;0000000000000000;Pump 1;8A32F77A011F8BD33B749BD2D3D90212;"
                                  "false\r\n"),
                      std::vector<std::string>{}));
  // The ABP CSV has no name column because its only device has no name, and no cell may be empty.
  // The id then falls back to "eui-" plus the lowercase EUI, as it does in the JSON.
  EXPECT_EQ(exported(ServerFormat::TtsCsv, ExportActivation::ABP),
            std::pair(std::string("id;dev_eui;join_eui;dev_addr;app_s_key;f_nwk_s_int_key;supports_class_c\r\n"
                                  "eui-70b3d57ed0041a02;70B3D57ED0041A02;0000000000000000;26011BDA;"
                                  "1F2E3D4C5B6A79880011223344556677;A1B2C3D4E5F60718293A4B5C6D7E8F90;true\r\n"),
                      std::vector<std::string>{"device row 3: RX2 Datarate SF12BW500 is not carried by The Things "
                                               "Stack CSV; set it on the server (the JSON export carries it)"}));
  // One object per device, not an array. supports_join tells the method, and a session or root key
  // object holds the keys. supports_class_c appears only when true, and an RX2 value outside the
  // band is left out with a note.
  EXPECT_EQ(exported(ServerFormat::TtsJson, ExportActivation::All),
            std::pair(std::string(
                          "{\n"
                          "  \"ids\": {\"device_id\": \"pump-1\", \"dev_eui\": \"70B3D57ED0041A01\", \"join_eui\": \"0000000000000000\"},\n"
                          "  \"name\": \"Pump 1\",\n"
                          "  \"supports_join\": true,\n"
                          "  \"root_keys\": {\"app_key\": {\"key\": \"8A32F77A011F8BD33B749BD2D3D90212\"}}\n"
                          "}\n"
                          "{\n"
                          "  \"ids\": {\"device_id\": \"eui-70b3d57ed0041a02\", \"dev_eui\": \"70B3D57ED0041A02\", \"join_eui\": \"0000000000000000\"},\n"
                          "  \"supports_class_c\": true,\n"
                          "  \"supports_join\": false,\n"
                          "  \"session\": {\"dev_addr\": \"26011BDA\", \"keys\": {\"app_s_key\": {\"key\": \"1F2E3D4C5B6A79880011223344556677\"}, "
                          "\"f_nwk_s_int_key\": {\"key\": \"A1B2C3D4E5F60718293A4B5C6D7E8F90\"}}}\n"
                          "}\n"),
                      std::vector<std::string>{
                          "device row 3: RX2 Datarate SF12BW500 is not in the RX2 list of the band EU868 and is left out"}));
  // ChirpStackJson can be imported but not written.
  EXPECT_FALSE(server_format_writable(ServerFormat::ChirpStackJson));
}

TEST(NetworkServers, KeysInHexOrBase64AndFormatNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {" 8acfd54017adc65a065ea0fadef83ea8 ", "8A32F77A011F8BD33B749BD2D3D90212"},
      {"ik8cLT5banmAobLD1OX2Bw==", "8A32F77A011F8BD33B749BD2D3D90212"},
      {"ik8cLT5banmAobLD1OX2Bw", "8A32F77A011F8BD33B749BD2D3D90212"},  // padding left out
      {"cLPVftAEGgE=", "70B3D57ED0041A01"},
      {"not a key!", "not a key!"},  // kept for the checks to report
      {"", ""},
  };
  // key_hex trims blanks, uppercases hex, and decodes base64 with or without padding. Any other
  // text is returned unchanged for the checks to report.
  for (const Case& c : cases) EXPECT_EQ(key_hex(c.in), c.out) << c.in;
  for (ServerFormat f : {ServerFormat::TtsCsv, ServerFormat::TtsJson, ServerFormat::ChirpStackJson})
    EXPECT_EQ(server_format_from_name(server_format_name(f)), f);
  EXPECT_EQ(server_format_from_name("csv"), std::nullopt);
  // The table's own CSV header holds no server column name, so no format is detected.
  EXPECT_EQ(detect_server_format("DeviceEUI;JoinEUI\n"), std::nullopt);
  // A top-level devEui without the nesting of a server's export is not detected either.
  EXPECT_EQ(detect_server_format("[{\"devEui\": \"70b3\"}]"), std::nullopt);
  EXPECT_EQ(detect_server_format("  "), std::nullopt);
}

// Booleans as the servers read them, and a device the list says is disabled.
// The bracket scan that finds the first device for the format's detection and counts
// the devices of a list too long for the table, both without reading the text.
TEST(NetworkServers, TopObjectsAreFoundByTheirBrackets) {
  // Only objects at the first level count. An object inside a top array counts, but an array
  // inside an array hides its objects. A number is skipped, and brackets inside strings are text.
  // A closing brace with no opening one stops the scan and makes matched false.
  struct Case {
    const char* text;
    std::vector<std::string> objects;  // "…" when the text ends inside the object
    bool matched;
  } cases[] = {
      {R"({"a": {"b": 1}} {"c": [{}]})", {R"({"a": {"b": 1}})", R"({"c": [{}]})"}, true},
      {R"([{"a": 1}, 2, {"b": "}{[\"]"}])", {R"({"a": 1})", R"({"b": "}{[\"]"})"}, true},
      {R"([[{"nested": 1}]])", {}, true},
      {R"([1] {"after": "an array"})", {R"({"after": "an array"})"}, true},
      {R"([{"a": 1}, {"open": )", {R"({"a": 1})", "…"}, true},
      {R"({"a": 1}} {"b": 2})", {R"({"a": 1})"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found;
    const std::string_view text = c.text;
    // The callback gets the object's begin offset and its end, which is npos when the text ends
    // inside the object. It returns true to go on.
    const bool matched = servers::for_each_top_object(text, [&](std::size_t begin, std::size_t end) {
      found.push_back(end == std::string_view::npos ? "…" : std::string(text.substr(begin, end - begin)));
      return true;
    });
    EXPECT_EQ(found, c.objects) << c.text;
    EXPECT_EQ(matched, c.matched) << c.text;
  }
  // A scan told to stop sees no further object.
  int seen = 0;
  // The callback returns false on the second object, so the third is never seen.
  servers::for_each_top_object("{} {} {}", [&](std::size_t, std::size_t) { return ++seen < 2; });
  EXPECT_EQ(seen, 2);
}

TEST(NetworkServers, FlagsAsTheServersWriteThem) {
  const std::string key = "8A32F77A011F8BD33B749BD2D3D90212";
  std::string list = "dev_eui;app_key;supports_class_c\n";
  // The first six spellings are true and set class C. The next six and the empty cell are false
  // and give class A. "yes" and "maybe" are refused among the bad input cases.
  const char* values[] = {"1", "t", "T", "TRUE", "true", "True", "0", "f", "F", "FALSE", "false", "False", ""};
  // 10 + i keeps two digits, so every EUI has sixteen.
  for (int i = 0; i < 13; ++i) list += "70B3D57ED00419" + std::to_string(10 + i) + ";" + key + ";" + values[i] + "\n";
  DeviceList d;
  ASSERT_TRUE(import(list, ServerFormat::TtsCsv, d).ok());
  for (int i = 0; i < 13; ++i) EXPECT_EQ(d[i + 1].ClassLoRa(), i < 6 ? "C" : "A") << values[i];

  // The three devices mix the camel and snake case names of the fields in one file. The first is
  // new to the table and marked disabled.
  const std::string chirp = R"([{"device": {"devEui": "70b3d57ed0041a01", "isDisabled": true}, "deviceKeys": {"nwkKey": ")" +
                            key + R"("}}, {"device": {"dev_eui": "70b3d57ed0041a02", "is_disabled": false}, "device_keys": {"nwk_key": ")" +
                            key + R"("}}, {"device": {"devEui": "70b3d57ed0041a03"}, "deviceKeys": {"nwkKey": ")" + key + R"("}}])";
  DeviceList table;
  // Rows 2 and 3 hold the other two EUIs with their enable boxes cleared, so only the list can set
  // them again.
  for (int r : {2, 3}) {
    table[r].setText(DeviceText::DeviceEUI, "70B3D57ED0041A0" + std::to_string(r));
    table[r].setText(DeviceText::DiagTimeOut, "0");
    table[r].setEnable(false);
  }
  const ServerImportResult r = import(chirp, ServerFormat::ChirpStackJson, table);
  ASSERT_TRUE(r.ok()) << testing::PrintToString(lines_of(r));
  // A new device takes its box from isDisabled.
  EXPECT_FALSE(table[1].Enable());
  EXPECT_TRUE(table[2].Enable());   // the list says so
  EXPECT_FALSE(table[3].Enable());  // the list says nothing: the table's box stays
}

// The model of the server's CSV import does what its source says, on the shapes that
// corrupted devices: so the tests below that use it judge our files by the server's rules.
TEST(TheThingsStackCsvModel, EveryColumnIsSetOnEveryRow) {
  const std::string key = "8A32F77A011F8BD33B749BD2D3D90212";
  // error is the model's message, empty when the file converts. device sums up the first device:
  // its id, " join" with its AppKey (or "-" when it has none), " session" with its address, and "
  // class C" when supported.
  struct Case {
    const char* what;
    std::string file;
    std::string error;    // empty: converts
    std::string device;   // the first device, summed up
  } cases[] = {
      // The export as it was: the ABP row's empty app_key makes it join with a zero key,
      // the OTAA row's empty session cells give it a session at 00000000.
      {"empty key cells", "id;dev_eui;app_key;dev_addr;app_s_key;f_nwk_s_int_key\npump-1;70B3D57ED0041A01;" + key +
                             ";;;\nvalve-2;70B3D57ED0041A02;;26011BDA;" + key + ";" + key + "\n",
       "", "pump-1 join " + key + " session 00000000"},
      {"an empty boolean", "dev_eui,supports_class_c\n70B3D57ED0041A01,\n", "parse CSV field at line 1 column 2", ""},
      {"Go's booleans", "dev_eui,supports_class_c\n70B3D57ED0041A01,T\n", "", "eui-70b3d57ed0041a01 class C"},
      {"no id column", "dev_eui;name\n70b3d57ed0041a01;Pump\n", "", "eui-70b3d57ed0041a01"},
      {"a byte-order mark joins the first name", "\xEF\xBB\xBFid;dev_eui\npump-1;70B3D57ED0041A01\n", "",
       "eui-70b3d57ed0041a01"},
      {"an id the server refuses", "id;dev_eui\nab;70B3D57ED0041A01\n", "invalid device id \"ab\"", ""},
      {"the same id twice", "id;dev_eui\npump;70B3D57ED0041A01\npump;70B3D57ED0041A02\n",
       "device id \"pump\" already exists", ""},
      {"a short row", "id;dev_eui\npump\n", "parse CSV: wrong number of fields", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // test::tts::convert runs the model of the server's CSV import on the text.
    const test::tts::Conversion r = test::tts::convert(c.file);
    EXPECT_EQ(r.error, c.error);
    // A file the model refuses has no device to sum up.
    if (!c.error.empty()) continue;
    ASSERT_FALSE(r.devices.empty());
    const test::tts::Device& d = r.devices.front();
    std::string sum = d.id;
    if (d.supportsJoin) sum += " join " + d.appKey.value_or("-");
    if (d.session) sum += " session " + d.session->devAddr;
    if (d.supportsClassC) sum += " class C";
    EXPECT_EQ(sum, c.device);
  }
  // Past a first kilobyte of ASCII, UTF-8 text is read as Windows-1252.
  std::string late = "id;dev_eui;name\n";
  while (late.size() < 1100) late += "meter-" + std::to_string(late.size()) + ";70B3D57ED0041A01;m\n";
  // More than 1100 bytes of ASCII come before the two-byte UTF-8 character. Each of its bytes is
  // therefore taken as one Windows-1252 character and stored re-encoded, giving the four bytes
  // expected.
  const test::tts::Conversion r = test::tts::convert(late + "tank;70B3D57ED0041A02;T\xC3\xA8\n");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.devices.back().name, "T\xC3\x83\xC2\xA8");
}

// A table of both methods, through the CSV form, as the server creates its devices:
// every device with its method, keys, address, class and a distinct id it accepts.
TEST(NetworkServers, CsvExportCreatesTheTableDevicesOnTheServer) {
  const std::string key = "8A32F77A011F8BD33B749BD2D3D90212", sKey = "1F2E3D4C5B6A79880011223344556677",
                    nKey = "A1B2C3D4E5F60718293A4B5C6D7E8F90";
  DeviceList d;
  // Fills a table row with an OTAA device: one key, one Join EUI, address 00000001 and class A.
  const auto otaa = [&](int r, const char* eui, const char* name) {
    d[r].setText(DeviceText::DeviceEUI, eui);
    d[r].setText(DeviceText::JoinEUI, "70B3D57ED0000001");
    d[r].setText(DeviceText::DeviceName, name);
    d[r].setText(DeviceText::ActMethod, kActMethodOTAA);
    d[r].setText(DeviceText::AppKey, key);
    d[r].setText(DeviceText::DevAdd, "00000001");
    d[r].setText(DeviceText::ClassLoRa, "A");
  };
  otaa(1, "70B3D57ED0041A01", "Pump 1");
  d[1].setText(DeviceText::ClassLoRa, "C");
  d[1].setText(DeviceText::RX2Datarate, "SF9BW125");
  d[1].setText(DeviceText::Mnemonic, "north well");
  d[2].setText(DeviceText::DeviceEUI, "70B3D57ED0041A02");
  d[2].setText(DeviceText::DeviceName, "valve-2");
  d[2].setText(DeviceText::ActMethod, kActMethodABP);
  d[2].setText(DeviceText::DevAdd, "26011bda");
  d[2].setText(DeviceText::AppSessKey, sKey);
  d[2].setText(DeviceText::NetSessKey, nKey);
  // Rows 3 to 9 have names chosen to drive the id rules checked below.
  otaa(3, "70b3d57ed0041a03", "a");
  otaa(4, "70B3D57ED0041A04", "--x--");
  d[4].setText(DeviceText::JoinEUI, "");
  otaa(5, "70B3D57ED0041A05", "Pump 1");
  otaa(6, "70B3D57ED0041A06", "eui-70b3d57ed0041a07");
  otaa(7, "70B3D57ED0041A07", "");
  otaa(8, "70B3D57ED0041A08", "A-B");
  otaa(9, "70B3D57ED0041A09", "Sensor for the tank on the north side, level 2");
  // Twenty devices named alike, each of which the model must accept under a distinct id.
  for (int r = 10; r < 30; ++r) otaa(r, ("70B3D57ED00420" + std::to_string(r)).c_str(), "Meter");
  otaa(30, "70B3D57ED0042030", "Tank \xC3\xA8");

  // Asking for both methods in one CSV is refused with mixedActivation set and no text.
  const ServerExportResult mixed = export_server_devices(d, ServerFormat::TtsCsv, "EU868", ExportActivation::All, english());
  EXPECT_TRUE(mixed.mixedActivation);
  EXPECT_TRUE(mixed.text.empty());
  EXPECT_EQ(export_lines(mixed), std::vector<std::string>{"a CSV file for The Things Stack holds devices of one "
                                                          "activation method, and the table holds both OTAA and ABP "
                                                          "devices"});

  const ServerExportResult o = export_server_devices(d, ServerFormat::TtsCsv, "EU868", ExportActivation::OTAA, english());
  ASSERT_TRUE(o.ok()) << testing::PrintToString(export_lines(o));
  // Only row 1 has a Mnemonic and the CSV cannot leave a cell empty, so the column is left out
  // with a note. RX2 is left out as well.
  EXPECT_EQ(export_lines(o),
            (std::vector<std::string>{"device row 1: the Mnemonic is not carried: The Things Stack CSV cannot leave a "
                                      "cell empty and some exported devices have none (the JSON export carries it)",
                                      "device row 1: RX2 Datarate SF9BW125 is not carried by The Things Stack CSV; set "
                                      "it on the server (the JSON export carries it)"}));
  const test::tts::Conversion server = test::tts::convert(o.text);
  ASSERT_TRUE(server.ok()) << server.error << "\n" << o.text;
  // 29 devices: rows 1 to 30 except the ABP row 2.
  ASSERT_EQ(server.devices.size(), 29u);
  std::map<std::string, std::string> idOf;
  for (const test::tts::Device& s : server.devices) {
    SCOPED_TRACE(s.devEui);
    EXPECT_TRUE(s.supportsJoin);
    EXPECT_EQ(s.appKey, key);
    EXPECT_FALSE(s.session);
    // Row 4's empty Join EUI is written as sixteen zeros.
    EXPECT_EQ(s.joinEui, s.devEui == "70B3D57ED0041A04" ? "0000000000000000" : "70B3D57ED0000001");
    EXPECT_EQ(s.supportsClassC, s.devEui == "70B3D57ED0041A01");
    idOf[s.devEui] = s.id;
    if (s.devEui == "70B3D57ED0042030") {
      EXPECT_EQ(s.name, "Tank \xC3\xA8");
    }
  }
  EXPECT_EQ(idOf["70B3D57ED0041A01"], "pump-1");
  EXPECT_EQ(idOf["70B3D57ED0041A03"], "eui-70b3d57ed0041a03");  // "a" is too short
  EXPECT_EQ(idOf["70B3D57ED0041A04"], "eui-70b3d57ed0041a04");  // "x" too
  EXPECT_EQ(idOf["70B3D57ED0041A05"], "eui-70b3d57ed0041a05");  // "pump-1" is taken
  // Row 6's name already has the form of an EUI id and takes it. So row 7, unnamed, whose own
  // "eui-" id that is, gets the suffix -2.
  EXPECT_EQ(idOf["70B3D57ED0041A06"], "eui-70b3d57ed0041a07");
  EXPECT_EQ(idOf["70B3D57ED0041A07"], "eui-70b3d57ed0041a07-2");
  EXPECT_EQ(idOf["70B3D57ED0041A08"], "eui-70b3d57ed0041a08");  // "a-b" has two characters
  // The name is lowercased with blanks turned into hyphens and cut to 36 characters.
  EXPECT_EQ(idOf["70B3D57ED0041A09"], "sensor-for-the-tank-on-the-north-sid");
  // Our own import reads the file back with the names of the table.
  DeviceList back;
  // The import places rows in file order, so each row back is matched to the table row with the
  // same EUI.
  ASSERT_TRUE(import(o.text, ServerFormat::TtsCsv, back).ok());
  for (int r = 1; r <= 29; ++r) {
    const TDeviceLoRa* same = nullptr;
    for (int t = 1; t <= 30; ++t)
      if (to_upper_ascii(d[t].DeviceEUI()) == back[r].DeviceEUI()) same = &d[t];
    ASSERT_NE(same, nullptr) << r;
    EXPECT_EQ(back[r].DeviceName(), same->DeviceName()) << r;
  }

  const ServerExportResult a = export_server_devices(d, ServerFormat::TtsCsv, "EU868", ExportActivation::ABP, english());
  ASSERT_TRUE(a.ok()) << testing::PrintToString(export_lines(a));
  const test::tts::Conversion abp = test::tts::convert(a.text);
  ASSERT_TRUE(abp.ok()) << abp.error << "\n" << a.text;
  ASSERT_EQ(abp.devices.size(), 1u);
  const test::tts::Device& v = abp.devices[0];
  // The id comes from the name, the device does not join and has no root keys, and the lowercase
  // table address comes out uppercased.
  EXPECT_EQ(v.id, "valve-2");
  EXPECT_FALSE(v.supportsJoin);
  EXPECT_FALSE(v.appKey);
  EXPECT_FALSE(v.nwkKey);
  ASSERT_TRUE(v.session);
  EXPECT_EQ(v.session->devAddr, "26011BDA");
  EXPECT_EQ(v.session->appSKey, sKey);
  EXPECT_EQ(v.session->fNwkSIntKey, nKey);
}

// A value the server would take as zeros, or refuse, keeps the file from being written.
TEST(NetworkServers, ExportRefusesWhatTheServerWouldMisread) {
  DeviceList d;
  d[1].setText(DeviceText::DeviceEUI, "70B3D57ED0041A01");
  d[1].setText(DeviceText::ActMethod, kActMethodOTAA);
  d[2].setText(DeviceText::DeviceEUI, "70B3D57ED0041A0");
  d[2].setText(DeviceText::ActMethod, kActMethodABP);
  d[2].setText(DeviceText::DevAdd, "26011BDA");
  d[2].setText(DeviceText::AppSessKey, "1F2E3D4C5B6A79880011223344556677");
  // The last digit is not hexadecimal.
  d[2].setText(DeviceText::NetSessKey, "A1B2C3D4E5F60718293A4B5C6D7E8F9G");
  for (ServerFormat f : {ServerFormat::TtsCsv, ServerFormat::TtsJson}) {
    // Both forms refuse the whole table and write nothing. The messages name the table's columns:
    // an empty key, a 15-digit EUI and a non-hex digit.
    const ServerExportResult r = export_server_devices(d, f, "EU868", ExportActivation::All, english());
    EXPECT_TRUE(r.text.empty());
    EXPECT_EQ(export_lines(r),
              (std::vector<std::string>{
                  "device row 1, column ApplicationKey: 32 hexadecimal digits are needed to export it, not \"\"",
                  "device row 2, column DeviceEUI: 16 hexadecimal digits are needed to export it, not \"70B3D57ED0041A0\"",
                  "device row 2, column NetworkSessionKey: 32 hexadecimal digits are needed to export it, not "
                  "\"A1B2C3D4E5F60718293A4B5C6D7E8F9G\""}));
  }
  // An empty table gives one problem and no file.
  const ServerExportResult none = export_server_devices(DeviceList(), ServerFormat::TtsJson, "EU868",
                                                        ExportActivation::All, english());
  EXPECT_EQ(export_lines(none), std::vector<std::string>{"there is no device to export"});
}

// The example files of the README are taken by the server as they are meant.
TEST(NetworkServers, ReadmeCsvExamplesAreTakenAsMeant) {
  const auto readme = read_whole_file(fs::path(TQ520_SOURCE_DIR) / "README.md");
  ASSERT_TRUE(readme);
  // The CSV examples lie between these two headings of the README.
  const std::size_t from = readme->find("*The Things Stack CSV*"), to = readme->find("*The Things Stack JSON*");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  std::map<std::string, test::tts::Device> byId;
  // Each block opens with three backticks and a line break. Its body runs to the next three
  // backticks, and the search goes on after them. No opener before the JSON heading ends the loop.
  for (std::size_t at = readme->find("```\n", from); at < to; at = readme->find("```\n", at)) {
    const std::size_t end = readme->find("```", at + 4);
    const test::tts::Conversion r = test::tts::convert(readme->substr(at + 4, end - at - 4));
    EXPECT_TRUE(r.ok()) << r.error;
    for (const test::tts::Device& dev : r.devices) byId[dev.id] = dev;
    at = end + 3;
  }
  // The blocks must hold exactly the two ids, whether in one block or in several.
  ASSERT_EQ(byId.size(), 2u);
  const test::tts::Device& pump = byId["pump-1"];
  EXPECT_TRUE(pump.supportsJoin);
  EXPECT_EQ(pump.appKey, "8A32F77A011F8BD33B749BD2D3D90212");
  EXPECT_FALSE(pump.session);
  const test::tts::Device& valve = byId["valve-2"];
  // valve-2 is an ABP device: no join, no AppKey, and a session with its address.
  EXPECT_FALSE(valve.supportsJoin);
  EXPECT_FALSE(valve.appKey);
  ASSERT_TRUE(valve.session);
  EXPECT_EQ(valve.session->devAddr, "26011BDA");
}

}  // namespace
}  // namespace tq520::rules
