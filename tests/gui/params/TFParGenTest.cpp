/*
 * Tests the TFParGen dialog against a ParGen.xml in a temporary project directory, reaching its
 * child widgets by object name. The fixture builds an AppState with English texts and file slot 0
 * pointing at that file. It installs FakeBoxes, so messages and questions are recorded and
 * answered from boxes_.answer instead of being shown, and then creates the dialog. Each test shows
 * the dialog, which reloads the file. It then drives widgets with clicks, key presses or setters
 * and checks the widgets, the recorded messages, and what OK wrote, read back through saved().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <fstream>
#include <sstream>

#include <pugixml.hpp>

#include "core/app/AppState.hpp"
#include "core/image/Compiler.hpp"
#include "core/params/PanelLayout.hpp"
#include "core/text/TextTable.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "support/GuiApp.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"
#include "gui/params/CollapsiblePanel.hpp"
#include "gui/params/TFParGen.hpp"

namespace tq520 {
namespace {

namespace fs = std::filesystem;

using test::app;
using test::FakeBoxes;
using test::read_file;
using test::TempDir;
using test::write_file;

// Holds one dialog per test over a fresh temporary directory; the members are declared so that the
// directory exists before the state and dialog that use it.
class TFParGenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // app() comes before any widget is built.
    app();
    // Questions from the fake boxes are answered no unless a test changes this.
    boxes_.answer = false;
    // The English table gives the labels, titles and messages that the tests compare against
    // literally.
    Fill_English_Texts(state_.texts);
    state_.projectDir = dir_;
    // The same path file() returns, so saved() and write_file() work on the file the dialog loads
    // and writes.
    state_.files.paths[0] = dir_ / "ParGen.xml";
    setMessageBoxes(&boxes_);
    // Built last, after the texts, the path and the fake boxes are in place.
    dlg_ = std::make_unique<TFParGen>(state_, nullptr);
  }
  void TearDown() override {
    // The dialog goes first, while the fake boxes are still installed, and only then are they
    // removed.
    dlg_.reset();
    setMessageBoxes(nullptr);
  }

  fs::path file() const { return dir_ / "ParGen.xml"; }
  template <class W>
  W* get(const char* name) {
    // A name no child carries records a failure that names it, and nullptr is returned.
    W* w = dlg_->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QLineEdit* edit(const char* name) { return get<QLineEdit>(name); }
  QComboBox* combo(const char* name) { return get<QComboBox>(name); }
  QCheckBox* check(const char* name) { return get<QCheckBox>(name); }
  // isVisibleTo the dialog answers whether the widget would be visible when the dialog is, so a
  // hidden row or a collapsed panel counts as not shown even when the dialog itself is off screen.
  bool shown(QWidget* w) { return w->isVisibleTo(dlg_.get()); }
  std::string saved(const char* element) {
    pugi::xml_document doc;
    // Fails when OK wrote nothing; pugixml then yields an empty string for the element.
    EXPECT_TRUE(doc.load_file(file().c_str()));
    // Reads the text of the named element under the root; an absent element gives "".
    return doc.first_child().child(element).text().get();
  }

  TempDir tmp_;
  // A reference into tmp_, valid only because tmp_ is declared, and so constructed, before it.
  const fs::path& dir_ = tmp_.path();
  AppState state_;
  // Records each message and question the dialog raises; answer decides what questions return.
  FakeBoxes boxes_;
  // Declared last, so it would also be destroyed first; TearDown resets it explicitly anyway.
  std::unique_ptr<TFParGen> dlg_;
};

TEST_F(TFParGenTest, ANewProjectShowsTheDefaults) {
  dlg_->show();
  EXPECT_EQ(get<QLabel>("L_SW_Code")->text(), "SWTQ520");
  EXPECT_EQ(get<QLabel>("L_SW_Desc")->text(), "Set Communication Setting");
  EXPECT_EQ(dlg_->windowTitle(), "Set Communication");
  EXPECT_EQ(dlg_->panel(Panel::SelectDevice)->title(), "1. Select Device");
  EXPECT_EQ(dlg_->panel(Panel::WiFi)->title(), "5. Wi-Fi");
  EXPECT_EQ(combo("CB_Select_Device_Device")->currentText(), "Only Ethernet Cable");
  EXPECT_EQ(combo("CB_LoRaWAN_RF_Band")->currentText(), "EU868");
  EXPECT_EQ(combo("CB_LoRaWAN_RX2_Datarate")->currentText(), "SF12BW125");
  EXPECT_EQ(edit("E_ModbusTCPMaster_IP4")->text(), "5");
  EXPECT_EQ(edit("E_ModbusTCPMaster_TimeOut")->text(), "1000");
  EXPECT_EQ(combo("CB_WiFi2_Type")->currentText(), "Access Point");
  EXPECT_EQ(combo("CB_WiFi2_Channel")->currentText(), "1");
  EXPECT_EQ(combo("CB_WiFi2_Max_Client")->currentText(), "1");
  EXPECT_EQ(get<QCheckBox>("CB_ModbusTCPMaster_En_GAT")->toolTip(),
            "Enable/disable the Default Gateway");
  // With the default band EU868 the sub-band row is hidden, and the Wi-Fi IP2 row is hidden as
  // well.
  EXPECT_FALSE(shown(combo("CB_LoRaWAN_FreqSubBand")));
  EXPECT_FALSE(shown(edit("E_WiFi2_IP2_IP1")));
  // Loading the defaults on show does not count as an edit.
  EXPECT_FALSE(dlg_->changedFlag());
  EXPECT_TRUE(boxes_.errors().empty());
  // Opened and confirmed at once: the new file holds the defaults.
  get<QPushButton>("Btn_OK")->click();
  // With no file present, OK writes one holding the shown defaults.
  EXPECT_EQ(dlg_->result(), QDialog::Accepted);
  EXPECT_EQ(saved("LoRaWAN_RX2_Datarate"), "SF12BW125");
  EXPECT_EQ(saved("WiFi_Channel"), "1");
}

// The fields hold exactly what the file reader gives, so `tq520 check` (which checks the
// reader's values) answers as the dialog's OK does.
TEST_F(TFParGenTest, TheFieldsHoldWhatTheReaderReads) {
  // Three files with values in other letter case, padded with spaces, out of range, not numeric or
  // unknown to the lists; the test does not state what each becomes, only that the dialog shows
  // what the reader returned.
  const char* files[] = {
      "<Par_Gen><LoRaWAN_RF_Band>us915</LoRaWAN_RF_Band><LoRaWAN_RX2_Datarate>sf9bw500"
      "</LoRaWAN_RX2_Datarate><LoRaWAN_Frequency_Sub_Band>8</LoRaWAN_Frequency_Sub_Band>"
      "<LoRaWAN_DataRate>13 - LoRa: SF7/500kHz 21900 [bit/s]</LoRaWAN_DataRate></Par_Gen>",
      "<Par_Gen><LoRaWAN_RF_Band>KR920</LoRaWAN_RF_Band><LoRaWAN_Class>x</LoRaWAN_Class>"
      "<LoRaWAN_Network_Type>public</LoRaWAN_Network_Type><WiFi_PWD>  </WiFi_PWD>"
      "<Select_Device>7</Select_Device><WiFi_Channel>abc</WiFi_Channel>"
      "<WiFi_Max_Client>9</WiFi_Max_Client><WiFi_Type>1</WiFi_Type>"
      "<WiFi_EN_Gateway>+1</WiFi_EN_Gateway><Eth_Conn_DHCP_WiFi>yes</Eth_Conn_DHCP_WiFi>"
      "<Modbus_TCP_Master_IP1> 300 </Modbus_TCP_Master_IP1>"
      "<LoRaWAN_Device_Address>26ab01ff</LoRaWAN_Device_Address></Par_Gen>",
      "<Par_Gen><LoRaWAN_RF_Band>CN470</LoRaWAN_RF_Band><Select_Device>1</Select_Device>"
      "<WiFi_Secure_Type>3</WiFi_Secure_Type><WiFi_EN_DHCP>1</WiFi_EN_DHCP>"
      "<LoRaWAN_Activation_Method>OTAA</LoRaWAN_Activation_Method></Par_Gen>",
  };
  for (const char* text : files) {
    write_file(file(), text);
    // The reader's result is the reference every field is compared with.
    const ParGenLoad r = load_par_gen(file());
    ASSERT_TRUE(r.ok) << r.error;
    dlg_->show();
    // values() reads back from the controls what the show loaded into them.
    const ParGen shown = dlg_->values();
    for (int i = 0; i < kParGenCount; ++i)
      EXPECT_EQ(shown.values[static_cast<std::size_t>(i)], r.values.values[static_cast<std::size_t>(i)])
          << field_defs()[static_cast<std::size_t>(i)].element << " in " << text;
    // Hidden again so the next show reloads the next file.
    dlg_->hide();
  }
}

TEST_F(TFParGenTest, US915AddsTheSubBandRowAndRebuildsTheLists) {
  dlg_->show();
  // Height with the default band, which has no sub-band row.
  const int before = dlg_->panel(Panel::LoRaWAN)->height();
  // The sub-band is chosen before the band changes, to check that the choice survives the rebuild:
  // index 4 shows "5".
  combo("CB_LoRaWAN_FreqSubBand")->setCurrentIndex(4);
  // Index 1 is US915.
  combo("CB_LoRaWAN_RF_Band")->setCurrentIndex(1);
  EXPECT_TRUE(shown(combo("CB_LoRaWAN_FreqSubBand")));
  // 28 pixels is one row, the added sub-band row.
  EXPECT_EQ(dlg_->panel(Panel::LoRaWAN)->height(), before + 28);
  // US915's RX2 list has 6 entries and starts at SF12BW500.
  EXPECT_EQ(combo("CB_LoRaWAN_RX2_Datarate")->count(), 6);
  EXPECT_EQ(combo("CB_LoRaWAN_RX2_Datarate")->currentText(), "SF12BW500");
  EXPECT_EQ(combo("CB_LoRaWAN_FreqSubBand")->currentText(), "5");
  // The sub-band row sits directly below the RX2 row.
  EXPECT_EQ(combo("CB_LoRaWAN_FreqSubBand")->y(),
            combo("CB_LoRaWAN_RX2_Datarate")->y() + 28);
  combo("CB_LoRaWAN_RF_Band")->setCurrentIndex(3);  // AS923
  EXPECT_FALSE(shown(combo("CB_LoRaWAN_FreqSubBand")));
  // With no data-rate list for AS923 the stored data rate becomes empty.
  EXPECT_EQ(dlg_->values()[P::LoRaWAN_DataRate], "");  // AS923 has no data-rate list
  get<QPushButton>("Btn_OK")->click();
  EXPECT_EQ(saved("LoRaWAN_RF_Band"), "AS923");
  EXPECT_EQ(saved("LoRaWAN_DataRate"), "");
  // The hidden sub-band row still keeps and saves its value.
  EXPECT_EQ(saved("LoRaWAN_Frequency_Sub_Band"), "5");
}

TEST_F(TFParGenTest, WpaInsertsThePasswordRow) {
  dlg_->show();
  // Index 1 selects cable and Wi-Fi, which opens the Wi-Fi panel.
  combo("CB_Select_Device_Device")->setCurrentIndex(1);
  QWidget* password = edit("E_WiFi2_Password");
  EXPECT_FALSE(shown(password));
  const int dhcpY = check("CB_WiFi2_En_DHCP")->y();
  // Index 1 is the secure type that needs a password.
  combo("CB_WiFi2_Secure_Type")->setCurrentIndex(1);
  EXPECT_TRUE(shown(password));
  EXPECT_GT(password->y(), combo("CB_WiFi2_Secure_Type")->y());
  // Every row below the inserted password row moves down one 28-pixel row.
  EXPECT_EQ(check("CB_WiFi2_En_DHCP")->y(), dhcpY + 28);
  combo("CB_WiFi2_Secure_Type")->setCurrentIndex(0);
  EXPECT_FALSE(shown(password));
  // Removing the row moves the DHCP box back to exactly where it was.
  EXPECT_EQ(check("CB_WiFi2_En_DHCP")->y(), dhcpY);
}

TEST_F(TFParGenTest, CableDhcpGreysTheModbusAddressFields) {
  dlg_->show();
  // A value typed before greying, to check that greying leaves the text alone.
  edit("E_ModbusTCPMaster_IP1")->setText("10");
  check("CB_EthConn_En_DHCP_Cable")->click();
  for (const char* name : {"E_ModbusTCPMaster_IP1", "E_ModbusTCPMaster_SM4", "E_ModbusTCPMaster_GAT2"})
    EXPECT_FALSE(edit(name)->isEnabled()) << name;
  // The gateway enable box is greyed with the address boxes, but the timeout is not.
  EXPECT_FALSE(check("CB_ModbusTCPMaster_En_GAT")->isEnabled());
  EXPECT_TRUE(edit("E_ModbusTCPMaster_TimeOut")->isEnabled());
  EXPECT_EQ(edit("E_ModbusTCPMaster_IP1")->text(), "10");
  // A second click clears the box and enables the fields again.
  check("CB_EthConn_En_DHCP_Cable")->click();
  EXPECT_TRUE(edit("E_ModbusTCPMaster_IP1")->isEnabled());
}

TEST_F(TFParGenTest, StationWithWiFiDhcpGreysTheWiFiAddressFields) {
  dlg_->show();
  combo("CB_Select_Device_Device")->setCurrentIndex(1);
  // Wi-Fi DHCP greys the addresses only in station mode, so nothing changes yet in access point
  // mode.
  check("CB_EthConn_En_DHCP_WiFi")->click();
  EXPECT_TRUE(edit("E_WiFi2_IP1_IP1")->isEnabled());  // access point: not greyed
  // Index 1 is station.
  combo("CB_WiFi2_Type")->setCurrentIndex(1);
  for (const char* name : {"E_WiFi2_IP1_IP1", "E_WiFi2_IP1_SM4", "E_WiFi2_IP1_GAT2"})
    EXPECT_FALSE(edit(name)->isEnabled()) << name;
  EXPECT_FALSE(check("CB_WiFi2_IP1_En_GAT")->isEnabled());
  // In station mode the password is shown while the secure type, the channel and the first Wi-Fi
  // IP row are hidden.
  EXPECT_TRUE(shown(edit("E_WiFi2_Password")));
  EXPECT_FALSE(shown(combo("CB_WiFi2_Secure_Type")));
  EXPECT_FALSE(shown(combo("CB_WiFi2_Channel")));
  EXPECT_FALSE(shown(get<QLabel>("L_WiFi2_IP1")));
  // Turning Wi-Fi DHCP off again enables the address fields.
  check("CB_EthConn_En_DHCP_WiFi")->click();
  EXPECT_TRUE(edit("E_WiFi2_IP1_IP1")->isEnabled());
}

// The panels stand one below the other, none over its neighbour, at once after a
// relayout (no frame is drawn with the group still at its old height).
void expect_stacked(TFParGen& dlg, const char* when) {
  // Each panel must start where the one above ends, the first at y 0; for example, a panel at y 0
  // that is 120 high puts the next one at 120.
  int top = 0;
  // Checked right after a change without processing events, so the layout must already be updated
  // synchronously.
  for (int i = 0; i < kPanelCount; ++i) {
    const CollapsiblePanel* p = dlg.panel(static_cast<Panel>(i));
    EXPECT_EQ(p->y(), top) << when << ", panel " << i + 1;
    top = p->y() + p->height();
  }
  // The scroll area's content must be tall enough to hold the last panel's bottom.
  EXPECT_GE(dlg.panelGroup()->widget()->height(), top) << when;
}

TEST_F(TFParGenTest, PanelsNeverOverlapAfterARelayout) {
  dlg_->show();
  expect_stacked(*dlg_, "shown");
  // Each step below changes some panel's height, either by adding or removing rows or by folding.
  combo("CB_Select_Device_Device")->setCurrentIndex(1);
  expect_stacked(*dlg_, "Wi-Fi opened");
  check("CB_WiFi2_En_DHCP")->click();
  expect_stacked(*dlg_, "DHCP rows");
  combo("CB_WiFi2_Type")->setCurrentIndex(1);
  expect_stacked(*dlg_, "station");
  combo("CB_Select_Device_Device")->setCurrentIndex(0);
  expect_stacked(*dlg_, "Wi-Fi closed");
  // Opening the network server group inside the LoRaWAN panel makes the LoRaWAN panel taller.
  dlg_->serverGroup()->header()->click();
  expect_stacked(*dlg_, "network server opened");
  dlg_->panel(Panel::LoRaWAN)->header()->click();
  expect_stacked(*dlg_, "LoRaWAN folded");
}

TEST_F(TFParGenTest, PanelsCollapseAndExpandFromTheirHeaders) {
  dlg_->show();
  // These four panels start expanded; Wi-Fi is the exception with the default device.
  for (Panel p : {Panel::SelectDevice, Panel::EthernetConnection, Panel::LoRaWAN,
                  Panel::ModbusTCPMaster})
    EXPECT_TRUE(dlg_->panel(p)->isExpanded());
  CollapsiblePanel* eth = dlg_->panel(Panel::EthernetConnection);
  // The expanded height, compared after reopening: the panel must return to exactly it.
  const int open = eth->height();
  eth->header()->click();
  EXPECT_FALSE(eth->isExpanded());
  EXPECT_LT(eth->height(), open);
  EXPECT_FALSE(shown(edit("E_EthConn_Device_Name")));
  eth->header()->click();
  EXPECT_TRUE(eth->isExpanded());
  EXPECT_EQ(eth->height(), open);
  EXPECT_TRUE(shown(edit("E_EthConn_Device_Name")));
  // Folding a panel leaves the change flag clear, so Cancel would not ask.
  EXPECT_FALSE(dlg_->changedFlag());  // folding a panel is no edit

  // With only the cable the Wi-Fi header is disabled: it cannot be opened.
  CollapsiblePanel* wifi = dlg_->panel(Panel::WiFi);
  // The click reaches a disabled header, so the panel stays closed.
  wifi->header()->click();
  EXPECT_FALSE(wifi->isExpanded());
}

TEST_F(TFParGenTest, OnlyCableCollapsesTheWiFiPanelAndStillSavesItsValues) {
  dlg_->show();
  CollapsiblePanel* wifi = dlg_->panel(Panel::WiFi);
  EXPECT_FALSE(wifi->isExpanded());
  EXPECT_FALSE(wifi->isEnabled());
  // The Wi-Fi DHCP box in the Ethernet panel is also disabled while only the cable is chosen.
  EXPECT_FALSE(check("CB_EthConn_En_DHCP_WiFi")->isEnabled());

  combo("CB_Select_Device_Device")->setCurrentIndex(1);
  // Choosing cable and Wi-Fi enables the panel and opens it.
  EXPECT_TRUE(wifi->isExpanded());
  EXPECT_TRUE(wifi->isEnabled());
  EXPECT_TRUE(check("CB_EthConn_En_DHCP_WiFi")->isEnabled());
  // Typed while the panel is open, to check that closing the panel does not drop the value.
  QTest::keyClicks(edit("E_WiFi2_SSID"), "plant");

  combo("CB_Select_Device_Device")->setCurrentIndex(0);
  EXPECT_FALSE(wifi->isExpanded());
  EXPECT_FALSE(wifi->isEnabled());
  get<QPushButton>("Btn_OK")->click();
  ASSERT_EQ(dlg_->result(), QDialog::Accepted);
  EXPECT_EQ(saved("Select_Device"), "0");
  // The SSID of a disabled, collapsed panel is still written.
  EXPECT_EQ(saved("WiFi_SSID"), "plant");
}

TEST_F(TFParGenTest, TheDotKeyMovesAlongTheOctetChain) {
  dlg_->show();
  QLineEdit* ip1 = edit("E_ModbusTCPMaster_IP1");
  QLineEdit* ip2 = edit("E_ModbusTCPMaster_IP2");
  // Cleared first, so the box holds exactly the typed digits.
  ip1->clear();
  ip1->setFocus();
  QTest::keyClicks(ip1, "192");
  // The dot is not typed; it moves the focus to the next octet box.
  QTest::keyClicks(ip1, ".");
  EXPECT_EQ(dlg_->focusWidget(), ip2);
  QTest::keyClicks(dlg_->focusWidget(), "168");
  // The first box keeps "192" without the dot.
  EXPECT_EQ(ip1->text(), "192");
  EXPECT_EQ(ip2->text(), "168");

  // IP 4 continues with the mask; the last gateway box has no successor.
  QLineEdit* ip4 = edit("E_ModbusTCPMaster_IP4");
  ip4->setFocus();
  // The chain runs on from the last IP octet into the first mask octet.
  QTest::keyClicks(ip4, ".");
  EXPECT_EQ(dlg_->focusWidget(), edit("E_ModbusTCPMaster_SM1"));
  QLineEdit* gat4 = edit("E_ModbusTCPMaster_GAT4");
  gat4->setFocus();
  // In the last gateway box the dot neither moves the focus nor enters the text; only the digit is
  // added.
  QTest::keyClicks(gat4, "1.");
  EXPECT_EQ(dlg_->focusWidget(), gat4);
  EXPECT_EQ(gat4->text(), "11");

  // A disabled successor does not take the focus.
  QLineEdit* dns4 = edit("E_EthConn_Pri_DNS_IP4");
  // The secondary DNS first octet follows the primary DNS fourth in the chain; it is disabled here
  // to check the skip.
  edit("E_EthConn_Sec_DNS_IP1")->setEnabled(false);
  dns4->setFocus();
  QTest::keyClicks(dns4, ".");
  EXPECT_EQ(dlg_->focusWidget(), dns4);
  // The dot is not added even though the focus stays where it was.
  EXPECT_EQ(dns4->text(), "8");
}

// The values the dialog carries without a control (an end node's settings among them)
// go back to the file exactly as they were read, whatever else is edited, and step 2
// leaves an end node an end node; a band change gives the new band's first data rate.
TEST_F(TFParGenTest, ValuesWithoutAControlAreKeptThroughASave) {
  // A tab, an accent, and a byte that is no UTF-8 (kept as it stands, as the compiler
  // stores it: a control would have turned it into U+FFFD).
  const std::string key = "00\tkey\xC3\xA9\xE9";
  // Only controlless LoRaWAN values are set; everything else takes its default.
  write_file(file(), "<Par_Gen><LoRaWAN_Application_Key>" + key +
                         "</LoRaWAN_Application_Key><LoRaWAN_Server_Port_Up>1700</LoRaWAN_Server_Port_Up>"
                         "<LoRaWAN_Join_EUI>70b3d57ed0000001</LoRaWAN_Join_EUI>"
                         "<LoRaWAN_Activation_Method>over-the-air activation [otaa]</LoRaWAN_Activation_Method>"
                         "<LoRaWAN_Class>c</LoRaWAN_Class><LoRaWAN_Adaptive_DataRate>1</LoRaWAN_Adaptive_DataRate>"
                         "<LoRaWAN_DataRate>3 -\tLoRa: SF9/125kHz 1760 [bit/s]</LoRaWAN_DataRate>"
                         "<LoRaWAN_Mode>End Node</LoRaWAN_Mode></Par_Gen>");
  dlg_->show();
  // An unrelated edit, so the save really rewrites the file.
  edit("E_ModbusTCPMaster_TimeOut")->setText("2000");
  get<QPushButton>("Btn_OK")->click();
  ASSERT_EQ(dlg_->result(), QDialog::Accepted);
  const struct {
    const char* element;
    std::string value;
  } kept[] = {
      {"LoRaWAN_Application_Key", key},
      {"LoRaWAN_Server_Port_Up", "1700"},
      {"LoRaWAN_Server_Port_Down", "1780"},
      {"LoRaWAN_Join_EUI", "70b3d57ed0000001"},
      {"LoRaWAN_Activation_Method", "over-the-air activation [otaa]"},
      {"LoRaWAN_Class", "c"},
      {"LoRaWAN_Adaptive_DataRate", "1"},
      {"LoRaWAN_DataRate", "3 -\tLoRa: SF9/125kHz 1760 [bit/s]"},
      {"LoRaWAN_Mode", "End Node"},
      {"Modbus_TCP_Master_TimeOut", "2000"},
  };
  for (const auto& k : kept) EXPECT_EQ(saved(k.element), k.value) << k.element;

  dlg_->show();
  // Index 1 is US915; the data rate becomes that band's first entry, replacing the stored one.
  combo("CB_LoRaWAN_RF_Band")->setCurrentIndex(1);  // US915
  get<QPushButton>("Btn_OK")->click();
  EXPECT_EQ(saved("LoRaWAN_DataRate"), "0  -\tLoRa: SF10/125kHz 980 [bit/s]");
  EXPECT_EQ(saved("LoRaWAN_RX2_Datarate"), "SF12BW500");
  // The band change leaves the other controlless values as they were.
  EXPECT_EQ(saved("LoRaWAN_Application_Key"), key);
  EXPECT_EQ(saved("LoRaWAN_Mode"), "End Node");

  // A shown text keeps its bytes until it is edited.
  write_file(file(), "<Par_Gen><WiFi_SSID>caf\xE9</WiFi_SSID><WiFi_PWD>x\xE9</WiFi_PWD></Par_Gen>");
  dlg_->show();
  // Only the password is edited, so only it takes the control's text.
  edit("E_WiFi2_Password")->setText("new");
  // A second edit elsewhere, so the save is not just the password.
  edit("E_ModbusTCPMaster_TimeOut")->setText("3000");
  get<QPushButton>("Btn_OK")->click();
  // The untouched SSID is written with its original bytes.
  EXPECT_EQ(saved("WiFi_SSID"), "caf\xE9");
  EXPECT_EQ(saved("WiFi_PWD"), "new");
}

// The network server group: closed when the dialog opens, so the LoRaWAN panel looks as
// it always did; opened, it edits the four values, which OK writes to their elements and
// a compilation then carries in the concentrator text.
TEST_F(TFParGenTest, NetworkServerGroupEditsTheServerOfTheConcentratorText) {
  // The copied project gives the dialog a full parameter file and gives Compile_Banks the rest of
  // a project to build; existing files are overwritten.
  fs::copy(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant", dir_,
           fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  dlg_->show();
  CollapsiblePanel* group = dlg_->serverGroup();
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->isExpanded());
  EXPECT_TRUE(shown(group->header()));
  EXPECT_EQ(group->header()->text(), "Network Server");
  QLineEdit* address = edit("E_LoRaWAN_Server_Address");
  EXPECT_FALSE(shown(address));
  // The address and port here are the demo project's stored values.
  EXPECT_EQ(address->text(), "eu1.cloud.thethings.network");
  EXPECT_EQ(edit("E_LoRaWAN_Server_Port_Up")->text(), "1780");
  // The group is the last thing of the LoRaWAN panel, inside it.
  CollapsiblePanel* lorawan = dlg_->panel(Panel::LoRaWAN);
  // The group lies below the last LoRaWAN field and ends inside the panel body.
  EXPECT_GE(group->y(), edit("E_LoRaWAN_Diag_Pos")->geometry().bottom());
  EXPECT_LE(group->geometry().bottom(), lorawan->body()->height());

  // Closed height of the LoRaWAN panel; opening the group must grow it.
  const int closedHeight = lorawan->height();
  QTest::mouseClick(group->header(), Qt::LeftButton);
  EXPECT_TRUE(group->isExpanded());
  EXPECT_TRUE(shown(address));
  EXPECT_GT(lorawan->height(), closedHeight);
  EXPECT_LE(group->geometry().bottom(), lorawan->body()->height());
  // Opening the group leaves the change flag clear.
  EXPECT_FALSE(dlg_->changedFlag()) << "opening the group is no edit";

  address->setText("lns.example.org");
  edit("E_LoRaWAN_Server_Port_Up")->setText("1700");
  edit("E_LoRaWAN_Server_Port_Down")->setText("1701");
  edit("E_LoRaWAN_KeepAlive_Interval")->setText("30");
  EXPECT_TRUE(dlg_->changedFlag());
  get<QPushButton>("Btn_OK")->click();
  ASSERT_EQ(dlg_->result(), QDialog::Accepted);
  // Nothing is reported, not even a question.
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(saved("LoRaWAN_Server_Address"), "lns.example.org");
  EXPECT_EQ(saved("LoRaWAN_Server_Port_Up"), "1700");
  EXPECT_EQ(saved("LoRaWAN_Server_Port_Down"), "1701");
  EXPECT_EQ(saved("LoRaWAN_KeepAlive_Interval"), "30");

  // Compiling the saved project must carry the new server values into bank 2.
  const image::CompileResult r = image::Compile_Banks(dir_);
  ASSERT_TRUE(r.ok) << r.error;
  // Bank 2's bytes as a string, to search for each expected line.
  const std::string bank2(r.banks.bank2.begin(), r.banks.bank2.end());
  for (const char* line : {"\"server_address\": \"lns.example.org\",", "\"serv_port_up\": 1700,",
                           "\"serv_port_down\": 1701,", "\"keepalive_interval\": 30,"})
    EXPECT_NE(bank2.find(line), std::string::npos) << line;

  // The next showing starts with the group closed again.
  dlg_->show();
  // The group is closed on each show, but the address comes from the saved file.
  EXPECT_FALSE(dlg_->serverGroup()->isExpanded());
  EXPECT_EQ(address->text(), "lns.example.org");
}

// A value of the group that fails its check stops OK with its message; the group opens
// with the field current, and nothing is written.
TEST_F(TFParGenTest, NetworkServerValuesAreCheckedOnOK) {
  // Each case puts one bad value into one field: a host name with a space, an octet above 255,
  // ports just outside 1 to 65535, and an empty keep-alive.
  const struct {
    const char* field;
    const char* value;
    const char* message;
  } cases[] = {
      {"E_LoRaWAN_Server_Address", "lns example.org",
       "Error LoRaWAN!! Server Address must be a host name or an IPv4 address"},
      {"E_LoRaWAN_Server_Address", "192.168.1.300",
       "Error LoRaWAN!! Server Address must be a host name or an IPv4 address"},
      {"E_LoRaWAN_Server_Port_Up", "0", "Error LoRaWAN!! Uplink Port must be between 1 and 65535"},
      {"E_LoRaWAN_Server_Port_Down", "65536",
       "Error LoRaWAN!! Downlink Port must be between 1 and 65535"},
      {"E_LoRaWAN_KeepAlive_Interval", "",
       "Error LoRaWAN!! Keep-alive Interval must be between 1 and 3600 seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field + std::string(" = ") + c.value);
    // Cleared so each case counts only its own message.
    boxes_.shown.clear();
    dlg_->show();
    // Made the active window so the focus given to the failing field can be checked with
    // focusWidget.
    QApplication::setActiveWindow(dlg_.get());
    edit(c.field)->setText(c.value);
    get<QPushButton>("Btn_OK")->click();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, c.message);
    // A failed check keeps the dialog open.
    EXPECT_TRUE(dlg_->isVisible());
    EXPECT_TRUE(dlg_->serverGroup()->isExpanded());
    EXPECT_TRUE(shown(edit(c.field)));
    EXPECT_EQ(dlg_->focusWidget(), edit(c.field));
    // No file existed before, and OK created none.
    EXPECT_FALSE(fs::exists(file()));
    // The edit may make the rejection ask the leave question, as Cancel does; a yes lets the
    // dialog close before the next case.
    boxes_.answer = true;
    dlg_->reject();
  }
}

// The group's texts in the shipped languages, and each caption fits its place.
TEST_F(TFParGenTest, NetworkServerGroupSpeaksTheShippedLanguages) {
  // Skipped, with the helper's reason, when text metrics differ from what the caption widths
  // assume.
  if (const std::string why = test::text_metrics_differ(); !why.empty()) GTEST_SKIP() << why;
  const struct {
    const char* language;
    const char* title;
    const char* address;
  } cases[] = {{"English", "Network Server", "Server Address"},
               {"Italiano", "Server di rete", "Indirizzo server"},
               {"Deutsch", "Netzwerkserver", "Serveradresse"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // Each language starts from the English table before its file is loaded over it.
    Fill_English_Texts(state_.texts);
    if (std::string(c.language) != "English") {
      ASSERT_TRUE(Load_Language_File(state_.texts, fs::path(TQ520_SOURCE_DIR) / "LANGUAGE" /
                                                       (std::string(c.language) + ".lng")));
    }
    // The texts are applied to the already built dialog.
    dlg_->Set_Lang();
    dlg_->show();
    // Opened so the group's labels are visible and laid out.
    QTest::mouseClick(dlg_->serverGroup()->header(), Qt::LeftButton);
    EXPECT_EQ(dlg_->serverGroup()->header()->text(), c.title);
    EXPECT_EQ(get<QLabel>("L_LoRaWAN_Server_Address")->text(), c.address);
    for (const char* name : {"L_LoRaWAN_Server_Address", "L_LoRaWAN_Server_Port_Up",
                             "L_LoRaWAN_Server_Port_Down", "L_LoRaWAN_KeepAlive_Interval"}) {
      QLabel* l = get<QLabel>(name);
      // A caption fits when its preferred width is no wider than its label.
      EXPECT_LE(l->sizeHint().width(), l->width()) << name << " \"" << l->text().toStdString() << "\"";
      EXPECT_FALSE(l->text().trimmed().isEmpty()) << name;
    }
    dlg_->reject();
  }
}

TEST_F(TFParGenTest, ValuesLongerThanTheirBoxAllowsAreKept) {
  // A value that is 40 characters long.
  const std::string name(40, 'n');
  const std::string key = "000102030405060708090A0B0C0D0E0F10";  // 34 digits
  // A value longer than a plain line edit would hold.
  const std::string ssid(40000, 's');  // beyond a line edit's usual 32767 characters
  write_file(file(), "<Par_Gen><Eth_Conn_Device_Name>" + name +
                         "</Eth_Conn_Device_Name><LoRaWAN_Application_Key>" + key +
                         "</LoRaWAN_Application_Key><WiFi_SSID>" + ssid +
                         "</WiFi_SSID></Par_Gen>");
  dlg_->show();
  QLineEdit* host = edit("E_EthConn_Device_Name");
  // The 40 characters load whole, even past the box's limit.
  EXPECT_EQ(host->text().size(), 40);
  host->end(false);
  // A backspace at the end removes one character, giving 39.
  QTest::keyClick(host, Qt::Key_Backspace);  // shortening is always possible
  EXPECT_EQ(host->text().size(), 39);
  QTest::keyClicks(host, "x");
  // A text over the limit can be shortened but not lengthened: the typed x is refused and the
  // length stays 39.
  EXPECT_EQ(host->text().size(), 39);
  get<QPushButton>("Btn_OK")->click();
  EXPECT_EQ(saved("Eth_Conn_Device_Name"), std::string(39, 'n'));
  // The untouched key and SSID are written at full length.
  EXPECT_EQ(saved("LoRaWAN_Application_Key"), key);
  EXPECT_EQ(saved("WiFi_SSID").size(), ssid.size());
}

TEST_F(TFParGenTest, StoredRatesOutsideTheBandsListLoadUnselected) {
  // SF7BW250 is not in KR920's list.
  write_file(file(), "<Par_Gen><LoRaWAN_RF_Band>KR920</LoRaWAN_RF_Band>"
                     "<LoRaWAN_RX2_Datarate>SF7BW250</LoRaWAN_RX2_Datarate></Par_Gen>");
  dlg_->show();
  // The list is KR920's 6 entries with nothing selected, so an empty value is saved.
  EXPECT_EQ(combo("CB_LoRaWAN_RX2_Datarate")->count(), 6);
  EXPECT_EQ(combo("CB_LoRaWAN_RX2_Datarate")->currentIndex(), -1);
  get<QPushButton>("Btn_OK")->click();
  EXPECT_EQ(saved("LoRaWAN_RX2_Datarate"), "");

  // A band that is not in the band list.
  write_file(file(), "<Par_Gen><LoRaWAN_RF_Band>CN470</LoRaWAN_RF_Band></Par_Gen>");
  dlg_->show();
  EXPECT_EQ(combo("CB_LoRaWAN_RF_Band")->currentIndex(), -1);
  // With no band there is no RX2 list at all.
  EXPECT_EQ(combo("CB_LoRaWAN_RX2_Datarate")->count(), 0);
  get<QPushButton>("Btn_OK")->click();
  ASSERT_EQ(boxes_.errors().size(), 1u);
  // The empty band stops OK, with one error.
  EXPECT_EQ(boxes_.errors()[0], "Error LoRaWAN!! RF Band cannot be empty");
}

TEST_F(TFParGenTest, CancelAsksOnlyAfterAnEdit) {
  write_file(file(), "<Par_Gen><LoRaWAN_RF_Band>us915</LoRaWAN_RF_Band>"
                     "<Modbus_TCP_Master_TimeOut>250</Modbus_TCP_Master_TimeOut></Par_Gen>");
  // Compared at the end to check that Cancel left the file byte for byte.
  const std::string before = read_file(file());
  dlg_->show();
  EXPECT_EQ(edit("E_ModbusTCPMaster_TimeOut")->text(), "250");
  // Without an edit, Cancel closes without asking.
  get<QPushButton>("Btn_Cancel")->click();
  EXPECT_TRUE(boxes_.questions().empty());
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_EQ(dlg_->result(), QDialog::Rejected);

  dlg_->show();
  // Typed after the loaded "250", making the text "2500".
  QTest::keyClicks(edit("E_ModbusTCPMaster_TimeOut"), "0");
  EXPECT_TRUE(dlg_->changedFlag());
  boxes_.answer = false;
  // Answered no: the dialog stays open and the edit is kept.
  get<QPushButton>("Btn_Cancel")->click();
  ASSERT_EQ(boxes_.questions().size(), 1u);
  EXPECT_EQ(boxes_.questions()[0], "Do you want to exit without saving changes?");
  EXPECT_TRUE(dlg_->isVisible());
  EXPECT_EQ(edit("E_ModbusTCPMaster_TimeOut")->text(), "2500");

  boxes_.answer = true;
  // Answered yes: the dialog closes and the file is untouched.
  get<QPushButton>("Btn_Cancel")->click();
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_EQ(read_file(file()), before);

  // Every showing reloads the file: the cancelled edit is gone.
  dlg_->show();
  // The next show reloads the file, so the cancelled "2500" is gone.
  EXPECT_EQ(edit("E_ModbusTCPMaster_TimeOut")->text(), "250");
  EXPECT_FALSE(dlg_->changedFlag());
}

TEST_F(TFParGenTest, OkShowsTheFirstFailureAndWritesNothing) {
  dlg_->show();
  // 1537 is one above the diagnostic position's maximum of 1536.
  edit("E_LoRaWAN_Diag_Pos")->setText("1537");
  // 256 is one above an octet's 255; it is checked after the LoRaWAN field, so it is reported only
  // once that field passes.
  edit("E_ModbusTCPMaster_SM4")->setText("256");
  get<QPushButton>("Btn_OK")->click();
  ASSERT_EQ(boxes_.errors().size(), 1u);
  EXPECT_EQ(boxes_.errors()[0], "Error LoRaWAN!! Diagnostic Position must be between 0 and 1536");
  EXPECT_TRUE(dlg_->isVisible());
  // A failed check writes nothing, so no file is created.
  EXPECT_FALSE(fs::exists(file()));

  edit("E_LoRaWAN_Diag_Pos")->setText("1536");
  get<QPushButton>("Btn_OK")->click();
  ASSERT_EQ(boxes_.errors().size(), 2u);
  EXPECT_EQ(boxes_.errors()[1], "Error Modbus TCP Master!! SUBNET Mask 4 must be between 0 and 255");
  EXPECT_FALSE(fs::exists(file()));

  edit("E_ModbusTCPMaster_SM4")->setText("0");
  get<QPushButton>("Btn_OK")->click();
  EXPECT_EQ(boxes_.errors().size(), 2u);
  EXPECT_FALSE(dlg_->isVisible());
  // Saved under the element name as the file spells it.
  EXPECT_EQ(saved("LoRaWAN_Diagostic_Position"), "1536");
}

TEST_F(TFParGenTest, ADamagedFileOpensWithDefaultsAndIsKeptOnOk) {
  // A readable file, loaded once so the dialog has values it could wrongly keep.
  write_file(file(), "<Par_Gen><WiFi_SSID>first</WiFi_SSID><Select_Device>1</Select_Device></Par_Gen>");
  dlg_->show();
  EXPECT_EQ(edit("E_WiFi2_SSID")->text(), "first");
  get<QPushButton>("Btn_Cancel")->click();

  // Cut off inside an end tag on its third line.
  const std::string damaged = "<Par_Gen>\n<WiFi_SSID>second</WiFi_SSID>\n<Select_Device>1</Sel";
  write_file(file(), damaged);
  dlg_->show();
  // The parse error is reported once, naming the line and column.
  ASSERT_EQ(boxes_.errors().size(), 1u);
  EXPECT_TRUE(boxes_.errors()[0].contains("line 3")) << boxes_.errors()[0].toStdString();
  EXPECT_TRUE(boxes_.errors()[0].contains("column")) << boxes_.errors()[0].toStdString();
  EXPECT_EQ(edit("E_WiFi2_SSID")->text(), "");  // defaults, not the earlier values
  EXPECT_EQ(combo("CB_Select_Device_Device")->currentIndex(), 0);
  // Showing does not touch the damaged file and makes no backup.
  EXPECT_EQ(read_file(file()), damaged);
  EXPECT_FALSE(fs::exists(dir_ / "ParGen.xml.bak"));

  get<QPushButton>("Btn_OK")->click();
  EXPECT_FALSE(dlg_->isVisible());
  // OK first copies the damaged file to .bak, then writes the defaults in its place.
  EXPECT_EQ(read_file(dir_ / "ParGen.xml.bak"), damaged);
  EXPECT_EQ(saved("Select_Device"), "0");
}

TEST_F(TFParGenTest, AFileReadAsDefaultsBecauseOfWhatPrecedesItsRootIsKeptOnOk) {
  // A declaration precedes the root element.
  const std::string declared =
      "<?xml version=\"1.0\"?>\n<Par_Gen><WiFi_SSID>plant</WiFi_SSID></Par_Gen>";
  write_file(file(), declared);
  dlg_->show();
  // No error is shown, yet the SSID reads as its default rather than "plant".
  EXPECT_TRUE(boxes_.errors().empty());  // it reads, as all defaults, without a message
  EXPECT_EQ(edit("E_WiFi2_SSID")->text(), "");
  get<QPushButton>("Btn_Cancel")->click();
  // Cancel keeps the file and makes no copy.
  EXPECT_FALSE(fs::exists(dir_ / "ParGen.xml.bak"));

  dlg_->show();
  get<QPushButton>("Btn_OK")->click();
  EXPECT_FALSE(dlg_->isVisible());
  // OK copies the file that was read as defaults to .bak before replacing it.
  EXPECT_EQ(read_file(dir_ / "ParGen.xml.bak"), declared);
  EXPECT_EQ(saved("WiFi_SSID"), "");

  // A file read as it stands needs no copy.
  std::error_code ec;
  // Removed so the next save can show whether a new copy is made.
  fs::remove(dir_ / "ParGen.xml.bak", ec);
  dlg_->show();
  get<QPushButton>("Btn_OK")->click();
  // The file OK just wrote reads as it stands, so saving it again makes no copy.
  EXPECT_FALSE(fs::exists(dir_ / "ParGen.xml.bak"));
}

TEST_F(TFParGenTest, AFailedSaveIsReportedAndTheDialogStaysOpen) {
  // The parent directory "gone" does not exist, so the write fails.
  state_.files.paths[0] = dir_ / "gone" / "ParGen.xml";
  dlg_->show();
  get<QPushButton>("Btn_OK")->click();
  EXPECT_EQ(boxes_.errors().size(), 1u);
  // The failure is reported once, and the dialog stays open for another attempt.
  EXPECT_TRUE(dlg_->isVisible());
}

TEST_F(TFParGenTest, TheWheelScrollsTheGroupInsteadOfTheListBelowThePointer) {
  // Short enough that the panel group scrolls.
  dlg_->resize(460, 300);
  dlg_->show();
  // Cable and Wi-Fi adds the Wi-Fi panel, making the content taller.
  combo("CB_Select_Device_Device")->setCurrentIndex(1);
  // Lets the layout and the scroll bar's range settle before measuring.
  QApplication::processEvents();
  QScrollBar* bar = dlg_->panelGroup()->verticalScrollBar();
  QComboBox* band = combo("CB_LoRaWAN_RF_Band");
  // One notch scrolls the platform's wheel lines times the bar's single step.
  const int notch = QApplication::wheelScrollLines() * bar->singleStep();
  // Room for more than three notches, so the steps below are not clipped at the end.
  ASSERT_GT(bar->maximum(), 3 * notch);
  const auto wheel = [&](QPoint delta) {
    const QPointF pos(10, 10);
    QWheelEvent e(pos, band->mapToGlobal(pos), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    // Sent to the band combo, as a wheel turned over it would be.
    QApplication::sendEvent(band, &e);
  };
  // An angle delta of 120 is one notch.
  wheel(QPoint(0, -120));  // one notch down: the system's lines, not the list's next item
  EXPECT_EQ(bar->value(), notch);
  // The combo under the pointer keeps its selection.
  EXPECT_EQ(band->currentIndex(), 0);
  wheel(QPoint(0, 120));
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(band->currentIndex(), 0);

  // A fine-grained wheel or touchpad sends parts of a notch: eight eighths make one.
  for (int i = 0; i < 7; ++i) wheel(QPoint(0, -15));
  EXPECT_EQ(bar->value(), 0);
  // The eighth part completes 120 and scrolls exactly one notch.
  wheel(QPoint(0, -15));
  EXPECT_EQ(bar->value(), notch);
  // Tilting the wheel sideways does not scroll the group down.
  wheel(QPoint(-120, 0));
  EXPECT_EQ(bar->value(), notch);
}

TEST_F(TFParGenTest, SetLangTakesTheTextsOfTheTable) {
  state_.texts.set(482, "Indirizzo IP");
  state_.texts.set(406, "Connessione Ethernet");
  state_.texts.set(737, "Stazione");
  // Applied twice, to check that a repeat does not duplicate list entries.
  dlg_->Set_Lang();
  dlg_->Set_Lang();
  EXPECT_EQ(get<QLabel>("L_ModbusTCPMaster_IP")->text(), "Indirizzo IP");
  EXPECT_EQ(dlg_->panel(Panel::EthernetConnection)->title(), "2. Connessione Ethernet");
  // The Wi-Fi type list still has its 2 entries and the channel list its 12.
  EXPECT_EQ(combo("CB_WiFi2_Type")->count(), 2);
  EXPECT_EQ(combo("CB_WiFi2_Type")->itemText(1), "Stazione");
  EXPECT_EQ(combo("CB_WiFi2_Channel")->count(), 12);
}


// A focused element's name; a panel header is named after its panel.
std::string focus_name() {
  QWidget* f = QApplication::focusWidget();
  if (!f) return "<none>";
  // A tool button inside a panel is its header, so it is named after the panel holding it.
  if (qobject_cast<QToolButton*>(f) && f->parentWidget())
    return "header " + f->parentWidget()->objectName().toStdString();
  return f->objectName().toStdString();
}

// The keyboard starts at the first field and goes through the panels in order, each
// header followed by its fields, and only then to OK and Cancel; the field that takes
// the focus is scrolled into view.
TEST_F(TFParGenTest, TabGoesThroughThePanelsInOrderAndKeepsTheFocusInView) {
  // Short enough that some fields lie outside the viewport until the focus reaches them.
  dlg_->resize(dlg_->width(), 420);  // short enough that the group scrolls
  dlg_->show();
  dlg_->activateWindow();
  // Focus and Tab behave only in an active window, so the test waits for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dlg_.get()));
  // On show the focus starts at the first field, not at a header.
  EXPECT_EQ(focus_name(), "CB_Select_Device_Device");
  // Cable and Wi-Fi, so all five panels take part.
  combo("CB_Select_Device_Device")->setCurrentIndex(1);  // cable and Wi-Fi: all five panels

  auto* area = get<QScrollArea>("CPG");
  std::vector<std::string> visited;
  bool allInView = true;
  // Tabs until Cancel has the focus, reading back() only once there are at least two entries; the
  // 200 limit ends a chain that never reaches Cancel.
  for (int i = 0; i < 200 && (visited.size() < 2 || visited.back() != "Btn_Cancel"); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(focus_name());
    QWidget* f = QApplication::focusWidget();
    if (area->widget()->isAncestorOf(f)) {
      // The focused widget's rectangle in viewport coordinates, which must lie fully inside the
      // viewport.
      const QRect inViewport(f->mapTo(area->viewport(), QPoint(0, 0)), f->size());
      if (!area->viewport()->rect().contains(inViewport)) {
        allInView = false;
        ADD_FAILURE() << visited.back() << " is out of view";
      }
    }
    if (i == 199) FAIL() << "Tab never reached Cancel";
  }
  EXPECT_TRUE(allInView);
  // The first panel's header is skipped on this first lap because the focus started inside that
  // panel.
  const std::vector<std::string> start(visited.begin(), visited.begin() + 6);
  EXPECT_EQ(start, (std::vector<std::string>{"header CP_Ethernet_Connection", "E_EthConn_Device_Name",
                                             "CB_EthConn_En_DHCP_Cable", "CB_EthConn_En_DHCP_WiFi",
                                             "CB_EthConn_Enable_DNS", "E_EthConn_Pri_DNS_IP1"}));
  // Only elements that can act are visited.
  for (const std::string& name : visited) {
    // Headers are matched by their prefix and left out of the enabled-and-visible check.
    if (name.rfind("header ", 0) == 0) continue;
    auto* w = dlg_->findChild<QWidget*>(QString::fromStdString(name));
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(w->isEnabled() && w->isVisible()) << name;
  }
  // The headers in panel order, each followed by a field of its own panel.
  std::vector<std::string> headers;
  for (std::size_t i = 0; i < visited.size(); ++i)
    if (visited[i].rfind("header ", 0) == 0) headers.push_back(visited[i]);
  EXPECT_EQ(headers, (std::vector<std::string>{"header CP_Ethernet_Connection", "header CP_LoRaWAN",
                                               "header CP_LoRaWAN_Server", "header CP_Modbus_TCP_Master",
                                               "header CP_WiFi2"}));
  // Position of a name among the visited entries.
  const auto at = [&](const std::string& name) {
    return std::find(visited.begin(), visited.end(), name) - visited.begin();
  };
  EXPECT_EQ(visited[at("header CP_LoRaWAN") + 1], "CB_LoRaWAN_RF_Band");
  // The network server group, closed, is its header alone after the LoRaWAN rows.
  EXPECT_EQ(visited[at("header CP_LoRaWAN_Server") - 1], "CB_LoRaWAN_RX2_Datarate");
  // The closed group has no fields in the chain, so its header leads straight to the Modbus
  // header.
  EXPECT_EQ(visited[at("header CP_LoRaWAN_Server") + 1], "header CP_Modbus_TCP_Master");
  EXPECT_EQ(visited[at("header CP_Modbus_TCP_Master") + 1], "E_ModbusTCPMaster_IP1");
  EXPECT_EQ(visited[at("header CP_WiFi2") + 1], "CB_WiFi2_Type");
  ASSERT_GE(visited.size(), 3u);
  // OK comes just before Cancel, which is the last entry.
  EXPECT_EQ(visited[visited.size() - 2], "Btn_OK");
  // Around once more: the first panel's header, then its field.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // From Cancel the Tab wraps round to the first panel's header, then goes on to its field.
  EXPECT_EQ(focus_name(), "header CP_Select_Device");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(focus_name(), "CB_Select_Device_Device");
}

// The title bar's close box asks like Cancel when there are edits, and closes at once
// when there are none.
TEST_F(TFParGenTest, CloseBoxAsksOnlyAfterAnEdit) {
  write_file(file(), "<Par_Gen><Modbus_TCP_Master_TimeOut>250</Modbus_TCP_Master_TimeOut></Par_Gen>");
  const std::string before = read_file(file());
  dlg_->show();
  // close() returns true when the close is accepted; without an edit nothing is asked.
  EXPECT_TRUE(dlg_->close());
  EXPECT_TRUE(boxes_.questions().empty());
  EXPECT_FALSE(dlg_->isVisible());

  dlg_->show();
  // The appended digit turns "250" into "2500".
  QTest::keyClicks(edit("E_ModbusTCPMaster_TimeOut"), "0");
  boxes_.answer = false;
  // A no answer refuses the close, and the edit stays.
  EXPECT_FALSE(dlg_->close());
  ASSERT_EQ(boxes_.questions().size(), 1u);
  EXPECT_EQ(boxes_.questions()[0], "Do you want to exit without saving changes?");
  EXPECT_TRUE(dlg_->isVisible());
  EXPECT_EQ(edit("E_ModbusTCPMaster_TimeOut")->text(), "2500");

  boxes_.answer = true;
  EXPECT_TRUE(dlg_->close());
  EXPECT_FALSE(dlg_->isVisible());
  // The accepted close wrote nothing.
  EXPECT_EQ(read_file(file()), before);
}

// With the real message box: No is the default button, so a stray Enter keeps the edits.
TEST_F(TFParGenTest, EnterInTheLeaveQuestionKeepsTheEdits) {
  // Removing the fakes makes the dialog show a real QMessageBox.
  setMessageBoxes(nullptr);
  dlg_->show();
  QTest::keyClicks(edit("E_ModbusTCPMaster_TimeOut"), "7");
  bool defaultIsNo = false, answered = false;
  // The Cancel click blocks in the box's modal loop, so this runs from a timer and retries every 5
  // ms until the box is the active modal widget.
  std::function<void()> answer = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(5, answer);
      return;
    }
    defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
    answered = true;
    // Enter presses the default button.
    QTest::keyClick(box, Qt::Key_Return);
  };
  QTimer::singleShot(0, answer);
  get<QPushButton>("Btn_Cancel")->click();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(defaultIsNo);
  // Enter chose No, so the dialog stays open with its edit.
  EXPECT_TRUE(dlg_->isVisible());
  EXPECT_TRUE(dlg_->changedFlag());
  // The fakes are reinstalled, answering yes, so the closing call neither opens a real box nor is
  // refused.
  setMessageBoxes(&boxes_);
  boxes_.answer = true;
  dlg_->close();
}

}  // namespace
}  // namespace tq520
