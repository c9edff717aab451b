// LoRaWAN_Gateway.xml as the dialog reads and writes it, the settings it takes from
// ParGen.xml, and the file's line of `tq520 check`.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "support/TempDir.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "support/Programs.hpp"

namespace tq520 {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// Attributes of a disabled second device, with no leading space, in the order the dialog writes
// them. Values such as the lowercase EUI, "SF99" and the escaped ampersand are kept as typed. The
// cases below reuse this list and remove single attributes from it.
const char* kDevice2Attrs =
    R"(Enable="N" DeviceEUI="70b3d57ed0041a02" JoinEUI="70B3D57ED0000001" DeviceName="Valve &amp; co" )"
    R"(ActivationMethod="Over-the-Air Activation [OTAA]" NetworkSessionKey="" ApplicationSessionKey="" )"
    R"(ApplicationKey="8A4F1C2D3E5B6A7980A1B2C3D4E5F607" DeviceAddress="260B4C7E" Class="C" )"
    R"(DiagTimeOut="900000" RX2_Datarate="SF99" Mnemonic="")";

// A file as the dialog writes it: tabs, no declaration, the comment after the root.
const std::string kWritten =
    "<LoRaWAN_Gateway>\n"
    "\t<LoRaWAN_Devices_List>\n"
    "\t\t<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\" 70B3D57ED0041A01\" JoinEUI=\"0000000000000000\" "
    "DeviceName=\"Temp\" ActivationMethod=\"Activation by Personalization [ABP]\" "
    "NetworkSessionKey=\"2B7E151628AED2A6ABF7158809CF4F3C\" "
    "ApplicationSessionKey=\"000102030405060708090A0B0C0D0E0F\" ApplicationKey=\"\" "
    "DeviceAddress=\"26011BDA\" Class=\"\" DiagTimeOut=\"600000\" RX2_Datarate=\"\" Mnemonic=\"Boiler\">\n"
    "\t\t\t<LoRaWAN_Rules>\n"
    "\t\t\t\t<LoRaWAN_UpLink_Rules>\n"
    "\t\t\t\t\t<Rule Enable=\"Y\" Port=\"2\" StartTest=\"0\" LenTest=\"1\" HexTest=\"Y\" ValueTest=\"01\" "
    "StartBit=\"1\" NumberBits=\"4\" PositionBit=\"0\" Mnemonic=\"type 01\" />\n"
    "\t\t\t\t\t<Rule Enable=\"N\" Port=\"\" StartTest=\"x\" LenTest=\"\" HexTest=\"N\" ValueTest=\"\" "
    "StartBit=\"\" NumberBits=\"\" PositionBit=\"\" Mnemonic=\"\" />\n"
    "\t\t\t\t</LoRaWAN_UpLink_Rules>\n"
    "\t\t\t\t<LoRaWAN_DownLink_Rules>\n"
    "\t\t\t\t\t<Rule Enable=\"Y\" Port=\"3\" StartBit=\"0\" NumberBits=\"2\" OnChange=\"Y\" "
    "OnCommand=\"N\" OnTimer=\"N\" Time=\"later\" PositionBit=\"100\" Mnemonic=\"set-point\" />\n"
    "\t\t\t\t</LoRaWAN_DownLink_Rules>\n"
    "\t\t\t</LoRaWAN_Rules>\n"
    "\t\t</LoRaWAN_Device>\n"
    "\t\t<LoRaWAN_Device " +
    std::string(kDevice2Attrs) +
    ">\n"
    "\t\t\t<LoRaWAN_Rules>\n"
    "\t\t\t\t<LoRaWAN_UpLink_Rules />\n"
    "\t\t\t\t<LoRaWAN_DownLink_Rules />\n"
    "\t\t\t</LoRaWAN_Rules>\n"
    "\t\t</LoRaWAN_Device>\n"
    "\t</LoRaWAN_Devices_List>\n"
    "</LoRaWAN_Gateway>\n"
    "<!--SW_VERSION = 1.000-->\n";

// Saves into a fresh temporary directory and returns the file's bytes; a failed save is reported
// with its error message.
std::string saved(const DeviceList& list, bool gateway = true) {
  TempDir dir;
  const auto file = dir.file("LoRaWAN_Gateway.xml");
  std::string error;
  EXPECT_TRUE(save_lorawan_gateway(list, gateway, file, &error)) << error;
  return read_file(file);
}

// The list is reset before each load, so records from an earlier load cannot be mistaken for what
// this file produced.
LoRaWANLoad load_text(const std::string& text, DeviceList& list, bool gateway = true) {
  TempDir dir;
  write_file(dir.file("LoRaWAN_Gateway.xml"), text);
  list.reset();
  // The gateway flag goes to both the reader and the writer; false selects end-node mode, where
  // record 1 is the node.
  return load_lorawan_gateway(dir.file("LoRaWAN_Gateway.xml"), gateway, list);
}

// Byte equality shows the writer reproduces the dialog's layout: tab indent, no declaration, the
// trailing comment, and values unchanged, even a StartTest of "x" or a Time of "later".
TEST(LoRaWANFile, LoadAndSaveGiveTheSameBytes) {
  DeviceList list;
  const LoRaWANLoad r = load_text(kWritten, list);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(list[1].DeviceEUI(), " 70B3D57ED0041A01");  // values as typed, blanks kept
  EXPECT_EQ(list[2].DeviceName(), "Valve & co");
  EXPECT_FALSE(list[2].Enable());
  ASSERT_EQ(list[1].UpLinkRules().size(), 2u);
  EXPECT_TRUE(list[1].UpLinkRules()[0].HexTest());
  EXPECT_FALSE(list[1].UpLinkRules()[1].Enable());
  EXPECT_EQ(list[1].DownLinkRules()[0].Time(), "later");
  EXPECT_TRUE(list[1].DownLinkRules()[0].OnChange());
  // Records are numbered from 1, and only two devices were read, so record 3 stays empty.
  EXPECT_FALSE(list[3].isDevice());
  EXPECT_EQ(saved(list), kWritten);
}

TEST(LoRaWANFile, WritesEveryRecordAndRuleThatHoldsDataInRowOrder) {
  DeviceList list;
  ASSERT_TRUE(load_text(kWritten, list).ok);
  // Move device 2 to row 5 behind empty rows (one with an empty rule, one with a blank
  // EUI), and put an empty rule between the first device's rules: all skipped.
  list.insertRecord(2);
  // Three inserts at row 2 push device 2 to row 5. The saved bytes stay those of kWritten because
  // empty rows, a row whose only content is a blank EUI, a row holding only an empty rule, and
  // empty rules between others are not written.
  list.insertRecord(2);
  list.insertRecord(2);
  list[3].UpLinkRules().push_back(TRuleLoRa{});
  list[4].setText(DeviceText::DeviceEUI, "   ");
  auto& up = list[1].UpLinkRules();
  up.insert(up.begin() + 1, TRuleLoRa{});
  list[1].DownLinkRules().insert(list[1].DownLinkRules().begin(), TRuleLoRa{});
  EXPECT_EQ(saved(list), kWritten);

  // A record holding data but no Device EUI is kept (the OK check refuses it).
  list[3].setText(DeviceText::DeviceName, "no EUI yet");
  const std::string text = saved(list);
  // The record without an EUI is written at its own row, before device 2's element, which now sits
  // at row 5.
  const auto at = text.find("DeviceName=\"no EUI yet\"");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(at, text.find("DeviceEUI=\"70b3d57ed0041a02\""));
}

// Devices may lack Class, DiagTimeOut and RX2_Datarate, and uplink rules may lack StartTest,
// LenTest, HexTest and ValueTest; absent ones read as empty text or a cleared flag.
TEST(LoRaWANFile, ReadsPastADeclarationAndCommentAndOptionalAttributes) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- exported -->\n"
      "<LoRaWAN_Gateway><LoRaWAN_Devices_List>\n<!-- a note between devices -->\n"
      "<LoRaWAN_Device Enable=\"y\" DeviceEUI=\"1\" JoinEUI=\"\" DeviceName=\"\" ActivationMethod=\"\" "
      "NetworkSessionKey=\"\" ApplicationSessionKey=\"\" ApplicationKey=\"\" DeviceAddress=\"\" Mnemonic=\"\">"
      "<LoRaWAN_Rules><LoRaWAN_UpLink_Rules>"
      "<Rule Enable=\" y \" Port=\"1\" StartBit=\"0\" NumberBits=\"1\" PositionBit=\"0\" Mnemonic=\"\"/>"
      "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules>"
      "<Rule Enable=\"n\" Port=\"1\" StartBit=\"0\" NumberBits=\"1\" OnChange=\"y\" OnCommand=\" Y\" "
      "OnTimer=\"yes\" Time=\"\" PositionBit=\"0\" Mnemonic=\"\"/>"
      "</LoRaWAN_DownLink_Rules></LoRaWAN_Rules></LoRaWAN_Device>"
      "</LoRaWAN_Devices_List></LoRaWAN_Gateway>";
  DeviceList list;
  const LoRaWANLoad r = load_text(text, list);
  ASSERT_TRUE(r.ok) << r.error;
  const TDeviceLoRa& d = list[1];
  EXPECT_EQ(d.DeviceEUI(), "1");
  EXPECT_FALSE(d.Enable());  // the device's flag is on only for exactly "Y"
  EXPECT_EQ(d.ClassLoRa(), "");
  EXPECT_EQ(d.DiagTimeOut(), "");
  EXPECT_EQ(d.RX2Datarate(), "");
  ASSERT_EQ(d.UpLinkRules().size(), 1u);
  const TRuleLoRa& up = d.UpLinkRules()[0];
  EXPECT_TRUE(up.Enable());  // rule flags: trimmed, any case
  EXPECT_FALSE(up.HexTest());
  EXPECT_EQ(up.StartTest(), "");
  EXPECT_EQ(up.ValueTest(), "");
  const TRuleLoRa& down = d.DownLinkRules()[0];
  EXPECT_FALSE(down.Enable());
  EXPECT_TRUE(down.OnChange());
  // The attribute is OnCommand. " Y" counts while OnTimer's "yes" does not, so a rule flag is Y
  // after trimming, in either case.
  EXPECT_TRUE(down.OnCMD());
  EXPECT_FALSE(down.OnTimer());
  // The comment inside the list is not a device.
  EXPECT_FALSE(list[2].isDevice());
}

// A hand-edited file may name an attribute twice (the parser lets it): the first counts,
// as it always has, whatever order the attributes stand in.
TEST(LoRaWANFile, AnAttributeGivenTwiceCountsOnce) {
  // Each duplicated name (DeviceEUI, Enable, PositionBit, Port) has other attributes before and
  // after its copies, so the expected values pick out the first occurrence.
  const std::string text =
      "<LoRaWAN_Gateway><LoRaWAN_Devices_List>"
      "<LoRaWAN_Device Mnemonic=\"m\" DeviceEUI=\"first\" Enable=\"Y\" DeviceEUI=\"second\" JoinEUI=\"\" "
      "DeviceName=\"\" ActivationMethod=\"\" NetworkSessionKey=\"\" ApplicationSessionKey=\"\" "
      "ApplicationKey=\"\" DeviceAddress=\"\" Enable=\"N\">"
      "<LoRaWAN_Rules><LoRaWAN_UpLink_Rules>"
      "<Rule PositionBit=\"5\" Enable=\"Y\" Port=\"1\" StartBit=\"0\" NumberBits=\"1\" PositionBit=\"9\" "
      "Mnemonic=\"\" Port=\"2\"/>"
      "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules/></LoRaWAN_Rules></LoRaWAN_Device>"
      "</LoRaWAN_Devices_List></LoRaWAN_Gateway>";
  DeviceList list;
  const LoRaWANLoad r = load_text(text, list);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(list[1].DeviceEUI(), "first");
  EXPECT_TRUE(list[1].Enable());
  EXPECT_EQ(list[1].Mnemonic(), "m");
  ASSERT_EQ(list[1].UpLinkRules().size(), 1u);
  EXPECT_EQ(list[1].UpLinkRules()[0].PosBit(), "5");
  EXPECT_EQ(list[1].UpLinkRules()[0].Port(), "1");
}

TEST(LoRaWANFile, AttributesInAnyOrderReadByName) {
  // Every element of the written file with its attributes reversed, an unknown attribute
  // first, and each attribute repeated at the end with another value: the first of a
  // name counts, wherever it stands.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(kWritten.c_str()));
  std::vector<pugi::xml_node> elements;
  // The XPath selects every element that carries an attribute, in document order; in kWritten
  // these are only the two devices and three rules.
  for (const pugi::xpath_node& n : doc.select_nodes("//*[@*]")) elements.push_back(n.node());
  ASSERT_EQ(elements.size(), 5u);  // two devices, three rules
  for (pugi::xml_node e : elements) {
    std::vector<std::pair<std::string, std::string>> attrs;
    for (pugi::xml_attribute a : e.attributes()) attrs.emplace_back(a.name(), a.value());
    while (e.first_attribute()) e.remove_attribute(e.first_attribute());
    // With every original attribute removed above, the new order is entirely the test's own, and
    // it begins with an attribute the reader does not know.
    e.append_attribute("Unknown").set_value("?");
    for (auto it = attrs.rbegin(); it != attrs.rend(); ++it)
      e.append_attribute(it->first.c_str()).set_value(it->second.c_str());
    // The copies valued "Y9" come last, so a reader that kept the last value of a name would
    // disagree with the written list.
    for (const auto& [name, value] : attrs) e.append_attribute(name.c_str()).set_value("Y9");
  }
  std::ostringstream shuffled;
  // Saved with tab indent and no declaration, the shuffled document keeps kWritten's element
  // structure.
  doc.save(shuffled, "\t", pugi::format_indent | pugi::format_no_declaration);

  DeviceList written, read;
  ASSERT_TRUE(load_text(kWritten, written).ok);
  const LoRaWANLoad r = load_text(shuffled.str(), read);
  ASSERT_TRUE(r.ok) << r.error;
  // Record 3 is compared too, so nothing may spill into an empty record.
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(read[n] == written[n]) << "device " << n;

  // A required attribute present only under another letter case is missing.
  std::string lower = kWritten;
  // The first "PositionBit=\"0\"" in kWritten belongs to device 1's first uplink rule. Only its
  // 11-character name is replaced, and the value is kept.
  lower.replace(lower.find("PositionBit=\"0\""), 11, "positionbit");
  EXPECT_NE(load_text(lower, read).error.find("uplink rule 1: attribute PositionBit is missing"),
            std::string::npos);
}

// attrs comes without a leading space, since the opening tag supplies one. Both rule lists are
// always present, and each is empty when not given.
std::string device_xml(const std::string& attrs, const std::string& up = "",
                       const std::string& down = "") {
  return "<LoRaWAN_Device " + attrs + "><LoRaWAN_Rules><LoRaWAN_UpLink_Rules>" + up +
         "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules>" + down +
         "</LoRaWAN_DownLink_Rules></LoRaWAN_Rules></LoRaWAN_Device>";
}
std::string gateway_xml(const std::string& devices) {
  return "<LoRaWAN_Gateway><LoRaWAN_Devices_List>" + devices +
         "</LoRaWAN_Devices_List></LoRaWAN_Gateway>";
}
// Removes one attribute together with its value and the space before it. The name must follow a
// space, so a list's first attribute can be removed only when the list starts with a space.
std::string without(std::string attrs, const std::string& name) {
  const auto at = attrs.find(" " + name + "=\"");
  // The end is the second quote after the name: the first quote opens the value and the next one
  // closes it.
  const auto end = attrs.find('"', attrs.find('"', at) + 1);
  return attrs.erase(at, end + 1 - at);
}
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Complete rules in their shortest form. The uplink rule omits StartTest, LenTest, HexTest and
// ValueTest, which the declaration-and-comment test shows may be absent.
const std::string kUp =
    R"(<Rule Enable="Y" Port="1" StartBit="0" NumberBits="1" PositionBit="0" Mnemonic=""/>)";
const std::string kDown =
    R"(<Rule Enable="Y" Port="1" StartBit="0" NumberBits="1" OnChange="N" OnCommand="N" OnTimer="N" Time="" PositionBit="0" Mnemonic=""/>)";

TEST(LoRaWANFile, AFileThatCannotBeReadSaysWhyAndLeavesTheRecordsNew) {
  // A leading space is added so that dev can follow "<LoRaWAN_Device" directly and so that without
  // can remove its first attribute, Enable.
  const std::string dev = " " + std::string(kDevice2Attrs);
  struct Case {
    std::string name, text, error;
    bool gateway = true;
  };
  const Case cases[] = {
      {"not well-formed", "<LoRaWAN_Gateway>\n<LoRaWAN_Devices_List>\n</LoRaWAN_Gateway>",
       "LoRaWAN_Gateway.xml: Start-end tags mismatch at line 3, column 3"},
      {"no root", "<Other><LoRaWAN_Devices_List/></Other>",
       "LoRaWAN_Gateway.xml: the root element LoRaWAN_Gateway is missing"},
      {"no device list", "<LoRaWAN_Gateway/>",
       "LoRaWAN_Gateway.xml: LoRaWAN_Devices_List is missing below LoRaWAN_Gateway"},
      {"device without DeviceEUI", gateway_xml(device_xml(without(dev, "DeviceEUI"))),
       "LoRaWAN_Gateway.xml: device 1: attribute DeviceEUI is missing"},
      {"device without Mnemonic", gateway_xml(device_xml(dev) + device_xml(without(dev, "Mnemonic"))),
       "LoRaWAN_Gateway.xml: device 2: attribute Mnemonic is missing"},
      {"disabled device without rules",
       gateway_xml("<LoRaWAN_Device" + dev + "/>"),
       "LoRaWAN_Gateway.xml: device 1: LoRaWAN_Rules is missing"},
      {"no uplink list",
       gateway_xml("<LoRaWAN_Device" + dev + "><LoRaWAN_Rules><LoRaWAN_DownLink_Rules/></LoRaWAN_Rules></LoRaWAN_Device>"),
       "LoRaWAN_Gateway.xml: device 1: LoRaWAN_UpLink_Rules is missing"},
      {"no downlink list",
       gateway_xml("<LoRaWAN_Device" + dev + "><LoRaWAN_Rules><LoRaWAN_UpLink_Rules/></LoRaWAN_Rules></LoRaWAN_Device>"),
       "LoRaWAN_Gateway.xml: device 1: LoRaWAN_DownLink_Rules is missing"},
      {"uplink rule without Port", gateway_xml(device_xml(dev, kUp + without(kUp, "Port"))),
       "LoRaWAN_Gateway.xml: device 1, uplink rule 2: attribute Port is missing"},
      {"downlink rule without Time", gateway_xml(device_xml(dev, "", without(kDown, "Time"))),
       "LoRaWAN_Gateway.xml: device 1, downlink rule 1: attribute Time is missing"},
      {"1025 uplink rules", gateway_xml(device_xml(dev, repeat(kUp, 1025))),
       "LoRaWAN_Gateway.xml: device 1 has 1025 uplink rules, more than the 1024 rows of its table"},
      {"1025 downlink rules", gateway_xml(device_xml(dev, "", repeat(kDown, 1025))),
       "LoRaWAN_Gateway.xml: device 1 has 1025 downlink rules, more than the 1024 rows of its table"},
      {"1001 devices", gateway_xml(repeat(device_xml(dev), 1001)),
       "LoRaWAN_Gateway.xml: holds 1001 devices, more than the 1000 rows of the device table"},
      {"end node: the first device is looked at",
       gateway_xml(device_xml(without(dev, "JoinEUI"))),
       "LoRaWAN_Gateway.xml: device 1: attribute JoinEUI is missing", false},
  };
  for (const Case& c : cases) {
    DeviceList list;
    const LoRaWANLoad r = load_text(c.text, list, c.gateway);
    // missing stays false because the file exists; its content is what cannot be used.
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_FALSE(r.missing) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
    // A second device that was fine is not half-read either.
    for (int n = 2; n <= 3; ++n) EXPECT_EQ(list[n], TDeviceLoRa{}) << c.name;
    // Records 2 and 3 must equal a new record in every case, so a device that read fine is not
    // kept from a load that fails later. Record 1 is compared only in gateway mode.
    if (c.gateway) {
      EXPECT_EQ(list[1], TDeviceLoRa{}) << c.name;
    }
  }

  // The same largest sizes are fine.
  DeviceList list;
  // One device with 1024 rules in each list plus 999 more devices makes exactly 1000, the largest
  // sizes accepted.
  EXPECT_TRUE(load_text(gateway_xml(device_xml(dev, repeat(kUp, 1024), repeat(kDown, 1024)) +
                                    repeat(device_xml(dev), 999)),
                        list)
                  .ok);
  EXPECT_EQ(list[1].UpLinkRules().size(), 1024u);
  EXPECT_TRUE(list[1000].isDevice());
}

// Four devices as a gateway saved them; in end-node mode record 1 is the node.
std::string four_devices() {
  // Device n gets n rules in each list, each with PositionBit 10n+u, so device 3's third uplink
  // rule holds 33. Rule 2 of each device is disabled, and device 2 is disabled. Names carry "&"
  // and "<" to exercise escaping.
  DeviceList gw;
  for (int n = 1; n <= 4; ++n) {
    TDeviceLoRa& d = gw[n];
    d.setText(DeviceText::DeviceEUI, "70B3D57ED0041A0" + std::to_string(n));
    d.setText(DeviceText::DeviceName, "dev & <" + std::to_string(n) + ">");
    d.setText(DeviceText::ActMethod, kActMethodABP);
    d.setEnable(n != 2);
    for (int u = 1; u <= n; ++u) {
      TRuleLoRa r;
      r.setText(RuleText::Port, std::to_string(u));
      r.setText(RuleText::StartBit, "0");
      r.setText(RuleText::NumBits, "1");
      r.setText(RuleText::PosBit, std::to_string(10 * n + u));
      r.setFlag(RuleFlag::Enable, u != 2);
      gw[n].UpLinkRules().push_back(r);
      gw[n].DownLinkRules().push_back(r);
    }
  }
  return saved(gw);
}

// The text of device element n (1-based) of a file.
std::string device_element(const std::string& text, int n) {
  std::size_t at = 0;
  // Each search starts one past the previous hit, so the first begins at offset 1, and after n
  // searches the n-th device has been found.
  for (int i = 0; i < n && at != std::string::npos; ++i) at = text.find("<LoRaWAN_Device ", at + 1);
  if (at == std::string::npos) return {};
  // The element runs up to, but not including, its closing tag; a missing element gives an empty
  // string.
  return text.substr(at, text.find("</LoRaWAN_Device>", at) - at);
}

TEST(LoRaWANFile, EndNodeReadsEveryDeviceAndWritesTheOthersBackUnchanged) {
  // An attribute the editor does not know stays with its element.
  std::string text = four_devices();
  // The unknown attribute goes into device 3's opening tag, just before its DeviceEUI.
  text.insert(text.find(" DeviceEUI=\"70B3D57ED0041A03\""), " Extra=\"kept\"");
  DeviceList list;
  const LoRaWANLoad r = load_text(text, list, false);
  ASSERT_TRUE(r.ok) << r.error;
  // devices counts all four device elements read, although only record 1 is the node.
  EXPECT_EQ(r.devices, 4);
  EXPECT_EQ(list[1].UpLinkRules().size(), 1u);  // the node
  EXPECT_EQ(list[3].UpLinkRules().size(), 3u);  // read to be checked
  // The save reproduces the file exactly, including the unknown attribute.
  EXPECT_EQ(saved(list, false), text);          // nothing lost, nothing moved

  // Editing the node rewrites the node only; the others stay byte for byte, whatever
  // the records behind them hold.
  list[1].DownLinkRules().push_back(list[1].DownLinkRules()[0]);
  list[1].DownLinkRules().back().setText(RuleText::Mnemonic, "new");
  // Emptying record 3 leaves device 3's element unchanged, since devices after the node are
  // written back as they were read.
  list[3] = TDeviceLoRa{};
  const std::string edited = saved(list, false);
  EXPECT_NE(device_element(edited, 1), device_element(text, 1));
  EXPECT_NE(device_element(edited, 1).find("Mnemonic=\"new\""), std::string::npos);
  for (int n = 2; n <= 4; ++n) EXPECT_EQ(device_element(edited, n), device_element(text, n)) << n;
  // Neither file has a fifth device, so both sides are empty strings.
  EXPECT_EQ(device_element(edited, 5), device_element(text, 5));  // both: none

  // White space alone beside elements is layout, however it is written (here as a
  // character reference, which a read keeps as a text): the elements come back without
  // it, and the next read and save give the same bytes. An element holding only white
  // space keeps it.
  {
    std::string spaced = text;
    // "&#10;" before device 3's downlink list and "&#9;&#32;" before device 4's first rule are
    // text made only of white space. The Note put into device 2 holds only white space and so
    // keeps it.
    spaced.insert(spaced.find("<LoRaWAN_DownLink_Rules", spaced.find("70B3D57ED0041A03")), "&#10;");
    spaced.insert(spaced.find("<Rule ", spaced.find("70B3D57ED0041A04")), "&#9;&#32;");
    const std::string kept = "<Note>&#10;</Note>";
    spaced.insert(spaced.find("<LoRaWAN_Rules>", spaced.find("70B3D57ED0041A02")), kept);
    DeviceList first, second;
    ASSERT_TRUE(load_text(spaced, first, false).ok);
    const std::string once = saved(first, false);
    ASSERT_TRUE(load_text(once, second, false).ok);
    EXPECT_EQ(saved(second, false), once);
    std::string expected = text;
    expected.insert(expected.find("<LoRaWAN_Rules>", expected.find("70B3D57ED0041A02")),
                    "<Note>\n</Note>\n\t\t\t");
    // The white space between elements is gone. The Note comes back with its newline written out,
    // followed by the indentation of the line after it.
    EXPECT_EQ(once, expected);
  }

  // A copy of the list keeps them too; a reset forgets them.
  const DeviceList copy = list;
  // The copy is taken after the edit, so it must save exactly as edited.
  EXPECT_EQ(saved(copy, false), edited);
  list.reset();
  // After reset even record 1 is empty, so no device element is written at all.
  EXPECT_EQ(saved(list, false).find("<LoRaWAN_Device "), std::string::npos);

  // Beyond the node only rules must be complete (the compiler takes nothing else).
  const std::string dev = std::string(kDevice2Attrs);
  // In end-node mode device 2 without Mnemonic is accepted, while a rule missing Port still fails
  // and the 1001-device limit still holds.
  EXPECT_TRUE(load_text(gateway_xml(device_xml(dev, kUp) + device_xml(without(dev, "Mnemonic"), kUp)),
                        list, false)
                  .ok);
  EXPECT_EQ(load_text(gateway_xml(device_xml(dev) + device_xml(dev, without(kUp, "Port"))), list, false)
                .error,
            "LoRaWAN_Gateway.xml: device 2, uplink rule 1: attribute Port is missing");
  EXPECT_FALSE(load_text(gateway_xml(repeat(device_xml(dev), 1001)), list, false).ok);

  // No file, or no device in it: record 1 gets the placeholder so its rules are saved.
  for (const char* text : {"", "<LoRaWAN_Gateway><LoRaWAN_Devices_List/></LoRaWAN_Gateway>"}) {
    // An empty text means no file is written; the other text is a file whose device list is empty.
    TempDir dir;
    if (*text) write_file(dir.file("LoRaWAN_Gateway.xml"), text);
    list.reset();
    const LoRaWANLoad r = load_lorawan_gateway(dir.file("LoRaWAN_Gateway.xml"), false, list);
    // missing is set only when the file does not exist.
    EXPECT_EQ(r.missing, *text == '\0');
    // Record 1 gets this placeholder EUI and no rules, so rules added for the node have a device
    // to be saved under.
    EXPECT_EQ(list[1].DeviceEUI(), "0001020304050607");
    EXPECT_EQ(list[1].UpLinkRules().size(), 0u);
    list.reset();
    // In gateway mode the missing file does not load ok, while the file with an empty list does.
    EXPECT_TRUE(load_lorawan_gateway(dir.file("LoRaWAN_Gateway.xml"), true, list).ok == (*text != '\0'));
    EXPECT_FALSE(list[1].isDevice());  // a gateway gets no placeholder
  }
}

TEST(LoRaWANFileCheck, EndNodeJudgesTheRulesOfEveryDevice) {
  std::string text = four_devices();
  // Device 3's uplink rule 3 (enabled) moves past the end of the memory.
  const std::string rule = "PositionBit=\"33\"";
  // Device 3's uplink rule 3 is the first in the file with PositionBit 33, so only it changes; its
  // downlink twin keeps 33.
  text.replace(text.find(rule), rule.size(), "PositionBit=\"1536\"");
  TempDir dir;
  write_file(dir.file("LoRaWAN_Gateway.xml"), text);
  // With ParGen.xml set to End Node, the check runs in end-node mode and judges the rules of every
  // device, not only record 1.
  write_file(dir.file("ParGen.xml"), "<Par_Gen><LoRaWAN_Mode>End Node</LoRaWAN_Mode></Par_Gen>");
  const LoRaWANFileCheck c = check_lorawan_file(dir.path());
  ASSERT_TRUE(c.readable) << c.error;
  ASSERT_TRUE(c.failure);
  // The expected arguments are device 3, rule 3 and 1535. Only one failure occurs, so the
  // unchanged downlink twin passes.
  EXPECT_EQ(c.failure->message.index, 5506);
  EXPECT_EQ(c.failure->message.args, (std::vector<std::int64_t>{3, 3, 1535}));
  EXPECT_EQ(c.failures.size(), 1u);

  // The window's OK judges the same records.
  DeviceList list;
  ASSERT_TRUE(load_lorawan_gateway(dir.file("LoRaWAN_Gateway.xml"), false, list).ok);
  // Check_Data on the same records in end-node mode gives the same arguments, so the command and
  // the window agree.
  EXPECT_EQ(Check_Data(list, false)->message.args, c.failure->message.args);
}

// The file check judges what the compiler reads: an enabled rule or gateway device
// element that holds nothing is compiled, so it fails as missing its key; disabled ones
// are not read.
TEST(LoRaWANFileCheck, EmptyElementsTheCompilerReads) {
  // No ParGen.xml is written, so these checks run in gateway mode.
  const std::string dev = std::string(kDevice2Attrs);
  // The DeviceEUI is a single blank, so this device is enabled but holds no data.
  const std::string emptyDev =
      R"(Enable="Y" DeviceEUI=" " JoinEUI="" DeviceName="" ActivationMethod="" NetworkSessionKey="" )"
      R"(ApplicationSessionKey="" ApplicationKey="" DeviceAddress="" Mnemonic="")";
  const std::string emptyUp =
      R"(<Rule Enable="Y" Port="" StartBit="" NumberBits="" PositionBit="" Mnemonic=""/>)";
  const std::string offUp =
      R"(<Rule Enable="N" Port="" StartBit="" NumberBits="" PositionBit="" Mnemonic=""/>)";
  struct Case {
    const char* name;
    std::string xml;
    int index;  // -1: passes
    std::vector<std::int64_t> args;
  };
  // emptyDev.substr(10) drops the ten characters of Enable="Y", so the last case is the same empty
  // device behind Enable="N".
  const Case cases[] = {
      {"disabled empty rule", gateway_xml(device_xml(dev, offUp + kUp)), -1, {}},
      {"enabled empty rule", gateway_xml(device_xml(dev, kUp + emptyUp)), 3002, {1, 2}},
      {"enabled empty device", gateway_xml(device_xml(dev) + device_xml(emptyDev)), 3004, {2}},
      {"disabled empty device", gateway_xml(device_xml(dev) + device_xml("Enable=\"N\"" + emptyDev.substr(10))),
       -1, {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir.file("LoRaWAN_Gateway.xml"), c.xml);
    const LoRaWANFileCheck r = check_lorawan_file(dir.path());
    ASSERT_TRUE(r.readable) << c.name << ": " << r.error;
    // A pass, with no failure, is recorded as -1.
    EXPECT_EQ(r.failure ? r.failure->message.index : -1, c.index) << c.name;
    if (r.failure) {
      EXPECT_EQ(r.failure->message.args, c.args) << c.name;
    }
  }
}

// The mode is end node only when LoRaWAN_Mode equals "End Node" ignoring case but not blanks. A
// missing or damaged file, or any other text, means gateway. The band comes from LoRaWAN_RF_Band
// and is empty when absent.
TEST(LoRaWANSettings, ModeAndBandFromTheParameterFile) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    bool gateway;
    const char* band;
  };
  const Case cases[] = {
      {"no file", nullptr, true, ""},
      {"damaged", "<Par_Gen><LoRaWAN_Mode>End Node</Par_Gen>", true, ""},
      {"gateway", "<Par_Gen><LoRaWAN_Mode>Gateway</LoRaWAN_Mode></Par_Gen>", true, ""},
      {"end node, any case",
       "<Par_Gen><LoRaWAN_Mode>end NODE</LoRaWAN_Mode><LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band></Par_Gen>",
       false, "US915"},
      {"compared without trimming", "<Par_Gen><LoRaWAN_Mode>End Node </LoRaWAN_Mode></Par_Gen>", true, ""},
      {"past a declaration and a comment",
       "<?xml version=\"1.0\"?><!-- c --><Par_Gen><LoRaWAN_Mode>END NODE</LoRaWAN_Mode></Par_Gen>",
       false, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.text) write_file(dir.file("ParGen.xml"), c.text);
    const LoRaWANSettings s = read_lorawan_settings(dir.file("ParGen.xml"));
    EXPECT_EQ(s.gatewayMode, c.gateway) << c.name;
    // Is_a_Master must agree with gatewayMode in every case.
    EXPECT_EQ(Is_a_Master(dir.file("ParGen.xml")), c.gateway) << c.name;
    EXPECT_EQ(s.band, c.band) << c.name;
  }
}

// code stays -1 unless the run provides an exit code.
struct CheckRun {
  std::string out;
  int code = -1;
};

CheckRun run_check(const std::filesystem::path& dir) {
  // Runs the built tq520 program as "tq520 check <dir>" and keeps its output and exit code.
  const auto run = test::run_program(test::built_program("tq520"), {"check", dir.string()});
  return {run.out, run.exitCode};
}

std::string line_of(const std::string& out, const std::string& file) {
  const auto at = out.find(file + ": ");
  if (at == std::string::npos) return {};
  return out.substr(at, out.find('\n', at) + 1 - at);
}

// The exit code follows the LoRaWAN line: 0 for OK, 1 for a failed check, 2 for a file that cannot
// be read. A missing file counts as OK. End-node mode accepts an empty device address because only
// rules are checked there.
TEST(LoRaWANCheckCommand, SecondLineLoadedAndCheckedAsTheDialogDoes) {
  const std::string dev = std::string(kDevice2Attrs);
  const std::string endNode = "<Par_Gen><LoRaWAN_Mode>END NODE</LoRaWAN_Mode></Par_Gen>";
  struct Case {
    const char* name;
    std::string parGen, lora;  // empty: no file
    std::string line;
    int code;
  };
  const Case cases[] = {
      {"no file", "", "", "LoRaWAN_Gateway.xml: OK\n", 0},
      {"valid", "", kWritten, "LoRaWAN_Gateway.xml: OK\n", 0},
      {"failing device", "", gateway_xml(device_xml(dev) + device_xml(dev, "", "") +
                                         device_xml(std::string(dev).replace(dev.find("260B4C7E"), 8, "260B4C7"))),
       "LoRaWAN_Gateway.xml: Error Device 3!! Device Address must have 4 bytes (8 characters)\n", 1},
      {"failing rule with its values", "",
       gateway_xml(device_xml(dev, kUp + std::string(kUp).replace(kUp.find("NumberBits=\"1\""), 14,
                                                                   "NumberBits=\"1537\""))),
       "LoRaWAN_Gateway.xml: Error Device 1, UpLink Rule 2!! Number Bytes must be between 1 and 1536\n", 1},
      {"end node checks only the rules", endNode,
       gateway_xml(device_xml(std::string(dev).replace(dev.find("260B4C7E"), 8, ""))),
       "LoRaWAN_Gateway.xml: OK\n", 0},
      {"damaged", "", "<LoRaWAN_Gateway>\n<LoRaWAN_Devices_List>",
       "LoRaWAN_Gateway.xml: error: Start-end tags mismatch at line 2, column 22\n", 2},
      {"structure", "", gateway_xml("<LoRaWAN_Device " + dev + "/>"),
       "LoRaWAN_Gateway.xml: error: device 1: LoRaWAN_Rules is missing\n", 2},
  };
  // The failing-device case shortens device 3's address from 8 to 7 characters. The rule case
  // replaces the 14 characters of NumberBits="1" with NumberBits="1537", one above the 1536 named
  // in the message.
  for (const Case& c : cases) {
    TempDir dir;
    if (!c.parGen.empty()) write_file(dir.file("ParGen.xml"), c.parGen);
    if (!c.lora.empty()) write_file(dir.file("LoRaWAN_Gateway.xml"), c.lora);
    const CheckRun r = run_check(dir.path());
    // The LoRaWAN line comes right after the ParGen.xml line.
    const auto second = r.out.find('\n') + 1;
    // The second line starts just after the first newline. rfind from position 0 tests whether the
    // first line begins with "ParGen.xml: ".
    EXPECT_EQ(r.out.substr(0, second).rfind("ParGen.xml: ", 0), 0u) << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.substr(second, c.line.size()), c.line) << c.name << "\n" << r.out;
    EXPECT_EQ(line_of(r.out, "LoRaWAN_Gateway.xml"), c.line) << c.name;
    EXPECT_EQ(r.code, c.code) << c.name;
  }
}

}  // namespace
}  // namespace tq520
