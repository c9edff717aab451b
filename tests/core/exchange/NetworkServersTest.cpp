// Device lists of the network servers into and out of the device table: the real
// shapes of each format, bad input, what the servers do not carry, and the round trip
// export -> import through The Things Stack's two forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/exchange/NetworkServers.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"

namespace tq520::rules {
namespace {

namespace fs = std::filesystem;

const TextTable& english() { return built_in_english_texts(); }

std::string fixture(const char* name) {
  const auto bytes = read_whole_file(fs::path(TQ520_SOURCE_DIR) / "tests" / "core" / "exchange" / "servers" / name);
  EXPECT_TRUE(bytes) << name;
  return bytes.value_or("");
}

std::vector<std::string> lines_of(const ServerImportResult& r) { return server_report_lines(r, english()); }

ServerImportResult import(std::string_view bytes, ServerFormat f, DeviceList& d,
                          std::string_view band = "EU868", ServerImportOptions o = {}) {
  return import_server_devices(bytes, f, o, d, band, english());
}

// A device row as text: the fields the imports set, joined by "|".
std::string row(const TDeviceLoRa& d) {
  std::string out = d.Enable() ? "Y" : "N";
  for (std::size_t t = 0; t < kDeviceTextCount; ++t) {
    out += '|';
    const std::string& s = d.text(static_cast<DeviceText>(t));
    out += s == kActMethodOTAA ? "OTAA" : s == kActMethodABP ? "ABP" : s;
  }
  return out;
}

constexpr const char* kZero = "0000000000000000";

// Every fixture in the shape its server writes, with what the device table gets.
TEST(NetworkServers, EachFormatFillsTheDeviceTable) {
  struct Case {
    const char* file;
    ServerFormat format;
    std::vector<std::string> rows;   // EUI|Join|Name|Method|NwkS|AppS|AppKey|Addr|Class|Diag|RX2|Mnemonic
    std::vector<std::string> notes;  // the report after the import
  } cases[] = {
      {"tts_semicolon.csv", ServerFormat::TtsCsv,
       {"Y|70B3D57ED0041A01|70B3D57ED0000001|Pump 1|OTAA|||8A4F1C2D3E5B6A7980A1B2C3D4E5F607|00000001|C|0||Pump; north well",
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
       {"Y|70B3D57ED0041A01|70B3D57ED0000001|Pump 1|OTAA|||8A4F1C2D3E5B6A7980A1B2C3D4E5F607|00000001|C|0|SF9BW125|"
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
    EXPECT_EQ(detect_server_format(bytes), c.format);
    DeviceList d;
    const ServerImportResult r = import(bytes, c.format, d);
    EXPECT_TRUE(r.problems.empty()) << testing::PrintToString(lines_of(r));
    EXPECT_EQ(r.imported, static_cast<int>(c.rows.size()));
    std::vector<std::string> got;
    for (int i = 1; i <= static_cast<int>(c.rows.size()) + 1; ++i)
      if (d[i].isDevice()) got.push_back(row(d[i]));
    EXPECT_EQ(got, c.rows);
    EXPECT_EQ(lines_of(r), c.notes);
  }
}

TEST(NetworkServers, RxTwoIndexFollowsTheBand) {
  const std::string list = "dev_eui;app_key;rx2_data_rate_index\n"
                           "70B3D57ED0041A01;8A4F1C2D3E5B6A7980A1B2C3D4E5F607;8\n"
                           "70B3D57ED0041A02;8A4F1C2D3E5B6A7980A1B2C3D4E5F607;DATA_RATE_13\n"
                           "70B3D57ED0041A03;8A4F1C2D3E5B6A7980A1B2C3D4E5F607;6\n";
  struct Case {
    const char* band;
    const char* rx2[3];
  } cases[] = {{"US915", {"SF12BW500", "SF7BW500", ""}},
               {"EU868", {"", "", "SF7BW250"}},
               {"AS923", {"", "", "SF7BW250"}}};  // the device table's list for any other band
  for (const Case& c : cases) {
    DeviceList d;
    const ServerImportResult r = import(list, ServerFormat::TtsCsv, d, c.band);
    ASSERT_TRUE(r.ok()) << c.band;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d[i + 1].RX2Datarate(), c.rx2[i]) << c.band << " " << i;
  }
}

TEST(NetworkServers, BadInputIsReportedWithItsPlaceAndField) {
  const std::string key = "8A4F1C2D3E5B6A7980A1B2C3D4E5F607";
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
      {"an empty array", ServerFormat::ChirpStackJson, "[]", {"the file holds no device"}},
  };
  for (const Case& c : cases) {
    DeviceList d;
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
    list += std::string(eui) + ";8A4F1C2D3E5B6A7980A1B2C3D4E5F607\n";
  }
  DeviceList d;
  const ServerImportResult r = import(list, ServerFormat::TtsCsv, d);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(format_server_problem(r.problems[0], false, english()),
            "line 1002: the device table holds at most 1000 devices: this row and the 0 rows after it are left out");
  // The thousand that fit got distinct addresses.
  EXPECT_EQ(d[1000].DevAdd(), "000003E8");
}

// Replacing the table with a list that names devices already in it keeps what the list
// does not say; appending reports a device that is already there.
TEST(NetworkServers, DevicesAlreadyInTheTableKeepWhatTheListDoesNotCarry) {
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
  const std::string list = R"([{"device": {"devEui": "70b3d57ed0041a01"}, "deviceKeys": {"nwkKey": "8a4f1c2d3e5b6a7980a1b2c3d4e5f607"}},
 {"device": {"devEui": "70b3d57ed0041a02"}, "deviceKeys": {"nwkKey": "8a4f1c2d3e5b6a7980a1b2c3d4e5f607"}}])";
  {
    DeviceList replaced = d;
    const ServerImportResult r = import(list, ServerFormat::ChirpStackJson, replaced);
    ASSERT_TRUE(r.ok()) << testing::PrintToString(lines_of(r));
    EXPECT_EQ(row(replaced[1]),
              "N|70B3D57ED0041A01|0000000000000000||OTAA|||8A4F1C2D3E5B6A7980A1B2C3D4E5F607|00000002|C|600000|SF9BW125|");
    EXPECT_EQ(replaced[1].UpLinkRules().size(), 1u);
    // 00000002 is taken by the kept device; the replaced table no longer holds 00000001.
    EXPECT_EQ(replaced[2].DevAdd(), "00000001");
    EXPECT_EQ(replaced[2].DiagTimeOut(), "0");
    EXPECT_FALSE(replaced[3].isDevice());
  }
  {
    DeviceList replaced = d;
    ServerImportOptions o;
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
    o.firstDevAddr = 0xFFFFFFFE;
    const std::string two = R"([{"device": {"devEui": "70b3d57ed0041a03"}, "deviceKeys": {"nwkKey": "8a4f1c2d3e5b6a7980a1b2c3d4e5f607"}},
 {"device": {"devEui": "70b3d57ed0041a04"}, "deviceKeys": {"nwkKey": "8a4f1c2d3e5b6a7980a1b2c3d4e5f607"}},
 {"device": {"devEui": "70b3d57ed0041a05"}, "deviceKeys": {"nwkKey": "8a4f1c2d3e5b6a7980a1b2c3d4e5f607"}}])";
    const ServerImportResult r = import(two, ServerFormat::ChirpStackJson, appended, "EU868", o);
    EXPECT_EQ(appended[3].DevAdd(), "FFFFFFFE");
    EXPECT_EQ(appended[4].DevAdd(), "FFFFFFFF");
    EXPECT_EQ(lines_of(r)[0], "object 3, field deviceActivation.devAddr: no Device Address is left free from FFFFFFFE on");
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
  d[1].setText(DeviceText::DeviceName, "Pump \"north\"; 1");
  d[1].setText(DeviceText::ActMethod, kActMethodOTAA);
  d[1].setText(DeviceText::AppKey, "8A4F1C2D3E5B6A7980A1B2C3D4E5F607");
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
  d[3] = d[2];
  d[3].setText(DeviceText::DeviceEUI, "70B3D57ED0041A03");
  d[3].setText(DeviceText::DeviceName, "Pump \"north\"; 1");  // the same id twice
  d[3].setText(DeviceText::DevAdd, "26011BDB");
  for (ServerFormat f : {ServerFormat::TtsCsv, ServerFormat::TtsJson}) {
    SCOPED_TRACE(server_format_name(f));
    const std::string bytes = export_server_devices(d, f, "EU868");
    EXPECT_EQ(detect_server_format(bytes), f);
    DeviceList back = d;
    const ServerImportResult r = import(bytes, f, back);
    ASSERT_TRUE(r.ok()) << testing::PrintToString(lines_of(r));
    EXPECT_TRUE(r.notes.empty()) << testing::PrintToString(lines_of(r));
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(row(back[i]), row(d[i])) << i;
  }
}

TEST(NetworkServers, ExportsTheShapesTheServerImports) {
  DeviceList d;
  d[1].setText(DeviceText::DeviceEUI, "70b3d57ed0041a01");
  d[1].setText(DeviceText::JoinEUI, kZero);
  d[1].setText(DeviceText::DeviceName, "Pump 1");
  d[1].setText(DeviceText::ActMethod, kActMethodOTAA);
  d[1].setText(DeviceText::AppKey, "8a4f1c2d3e5b6a7980a1b2c3d4e5f607");
  d[1].setText(DeviceText::DevAdd, "00000007");
  d[3].setText(DeviceText::DeviceEUI, "70B3D57ED0041A02");
  d[3].setText(DeviceText::JoinEUI, kZero);
  d[3].setText(DeviceText::ActMethod, kActMethodABP);
  d[3].setText(DeviceText::NetSessKey, "A1B2C3D4E5F60718293A4B5C6D7E8F90");
  d[3].setText(DeviceText::AppSessKey, "1F2E3D4C5B6A79880011223344556677");
  d[3].setText(DeviceText::DevAdd, "26011BDA");
  d[3].setText(DeviceText::ClassLoRa, "C");
  d[3].setText(DeviceText::RX2Datarate, "SF12BW500");  // not of the band: left out
  EXPECT_EQ(export_server_devices(d, ServerFormat::TtsCsv, "EU868"),
            "id;dev_eui;join_eui;name;description;app_key;dev_addr;app_s_key;f_nwk_s_int_key;supports_join;"
            "supports_class_c;mac_settings.rx2_data_rate_index\r\n"
            "pump-1;70B3D57ED0041A01;0000000000000000;Pump 1;;8A4F1C2D3E5B6A7980A1B2C3D4E5F607;;;;true;false;\r\n"
            "eui-70b3d57ed0041a02;70B3D57ED0041A02;0000000000000000;;;;26011BDA;1F2E3D4C5B6A79880011223344556677;"
            "A1B2C3D4E5F60718293A4B5C6D7E8F90;false;true;\r\n");
  EXPECT_EQ(export_server_devices(d, ServerFormat::TtsJson, "EU868"),
            "{\n"
            "  \"ids\": {\"device_id\": \"pump-1\", \"dev_eui\": \"70B3D57ED0041A01\", \"join_eui\": \"0000000000000000\"},\n"
            "  \"name\": \"Pump 1\",\n"
            "  \"supports_join\": true,\n"
            "  \"root_keys\": {\"app_key\": {\"key\": \"8A4F1C2D3E5B6A7980A1B2C3D4E5F607\"}}\n"
            "}\n"
            "{\n"
            "  \"ids\": {\"device_id\": \"eui-70b3d57ed0041a02\", \"dev_eui\": \"70B3D57ED0041A02\", \"join_eui\": \"0000000000000000\"},\n"
            "  \"supports_class_c\": true,\n"
            "  \"supports_join\": false,\n"
            "  \"session\": {\"dev_addr\": \"26011BDA\", \"keys\": {\"app_s_key\": {\"key\": \"1F2E3D4C5B6A79880011223344556677\"}, "
            "\"f_nwk_s_int_key\": {\"key\": \"A1B2C3D4E5F60718293A4B5C6D7E8F90\"}}}\n"
            "}\n");
  EXPECT_FALSE(server_format_writable(ServerFormat::ChirpStackJson));
}

TEST(NetworkServers, KeysInHexOrBase64AndFormatNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {" 8a4f1c2d3e5b6a7980a1b2c3d4e5f607 ", "8A4F1C2D3E5B6A7980A1B2C3D4E5F607"},
      {"ik8cLT5banmAobLD1OX2Bw==", "8A4F1C2D3E5B6A7980A1B2C3D4E5F607"},
      {"ik8cLT5banmAobLD1OX2Bw", "8A4F1C2D3E5B6A7980A1B2C3D4E5F607"},  // padding left out
      {"cLPVftAEGgE=", "70B3D57ED0041A01"},
      {"not a key!", "not a key!"},  // kept for the checks to report
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(key_hex(c.in), c.out) << c.in;
  for (ServerFormat f : {ServerFormat::TtsCsv, ServerFormat::TtsJson, ServerFormat::ChirpStackJson})
    EXPECT_EQ(server_format_from_name(server_format_name(f)), f);
  EXPECT_EQ(server_format_from_name("csv"), std::nullopt);
  EXPECT_EQ(detect_server_format("DeviceEUI;JoinEUI\n"), std::nullopt);
  EXPECT_EQ(detect_server_format("[{\"devEui\": \"70b3\"}]"), std::nullopt);
  EXPECT_EQ(detect_server_format("  "), std::nullopt);
}

}  // namespace
}  // namespace tq520::rules
