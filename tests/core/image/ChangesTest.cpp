// The comparison of two image pairs in the device's terms: one planted change of each kind
// on the example project against its images, in the words tq520 diff prints; the matching
// rules that decide what counts as one change; the JSON form; and a project compared with
// itself and with its own images over generated projects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/util/Json.hpp"
#include "core/image/Changes.hpp"
#include "core/image/ChangesText.hpp"
#include "core/image/ImageSides.hpp"
#include "core/image/Layout.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/rules/Modbus.hpp"
#include "core/text/TextTable.hpp"
#include "support/ExampleProject.hpp"
#include "support/GeneratedChanges.hpp"
#include "support/TempDir.hpp"

namespace fs = std::filesystem;
using namespace tq520;

namespace {

const fs::path kExample = fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant";

// Replaces the first `from` of a project file by `to`; with cutElement, removes the
// element that starts with `from` (a whole device with its rules).
struct Edit {
  const char* file;
  std::string from, to;
  bool cutElement = false;
};

void apply(const fs::path& project, const Edit& e) {
  const fs::path f = project / e.file;
  std::string text = test::read_file(f);
  const std::size_t at = text.find(e.from);
  ASSERT_NE(at, std::string::npos) << e.file << ": " << e.from;
  std::size_t length = e.from.size();
  if (e.cutElement) {
    const std::string end = "</LoRaWAN_Device>";
    length = text.find(end, at) + end.size() - at;
  }
  text.replace(at, length, e.to);
  test::write_file(f, text);
}

// The example project (its Modbus slaves on loopback) in a temporary folder and the
// images it compiles to: what was "sent" before the edits of a case.
class Changes : public ::testing::Test {
 protected:
  void SetUp() override {
    project = tmp.path() / "Plant";
    test::copy_example_project(project);
    const image::CompileResult r = image::Compile_Banks(project);
    ASSERT_TRUE(r.ok) << r.error;
    sent = r.banks;
  }
  image::ImageChanges changes() {
    const image::ImageSide before = image::banks_side(sent);
    const image::ImageSide after = image::project_side(project);
    EXPECT_TRUE(before.ok() && after.ok()) << after.error;
    return image::Compare_Images(before.inspection.report, after.inspection.report, before.facts,
                                 after.facts);
  }
  std::string text(bool showKeys = false) {
    return image::changes_text(built_in_english_texts(), changes(), showKeys);
  }

  test::TempDir tmp;
  fs::path project;
  image::Banks sent;
};

constexpr const char* kLoRaWAN = "LoRaWAN_Gateway.xml";
constexpr const char* kModbus = "ModbusTCPM_SetAccess.xml";
constexpr const char* kParGen = "ParGen.xml";

const std::string kNewDevice =
    "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"70B3D57ED0041A05\" JoinEUI=\"0000000000000000\" "
    "DeviceName=\"Pump-05\" ActivationMethod=\"Activation by Personalization [ABP]\" "
    "NetworkSessionKey=\"11111111111111111111111111111111\" "
    "ApplicationSessionKey=\"22222222222222222222222222222222\" ApplicationKey=\"\" "
    "DeviceAddress=\"26011D05\" Class=\"A\" DiagTimeOut=\"1000\" RX2_Datarate=\"\" Mnemonic=\"\">"
    "<LoRaWAN_Rules><LoRaWAN_UpLink_Rules>"
    "<Rule Enable=\"Y\" Port=\"7\" StartTest=\"\" LenTest=\"\" HexTest=\"N\" ValueTest=\"\" "
    "StartBit=\"0\" NumberBits=\"2\" PositionBit=\"60\" Mnemonic=\"\" />"
    "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules /></LoRaWAN_Rules></LoRaWAN_Device>";

}  // namespace

// One planted change of each kind, and the text that names it (summary, then the tree).
TEST_F(Changes, EachKindOfChangeInWords) {
  struct Case {
    const char* name;
    std::vector<Edit> edits;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, "No changes since the last update.\n"},
      {"a device's key",
       {{kLoRaWAN, "NetworkSessionKey=\"2B7E151628AED2A6ABF7158809CF4F3C\"",
         "NetworkSessionKey=\"2B7E151628AED2A6ABF7158809CF4F3D\""}},
       "1 device changed\n\nDevices\n  Device 70B3D57ED0041A01 \"TempSensor-01\": changed\n"
       "    network_session_key: changed\n"},
      {"a device's class and name",
       {{kLoRaWAN, "DeviceName=\"Valve-Ctrl-02\"", "DeviceName=\"Valve-02\""},
        {kLoRaWAN, "Class=\"C\"", "Class=\"A\""}},
       "1 device changed\n\nDevices\n  Device 70B3D57ED0041A02 \"Valve-02\": changed\n"
       "    name: Valve-Ctrl-02 \u2192 Valve-02\n    class: C \u2192 A\n"},
      {"a device added", {{kLoRaWAN, "</LoRaWAN_Devices_List>", kNewDevice + "</LoRaWAN_Devices_List>"}},
       "1 device added, 1 rule added\n\nDevices\n"
       "  Device 70B3D57ED0041A05 \"Pump-05\": added\n"
       "    join_eui: 0000000000000000\n    name: Pump-05\n    device_address: 26011D05\n"
       "    class: A\n    activation: ABP\n    diag_timeout_ms: 1000\n"
       "    rx2_datarate: 3 (SF9BW125)\n"
       "    Uplink rule 1: added\n      port: 7\n      start_test: none (65535)\n"
       "      len_test: none (65535)\n      time_poll_ms: 0\n      frame_offset: 0\n"
       "      memory_position: 60\n      num_bytes: 2\n"},
      {"a device removed",
       {{kLoRaWAN, "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"70B3D57ED0041A04\"", "", true}},
       "1 device removed, 2 rules removed\n\nDevices\n"
       "  Device 70B3D57ED0041A04 \"Level-04\": removed\n"
       "    join_eui: 0000000000000000\n    name: Level-04\n    device_address: 26012F10\n"
       "    class: A\n    activation: ABP\n    diag_timeout_ms: 300000\n"
       "    rx2_datarate: 6 (SF7BW250)\n"
       "    Uplink rule 1: removed\n      port: 4\n      start_test: 1\n      len_test: 2\n"
       "      time_poll_ms: 0\n      frame_offset: 3\n      memory_position: 50\n"
       "      num_bytes: 2\n      test_data: 0A0B\n"
       "    Downlink rule 1: removed\n      port: 4\n      start_test: 0\n      len_test: 0\n"
       "      time_poll_ms: 0\n      frame_offset: 0\n      memory_position: 120\n"
       "      num_bytes: 4\n      options: on command\n"},
      {"a device disabled",
       {{kLoRaWAN, "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"70B3D57ED0041A04\"",
         "<LoRaWAN_Device Enable=\"N\" DeviceEUI=\"70B3D57ED0041A04\""}},
       "1 device disabled\n\nDevices\n  Device 70B3D57ED0041A04 \"Level-04\": disabled\n"},
      {"an uplink rule's test value",
       {{kLoRaWAN, "ValueTest=\"OK\"", "ValueTest=\"NO\""}},
       "1 rule changed\n\nDevices\n  Device 70B3D57ED0041A02 \"Valve-Ctrl-02\": rules changed\n"
       "    Uplink rule 1: changed\n      test_data: 4F4B \u2192 4E4F\n"},
      {"a downlink rule added",
       {{kLoRaWAN, "Mnemonic=\"Calibration on command\" />",
         "Mnemonic=\"Calibration on command\" /><Rule Enable=\"Y\" Port=\"6\" StartBit=\"2\" "
         "NumberBits=\"1\" OnChange=\"N\" OnCommand=\"N\" OnTimer=\"Y\" Time=\"30000\" "
         "PositionBit=\"130\" Mnemonic=\"\" />"}},
       "1 rule added\n\nDevices\n  Device 70B3D57ED0041A04 \"Level-04\": rules changed\n"
       "    Downlink rule 2: added\n      port: 6\n      start_test: 0\n      len_test: 0\n"
       "      time_poll_ms: 30000\n      frame_offset: 2\n      memory_position: 130\n"
       "      num_bytes: 1\n      options: on timer\n"},
      {"a Modbus request's poll time",
       {{kModbus, "PollTime=\"1000\" MaxError=\"0\" Position=\"200\"",
         "PollTime=\"1500\" MaxError=\"0\" Position=\"200\""}},
       "1 Modbus request changed\n\nModbus requests\n"
       "  Modbus request 127.0.0.50, slave 1, read holding registers, address 0: changed\n"
       "    poll_time_ms: 1000 \u2192 1500\n"},
      {"a Modbus request's register address",
       {{kModbus, "Address=\"100\"", "Address=\"101\""}},
       "1 Modbus request changed\n\nModbus requests\n"
       "  Modbus request 127.0.0.51, slave 2, read coil status, address 101: changed\n"
       "    address: 100 \u2192 101\n"},
      {"a Modbus request inserted before the others",
       {{kModbus, "<Modbus_Read>",
         "<Modbus_Read><row Enable=\"Y\" IP_Address=\"127.0.0.60\" Port=\"502\" Slave_ID=\"9\" "
         "Type=\"Holding Register\" Address=\"5\" NPoint=\"2\" PollTime=\"100\" MaxError=\"0\" "
         "Position=\"400\" Bit=\"\" Swap=\"N\" SwapWord=\"N\" Index_Topic=\"-1\" Mnemonic=\"\" />"}},
       "1 Modbus request added\n\nModbus requests\n"
       "  Modbus request 127.0.0.60, slave 9, read holding registers, address 5: added\n"
       "    port: 502\n    points: 2\n    poll_time_ms: 100\n    max_error: 0\n"
       "    position: 400\n    bit: 0\n    topic: 65535\n"},
      {"a Modbus parameter",
       {{kParGen, "<Modbus_TCP_Master_TimeOut>1500<", "<Modbus_TCP_Master_TimeOut>2000<"}},
       "modbus_timeout_ms changed\n\nModbus TCP master\n  modbus_timeout_ms: 1500 \u2192 2000\n"},
      {"the network server",
       {{kParGen, "eu1.cloud.thethings.network", "eu2.cloud.thethings.network"}},
       "server_address changed\n\nLoRaWAN\n"
       "  gateway_conf.server_address: \"eu1.cloud.thethings.network\" \u2192 "
       "\"eu2.cloud.thethings.network\"\n"},
      {"the Wi-Fi password",
       {{kParGen, "<WiFi_PWD>tq520-demo!<", "<WiFi_PWD>tq520-plant?<"}},
       "wifi_password changed\n\nWi-Fi\n  wifi_password: changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::copy_example_project(project);
    for (const Edit& e : c.edits) apply(project, e);
    EXPECT_EQ(text(), c.text);
  }
}

// A repeated Device EUI: each device meets its own counterpart, so a change to the second
// one is not reported as a change to the first (nor both as changed).
TEST_F(Changes, DuplicateEuisMeetTheirOwnCounterparts) {
  // The Device EUI of device 2 given to device 4 too: the first of the EUI meets the
  // first, the second the second.
  apply(project, {kLoRaWAN, "DeviceEUI=\"70B3D57ED0041A04\"", "DeviceEUI=\"70B3D57ED0041A02\""});
  sent = image::Compile_Banks(project).banks;
  apply(project, {kLoRaWAN, "DeviceName=\"Level-04\"", "DeviceName=\"Level-4b\""});
  const image::ImageChanges c = changes();
  ASSERT_EQ(c.devices.size(), 1u);
  EXPECT_EQ(c.devices[0].devEui, "70B3D57ED0041A02");
  EXPECT_EQ(c.devices[0].name, "Level-4b");
  ASSERT_EQ(c.devices[0].fields.size(), 1u);
  EXPECT_EQ(c.devices[0].fields[0].name, "name");
  EXPECT_TRUE(c.requests.empty());
  EXPECT_TRUE(c.parameters.empty());
}

// What keys and the Wi-Fi password look like in every form: their values appear only when
// asked for, also for a device that is added with its keys.
TEST_F(Changes, SecretsAreNamedButNotShownUnlessAsked) {
  apply(project, {kLoRaWAN, "ApplicationKey=\"8A4F1C2D3E5B6A7980A1B2C3D4E5F607\"",
                  "ApplicationKey=\"8A4F1C2D3E5B6A7980A1B2C3D4E5F6AA\""});
  apply(project, {kLoRaWAN, "</LoRaWAN_Devices_List>", kNewDevice + "</LoRaWAN_Devices_List>"});
  apply(project, {kParGen, "<WiFi_PWD>tq520-demo!<", "<WiFi_PWD>tq520-plant?<"});
  const std::vector<std::string> secrets = {"8A4F1C2D3E5B6A7980A1B2C3D4E5F607",
                                            "8A4F1C2D3E5B6A7980A1B2C3D4E5F6AA",
                                            "11111111111111111111111111111111",
                                            "22222222222222222222222222222222",
                                            "tq520-demo!", "tq520-plant?"};
  const image::ImageChanges c = changes();
  const TextTable& en = built_in_english_texts();
  for (const bool show : {false, true}) {
    for (const std::string& out : {image::changes_text(en, c, show), image::changes_json(en, c, show)}) {
      for (const std::string& s : secrets)
        EXPECT_EQ(out.find(s) != std::string::npos, show) << s << " in\n" << out;
    }
  }
  EXPECT_NE(image::changes_text(en, c, false).find("application_key: changed"), std::string::npos);
}

// The JSON form parses, says whether anything changed, and carries each change with the
// fixed names of its fields.
TEST_F(Changes, JsonParsesAndCarriesTheChanges) {
  apply(project, {kModbus, "Address=\"100\"", "Address=\"101\""});
  apply(project, {kLoRaWAN, "ValueTest=\"OK\"", "ValueTest=\"NO\""});
  apply(project, {kParGen, "eu1.cloud.thethings.network", "eu2.cloud.\"thethings\".network"});
  const std::string json = image::changes_json(built_in_english_texts(), changes(), false);
  const JsonStream parsed = parse_json_stream(json);
  ASSERT_TRUE(parsed.ok()) << json;
  ASSERT_EQ(parsed.values.size(), 1u);
  const JsonValue& root = parsed.values[0];
  ASSERT_NE(root.find("changed"), nullptr);
  EXPECT_TRUE(root.find("changed")->boolean);
  ASSERT_TRUE(root.find("parameters") && root.find("parameters")->isArray());
  const auto& params = root.find("parameters")->items;
  ASSERT_EQ(params.size(), 1u) << json;
  EXPECT_EQ(params[0].find("group")->text, "concentrator");
  EXPECT_EQ(params[0].find("name")->text, "gateway_conf.server_address");
  EXPECT_EQ(params[0].find("after")->text, "\"eu2.cloud.\\\"thethings\\\".network\"");
  const auto& requests = root.find("modbus_requests")->items;
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].find("change")->text, "changed");
  EXPECT_EQ(requests[0].find("address")->text, "101");
  const auto& devices = root.find("devices")->items;
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].find("change")->text, "rules");
  const auto& rules = devices[0].find("rules")->items;
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].find("direction")->text, "uplink");
  EXPECT_EQ(rules[0].find("position")->text, "1");

  // Without changes: an empty list of each kind.
  const JsonStream none = parse_json_stream(
      image::changes_json(built_in_english_texts(), image::ImageChanges{}, false));
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.values[0].find("changed")->boolean);
  EXPECT_TRUE(none.values[0].find("devices")->items.empty());
}

namespace {
void check_parents(const image::ChangeOutline& tree, image::ChangeOutline::Node node, std::size_t& nodes) {
  for (std::size_t row = 0; row < tree.rows(node); ++row) {
    const std::optional<image::ChangeOutline::Node> c = tree.child(node, row);
    if (!c) continue;
    ++nodes;
    const std::pair<image::ChangeOutline::Node, std::size_t> up = tree.parent(*c);
    ASSERT_EQ(up.first, node) << "row " << row;
    ASSERT_EQ(up.second, row);
    check_parents(tree, *c, nodes);
  }
}
}  // namespace

// The tree addressed node by node over generated change lists: every node that holds lines
// leads back to its place, and the count of lines that decides how much of the window's
// tree opens agrees with the lines of the text, up to any limit.
TEST(ChangeOutline, NodesLeadBackAndLinesAreCountedToALimit) {
  const TextTable& en = built_in_english_texts();
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const image::ImageChanges c = test::generated_changes(seed, 40 * static_cast<int>(seed), 6);
    for (bool showSecrets : {false, true}) {
      const std::string text = image::changes_text(en, c, showSecrets);
      // The tree's lines follow the summary and an empty line.
      const std::size_t all = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) - 2;
      const image::ChangeOutline tree(en, c, showSecrets);
      std::size_t nodes = 0;
      check_parents(tree, image::ChangeOutline::kRoot, nodes);
      EXPECT_GT(nodes, c.devices.size());
      for (std::size_t limit : {std::size_t{0}, std::size_t{1}, all - 1, all, all + 1, std::size_t{200}})
        EXPECT_EQ(tree.lines(limit), std::min(all, limit + 1)) << "limit " << limit;
    }
  }
  const image::ImageChanges none;
  EXPECT_EQ(image::ChangeOutline(en, none, false).lines(200), 0u);
}

// The concentrator text's settings by their path; comments and blanks are no settings.
TEST(ConcentratorSettings, PathsOfTheTextsSettings) {
  const auto s = image::concentrator_settings(
      "{ /* radio */ \"a\": {\"b\": 1, // note\n \"c\": [ {\"d\": \"x/y\"}, 2 ]},\n \"e\": true, }");
  ASSERT_TRUE(s);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a.b", "1"}, {"a.c[0].d", "\"x/y\""}, {"a.c[1]", "2"}, {"e", "true"}};
  EXPECT_EQ(*s, expected);
  for (const char* bad : {"{\"a\": 1", "{\"a\" 1}", "{\"a\": \"b}", "{/* open", "", "{} {}"})
    EXPECT_FALSE(image::concentrator_settings(bad)) << bad;
}

namespace {

// A project made from a seed: devices (enabled or not, a few repeating an EUI) with up to
// four rules of each direction, Modbus reads and writes, the example's parameters.
void generate_project(const fs::path& dir, unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  fs::create_directories(dir);
  fs::copy_file(kExample / kParGen, dir / kParGen);
  DeviceList devices;
  const int count = pick(12);
  for (int n = 1; n <= count; ++n) {
    TDeviceLoRa& d = devices[n];
    char eui[17];
    std::snprintf(eui, sizeof eui, "70B3D57E%08X", pick(5) == 0 ? 1 : n);
    d.setText(DeviceText::DeviceEUI, eui);
    d.setText(DeviceText::JoinEUI, "0000000000000000");
    d.setText(DeviceText::DeviceName, "D" + std::to_string(pick(100)));
    d.setText(DeviceText::ActMethod, pick(2) ? kActMethodABP : kActMethodOTAA);
    d.setText(DeviceText::NetSessKey, "2B7E151628AED2A6ABF7158809CF4F3C");
    d.setText(DeviceText::AppSessKey, "000102030405060708090A0B0C0D0E0F");
    d.setText(DeviceText::AppKey, "8A4F1C2D3E5B6A7980A1B2C3D4E5F607");
    d.setText(DeviceText::DevAdd, "26011BDA");
    d.setText(DeviceText::ClassLoRa, pick(2) ? "A" : "C");
    d.setText(DeviceText::DiagTimeOut, std::to_string(pick(1000)));
    d.setEnable(pick(4) != 0);
    for (RuleKind k : {RuleKind::Uplink, RuleKind::Downlink})
      for (int i = pick(5); i > 0; --i) {
        TRuleLoRa r;
        r.setText(RuleText::Port, std::to_string(1 + pick(20)));
        r.setText(RuleText::StartBit, std::to_string(pick(4)));
        r.setText(RuleText::NumBits, std::to_string(1 + pick(4)));
        r.setText(RuleText::PosBit, std::to_string(pick(1500)));
        d.rules(k).push_back(r);
      }
  }
  ASSERT_TRUE(save_lorawan_gateway(devices, true, dir / kLoRaWANFileName));
  ModbusTables modbus;
  for (int r = 1, n = pick(15); r <= n; ++r) {
    const std::vector<std::pair<int, std::string>> read = {
        {modbus_read::Enable, pick(5) ? "Y" : "N"}, {modbus_read::IP_Address, "127.0.0." + std::to_string(1 + pick(3))},
        {modbus_read::Port, "502"}, {modbus_read::Slave_ID, std::to_string(1 + pick(3))},
        {modbus_read::Type, pick(2) ? "Holding Register" : "Coil Status"},
        {modbus_read::Address, std::to_string(pick(4))}, {modbus_read::NPoint, "1"},
        {modbus_read::PollTime, std::to_string(100 * (1 + pick(10)))}, {modbus_read::MaxError, "0"},
        {modbus_read::Position, std::to_string(pick(1400))}, {modbus_read::Bit, "0"},
        {modbus_read::Swap, "N"}, {modbus_read::SwapWord, "N"}};
    for (const auto& [c, v] : read) modbus.read.setText(r, c, v);
  }
  ASSERT_TRUE(save_modbus_set_access(modbus, dir / kModbusFileName));
}

}  // namespace

// A project compared with itself, and the images compiled from a project compared with
// the project, show no change, whatever the project holds.
TEST(ChangesOfGeneratedProjects, AProjectAndItsOwnImagesShowNoChange) {
  test::TempDir tmp;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    const fs::path dir = tmp.path() / std::to_string(seed);
    generate_project(dir, seed);
    const image::ImageSide a = image::project_side(dir), b = image::project_side(dir);
    ASSERT_TRUE(a.ok()) << a.error;
    EXPECT_TRUE(image::Compare_Images(a.inspection.report, b.inspection.report, a.facts, b.facts).empty());
    const image::CompileResult compiled = image::Compile_Banks(dir);
    ASSERT_TRUE(image::Save_Banks(compiled.banks, dir));
    const image::ImageSide images = image::image_folder_side(dir / "bin");
    ASSERT_TRUE(images.ok()) << images.error;
    const image::ImageChanges c =
        image::Compare_Images(images.inspection.report, a.inspection.report, images.facts, a.facts);
    EXPECT_TRUE(c.empty()) << image::changes_text(built_in_english_texts(), c, true);
  }
}

// Between two projects the LoRaWAN files tell a disabled device from a removed one both
// ways; images alone cannot (a device missing from the sent images is "added").
TEST_F(Changes, EnabledAndDisabledBetweenTwoProjects) {
  const fs::path older = tmp.path() / "Older";
  fs::copy(project, older);
  apply(project, {kLoRaWAN, "Enable=\"N\" DeviceEUI=\"70B3D57ED0041A03\"", "Enable=\"Y\" DeviceEUI=\"70B3D57ED0041A03\""});
  apply(project, {kLoRaWAN, "Enable=\"Y\" DeviceEUI=\"70B3D57ED0041A01\"", "Enable=\"N\" DeviceEUI=\"70B3D57ED0041A01\""});
  const image::ImageSide a = image::project_side(older), b = image::project_side(project);
  const image::ImageChanges c = image::Compare_Images(a.inspection.report, b.inspection.report, a.facts, b.facts);
  EXPECT_EQ(image::changes_text(built_in_english_texts(), c, false),
            "1 device enabled, 1 device disabled\n\nDevices\n"
            "  Device 70B3D57ED0041A03 \"Spare-Meter-03\": enabled\n"
            "  Device 70B3D57ED0041A01 \"TempSensor-01\": disabled\n");
  const image::ImageChanges fromImages = changes();
  EXPECT_EQ(fromImages.counts().devicesAdded, 1u);
  EXPECT_EQ(fromImages.counts().devicesDisabled, 1u);
}

// A comparison decodes the records that are the same on both sides in brief. Whatever the
// edits do to the places and pairing of records (a repeated Device EUI or request, records
// shifted by one added or removed, the same device bytes under another RF band), it finds
// what the comparison of the whole reports finds.
TEST(ChangesInBrief, FindWhatTheWholeReportsFind) {
  const std::string copiedRequest =
      "<Modbus_Read><row Enable=\"Y\" IP_Address=\"127.0.0.50\" Port=\"502\" Slave_ID=\"1\" "
      "Type=\"Holding Register\" Address=\"0\" NPoint=\"10\" PollTime=\"1000\" MaxError=\"0\" "
      "Position=\"300\" Bit=\"\" Swap=\"N\" SwapWord=\"N\" Index_Topic=\"-1\" Mnemonic=\"copy\" />";
  struct Case {
    const char* name;
    std::vector<Edit> sent, now;  // edits before the images are sent, and after
  };
  const std::vector<Case> cases = {
      {"a request's poll time", {}, {{kModbus, "PollTime=\"500\"", "PollTime=\"700\""}}},
      {"a device's name and a rule", {},
       {{kLoRaWAN, "DeviceName=\"TempSensor-01\"", "DeviceName=\"Temp-1\""},
        {kLoRaWAN, "Port=\"3\"", "Port=\"4\""}}},
      {"a repeated Device EUI",
       {{kLoRaWAN, "DeviceEUI=\"70B3D57ED0041A04\"", "DeviceEUI=\"70B3D57ED0041A02\""}},
       {{kLoRaWAN, "DeviceName=\"Level-04\"", "DeviceName=\"Level-4b\""}}},
      {"a repeated request", {{kModbus, "<Modbus_Read>", copiedRequest}},
       {{kModbus, "PollTime=\"1000\" MaxError=\"0\" Position=\"200\"",
         "PollTime=\"2000\" MaxError=\"0\" Position=\"200\""}}},
      {"a device added in front", {},
       {{kLoRaWAN, "<LoRaWAN_Devices_List>", "<LoRaWAN_Devices_List>" + kNewDevice}}},
      {"a device removed", {}, {{kLoRaWAN, "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"70B3D57ED0041A02\"", "", true}}},
      {"a rule removed",
       {},
       {{kLoRaWAN,
         "<Rule Enable=\"Y\" Port=\"2\" StartTest=\"0\" LenTest=\"1\" HexTest=\"Y\" ValueTest=\"01\" "
         "StartBit=\"1\" NumberBits=\"4\" PositionBit=\"0\" Mnemonic=\"Temperature frame, type 01\" />",
         ""}}},
      {"the RF band", {}, {{kParGen, "<LoRaWAN_RF_Band>EU868<", "<LoRaWAN_RF_Band>US915<"}}},
      {"a disabled device enabled", {},
       {{kLoRaWAN, "Enable=\"N\" DeviceEUI=\"70B3D57ED0041A03\"", "Enable=\"Y\" DeviceEUI=\"70B3D57ED0041A03\""}}},
  };
  const TextTable& texts = built_in_english_texts();
  test::TempDir tmp;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const fs::path project = tmp.path() / std::to_string(i);
    test::copy_example_project(project);
    for (const Edit& e : c.sent) apply(project, e);
    const image::CompileResult sent = image::Compile_Banks(project);
    ASSERT_TRUE(sent.ok) << sent.error;
    for (const Edit& e : c.now) apply(project, e);

    const image::ImageSide wholeBefore = image::banks_side(sent.banks);
    const image::ImageSide wholeAfter = image::project_side(project);
    ASSERT_TRUE(wholeBefore.ok() && wholeAfter.ok()) << wholeAfter.error;
    const image::ImageChanges whole = image::Compare_Images(
        wholeBefore.inspection.report, wholeAfter.inspection.report, wholeBefore.facts, wholeAfter.facts);
    ASSERT_FALSE(whole.empty());

    image::ImageSide before = image::banks_side(sent.banks, {}, false);
    image::ImageSide after = image::project_side(project, false);
    const image::ImageChanges brief = image::compare_sides(before, after);
    EXPECT_TRUE(before.brief && after.brief);
    EXPECT_EQ(image::changes_json(texts, brief, true), image::changes_json(texts, whole, true));
  }
}

// Which records are alike: the same bytes at the same place, paired whatever the rest
// holds. A record damaged the same way on both sides is alike, and its inspection still
// finds the damage.
TEST_F(Changes, RecordsAlikeAreStillChecked) {
  image::Banks now = sent;
  now.bank2[1 * image::kModbusRecordSize + image::modbus::kPollTime] ^= 1;  // request 1's poll time
  {
    // A side in brief for one comparison, compared with another side: decoded again, whole.
    image::ImageSide before = image::banks_side(sent, {}, false), after = image::banks_side(now, {}, false);
    image::decode_sides(before, after);
    image::ImageSide whole = image::banks_side(sent);
    const image::ImageChanges c = image::compare_sides(whole, after);
    EXPECT_EQ(c.requests.size(), 1u);
    EXPECT_TRUE(c.devices.empty());
    EXPECT_FALSE(after.brief);
  }
  for (image::Banks* b : {&sent, &now}) b->bank2[image::modbus::kSpare22] = 7;  // request 0's spare bytes

  const image::BriefRecords alike = image::alike_records(sent.bank1, sent.bank2, now.bank1, now.bank2);
  ASSERT_GE(alike.requests.size(), 3u);
  EXPECT_TRUE(alike.requests[0]);
  EXPECT_FALSE(alike.requests[1]);
  EXPECT_TRUE(alike.requests[2]);
  EXPECT_FALSE(alike.devices.empty());
  EXPECT_EQ(std::count(alike.devices.begin(), alike.devices.end(), true), std::ssize(alike.devices));
  EXPECT_FALSE(alike.rules.empty());
  EXPECT_EQ(std::count(alike.rules.begin(), alike.rules.end(), true), std::ssize(alike.rules));

  image::ImageSide before = image::banks_side(sent, {}, false), after = image::banks_side(now, {}, false);
  image::decode_sides(before, after);
  ASSERT_TRUE(before.brief && after.brief);
  const std::vector<std::string> expected = {"Modbus request 0: reserved bytes are not zero"};
  EXPECT_EQ(before.problems, expected);
  EXPECT_EQ(after.problems, expected);

  // A damaged layout: nothing is taken as alike.
  now.bank2[image::kLoRaWANAreaOffset + image::lorawan::kAddressRuleList] ^= 1;
  const image::BriefRecords none = image::alike_records(sent.bank1, sent.bank2, now.bank1, now.bank2);
  EXPECT_TRUE(none.requests.empty() && none.devices.empty() && none.rules.empty());
}
