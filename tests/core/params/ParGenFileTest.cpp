/*
 * Exercises the parameter file round trip: load_par_gen reads XML into a ParGenLoad holding the
 * values plus ok, missing, rootNotFirst and error, save_par_gen writes values back, and
 * keep_damaged_copy keeps a .bak copy. Loading starts from defaults and lets each known element
 * replace its own field. Fields with a control are normalised on load through case-insensitive
 * name matching, range checks on indexes and strict flags, while fields without one are kept
 * exactly as read. A missing, damaged or declaration-first file yields the defaults. Saving writes
 * the root first, one comment after it, and the 90 elements in field_defs order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <pugixml.hpp>

#include "core/params/ParGen.hpp"
#include "core/params/Region.hpp"
#include "core/util/FileUtil.hpp"
#include "support/TempDir.hpp"

namespace tq520 {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// Wraps the element text in the root element the loader expects.
std::string par_gen(const std::string& body) { return "<Par_Gen>" + body + "</Par_Gen>"; }

// Writes the text as ParGen.xml in the temporary folder and loads it back; a failed load is
// recorded but its values are still returned, so the caller can go on comparing.
ParGen load_text(const TempDir& dir, const std::string& xml) {
  write_file(dir.file("ParGen.xml"), xml);
  const ParGenLoad r = load_par_gen(dir.file("ParGen.xml"));
  EXPECT_TRUE(r.ok) << r.error;
  return r.values;
}

// With no file, ok is false, missing is true and error is empty, which tells a new project apart
// from a damaged file; the values are the defaults listed below.
TEST(ParGenFile, MissingFileGivesTheDefaultsOfANewProject) {
  TempDir dir;
  const ParGenLoad r = load_par_gen(dir.file("ParGen.xml"));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.missing);
  EXPECT_TRUE(r.error.empty());
  const ParGen& v = r.values;
  EXPECT_EQ(v[P::Select_Device], "0");
  EXPECT_EQ(v[P::Eth_Conn_Device_Name], "");
  EXPECT_EQ(v[P::Eth_Conn_DHCP_Cable], "0");
  EXPECT_EQ(v[P::Eth_Conn_DHCP_WiFi], "0");
  EXPECT_EQ(v[P::Eth_Conn_Enable_DNS], "0");
  // Adding an offset to a field steps through consecutive fields, so DNS1 + i reaches the four
  // byte fields of each DNS address.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[P::Eth_Conn_Primary_DNS1 + i], "8");
    EXPECT_EQ(v[P::Eth_Conn_Secondary_DNS1 + i], "8");
  }
  EXPECT_EQ(v[P::LoRaWAN_Mode], "Gateway");
  EXPECT_EQ(v[P::LoRaWAN_RF_Band], "EU868");
  EXPECT_EQ(v[P::LoRaWAN_Network_Type], "Private");
  EXPECT_EQ(v[P::LoRaWAN_Diagostic_Position], "0");
  EXPECT_EQ(v[P::LoRaWAN_RX2_Datarate], "SF12BW125");
  EXPECT_EQ(v[P::LoRaWAN_DataRate], "0 -\tLoRa: SF12/125kHz 250 [bit/s]");
  EXPECT_EQ(v[P::LoRaWAN_Frequency_Sub_Band], "1");
  EXPECT_EQ(v[P::LoRaWAN_Server_Port_Up], "1780");
  EXPECT_EQ(v[P::LoRaWAN_Server_Port_Down], "1780");
  EXPECT_EQ(v[P::LoRaWAN_KeepAlive_Interval], "10");
  EXPECT_EQ(v[P::LoRaWAN_Class], "A");
  // Twelve consecutive Modbus fields hold the address, mask and gateway bytes, four of each.
  const char* modbus[] = {"192", "168", "0", "5", "255", "255", "255", "0", "192", "168", "0", "1"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(v[P::Modbus_TCP_Master_IP1 + i], modbus[i]) << i;
  EXPECT_EQ(v[P::Modbus_TCP_Master_EN_GAT], "0");
  EXPECT_EQ(v[P::Modbus_TCP_Master_TimeOut], "1000");
  EXPECT_EQ(v[P::Modbus_TCP_Master_Cyclic], "100");
  EXPECT_EQ(v[P::WiFi_Type], "0");
  const char* wifi[] = {"192", "168", "0", "100", "255", "255", "255", "0"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[P::WiFi_IP1 + i], wifi[i]) << i;
  EXPECT_EQ(v[P::WiFi_EN_Gateway], "0");
  EXPECT_EQ(v[P::WiFi_GAT4], "1");
  EXPECT_EQ(v[P::WiFi_IP2_IP4], "110");
  EXPECT_EQ(v[P::WiFi_SSID], "");
  EXPECT_EQ(v[P::WiFi_PWD], "");
  EXPECT_EQ(v[P::WiFi_Secure_Type], "0");
  EXPECT_EQ(v[P::WiFi_EN_DHCP], "0");
  const char* dhcp[] = {"192", "168", "0", "200", "255", "255", "255", "0"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[P::WiFi_DHCP_First_IP1 + i], dhcp[i]) << i;
  EXPECT_EQ(v[P::WiFi_Lease_Time], "86400");
  EXPECT_EQ(v[P::WiFi_Max_Client], "0");
  EXPECT_EQ(v[P::WiFi_Channel], "1");
}

// Only some elements are present: each one is read independently of the others, and every absent
// field keeps its default.
TEST(ParGenFile, EachElementIsReadOnItsOwn) {
  TempDir dir;
  const ParGen v = load_text(
      dir, par_gen("<LoRaWAN_Mode>End Node</LoRaWAN_Mode>"
                   "<LoRaWAN_RF_Band>us915</LoRaWAN_RF_Band>"
                   "<LoRaWAN_Frequency_Sub_Band>5</LoRaWAN_Frequency_Sub_Band>"
                   "<Modbus_TCP_Master_IP4> 7x</Modbus_TCP_Master_IP4>"
                   "<LoRaWAN_Join_EUI>00a1b2c3d4e5f6ff</LoRaWAN_Join_EUI>"
                   "<WiFi_PWD>   </WiFi_PWD><WiFi_SSID> net </WiFi_SSID>"));
  EXPECT_EQ(v[P::LoRaWAN_Mode], "End Node");
  EXPECT_EQ(v[P::LoRaWAN_RF_Band], "US915");  // matched without regard to case
  // With no RX2 element in the file, RX2 comes out as SF12BW500, the first entry of the US915
  // list, rather than the EU868 default.
  EXPECT_EQ(v[P::LoRaWAN_RX2_Datarate], "SF12BW500");
  EXPECT_EQ(v[P::LoRaWAN_Frequency_Sub_Band], "5");
  // Octets are stored as text, so bad bytes are left for Controllo_Dati to report.
  EXPECT_EQ(v[P::Modbus_TCP_Master_IP4], " 7x");  // octets load unchecked
  EXPECT_EQ(v[P::LoRaWAN_Join_EUI], "00a1b2c3d4e5f6ff");  // no control: kept as read
  EXPECT_EQ(v[P::WiFi_PWD], "   ");  // a text of blanks is a text, as the compiler reads it
  EXPECT_EQ(v[P::WiFi_SSID], " net ");
  EXPECT_EQ(v[P::Modbus_TCP_Master_IP1], "192");  // missing: default
  EXPECT_EQ(v[P::WiFi_Lease_Time], "86400");
}

// Each row writes one element alone and reads back its loaded text. Indexes are read as numbers
// and replaced by the default when outside the offered range, as with Select_Device 2 or channel
// 12. Flags differ: Eth_Conn_DHCP_Cable needs exactly "1", while WiFi_EN_DHCP accepts "01" because
// it reads the number 1.
TEST(ParGenFile, IndexesAndFlagsByEncoding) {
  struct Case {
    const char* element;
    const char* stored;
    P field;
    const char* loaded;
  };
  const Case cases[] = {
      {"Select_Device", "1", P::Select_Device, "1"},
      {"Select_Device", "abc", P::Select_Device, "0"},
      {"Select_Device", "2", P::Select_Device, "0"},  // not offered: default
      {"WiFi_Channel", "x", P::WiFi_Channel, "1"},    // not a number counts as channel 1
      {"WiFi_Channel", "0", P::WiFi_Channel, "0"},
      {"WiFi_Channel", "11", P::WiFi_Channel, "11"},
      {"WiFi_Channel", "12", P::WiFi_Channel, "1"},
      {"WiFi_Max_Client", "9", P::WiFi_Max_Client, "9"},
      {"WiFi_Secure_Type", "-1", P::WiFi_Secure_Type, "0"},
      {"WiFi_Secure_Type", " 2", P::WiFi_Secure_Type, "2"},
      {"Eth_Conn_DHCP_Cable", "1", P::Eth_Conn_DHCP_Cable, "1"},
      {"Eth_Conn_DHCP_Cable", "01", P::Eth_Conn_DHCP_Cable, "0"},  // exactly "1"
      {"Modbus_TCP_Master_EN_GAT", "true", P::Modbus_TCP_Master_EN_GAT, "0"},
      {"WiFi_EN_DHCP", "01", P::WiFi_EN_DHCP, "1"},  // the number 1
      {"WiFi_EN_Gateway", "2", P::WiFi_EN_Gateway, "0"},
      {"WiFi_IP2_EN_Gateway", "+1", P::WiFi_IP2_EN_Gateway, "+1"},  // no control: as read
      {"LoRaWAN_Network_Type", "PUBLIC", P::LoRaWAN_Network_Type, "Public"},
      {"LoRaWAN_Network_Type", "Hybrid", P::LoRaWAN_Network_Type, ""},
      {"LoRaWAN_Activation_Method", "over-the-air activation [otaa]",
       P::LoRaWAN_Activation_Method, "over-the-air activation [otaa]"},
  };
  // A fresh folder per row keeps each load apart from the file written for the previous row.
  for (const Case& c : cases) {
    TempDir dir;
    const ParGen v = load_text(
        dir, par_gen(std::string("<") + c.element + ">" + c.stored + "</" + c.element + ">"));
    EXPECT_EQ(v[c.field], c.loaded) << c.element << " = '" << c.stored << "'";
  }
}

// A file whose first node is the XML declaration loads as defaults and sets rootNotFirst, even
// though the root behind it is well formed.
TEST(ParGenFile, AFileThatStartsWithADeclarationLoadsAsDefaults) {
  TempDir dir;
  const ParGen v = load_text(
      dir, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
               par_gen("<Select_Device>1</Select_Device><WiFi_SSID>net</WiFi_SSID>"));
  EXPECT_EQ(v, ParGen());
  // The file is loaded again to read the flag, because load_text returns only the values.
  EXPECT_TRUE(load_par_gen(dir.file("ParGen.xml")).rootNotFirst);

  // Blank lines before the root are no node: the root is still the first one.
  const ParGen blanks =
      load_text(dir, "\r\n \n" + par_gen("<Select_Device>1</Select_Device>") + "\n");
  EXPECT_EQ(blanks[P::Select_Device], "1");
  EXPECT_FALSE(load_par_gen(dir.file("ParGen.xml")).rootNotFirst);
}

TEST(ParGenFile, ADamagedFileReportsLineAndColumnAndGivesDefaults) {
  TempDir dir;
  write_file(dir.file("ParGen.xml"), "<Par_Gen>\n<WiFi_SSID>net</WiFi_SSID>\n<Select_Device>1</Sel");
  const ParGenLoad r = load_par_gen(dir.file("ParGen.xml"));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.missing);
  EXPECT_NE(r.error.find("line 3"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("column"), std::string::npos) << r.error;
  EXPECT_EQ(r.values, ParGen());

  // The damaged file is kept beside it before anything overwrites it.
  std::string error;
  // The copy goes to ParGen.xml.bak with the same bytes, and error is filled if the copy fails.
  ASSERT_TRUE(keep_damaged_copy(dir.file("ParGen.xml"), &error)) << error;
  EXPECT_EQ(read_file(dir.file("ParGen.xml.bak")), read_file(dir.file("ParGen.xml")));
}

// An unknown element and an escaped ampersand are loaded and saved to check the saved layout.
TEST(ParGenFile, SaveWritesRootCommentAndTheNinetyElementsInOrder) {
  TempDir dir;
  const ParGen v = load_text(
      dir, par_gen("<Old_Element>x</Old_Element><LoRaWAN_Mode>End Node</LoRaWAN_Mode>"
                   "<WiFi_SSID>a&amp;b</WiFi_SSID>"));
  std::string error;
  ASSERT_TRUE(save_par_gen(v, dir.file("ParGen.xml"), &error)) << error;

  const std::string text = read_file(dir.file("ParGen.xml"));
  // rfind at position 0 is a starts-with test: the root must be the first text, with no
  // declaration before it.
  EXPECT_EQ(text.rfind("<Par_Gen>", 0), 0u) << "no declaration, root first";

  pugi::xml_document doc;
  // Comments and declarations are only kept when these parse flags are given, so without them the
  // comment after the root would not be seen.
  ASSERT_TRUE(doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_comments |
                                                pugi::parse_declaration));
  pugi::xml_node root = doc.first_child();
  ASSERT_STREQ(root.name(), "Par_Gen");
  pugi::xml_node comment = root.next_sibling();
  ASSERT_EQ(comment.type(), pugi::node_comment);
  EXPECT_STREQ(comment.value(), "SW_VERSION = 1.000");
  // The comment must be the last top-level node.
  EXPECT_FALSE(comment.next_sibling());

  int i = 0;
  // Children are compared in order with field_defs at the same index; ASSERT_LT stops before
  // indexing past kParGenCount if extra elements appear.
  for (pugi::xml_node el = root.first_child(); el; el = el.next_sibling(), ++i) {
    ASSERT_LT(i, kParGenCount);
    EXPECT_STREQ(el.name(), field_defs()[static_cast<std::size_t>(i)].element);
    EXPECT_FALSE(el.first_attribute());
  }
  EXPECT_EQ(i, 90);
  // Unknown elements read from the file are dropped on save.
  EXPECT_FALSE(root.child("Old_Element"));
  EXPECT_STREQ(root.child("LoRaWAN_Mode").text().get(), "End Node");
  // The input's &amp; is read as a single ampersand and comes back as one, so the save escapes it
  // again.
  EXPECT_STREQ(root.child("WiFi_SSID").text().get(), "a&b");
  // Elements absent from the input are still written, holding their default.
  EXPECT_STREQ(root.child("LoRaWAN_Diagostic_Position").text().get(), "0");
}

// Every element holds a value that differs from its default, so a load that skipped any element
// would fail the inequality check below, and the save must give each value back unchanged.
TEST(ParGenFile, LoadAndSaveWithoutChangesReproducesEveryElement) {
  // A file where no element holds its default.
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"Select_Device", "1"}, {"Eth_Conn_Device_Name", "gw-north <1>"},
      {"Eth_Conn_DHCP_Cable", "1"}, {"Eth_Conn_DHCP_WiFi", "1"}, {"Eth_Conn_Enable_DNS", "1"},
      {"Eth_Conn_Primary_DNS1", "1"}, {"Eth_Conn_Primary_DNS2", "1"},
      {"Eth_Conn_Primary_DNS3", "1"}, {"Eth_Conn_Primary_DNS4", "1"},
      {"Eth_Conn_Secondary_DNS1", "9"}, {"Eth_Conn_Secondary_DNS2", "9"},
      {"Eth_Conn_Secondary_DNS3", "9"}, {"Eth_Conn_Secondary_DNS4", "09"},
      {"LoRaWAN_Mode", "Gateway"}, {"LoRaWAN_RF_Band", "US915"},
      {"LoRaWAN_Server_Address", "lns.example.org"}, {"LoRaWAN_Server_Port_Up", "1700"},
      {"LoRaWAN_Server_Port_Down", "1701"}, {"LoRaWAN_KeepAlive_Interval", "30"},
      {"LoRaWAN_Network_Type", "Public"}, {"LoRaWAN_Adaptive_DataRate", "1"},
      {"LoRaWAN_DataRate", "10 - LoRa: SF10/500kHz 3900 [bit/s]"},
      {"LoRaWAN_Transmission_Type", "Confirmed"}, {"LoRaWAN_Join_EUI", "0011223344556677"},
      {"LoRaWAN_Activation_Method", "Over-the-Air Activation [OTAA]"},
      {"LoRaWAN_Device_Address", "26011BDA"},
      {"LoRaWAN_Network_Session_Key", "000102030405060708090A0B0C0D0E0F"},
      {"LoRaWAN_Application_Session_Key", "101112131415161718191A1B1C1D1E1F"},
      {"LoRaWAN_Application_Key", "202122232425262728292A2B2C2D2E2F"},
      {"LoRaWAN_Class", "C"}, {"LoRaWAN_Diagostic_Position", "1500"},
      {"LoRaWAN_RX2_Datarate", "SF9BW500"}, {"LoRaWAN_Frequency_Sub_Band", "2"},
      {"Modbus_TCP_Master_IP1", "10"}, {"Modbus_TCP_Master_IP2", "1"},
      {"Modbus_TCP_Master_IP3", "2"}, {"Modbus_TCP_Master_IP4", "3"},
      {"Modbus_TCP_Master_SM1", "254"}, {"Modbus_TCP_Master_SM2", "0"},
      {"Modbus_TCP_Master_SM3", "0"}, {"Modbus_TCP_Master_SM4", "128"},
      {"Modbus_TCP_Master_GAT1", "10"}, {"Modbus_TCP_Master_GAT2", "1"},
      {"Modbus_TCP_Master_GAT3", "2"}, {"Modbus_TCP_Master_GAT4", "254"},
      {"Modbus_TCP_Master_EN_GAT", "1"}, {"Modbus_TCP_Master_TimeOut", "250"},
      {"Modbus_TCP_Master_Cyclic", "5"}, {"WiFi_Type", "1"},
      {"WiFi_IP1", "172"}, {"WiFi_IP2", "16"}, {"WiFi_IP3", "7"}, {"WiFi_IP4", "2"},
      {"WiFi_SM1", "254"}, {"WiFi_SM2", "254"}, {"WiFi_SM3", "0"}, {"WiFi_SM4", "128"},
      {"WiFi_EN_Gateway", "1"},
      {"WiFi_GAT1", "172"}, {"WiFi_GAT2", "16"}, {"WiFi_GAT3", "7"}, {"WiFi_GAT4", "254"},
      {"WiFi_IP2_IP1", "172"}, {"WiFi_IP2_IP2", "16"}, {"WiFi_IP2_IP3", "7"},
      {"WiFi_IP2_IP4", "3"}, {"WiFi_IP2_SM1", "254"}, {"WiFi_IP2_SM2", "254"},
      {"WiFi_IP2_SM3", "0"}, {"WiFi_IP2_SM4", "128"}, {"WiFi_IP2_EN_Gateway", "1"},
      {"WiFi_IP2_GAT1", "172"}, {"WiFi_IP2_GAT2", "16"}, {"WiFi_IP2_GAT3", "7"},
      {"WiFi_IP2_GAT4", "253"}, {"WiFi_SSID", "plant floor"}, {"WiFi_PWD", "s3cr&t"},
      {"WiFi_Secure_Type", "2"}, {"WiFi_EN_DHCP", "1"},
      {"WiFi_DHCP_First_IP1", "172"}, {"WiFi_DHCP_First_IP2", "16"},
      {"WiFi_DHCP_First_IP3", "7"}, {"WiFi_DHCP_First_IP4", "50"},
      {"WiFi_DHCP_SM1", "254"}, {"WiFi_DHCP_SM2", "254"}, {"WiFi_DHCP_SM3", "0"},
      {"WiFi_DHCP_SM4", "128"}, {"WiFi_Lease_Time", "3600"}, {"WiFi_Max_Client", "9"},
      {"WiFi_Channel", "11"}};
  // Guards that the table covers all 90 fields, since the loop below pairs stored with fields by
  // position.
  ASSERT_EQ(stored.size(), 90u);

  pugi::xml_document in;
  pugi::xml_node root = in.append_child("Par_Gen");
  in.append_child(pugi::node_comment).set_value("SW_VERSION = 1.000");
  for (const auto& [name, value] : stored) root.append_child(name.c_str()).text().set(value.c_str());
  TempDir dir;
  // Indented output with no declaration keeps the root as the first node, as the loader requires.
  in.save_file(dir.file("ParGen.xml").c_str(), "\t", pugi::format_indent | pugi::format_no_declaration);

  const ParGenLoad r = load_par_gen(dir.file("ParGen.xml"));
  ASSERT_TRUE(r.ok) << r.error;
  const ParGen defaults;
  for (int i = 0; i < kParGenCount; ++i) {
    // LoRaWAN_Mode is skipped because its stored value, Gateway, equals the default.
    if (stored[static_cast<std::size_t>(i)].first != "LoRaWAN_Mode") {
      // Comparing by index relies on stored listing the elements in field order.
      EXPECT_NE(r.values.values[static_cast<std::size_t>(i)], defaults.values[static_cast<std::size_t>(i)])
          << stored[static_cast<std::size_t>(i)].first << " should not be a default here";
    }
  }

  // Called without the error argument, which the call shows can be left out.
  ASSERT_TRUE(save_par_gen(r.values, dir.file("Again.xml")));
  pugi::xml_document out;
  ASSERT_TRUE(out.load_file(dir.file("Again.xml").c_str()));
  for (const auto& [name, value] : stored)
    EXPECT_EQ(std::string(out.first_child().child(name.c_str()).text().get()), value) << name;
}

// The values without a control (the mode, the end-node radio settings, the second
// Wi-Fi block) go back to the file as it holds them: a save of an end-node
// configuration keeps it an end node with the settings its compiler reads.
TEST(ParGenFile, ValuesWithoutAControlGoBackAsTheFileHoldsThem) {
  // Values that a control would reject or rewrite: lower case, leading blanks, an octet of 300, a
  // rate text outside the band's list and an empty activation method.
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"LoRaWAN_Mode", "End Node"},
      {"LoRaWAN_Adaptive_DataRate", "01"},
      {"LoRaWAN_DataRate", "9 - not a rate of EU868"},
      {"LoRaWAN_Transmission_Type", "confirmed"},
      {"LoRaWAN_Join_EUI", "70b3d57ed0000001"},
      {"LoRaWAN_Activation_Method", ""},
      {"LoRaWAN_Device_Address", " 26011bda"},
      {"LoRaWAN_Network_Session_Key", "000102030405060708090a0b0c0d0e0f"},
      {"LoRaWAN_Application_Session_Key", "x"},
      {"LoRaWAN_Application_Key", "202122232425262728292A2B2C2D2E2F"},
      {"LoRaWAN_Class", "c"},
      {"WiFi_IP2_EN_Gateway", "+1"},
      {"WiFi_IP2_IP4", "300"},
  };
  std::string body;
  for (const auto& [name, value] : stored) body += "<" + name + ">" + value + "</" + name + ">";
  TempDir dir;
  const ParGen v = load_text(dir, par_gen(body));
  for (const auto& [name, value] : stored) {
    const auto def = std::find_if(field_defs().begin(), field_defs().end(),
                                  [&](const FieldDef& f) { return name == f.element; });
    ASSERT_NE(def, field_defs().end()) << name;
    EXPECT_EQ(v.values[static_cast<std::size_t>(def - field_defs().begin())], value) << name;
  }
  ASSERT_TRUE(save_par_gen(v, dir.file("Again.xml")));
  pugi::xml_document out;
  // parse_ws_pcdata_single keeps whitespace-only text of a lone child as data instead of dropping
  // it.
  ASSERT_TRUE(out.load_file(dir.file("Again.xml").c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single));
  for (const auto& [name, value] : stored)
    EXPECT_EQ(std::string(out.first_child().child(name.c_str()).text().get()), value) << name;

  // Missing, the mode is a gateway's.
  EXPECT_EQ(load_text(dir, par_gen(""))[P::LoRaWAN_Mode], "Gateway");
}

// Saving into a subfolder that does not exist returns false and fills error.
TEST(ParGenFile, SaveIntoAMissingFolderFailsWithAReason) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(save_par_gen(ParGen(), dir.path() / "gone" / "ParGen.xml", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tq520
