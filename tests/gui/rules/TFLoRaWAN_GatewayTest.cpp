// The LoRaWAN dialog driven as a user drives it, on the offscreen platform.
#include <QClipboard>
#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>

#include "support/TempDir.hpp"
#include "../app/GuiTestSupport.hpp"
#include "core/app/AppState.hpp"
#include "core/exchange/Spreadsheet.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "gui/rules/GridDelegates.hpp"
#include "gui/rules/GridModel.hpp"
#include "gui/rules/GridView.hpp"
#include "gui/rules/TFLoRaWAN_Gateway.hpp"

namespace tq520 {
namespace {

namespace fs = std::filesystem;
using G = TFLoRaWAN_Gateway;
using test::read_file;
using test::write_file;

std::string device(const std::string& eui, const std::string& method, const std::string& up,
                   const std::string& down = "", const std::string& rx2 = "") {
  // Device EUI 000000000000000<name> and Device Address 26011BD<name>, so that short
  // names give valid devices, each at its own address.
  return "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"000000000000000" + eui +
         "\" JoinEUI=\"0000000000000000\" DeviceName=\"" + eui + "\" ActivationMethod=\"" + method +
         "\" NetworkSessionKey=\"000102030405060708090A0B0C0D0E0F\" "
         "ApplicationSessionKey=\"000102030405060708090A0B0C0D0E0F\" "
         "ApplicationKey=\"000102030405060708090A0B0C0D0E0F\" DeviceAddress=\"26011BD" + eui + "\" "
         "Class=\"A\" DiagTimeOut=\"1000\" RX2_Datarate=\"" + rx2 + "\" Mnemonic=\"\">"
         "<LoRaWAN_Rules><LoRaWAN_UpLink_Rules>" + up +
         "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules>" + down +
         "</LoRaWAN_DownLink_Rules></LoRaWAN_Rules></LoRaWAN_Device>";
}
std::string up_rule(const std::string& port) {
  return "<Rule Enable=\"Y\" Port=\"" + port +
         "\" StartTest=\"\" LenTest=\"\" HexTest=\"N\" ValueTest=\"\" StartBit=\"0\" "
         "NumberBits=\"1\" PositionBit=\"0\" Mnemonic=\"\"/>";
}
std::string down_rule(const std::string& port) {
  return "<Rule Enable=\"Y\" Port=\"" + port +
         "\" StartBit=\"0\" NumberBits=\"1\" OnChange=\"N\" OnCommand=\"N\" OnTimer=\"N\" "
         "Time=\"\" PositionBit=\"0\" Mnemonic=\"\"/>";
}
std::string gateway(const std::string& devices) {
  return "<LoRaWAN_Gateway><LoRaWAN_Devices_List>" + devices +
         "</LoRaWAN_Devices_List></LoRaWAN_Gateway>";
}

const std::string kABP = kActMethodABP;
const std::string kOTAA = kActMethodOTAA;

class LoRaWANDialog : public test::GuiTest {
 protected:
  LoRaWANDialog() {
    Fill_English_Texts(state_.texts);
    state_.projectDir = dir_.path();
    state_.files.paths[0] = dir_.file("ParGen.xml");
    state_.files.paths[1] = dir_.file("LoRaWAN_Gateway.xml");
    dlg_ = std::make_unique<TFLoRaWAN_Gateway>(state_);
  }
  ~LoRaWANDialog() override { dlg_.reset(); }

  fs::path file() const { return dir_.file("LoRaWAN_Gateway.xml"); }
  void show() {
    dlg_->show();
    dlg_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg_.get()));
  }
  // Clicks into a cell of a table: the table gets the focus and the cell is current.
  void enter(G::Grid g, int row, int column = 2) {
    GridView* v = dlg_->view(g);
    if (g != G::kDevices)
      dlg_->rulesTabs()->setCurrentWidget(v->parentWidget());
    v->setFocus(Qt::MouseFocusReason);
    v->setCurrentPos({row, column});
    QCoreApplication::processEvents();
  }
  std::string cell(G::Grid g, int row, int column) { return dlg_->table(g).text(row, column); }
  void type(G::Grid g, int row, int column, const std::string& text) {
    GridModel* m = dlg_->model(g);
    ASSERT_TRUE(m->setData(m->index(row - 1, column), QString::fromStdString(text)));
  }
  void click(const char* name) {
    QPushButton* b = dlg_->button(name);
    b->setFocus(Qt::MouseFocusReason);  // a pressed button takes the focus first
    QCoreApplication::processEvents();
    b->click();
  }
  // The device EUIs and uplink ports of the file, e.g. "A:1,2 B:".
  std::string file_summary() {
    DeviceList list;
    const LoRaWANLoad r = load_lorawan_gateway(file(), true, list);
    if (!r.ok) return "unreadable: " + r.error;
    std::string s;
    for (int n = 1; n <= DeviceList::size() && list[n].isDevice(); ++n) {
      s += (s.empty() ? "" : " ") + list[n].DeviceName() + ":";
      bool first = true;
      for (const TRuleLoRa& rule : list[n].UpLinkRules()) {
        s += (first ? "" : ",") + rule.Port();
        first = false;
      }
    }
    return s;
  }

  test::TempDir dir_;
  AppState state_;
  std::unique_ptr<TFLoRaWAN_Gateway> dlg_;
};

TEST_F(LoRaWANDialog, RuleTablesFollowTheCurrentDeviceAndKeepWhatWasTyped) {
  write_file(file(), gateway(device("A", kABP, up_rule("1") + up_rule("2"), down_rule("9")) +
                             device("B", kABP, up_rule("5"))));
  show();
  // Its whole size, or what the screen has room for.
  const QRect area = dlg_->screen()->availableGeometry();
  if (area.width() >= 1150 + 16 && area.height() >= 660 + 40)
    EXPECT_EQ(dlg_->size(), QSize(1150, 660));
  else  // the offscreen test screen is small
    EXPECT_LT(dlg_->width(), 1150);
  EXPECT_TRUE(dlg_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(dlg_->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_EQ(cell(G::kDevices, 1, 4), "A");
  EXPECT_EQ(cell(G::kUplink, 1, 2), "1");
  EXPECT_EQ(cell(G::kUplink, 2, 2), "2");
  EXPECT_EQ(cell(G::kUplink, 3, 2), "");
  EXPECT_EQ(cell(G::kUplink, 3, 1), "Y");  // empty rows: enabled, Hex off
  EXPECT_EQ(cell(G::kUplink, 3, 5), "N");
  EXPECT_EQ(cell(G::kDownlink, 1, 2), "9");

  // A switch of the current device, by keyboard, is one reset of each rule model.
  int resets = 0;
  for (G::Grid g : {G::kUplink, G::kDownlink})
    QObject::connect(dlg_->model(g), &QAbstractItemModel::modelReset, [&] { ++resets; });
  enter(G::kDevices, 1);
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Down);
  EXPECT_EQ(dlg_->boundDevice(), 2);
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(cell(G::kUplink, 1, 2), "5");
  EXPECT_EQ(cell(G::kDownlink, 1, 2), "");

  // Typed in device B's uplink table: rows 2 and 3, then row 5 below an empty row.
  enter(G::kUplink, 2);
  EXPECT_EQ(dlg_->lastGrid(), G::kUplink);
  type(G::kUplink, 2, 2, "6");
  for (int c : {7, 8, 9}) type(G::kUplink, 2, c, c == 8 ? "1" : "0");
  type(G::kUplink, 3, 3, "0");  // a Start Test without a Port is a rule
  type(G::kUplink, 5, 2, "8");
  enter(G::kDevices, 1);  // the click shows device A
  EXPECT_EQ(cell(G::kUplink, 1, 2), "1");
  enter(G::kDevices, 2);
  EXPECT_EQ(cell(G::kUplink, 1, 2), "5");
  EXPECT_EQ(cell(G::kUplink, 2, 2), "6");
  EXPECT_EQ(cell(G::kUplink, 3, 3), "0");
  EXPECT_EQ(cell(G::kUplink, 5, 2), "8");  // kept below the empty row
  ASSERT_EQ(dlg_->devices()[2].UpLinkRules().size(), 5u);

  // The rule with a Start Test but no Port is checked with its device and position.
  click("Btn_OK");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Error Device 2, UpLink Rule 3!! Port must be between 0 and 65535");
  EXPECT_TRUE(dlg_->isVisible());
}

TEST_F(LoRaWANDialog, DeviceRowOperationsCarryTheRulesAlong) {
  const std::string three = gateway(device("A", kABP, up_rule("1")) +
                                    device("B", kABP, up_rule("2")) +
                                    device("C", kABP, up_rule("3") + up_rule("33")));
  write_file(file(), three);
  show();
  enter(G::kDevices, 2);
  click("Btn_DelRow");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Are you sure to delete the Row number 2 in Devices List Grid?");
  EXPECT_EQ(cell(G::kDevices, 2, 4), "C");
  EXPECT_EQ(cell(G::kUplink, 2, 2), "33");  // the rules of the device now in row 2
  EXPECT_TRUE(dlg_->table(G::kDevices).cell(1000, 1).checked);
  click("Btn_OK");
  EXPECT_EQ(file_summary(), "A:1 C:3,33");

  write_file(file(), three);
  show();
  enter(G::kDevices, 2);
  click("Btn_InsRow");
  EXPECT_EQ(cell(G::kDevices, 2, 4), "");
  EXPECT_TRUE(dlg_->table(G::kDevices).cell(2, 1).checked);
  EXPECT_EQ(cell(G::kUplink, 1, 2), "");  // the new row has no rules
  EXPECT_EQ(cell(G::kDevices, 3, 4), "B");
  enter(G::kDevices, 3);
  EXPECT_EQ(cell(G::kUplink, 1, 2), "2");
  click("Btn_OK");
  EXPECT_EQ(file_summary(), "A:1 B:2 C:3,33");

  // Copy and paste: the 13 cells, not the rules.
  show();
  enter(G::kDevices, 1);
  click("Btn_CopyRow");
  enter(G::kDevices, 3);
  boxes.shown.clear();
  boxes.answer = true;
  click("Btn_PasteRow");
  ASSERT_EQ(boxes.shown.size(), 1u);  // the row is in use
  EXPECT_EQ(boxes.shown[0].text, "Row Already used. Do you want to overwrite the values?");
  EXPECT_EQ(cell(G::kDevices, 3, 4), "A");
  EXPECT_EQ(cell(G::kUplink, 1, 2), "3");
  click("Btn_OK");
  EXPECT_EQ(file_summary(), "A:1 B:2 A:3,33");
}

TEST_F(LoRaWANDialog, KeyCellsFollowTheActivationMethod) {
  write_file(file(), gateway(device("A", kABP, "") + device("B", kOTAA, "") +
                             device("C", kABP + " ", "")));
  show();
  const rules::Table& t = dlg_->table(G::kDevices);
  auto keys = [&](int row) {
    std::string s;
    for (int c : {6, 7, 8}) s += t.cell(row, c).readOnly ? "R" : "e";
    return s;
  };
  EXPECT_EQ(keys(1), "eeR");
  EXPECT_EQ(keys(2), "RRe");
  EXPECT_EQ(keys(3), "eeR");  // any method but OTAA sends the session keys
  EXPECT_EQ(keys(4), "eee");  // no method yet
  GridModel* m = dlg_->model(G::kDevices);
  EXPECT_FALSE(m->flags(m->index(0, 8)) & Qt::ItemIsEditable);
  EXPECT_EQ(m->data(m->index(0, 8), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
  EXPECT_FALSE(m->data(m->index(0, 6), Qt::ForegroundRole).isValid());
  type(G::kDevices, 1, 5, kOTAA);
  EXPECT_EQ(keys(1), "RRe");
  EXPECT_TRUE(m->flags(m->index(0, 8)) & Qt::ItemIsEditable);
  // A pasted row brings its method, and the editability with it.
  enter(G::kDevices, 3);
  click("Btn_CopyRow");
  enter(G::kDevices, 1);
  boxes.answer = true;
  click("Btn_PasteRow");
  EXPECT_EQ(keys(1), "eeR");
  // A key a method does not use keeps its value and is saved.
  click("Btn_OK");
  const std::string saved = read_file(file());
  EXPECT_NE(saved.find("DeviceName=\"B\""), std::string::npos);
  EXPECT_EQ(dlg_->devices()[2].NetSessKey(), "000102030405060708090A0B0C0D0E0F");
}

TEST_F(LoRaWANDialog, RX2ItemsFollowTheBandAndAStrangeValueIsKept) {
  write_file(dir_.file("ParGen.xml"),
             "<Par_Gen><LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band></Par_Gen>");
  write_file(file(), gateway(device("A", kABP, "", "", "SF9BW125")));
  show();
  QStringListModel* items = dlg_->view(G::kDevices)->listDelegate()->items(12);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->stringList(),
            QStringList({"SF12BW500", "SF11BW500", "SF10BW500", "SF9BW500", "SF8BW500",
                         "SF7BW500", ""}));
  GridModel* m = dlg_->model(G::kDevices);
  EXPECT_EQ(m->data(m->index(0, 12)).toString(), "SF9BW125");
  EXPECT_FALSE(m->setData(m->index(0, 12), "SF9BW125x"));  // only an item can be picked
  click("Btn_OK");
  EXPECT_NE(read_file(file()).find("RX2_Datarate=\"SF9BW125\""), std::string::npos);

  // Another band: the 125 kHz list, SF7BW250 included.
  write_file(dir_.file("ParGen.xml"), "<Par_Gen><LoRaWAN_RF_Band>AS923</LoRaWAN_RF_Band></Par_Gen>");
  show();
  EXPECT_EQ(items->stringList().size(), 8);
  EXPECT_EQ(items->stringList()[6], "SF7BW250");
}

TEST_F(LoRaWANDialog, RowsCopiedInOneTableArePastedOnlyThere) {
  write_file(file(), gateway(device("A", kABP, up_rule("1"), down_rule("7"))));
  show();
  enter(G::kUplink, 1);
  click("Btn_CopyRow");
  enter(G::kDownlink, 2);
  click("Btn_PasteRow");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, "error");
  EXPECT_EQ(boxes.shown[0].text, "Error!!! Copy a valid row before Paste it");
  EXPECT_EQ(cell(G::kDownlink, 2, 2), "");
  // In the table it was copied from, into an empty row: no question.
  enter(G::kUplink, 2);
  click("Btn_PasteRow");
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(cell(G::kUplink, 2, 2), "1");
  EXPECT_EQ(dlg_->devices()[1].UpLinkRules().size(), 2u);  // the records follow the paste
  // A rule delete names its table and row.
  enter(G::kDownlink, 1);
  boxes.answer = true;
  click("Btn_DelRow");
  EXPECT_EQ(boxes.shown.back().text, "Are you sure to delete the Row number 1 in Downlink Grid?");
  EXPECT_EQ(dlg_->devices()[1].DownLinkRules().size(), 0u);
  // A new showing clears the copied-from flags.
  dlg_->reject();
  show();
  enter(G::kUplink, 3);
  boxes.shown.clear();
  click("Btn_PasteRow");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Error!!! Copy a valid row before Paste it");
}

TEST_F(LoRaWANDialog, FailedCheckShowsOneMessageAndKeepsEverything) {
  write_file(file(), gateway(device("A", kABP, up_rule("1"))));
  const std::string before = read_file(file());
  show();
  enter(G::kUplink, 1);
  type(G::kUplink, 1, 8, "1537");
  click("Btn_OK");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "Error Device 1, UpLink Rule 1!! Number Bytes must be between 1 and 1536");
  EXPECT_TRUE(dlg_->isVisible());
  EXPECT_EQ(read_file(file()), before);
  EXPECT_EQ(cell(G::kUplink, 1, 8), "1537");
  // Cancel drops the edits once the engineer agrees; the next showing reads the file.
  dlg_->button("Btn_Cancel")->click();
  EXPECT_EQ(boxes.questions(), std::vector<QString>{"Do you want to exit without saving changes?"});
  EXPECT_FALSE(dlg_->isVisible());
  show();
  EXPECT_EQ(cell(G::kUplink, 1, 8), "1");
}

TEST_F(LoRaWANDialog, EndNodeShowsOnlyTheRulesOfRecordOne) {
  write_file(dir_.file("ParGen.xml"), "<Par_Gen><LoRaWAN_Mode>End Node</LoRaWAN_Mode></Par_Gen>");
  show();
  EXPECT_FALSE(dlg_->devicePanel()->isVisible());
  QTabWidget* tabs = dlg_->rulesTabs();
  EXPECT_EQ(tabs->widget(0), dlg_->view(G::kDownlink)->parentWidget());
  EXPECT_EQ(tabs->tabText(0), "Uplink Rules");
  EXPECT_EQ(tabs->tabText(1), "Downlink Rules");
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(dlg_->lastGrid(), G::kNoGrid);
  click("Btn_InsRow");  // no current table: nothing happens
  EXPECT_EQ(cell(G::kUplink, 1, 1), "Y");
  EXPECT_TRUE(boxes.shown.empty());

  // No file: the rules typed are saved under the placeholder device, unchecked as a
  // device, and exactly one device is written.
  enter(G::kDownlink, 1);
  type(G::kDownlink, 1, 2, "4");
  type(G::kDownlink, 1, 3, "0");
  type(G::kDownlink, 1, 4, "2");
  type(G::kDownlink, 1, 9, "10");
  click("Btn_OK");
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
  const std::string saved = read_file(file());
  EXPECT_NE(saved.find("DeviceEUI=\"0001020304050607\""), std::string::npos);
  EXPECT_EQ(saved.find("<LoRaWAN_Device "), saved.rfind("<LoRaWAN_Device "));
  EXPECT_NE(saved.find("Port=\"4\""), std::string::npos);

  // Back in gateway mode the usual layout returns.
  write_file(dir_.file("ParGen.xml"), "<Par_Gen><LoRaWAN_Mode>Gateway</LoRaWAN_Mode></Par_Gen>");
  show();
  EXPECT_TRUE(dlg_->devicePanel()->isVisible());
  EXPECT_EQ(tabs->widget(0), dlg_->view(G::kUplink)->parentWidget());
  EXPECT_EQ(tabs->tabText(0), "Uplink Rules");
  EXPECT_EQ(dlg_->lastGrid(), G::kDevices);
}

TEST_F(LoRaWANDialog, AnUnreadableFileIsKeptAsBakOnOkOnly) {
  const std::string damaged = gateway("<LoRaWAN_Device Enable=\"Y\"/>");
  write_file(file(), damaged);
  show();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, "error");
  EXPECT_EQ(boxes.shown[0].text,
            "LoRaWAN_Gateway.xml: device 1: attribute DeviceEUI is missing\n\nThe file could not be "
            "read. OK will replace it and keep the damaged file as LoRaWAN_Gateway.xml.bak.");
  EXPECT_EQ(cell(G::kDevices, 1, 2), "");
  dlg_->button("Btn_Cancel")->click();
  EXPECT_EQ(read_file(file()), damaged);
  EXPECT_FALSE(fs::exists(dir_.file("LoRaWAN_Gateway.xml.bak")));

  show();
  type(G::kDevices, 1, 2, "70B3D57ED0041A01");
  type(G::kDevices, 1, 4, "new");
  type(G::kDevices, 1, 3, "0000000000000000");
  type(G::kDevices, 1, 5, kABP);
  type(G::kDevices, 1, 6, "000102030405060708090A0B0C0D0E0F");
  type(G::kDevices, 1, 7, "000102030405060708090A0B0C0D0E0F");
  type(G::kDevices, 1, 9, "26011BDA");
  type(G::kDevices, 1, 11, "0");
  click("Btn_OK");
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_EQ(read_file(dir_.file("LoRaWAN_Gateway.xml.bak")), damaged);
  EXPECT_EQ(file_summary(), "new:");
}

TEST_F(LoRaWANDialog, LanguageChangeRetextsEverything) {
  show();
  state_.texts.set(5400, "Zugang");
  state_.texts.set(5404, "Zeile weg");
  state_.texts.set(5410, "Loescht die Zeile");
  state_.texts.set(5416, "Aufwaerts");
  state_.texts.set(5420, "Geraete-EUI");
  state_.texts.set(5455, "Port eingeben");
  dlg_->Set_Lang();
  EXPECT_EQ(dlg_->windowTitle(), "Zugang");
  EXPECT_EQ(dlg_->button("Btn_DelRow")->text(), "Zeile weg");
  EXPECT_EQ(dlg_->button("Btn_DelRow")->toolTip(), "Loescht die Zeile");
  EXPECT_EQ(dlg_->rulesTabs()->tabText(0), "Aufwaerts");
  GridModel* dev = dlg_->model(G::kDevices);
  EXPECT_EQ(dev->headerData(2, Qt::Horizontal).toString(), "Geraete-EUI");
  GridModel* up = dlg_->model(G::kUplink);
  EXPECT_EQ(up->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), "Port eingeben");
}

}  // namespace
}  // namespace tq520

namespace tq520 {
namespace {

// The device table's cells of a row as "text|text|..." with "!" after read-only cells.
std::string device_row(TFLoRaWAN_Gateway& d, int row) {
  std::string s;
  rules::Table& t = d.table(G::kDevices);
  for (int c = 2; c <= t.columns(); ++c) {
    s += (c > 2 ? "|" : "") + t.text(row, c);
    if (t.cell(row, c).readOnly) s += "!";
  }
  return s;
}

}  // namespace

TEST_F(LoRaWANDialog, SpreadsheetPasteProtectsKeysAndUndoRestoresTheExactTable) {
  write_file(file(), gateway(device("A", kABP, up_rule("1")) + device("B", kABP, "")));
  show();
  const std::string rowA = device_row(*dlg_, 1), rowB = device_row(*dlg_, 2);
  enter(G::kDevices, 1, 2);
  // Device EUI .. Application Key of two rows: row 1 turns OTAA (its session keys become
  // read-only before they are pasted), row 2 names a method that is no item, and a third
  // row reaches past nothing but is pasted; a check-box text lands in the Enable cell.
  QApplication::clipboard()->setText(
      "00000000000000C1\t0000000000000000\tC1\tover-the-air activation [otaa]\tS1\tS2\tK1\n"
      "00000000000000C2\t0000000000000000\tC2\tOTAA\t\t\tK2\n");
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(device_row(*dlg_, 1),
            "00000000000000C1|0000000000000000|C1|" + kOTAA +
                "|000102030405060708090A0B0C0D0E0F!|000102030405060708090A0B0C0D0E0F!|K1|26011BDA|A|1000||");
  // Row 2 keeps ABP: its Application Key stays read-only and is not written.
  EXPECT_EQ(device_row(*dlg_, 2).substr(0, 38 + kABP.size()),
            "00000000000000C2|0000000000000000|C2|" + kABP + "|");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, "warning");
  EXPECT_NE(boxes.shown[0].text.find("Row 1, Network Session Key: \"S1\" (read-only cell)"), std::string::npos);
  EXPECT_NE(boxes.shown[0].text.find("Row 2, Activation Method: \"OTAA\" (not one of the list's items)"),
            std::string::npos);
  EXPECT_NE(boxes.shown[0].text.find("Row 2, Application Key: \"K2\" (read-only cell)"), std::string::npos);
  // The records follow the paste at once.
  EXPECT_EQ(dlg_->devices()[1].DeviceEUI(), "00000000000000C1");

  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(device_row(*dlg_, 1), rowA);
  EXPECT_EQ(device_row(*dlg_, 2), rowB);
  EXPECT_EQ(dlg_->devices()[1].DeviceEUI(), "000000000000000A");
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(dlg_->devices()[1].DeviceEUI(), "00000000000000C1");
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Z, Qt::ControlModifier);

  // Undo of Delete Row gives the device back with its rules.
  enter(G::kDevices, 1, 2);
  click("Btn_DelRow");
  EXPECT_EQ(dlg_->devices()[1].DeviceName(), "B");
  enter(G::kDevices, 1, 2);
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(device_row(*dlg_, 1), rowA);
  EXPECT_EQ(dlg_->devices()[1].UpLinkRules().size(), 1u);
  EXPECT_EQ(dlg_->devices()[2].DeviceName(), "B");

  // Copy gives the block back as tab-separated text; Find goes to the next match.
  dlg_->view(G::kDevices)->selectionModel()->select(
      QItemSelection(dlg_->model(G::kDevices)->index(0, 4), dlg_->model(G::kDevices)->index(1, 4)),
      QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("A\nB\n"));
  enter(G::kDevices, 1, 4);
  EXPECT_TRUE(dlg_->view(G::kDevices)->findNext(QStringLiteral("000000000000000b")));
  EXPECT_EQ(dlg_->view(G::kDevices)->currentPos(), (rules::GridPos{2, 2}));

  // Nothing of this reached the disk.
  EXPECT_EQ(file_summary(), "A:1 B:");
}

TEST_F(LoRaWANDialog, CsvImportShowsEveryProblemAndCheckAllMarksTheCells) {
  write_file(file(), gateway(device("A", kABP, up_rule("1")) + device("B", kABP, "")));
  const std::string before = read_file(file());
  show();
  const fs::path csv = dir_.file("devices.csv");
  write_file(csv, "DeviceEUI;JoinEUI;DeviceName;ActivationMethod;ApplicationKey;DeviceAddress;DiagTimeOut\n"
                  "000000000000000A;0000000000000000;A;OTAA item?;;26011BDA;1\n"
                  "000000000000000C;00;C;Over-the-Air Activation [OTAA];" "8A4F1C2D3E5B6A7980A1B2C3D4E5F607;26011BDC;\n");
  enter(G::kDevices, 1);
  EXPECT_FALSE(dlg_->importCsv(QString::fromStdString(csv.string()), false));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("line 2, column ActivationMethod: \"OTAA item?\" is not one of the list's items"),
            std::string::npos) << boxes.shown[0].text;
  // A short Join EUI of decimal digits is what a spreadsheet leaves of an EUI of zeros.
  EXPECT_NE(boxes.shown[0].text.find("line 3, column JoinEUI: the spreadsheet stored this as a number; "
                                     "format the column as text"),
            std::string::npos) << boxes.shown[0].text;
  // A file with problems changes nothing, as on the command line: device C is not in the
  // table, device A keeps its name and its rule.
  EXPECT_EQ(cell(G::kDevices, 1, 4), "A");
  EXPECT_EQ(cell(G::kDevices, 2, 4), "B");
  EXPECT_EQ(cell(G::kDevices, 3, 2), "");
  EXPECT_EQ(dlg_->devices()[1].UpLinkRules().size(), 1u);
  EXPECT_EQ(read_file(file()), before);
  EXPECT_FALSE(dlg_->changed());

  // Check all marks a cell with its message; Next problem goes there.
  ASSERT_TRUE(dlg_->model(G::kDevices)->setData(dlg_->model(G::kDevices)->index(1, 3), "00"));
  EXPECT_EQ(dlg_->checkAll(), 1);
  const QModelIndex join2 = dlg_->model(G::kDevices)->index(1, 3);
  EXPECT_EQ(join2.data(Qt::ToolTipRole).toString(),
            QStringLiteral("Error Device 2!! Join EUI must have 8 bytes (16 characters)"));
  EXPECT_EQ(dlg_->view(G::kDevices)->currentPos(), (rules::GridPos{2, 3}));

  // Export of the table on view.
  const fs::path out = dir_.file("out.csv");
  EXPECT_TRUE(dlg_->exportCsv(QString::fromStdString(out.string())));
  EXPECT_EQ(read_file(out).substr(0, 24), "\xEF\xBB\xBF" "Enable,DeviceEUI,Join");
}

// The Tables menu's files may be spreadsheets: an .xlsx export, and the device list Calc
// wrote with its columns as text imported in one step.
TEST_F(LoRaWANDialog, SpreadsheetImportAndExport) {
  if (!rules::spreadsheet_reading_available() || !rules::spreadsheet_writing_available())
    GTEST_SKIP() << "this build reads or writes no spreadsheet files";
  write_file(file(), gateway(device("A", kABP, up_rule("1"))));
  show();
  enter(G::kDevices, 1);
  const fs::path sheet = dir_.file("out.xlsx");
  EXPECT_TRUE(dlg_->exportCsv(QString::fromStdString(sheet.string())));
  EXPECT_EQ(read_file(sheet).substr(0, 2), "PK");
  boxes.shown.clear();
  const fs::path calc = fs::path(TQ520_SOURCE_DIR) / "tests" / "core" / "exchange" / "spreadsheets" /
                        "devices-calc-text.xlsx";
  EXPECT_TRUE(dlg_->importCsv(QString::fromStdString(calc.string()), false));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("4 rows imported"), std::string::npos) << boxes.shown[0].text;
  EXPECT_EQ(cell(G::kDevices, 1, 2), "70B3D57ED0041A01");
  EXPECT_EQ(cell(G::kDevices, 1, 3), "0000000000000000");
}

// A sheet whose EUIs Calc stored as numbers: the window names the same problems as the
// command line and, like it, imports nothing of the file.
TEST_F(LoRaWANDialog, ASpreadsheetWithNumbersForEUIsChangesNothing) {
  if (!rules::spreadsheet_reading_available()) GTEST_SKIP() << "this build reads no spreadsheet files";
  write_file(file(), gateway(device("A", kABP, up_rule("1"))));
  show();
  enter(G::kDevices, 1);
  const fs::path ods = fs::path(TQ520_SOURCE_DIR) / "tests" / "core" / "exchange" / "spreadsheets" /
                       "devices-calc-default.ods";
  EXPECT_FALSE(dlg_->importCsv(QString::fromStdString(ods.string()), false));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("0 rows imported"), std::string::npos) << boxes.shown[0].text;
  EXPECT_NE(boxes.shown[0].text.find("line 2, column JoinEUI: the spreadsheet stored this as a number"),
            std::string::npos)
      << boxes.shown[0].text;
  EXPECT_EQ(cell(G::kDevices, 1, 4), "A");
  EXPECT_EQ(cell(G::kDevices, 2, 2), "");
  EXPECT_EQ(dlg_->devices()[1].UpLinkRules().size(), 1u);
  EXPECT_FALSE(dlg_->changed());
}

}  // namespace tq520

namespace tq520 {

TEST_F(LoRaWANDialog, UndoOfAnotherDevicesRuleEditShowsThatDeviceFirst) {
  write_file(file(), gateway(device("A", kABP, up_rule("1")) + device("B", kABP, up_rule("5"))));
  show();
  enter(G::kUplink, 1, 2);
  QApplication::clipboard()->setText("7\n8\n");
  QTest::keyClick(dlg_->view(G::kUplink), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(dlg_->devices()[1].UpLinkRules().size(), 2u);  // the records follow at once
  // Another device, then undo from its rule table.
  enter(G::kDevices, 1);
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Down);
  ASSERT_EQ(dlg_->boundDevice(), 2);
  enter(G::kUplink, 1, 2);
  QTest::keyClick(dlg_->view(G::kUplink), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(dlg_->boundDevice(), 1);
  // The Ctrl held for the undo does not add device 1's row to device 2's selection.
  EXPECT_EQ(dlg_->view(G::kDevices)->selectedCells(), (std::vector<rules::GridPos>{{1, 2}}));
  EXPECT_EQ(cell(G::kUplink, 1, 2), "1");
  EXPECT_EQ(cell(G::kUplink, 2, 2), "");
  ASSERT_EQ(dlg_->devices()[1].UpLinkRules().size(), 1u);
  EXPECT_EQ(dlg_->devices()[1].UpLinkRules()[0].Port(), "1");
  EXPECT_EQ(dlg_->devices()[2].UpLinkRules()[0].Port(), "5");
}

// Insert Row on a full table would push its last row out (a device with its rules, or a
// rule): refused with the table's capacity; nothing moves.
TEST_F(LoRaWANDialog, InsertRowOnAFullTableIsRefused) {
  write_file(file(), gateway(device("A", kABP, up_rule("1"))));
  show();
  enter(G::kDevices, 1000);
  type(G::kDevices, 1000, 2, "00000000000000FF");
  enter(G::kDevices, 1);
  click("Btn_InsRow");
  EXPECT_EQ(boxes.errors(), std::vector<QString>{"The table is full: it holds at most 1000 rows "
                                                 "and its last row is in use. Delete a row first."});
  EXPECT_EQ(cell(G::kDevices, 1, 4), "A");
  EXPECT_EQ(cell(G::kDevices, 1000, 2), "00000000000000FF");

  boxes.shown.clear();
  enter(G::kUplink, 1024);
  type(G::kUplink, 1024, 10, "last rule");
  enter(G::kUplink, 1);
  click("Btn_InsRow");
  EXPECT_EQ(boxes.errors(), std::vector<QString>{"The table is full: it holds at most 1024 rows "
                                                 "and its last row is in use. Delete a row first."});
  EXPECT_EQ(cell(G::kUplink, 1, 2), "1");
  EXPECT_EQ(cell(G::kUplink, 1024, 10), "last rule");
}

// Escape, the close box and Cancel ask before dropping edits; No keeps every edit.
TEST_F(LoRaWANDialog, NoEditIsDroppedWithoutAQuestion) {
  write_file(file(), gateway(device("A", kABP, up_rule("1"))));
  const std::string before = read_file(file());
  show();
  enter(G::kUplink, 2);
  type(G::kUplink, 2, 2, "7");
  boxes.answer = false;
  QTest::keyClick(dlg_->view(G::kUplink), Qt::Key_Escape);
  EXPECT_TRUE(dlg_->isVisible());
  dlg_->close();
  EXPECT_TRUE(dlg_->isVisible());
  EXPECT_EQ(boxes.questions().size(), 2u);
  EXPECT_EQ(cell(G::kUplink, 2, 2), "7");

  boxes.answer = true;
  QTest::keyClick(dlg_->view(G::kUplink), Qt::Key_Escape);
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_EQ(read_file(file()), before);

  // Shown again and closed without an edit: nothing is asked.
  boxes.shown.clear();
  show();
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Escape);
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_TRUE(boxes.shown.empty());
}

// After a failed OK the cell at fault is current: its device, its tab, row and column.
TEST_F(LoRaWANDialog, FailedOkGoesToTheCellAtFault) {
  write_file(file(), gateway(device("A", kABP, up_rule("1")) + device("B", kABP, "") +
                             device("C", kABP, up_rule("3") + up_rule("x"))));
  show();
  enter(G::kDevices, 1);
  click("Btn_OK");
  ASSERT_EQ(boxes.errors().size(), 1u);
  EXPECT_EQ(dlg_->currentRow(G::kDevices), 3);
  EXPECT_EQ(dlg_->boundDevice(), 3);
  EXPECT_EQ(dlg_->rulesTabs()->currentWidget(), dlg_->view(G::kUplink)->parentWidget());
  EXPECT_EQ(dlg_->view(G::kUplink)->currentPos().row, 2);
  EXPECT_EQ(dlg_->view(G::kUplink)->currentPos().column, 2);
  EXPECT_TRUE(dlg_->view(G::kUplink)->hasFocus());
}

// After "Check all" a mark stays with its device and rule through a device delete and a
// device switch, and a fixed cell loses its mark for good.
TEST_F(LoRaWANDialog, ProblemMarksFollowTheirDeviceAndRule) {
  write_file(file(), gateway(device("A", kABP, up_rule("1")) + device("B", kABP, up_rule("x"))));
  show();
  dlg_->checkAll();
  using Cells = std::vector<std::pair<int, int>>;
  const auto marked = [&](G::Grid g) {
    Cells v;
    for (const auto& entry : dlg_->model(g)->problems()) v.push_back(entry.first);
    return v;
  };
  EXPECT_EQ(dlg_->boundDevice(), 2);  // the check went to the first problem
  EXPECT_EQ(marked(G::kUplink), (Cells{{1, 2}}));

  enter(G::kDevices, 1);
  click("Btn_DelRow");  // device A goes; B is now in row 1
  EXPECT_EQ(dlg_->boundDevice(), 1);
  EXPECT_EQ(marked(G::kUplink), (Cells{{1, 2}}));

  enter(G::kUplink, 1);
  type(G::kUplink, 1, 2, "5");
  EXPECT_TRUE(marked(G::kUplink).empty());
  enter(G::kDevices, 2);
  enter(G::kDevices, 1);
  EXPECT_TRUE(marked(G::kUplink).empty());
}

}  // namespace tq520

namespace tq520 {

// End-node mode shows only the node (record 1): OK without an edit keeps every other
// device element of the file as it was, and the check judges their rules too, naming a
// device the window does not show.
TEST_F(LoRaWANDialog, EndNodeOkKeepsTheDevicesItDoesNotShow) {
  write_file(dir_.file("ParGen.xml"), "<Par_Gen><LoRaWAN_Mode>End Node</LoRaWAN_Mode></Par_Gen>");
  const std::string four =
      gateway(device("A", kABP, "", down_rule("1")) + device("B", kOTAA, up_rule("2")) +
              device("C", kABP, up_rule("3")) + device("D", kABP, "", down_rule("4")));
  write_file(file(), four);
  show();
  EXPECT_TRUE(dlg_->findChild<QLabel*>("L_End_Node")->isVisible());
  EXPECT_EQ(cell(G::kDownlink, 1, 2), "1");
  click("Btn_OK");
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_EQ(file_summary(), "A: B:2 C:3 D:");
  const std::string saved = read_file(file());
  for (const char* name : {"DeviceName=\"B\"", "DeviceName=\"C\"", "DeviceName=\"D\"", "Port=\"4\""})
    EXPECT_NE(saved.find(name), std::string::npos) << name;

  // A bad rule of device 3 stops OK with its device's number.
  write_file(file(), gateway(device("A", kABP, "", down_rule("1")) + device("B", kOTAA, "") +
                             device("C", kABP, up_rule("x"))));
  show();
  click("Btn_OK");
  EXPECT_EQ(boxes.errors(),
            std::vector<QString>{"Error Device 3, UpLink Rule 1!! Port must be between 0 and 65535"});
  EXPECT_TRUE(dlg_->isVisible());
}

}  // namespace tq520

namespace tq520 {

// The rule tables belong to their device rows: a device delete after "Check all" leaves
// the next device its own rules, and undo and redo move the device with its rules.
TEST_F(LoRaWANDialog, DeviceDeleteMovesTheRulesWithTheirDevice) {
  write_file(file(), gateway(device("A", kABP, up_rule("1") + up_rule("x"), down_rule("9")) +
                             device("B", kABP, up_rule("5"), down_rule("6")) +
                             device("C", kABP, up_rule("7"))));
  show();
  dlg_->checkAll();  // marks follow every change from now on
  enter(G::kDevices, 1);
  ASSERT_EQ(dlg_->boundDevice(), 1);
  enter(G::kUplink, 1);
  type(G::kUplink, 3, 2, "3");  // device A's rules on show, edited
  enter(G::kDevices, 1);
  boxes.answer = true;
  click("Btn_DelRow");
  // B is now row 1, with its own rules on show and in the records.
  EXPECT_EQ(cell(G::kDevices, 1, 4), "B");
  EXPECT_EQ(cell(G::kUplink, 1, 2), "5");
  EXPECT_EQ(cell(G::kUplink, 2, 2), "");
  EXPECT_EQ(cell(G::kDownlink, 1, 2), "6");
  const auto ports = [&](int n) {
    std::string s;
    const DeviceList list = dlg_->devices();
    for (const TRuleLoRa& r : list[n].UpLinkRules()) s += r.Port() + ",";
    return s;
  };
  EXPECT_EQ(ports(1), "5,");
  EXPECT_EQ(ports(2), "7,");
  // A's mark went with A; what is left is a warning: B's rule writes the bytes C's writes.
  EXPECT_EQ(dlg_->model(G::kUplink)->problems().count({2, 2}), 0u);
  for (const auto& [at, text] : dlg_->model(G::kUplink)->problems())
    EXPECT_TRUE(dlg_->model(G::kUplink)->isWarning(at.first, at.second)) << text.toStdString();

  // Undo brings A back with its rules (the edit included); redo takes them away again.
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(cell(G::kDevices, 1, 4), "A");
  EXPECT_EQ(cell(G::kUplink, 2, 2), "x");
  EXPECT_EQ(ports(1), "1,x,3,");
  EXPECT_EQ(ports(2), "5,");
  EXPECT_EQ(dlg_->devices()[1].DownLinkRules().at(0).Port(), "9");
  EXPECT_EQ(dlg_->model(G::kUplink)->problems().count({2, 2}), 1u);
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(cell(G::kUplink, 1, 2), "5");
  EXPECT_EQ(ports(1), "5,");
  EXPECT_EQ(ports(2), "7,");
  // Undo of the delete and then of A's rule edit, made from device C's row: each step
  // finds its tables.
  enter(G::kDevices, 2);
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(dlg_->boundDevice(), 1);
  EXPECT_EQ(ports(1), "1,x,");
  EXPECT_EQ(ports(2), "5,");
  EXPECT_EQ(ports(3), "7,");
  click("Btn_OK");  // the bad Port of A stops OK
  EXPECT_EQ(file_summary(), "A:1,x B:5 C:7");
}

// A device insert gives the new row no rules; undo takes it out and the rows below get
// their rules back.
TEST_F(LoRaWANDialog, DeviceInsertUndoGivesTheRowsBackTheirRules) {
  write_file(file(), gateway(device("A", kABP, up_rule("1")) + device("B", kABP, up_rule("2"))));
  show();
  enter(G::kDevices, 1);
  click("Btn_InsRow");
  enter(G::kUplink, 1);
  type(G::kUplink, 1, 2, "4");  // the new device's first rule
  EXPECT_EQ(dlg_->devices()[1].UpLinkRules().at(0).Port(), "4");
  EXPECT_EQ(dlg_->devices()[2].UpLinkRules().at(0).Port(), "1");
  enter(G::kDevices, 1);
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Z, Qt::ControlModifier);  // the rule
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Z, Qt::ControlModifier);  // the insert
  EXPECT_EQ(cell(G::kDevices, 1, 4), "A");
  EXPECT_EQ(cell(G::kUplink, 1, 2), "1");
  EXPECT_EQ(dlg_->devices()[2].UpLinkRules().at(0).Port(), "2");
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Y, Qt::ControlModifier);
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(dlg_->boundDevice(), 1);
  EXPECT_EQ(cell(G::kUplink, 1, 2), "4");
  EXPECT_EQ(dlg_->devices()[2].UpLinkRules().at(0).Port(), "1");
  EXPECT_EQ(dlg_->devices()[3].UpLinkRules().at(0).Port(), "2");
}

}  // namespace tq520

namespace tq520 {

// A file may hold empty rules after the last one holding data (the tables do not show
// them as rules): closing without an edit asks nothing, on any device.
TEST_F(LoRaWANDialog, ClosingWithoutAnEditAsksNothingWhenTheFileHoldsEmptyRules) {
  const std::string empty_up =
      "<Rule Enable=\"Y\" Port=\"\" StartTest=\"\" LenTest=\"\" HexTest=\"N\" ValueTest=\"\" "
      "StartBit=\"\" NumberBits=\"\" PositionBit=\"\" Mnemonic=\"\"/>";
  write_file(file(), gateway(device("A", kABP, up_rule("1") + empty_up) +
                             device("B", kABP, empty_up)));
  show();
  boxes.answer = false;
  QTest::keyClick(dlg_->view(G::kDevices), Qt::Key_Escape);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(dlg_->isVisible());
}

}  // namespace tq520

namespace tq520 {

// A rules import changes the rule tables of the devices it names, as one step: undo and
// redo give every device its rules of before and after.
TEST_F(LoRaWANDialog, RulesImportIsOneStepOverEveryDevicesRules) {
  write_file(file(), gateway(device("A", kABP, up_rule("1")) + device("B", kABP, up_rule("5"))));
  show();
  enter(G::kUplink, 1);
  const fs::path csv = dir_.file("uplink.csv");
  ASSERT_TRUE(dlg_->exportCsv(QString::fromStdString(csv.string())));
  enter(G::kDevices, 2);
  enter(G::kUplink, 1);
  boxes.answer = true;
  click("Btn_DelRow");  // B's rule goes
  const auto ports = [&] {
    const DeviceList list = dlg_->devices();
    std::string s;
    for (int n : {1, 2})
      for (const TRuleLoRa& r : list[n].UpLinkRules()) s += std::to_string(n) + ":" + r.Port() + " ";
    return s;
  };
  EXPECT_EQ(ports(), "1:1 ");
  enter(G::kDevices, 1);
  enter(G::kUplink, 1);
  EXPECT_TRUE(dlg_->importCsv(QString::fromStdString(csv.string()), false));
  EXPECT_EQ(ports(), "1:1 2:5 ");
  EXPECT_EQ(cell(G::kUplink, 1, 2), "1");  // device A still on show
  QTest::keyClick(dlg_->view(G::kUplink), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ports(), "1:1 ");
  QTest::keyClick(dlg_->view(G::kUplink), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(ports(), "1:1 2:5 ");
  // The rule delete before the import is undone on B's own tables.
  QTest::keyClick(dlg_->view(G::kUplink), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(dlg_->view(G::kUplink), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(dlg_->boundDevice(), 2);
  EXPECT_EQ(ports(), "1:1 2:5 ");
  EXPECT_EQ(cell(G::kUplink, 1, 2), "5");
}

}  // namespace tq520

namespace tq520 {

// A repeated Device EUI, and a repeated Device Address, are marked by Check all as
// warnings (amber, not red) and stop no OK.
TEST_F(LoRaWANDialog, RepeatedDeviceEuiIsAWarningMarkOnly) {
  write_file(file(), gateway(device("A", kABP, up_rule("1")) + device("A", kABP, up_rule("2"))));
  show();
  dlg_->checkAll();
  GridModel* m = dlg_->model(G::kDevices);
  ASSERT_EQ(m->problems().size(), 2u);  // the EUI's and the address's
  for (const auto& [at, text] : m->problems()) {
    EXPECT_EQ(at.first, 2);
    EXPECT_TRUE(m->isWarning(at.first, at.second));
    EXPECT_TRUE(text.startsWith("Warning Device 2"));
  }
  const auto [row, column] = m->problems().begin()->first;
  EXPECT_EQ(m->index(row - 1, column).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xD8, 0x70));
  // Warnings only (the repeated EUI and address, and the two rules writing the same
  // bytes): Check all says how many, as nothing is at fault.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, "information");
  EXPECT_EQ(boxes.shown[0].text,
            "Every device and rule passes its checks; 4 warnings are marked in amber (F8 steps to them).");
  boxes.shown.clear();
  click("Btn_OK");
  EXPECT_TRUE(boxes.errors().empty());
  EXPECT_FALSE(dlg_->isVisible());
}

}  // namespace tq520
