// The Modbus request dialog driven as a user would: showing, editing, the row buttons,
// OK and Cancel, a damaged file, the two table options and a language change.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <random>
#include <sstream>

#include "../app/GuiTestSupport.hpp"
#include "core/app/AppState.hpp"
#include "core/text/TextTable.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/rules/GridModel.hpp"
#include "gui/rules/GridView.hpp"
#include "gui/rules/TFModbus_TCP_Master_Set_Access.hpp"

namespace tq520 {
namespace {

namespace fs = std::filesystem;
namespace rd = modbus_read;
namespace wr = modbus_write;

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
void write_text(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

const char* kFile =
    "<PROFINET_Master_to_Modbus_TCP_Master>\n"
    "\t<Modbus_Read>\n"
    "\t\t<row Enable=\"Y\" IP_Address=\"192.168.1.125\" Port=\"502\" Slave_ID=\"1\" "
    "Type=\"Holding Register\" Address=\"0\" NPoint=\"2\" PollTime=\"1000\" MaxError=\"0\" "
    "Position=\"0\" Bit=\"\" Swap=\"N\" SwapWord=\"N\" Index_Topic=\"-1\" Mnemonic=\"tank\" />\n"
    "\t</Modbus_Read>\n"
    "\t<Modbus_Write>\n"
    "\t\t<row Enable=\"N\" IP_Address=\"192.168.1.126\" Port=\"502\" Slave_ID=\"2\" "
    "Type=\"Coil Status\" Address=\"5\" NPoint=\"3\" PollTime=\"0\" OnChange=\"Y\" OnCMD=\"N\" "
    "MaxError=\"0\" Position=\"10\" Bit=\"0\" Swap=\"N\" SwapWord=\"N\" Mnemonic=\"\" />\n"
    "\t</Modbus_Write>\n"
    "</PROFINET_Master_to_Modbus_TCP_Master>\n"
    "<!--SW_VERSION = 1.000-->\n";

class TFModbusTest : public test::GuiTest {
 protected:
  TFModbusTest() {
    std::random_device r;
    dir_ = fs::temp_directory_path() / ("tq520-modbus-gui-" + std::to_string(r()) + std::to_string(r()));
    fs::create_directories(dir_);
    Fill_English_Texts(state_.texts);
    state_.projectDir = dir_;
    state_.files.paths[3] = file();
    dlg_ = std::make_unique<TFModbus_TCP_Master_Set_Access>(state_, nullptr);
  }
  ~TFModbusTest() override {
    dlg_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path file() const { return dir_ / kModbusFileName; }
  QPushButton* button(const char* name) { return dlg_->findChild<QPushButton*>(name); }
  std::vector<std::string> shownTexts() {
    std::vector<std::string> v;
    for (const auto& b : boxes.shown) v.push_back(b.kind + ": " + b.text);
    return v;
  }
  QModelIndex cell(GridView* v, int row, int column) {
    return v->model()->index(row - 1, column);
  }

  fs::path dir_;
  AppState state_;
  std::unique_ptr<TFModbus_TCP_Master_Set_Access> dlg_;
};

TEST_F(TFModbusTest, ShowsTheFileAndCancelDropsTheEdits) {
  write_text(file(), kFile);
  dlg_->show();
  // Its whole size, or what the screen has room for.
  const QRect area = dlg_->screen()->availableGeometry();
  if (area.width() >= 1150 + 16 && area.height() >= 337 + 40)
    EXPECT_EQ(dlg_->size(), QSize(1150, 337));
  else  // the offscreen test screen is small
    EXPECT_LT(dlg_->width(), 1150);
  EXPECT_TRUE(dlg_->windowFlags().testFlags(Qt::WindowMinMaxButtonsHint));
  EXPECT_EQ(dlg_->pageControl()->currentIndex(), 0);
  GridView* read = dlg_->readView();
  EXPECT_EQ(cell(read, 1, rd::Mnemonic).data().toString(), "tank");
  EXPECT_EQ(cell(read, 2, rd::Enable).data(Qt::CheckStateRole).toInt(), Qt::Checked);  // empty rows enabled
  EXPECT_EQ(cell(dlg_->writeView(), 1, wr::Enable).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

  read->model()->setData(cell(read, 1, rd::Mnemonic), "edited");
  read->model()->setData(cell(read, 2, rd::IP_Address), "10.0.0.1");
  dlg_->pageControl()->setCurrentIndex(1);
  button("Btn_Cancel")->click();  // asks first; the fake boxes say Yes
  EXPECT_EQ(shownTexts(),
            std::vector<std::string>{"yesNo: Do you want to exit without saving changes?"});
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_EQ(read_text(file()), kFile);

  boxes.shown.clear();
  dlg_->show();
  EXPECT_EQ(dlg_->pageControl()->currentIndex(), 0);
  EXPECT_EQ(cell(read, 1, rd::Mnemonic).data().toString(), "tank");
  EXPECT_EQ(cell(read, 2, rd::IP_Address).data().toString(), "");
  button("Btn_Cancel")->click();  // nothing changed: nothing asked
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_TRUE(boxes.shown.empty());
}

// Escape, the close box and Cancel all ask before edits are dropped; No keeps the dialog
// open with every edit, and an edit undone is no change.
TEST_F(TFModbusTest, NoEditIsDroppedWithoutAQuestion) {
  write_text(file(), kFile);
  dlg_->show();
  GridView* read = dlg_->readView();
  read->model()->setData(cell(read, 1, rd::Mnemonic), "edited");
  boxes.answer = false;
  QTest::keyClick(dlg_.get(), Qt::Key_Escape);
  EXPECT_TRUE(dlg_->isVisible());
  dlg_->close();
  EXPECT_TRUE(dlg_->isVisible());
  button("Btn_Cancel")->click();
  EXPECT_TRUE(dlg_->isVisible());
  EXPECT_EQ(boxes.questions().size(), 3u);
  EXPECT_EQ(cell(read, 1, rd::Mnemonic).data().toString(), "edited");

  boxes.shown.clear();
  ASSERT_TRUE(read->gridModel()->undo());
  QTest::keyClick(dlg_.get(), Qt::Key_Escape);
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(read_text(file()), kFile);
}

// Insert Row on a full table would push the last request out of it: it is refused with
// the table's capacity, and the table stays as it was. With the last row empty it inserts.
TEST_F(TFModbusTest, InsertRowOnAFullTableIsRefused) {
  dlg_->show();
  dlg_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dlg_.get()));
  GridView* read = dlg_->readView();
  read->model()->setData(cell(read, 512, rd::Mnemonic), "last");
  read->setCurrentPos({3, rd::IP_Address});
  button("Btn_InsRow")->click();
  EXPECT_EQ(shownTexts(),
            std::vector<std::string>{"error: The table is full: it holds at most 512 rows and "
                                     "its last row is in use. Delete a row first."});
  EXPECT_EQ(cell(read, 512, rd::Mnemonic).data().toString(), "last");

  boxes.shown.clear();
  read->model()->setData(cell(read, 512, rd::Mnemonic), "");
  read->model()->setData(cell(read, 3, rd::Mnemonic), "moves");
  button("Btn_InsRow")->click();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(cell(read, 4, rd::Mnemonic).data().toString(), "moves");
  // The focus is back on the table, so Ctrl+Z undoes the insert at once.
  EXPECT_TRUE(read->hasFocus());
  QTest::keyClick(read, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(cell(read, 3, rd::Mnemonic).data().toString(), "moves");
}

// A failed OK makes the cell at fault current, on its tab.
TEST_F(TFModbusTest, FailedOkGoesToTheCellAtFault) {
  write_text(file(), kFile);
  dlg_->show();
  GridView* write = dlg_->writeView();
  write->model()->setData(cell(write, 1, wr::Enable), Qt::Checked, Qt::CheckStateRole);
  write->model()->setData(cell(write, 1, wr::NPoint), "0");
  button("Btn_OK")->click();
  ASSERT_EQ(boxes.errors().size(), 1u);
  EXPECT_EQ(dlg_->pageControl()->currentIndex(), 1);
  EXPECT_EQ(write->currentPos().row, 1);
  EXPECT_EQ(write->currentPos().column, wr::NPoint);
}

TEST_F(TFModbusTest, TopicColumnNeverShowsAndColumnsComeFromTheirDefinitions) {
  dlg_->show();
  GridView* read = dlg_->readView();
  EXPECT_TRUE(read->isColumnHidden(rd::Topic));
  EXPECT_EQ(read->model()->headerData(rd::Topic + 1, Qt::Horizontal).toString(), "Mnemonic");
  // The defined width, or the title's when it is wider; the last column stretches.
  EXPECT_EQ(read->columnWidth(rd::IP_Address),
            std::max(101, read->horizontalHeader()->sectionSizeHint(rd::IP_Address)));
  EXPECT_GE(read->columnWidth(rd::Mnemonic), 140);
  EXPECT_EQ(dlg_->writeView()->columnWidth(wr::Mnemonic), 150);
  for (int c = 0; c <= wr::kColumns; ++c) EXPECT_FALSE(dlg_->writeView()->isColumnHidden(c)) << c;
  button("Btn_Cancel")->click();
  dlg_->show();  // still hidden at the next showing
  EXPECT_TRUE(read->isColumnHidden(rd::Topic));
}

TEST_F(TFModbusTest, OkChecksWritesAndCloses) {
  dlg_->show();
  GridView* read = dlg_->readView();
  auto* m = read->model();
  m->setData(cell(read, 1, rd::IP_Address), "192.168.1.10");
  m->setData(cell(read, 1, rd::Port), "502");
  m->setData(cell(read, 1, rd::Slave_ID), "1");
  m->setData(cell(read, 1, rd::Type), "Holding Register");
  m->setData(cell(read, 1, rd::Address), "0");
  m->setData(cell(read, 1, rd::NPoint), "126");
  m->setData(cell(read, 1, rd::PollTime), "100");
  m->setData(cell(read, 1, rd::MaxError), "0");
  m->setData(cell(read, 1, rd::Position), "0");
  button("Btn_OK")->click();
  EXPECT_EQ(shownTexts(), std::vector<std::string>{
                              "error: Error row 1!! [Modbus Read] NPoint must be between 1 and 125"});
  EXPECT_TRUE(dlg_->isVisible());
  EXPECT_FALSE(fs::exists(file()));

  boxes.shown.clear();
  m->setData(cell(read, 1, rd::NPoint), "125");
  button("Btn_OK")->click();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(dlg_->isVisible());
  ModbusTables back;
  ASSERT_TRUE(load_modbus_set_access(file(), back).ok);
  EXPECT_EQ(back.read.text(1, rd::NPoint), "125");
  EXPECT_EQ(back.read.text(1, rd::Swap), "");  // never touched: written as it was
}

TEST_F(TFModbusTest, DamagedFileIsKeptAsBakOnOkAndUntouchedOnCancel) {
  const std::string damaged = "<PROFINET_Master_to_Modbus_TCP_Master><Modbus_Read>";
  write_text(file(), damaged);
  fs::path bak = file();
  bak += ".bak";

  dlg_->show();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, "error");
  EXPECT_NE(boxes.shown[0].text.find("ModbusTCPM_SetAccess.xml: "), std::string::npos);
  EXPECT_EQ(cell(dlg_->readView(), 1, rd::IP_Address).data().toString(), "");
  button("Btn_Cancel")->click();
  EXPECT_EQ(read_text(file()), damaged);
  EXPECT_FALSE(fs::exists(bak));

  dlg_->show();
  button("Btn_OK")->click();
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_EQ(read_text(bak), damaged);
  ModbusTables back;
  EXPECT_TRUE(load_modbus_set_access(file(), back).ok);

  // The next showing reads the good file: a later OK does not overwrite the copy.
  write_text(bak, "kept");
  dlg_->show();
  button("Btn_OK")->click();
  EXPECT_EQ(read_text(bak), "kept");
}

TEST_F(TFModbusTest, RowButtonsAskAndReportAsTheTablesRequire) {
  write_text(file(), kFile);
  dlg_->show();
  GridView* read = dlg_->readView();
  read->setCurrentPos({1, 2});
  button("Btn_CopyRow")->click();
  dlg_->pageControl()->setCurrentIndex(1);
  dlg_->writeView()->setCurrentPos({2, 2});
  button("Btn_PasteRow")->click();  // a read row never goes into the write table
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"error: Error!!! Copy a valid row before Paste it"});
  EXPECT_EQ(cell(dlg_->writeView(), 2, wr::IP_Address).data().toString(), "");

  boxes.shown.clear();
  dlg_->pageControl()->setCurrentIndex(0);
  read->setCurrentPos({3, 5});
  button("Btn_PasteRow")->click();  // empty row: no question
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(cell(read, 3, rd::Mnemonic).data().toString(), "tank");
  boxes.answer = false;
  button("Btn_PasteRow")->click();  // now in use: asked, No keeps it
  EXPECT_EQ(shownTexts(),
            std::vector<std::string>{"yesNo: Row Already used. Do you want to overwrite the values?"});

  boxes.shown.clear();
  button("Btn_DelRow")->click();  // No: nothing moves
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"yesNo: Are you sure to delete the Row number 3"});
  EXPECT_EQ(cell(read, 3, rd::Mnemonic).data().toString(), "tank");
  boxes.answer = true;
  read->setCurrentPos({1, 2});
  button("Btn_DelRow")->click();
  EXPECT_EQ(cell(read, 1, rd::Mnemonic).data().toString(), "");  // row 2 (empty) moved up
  EXPECT_EQ(cell(read, 2, rd::Mnemonic).data().toString(), "tank");

  button("Btn_InsRow")->click();
  EXPECT_EQ(cell(read, 1, rd::Enable).data(Qt::EditRole).toString(), "Y");
  EXPECT_EQ(cell(read, 3, rd::Mnemonic).data().toString(), "tank");

  // Copied in one showing, never pasted in the next.
  button("Btn_CopyRow")->click();
  button("Btn_Cancel")->click();
  dlg_->show();
  boxes.shown.clear();
  button("Btn_PasteRow")->click();
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"error: Error!!! Copy a valid row before Paste it"});
}

TEST_F(TFModbusTest, EnterJumpAndAutoSizeOnlyWithTheirOptions) {
  dlg_->show();
  GridView* write = dlg_->writeView();
  GridView* read = dlg_->readView();
  dlg_->pageControl()->setCurrentIndex(1);
  write->setCurrentPos({1, 2});
  QTest::keyClick(write, Qt::Key_Return);
  EXPECT_EQ(write->currentPos(), (rules::GridPos{1, 2}));
  emit write->horizontalHeader()->sectionDoubleClicked(wr::Mnemonic);
  EXPECT_EQ(write->columnWidth(wr::Mnemonic), 150);

  state_.settings.enableJumpFieldTables = true;
  state_.settings.doubleClickAutoSize = true;
  QTest::keyClick(write, Qt::Key_Return);
  EXPECT_EQ(write->currentPos(), (rules::GridPos{1, 3}));
  write->setCurrentPos({512, wr::Mnemonic});
  QTest::keyClick(write, Qt::Key_Return);
  EXPECT_EQ(write->currentPos(), (rules::GridPos{1, 1}));
  emit write->horizontalHeader()->sectionDoubleClicked(wr::Mnemonic);
  EXPECT_LT(write->columnWidth(wr::Mnemonic), 150);  // empty column: fits its title

  // The read table fits its columns too, but has no Enter jump.
  dlg_->pageControl()->setCurrentIndex(0);
  read->setCurrentPos({1, 2});
  QTest::keyClick(read, Qt::Key_Return);
  EXPECT_EQ(read->currentPos(), (rules::GridPos{1, 2}));
  // (Its last column stretches to the view's width: a column before it shows the fit.)
  read->setColumnWidth(rd::Address, 300);
  emit read->horizontalHeader()->sectionDoubleClicked(rd::Address);
  EXPECT_LT(read->columnWidth(rd::Address), 300);
}

TEST_F(TFModbusTest, LanguageChangeReTextsTitlesHintsAndButtons) {
  dlg_->show();
  state_.texts.set(1810, "Indirizzo IP");
  state_.texts.set(1870, "Inserire l'indirizzo");
  state_.texts.set(1806, "Lettura");
  state_.texts.set(1863, "Conferma");
  state_.texts.set(1800, "Accesso Modbus");
  dlg_->Set_Lang();
  dlg_->Set_Lang();  // twice is the same as once
  auto* m = dlg_->readView()->model();
  EXPECT_EQ(m->headerData(rd::IP_Address, Qt::Horizontal).toString(), "Indirizzo IP");
  EXPECT_EQ(m->headerData(rd::IP_Address, Qt::Horizontal, Qt::ToolTipRole).toString(),
            "Inserire l'indirizzo");
  EXPECT_EQ(dlg_->pageControl()->tabText(0), "Lettura");
  EXPECT_EQ(button("Btn_OK")->toolTip(), "Conferma");
  EXPECT_EQ(button("Btn_CopyRow")->text(), "Copy Row");
  EXPECT_EQ(dlg_->windowTitle(), "Accesso Modbus");
}

// A CSV file with a problem changes nothing of the table, as on the command line.
TEST_F(TFModbusTest, AnImportWithAProblemChangesNothing) {
  write_text(file(), kFile);
  dlg_->show();
  const fs::path csv = dir_ / "read.csv";
  write_text(csv,
             "Enable,IP_Address,Port,Slave_ID,Type,Address,NPoint,PollTime,MaxError,Position,Bit,Mnemonic\n"
             "Y,10.0.0.1,502,1,Holding Register,0,1,1000,0,4,,good\n"
             "Y,10.0.0.2,502,999,Holding Register,0,1,1000,0,6,,bad slave\n");
  GridView* read = dlg_->readView();
  EXPECT_FALSE(dlg_->importCsv(QString::fromStdString(csv.string()), false));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("0 rows imported"), std::string::npos) << boxes.shown[0].text;
  EXPECT_EQ(cell(read, 1, rd::Mnemonic).data().toString(), "tank");
  EXPECT_EQ(cell(read, 2, rd::IP_Address).data().toString(), "");

  // Corrected, the file imports.
  boxes.shown.clear();
  write_text(csv,
             "Enable,IP_Address,Port,Slave_ID,Type,Address,NPoint,PollTime,MaxError,Position,Bit,Mnemonic\n"
             "Y,10.0.0.1,502,1,Holding Register,0,1,1000,0,4,,good\n");
  EXPECT_TRUE(dlg_->importCsv(QString::fromStdString(csv.string()), false));
  EXPECT_EQ(cell(read, 1, rd::Mnemonic).data().toString(), "good");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "1 row imported from " + csv.string() + ".");
}

// A number typed into a Position or Start Bit cell is stored as typed: the edit ends on
// Enter or Tab, never on a key, and a number that is no item of the list is refused with
// a message naming the cell, which keeps its value.
TEST_F(TFModbusTest, ANumberTypedIntoAListCellIsStoredAsTyped) {
  write_text(file(), kFile);
  dlg_->show();
  // Types text into a cell as a user does (the first key opens the editor) and ends with
  // `end`; answers the cell's text afterwards.
  const auto type = [&](GridView* v, int column, const QString& text, Qt::Key end) {
    dlg_->pageControl()->setCurrentIndex(v == dlg_->readView() ? 0 : 1);
    // Another cell first: ends an edit that Tab opened on the cell after the last one.
    v->setCurrentIndex(cell(v, 2, column));
    v->setCurrentIndex(cell(v, 1, column));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::keyClick(v, text[0].toLatin1());
    auto* box = v->viewport()->findChild<QComboBox*>();
    EXPECT_NE(box, nullptr);
    if (!box) return QString();
    for (qsizetype i = 1; i < text.size(); ++i) QTest::keyClick(box, text[i].toLatin1());
    QTest::keyClick(box, end);
    QCoreApplication::processEvents();  // Enter ends the edit once the box has taken the key
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return cell(v, 1, column).data().toString();
  };
  struct Case {
    const char* table;
    GridView* view;
    int column;
    const char* before;
    const char* typed;
    Qt::Key end;
    const char* stored;
  };
  const Case cases[] = {
      {"read", dlg_->readView(), rd::Position, "0", "120", Qt::Key_Return, "120"},
      {"read", dlg_->readView(), rd::Position, "200", "2", Qt::Key_Return, "2"},
      {"read", dlg_->readView(), rd::Position, "200", "12", Qt::Key_Tab, "12"},
      {"read", dlg_->readView(), rd::Bit, "", "5", Qt::Key_Return, "5"},
      {"write", dlg_->writeView(), wr::Position, "10", "120", Qt::Key_Return, "120"},
      {"write", dlg_->writeView(), wr::Position, "200", "1499", Qt::Key_Tab, "1499"},
      {"write", dlg_->writeView(), wr::Bit, "0", "7", Qt::Key_Return, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.before + " <- " + c.typed);
    c.view->model()->setData(cell(c.view, 1, c.column), c.before);
    EXPECT_EQ(type(c.view, c.column, c.typed, c.end), c.stored);
  }
  EXPECT_TRUE(boxes.shown.empty());

  // Not an item: refused with a message, the cell keeps its value.
  EXPECT_EQ(type(dlg_->writeView(), wr::Position, "1500", Qt::Key_Return), "1499");
  EXPECT_EQ(type(dlg_->readView(), rd::Bit, "9", Qt::Key_Return), "5");
  ASSERT_TRUE(test::waitFor([&] { return boxes.errors().size() == 2; }));
  EXPECT_EQ(boxes.errors()[0],
            "Row 1, Position: \"1500\" is not one of the list's items; the cell is unchanged.");
  EXPECT_EQ(boxes.errors()[1],
            "Row 1, Start Bit: \"9\" is not one of the list's items; the cell is unchanged.");

  // A word list takes its item typed in any case, in the item's spelling.
  EXPECT_EQ(type(dlg_->readView(), rd::Type, "input register", Qt::Key_Return), "Input Register");
}

}  // namespace
}  // namespace tq520

namespace tq520 {
namespace {

// Every cell of a table, read-only flags and check states included.
std::vector<rules::Cell> all_cells(const rules::Table& t) {
  std::vector<rules::Cell> v;
  for (int r = 1; r <= t.rows(); ++r)
    for (int c = 1; c <= t.columns(); ++c) v.push_back(t.cell(r, c));
  return v;
}

}  // namespace

TEST_F(TFModbusTest, PasteAndEveryRowButtonUndoToTheExactTable) {
  write_text(file(), kFile);
  dlg_->show();
  GridView* read = dlg_->readView();
  rules::Table& t = dlg_->tables().read;
  const auto original = all_cells(t);
  read->setFocus();

  // The block starts at Slave IP Address of row 511: the Topic column is skipped, Type and
  // Start Bit take their items in any case, check cells take their forms; row 513 is past
  // the end.
  read->setCurrentPos({511, rd::IP_Address});
  QApplication::clipboard()->setText(
      "10.0.0.1\t502\t1\tcoil STATUS\t0\t8\t1000\t0\t12\t 3 \tx\tfalse\tm1\n"
      "10.0.0.2\t502\t1\tRegister\t0\t1\t1000\t0\t9999\t0\t1\tmaybe\tm2\n"
      "10.0.0.3\n");
  QTest::keyClick(read, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(t.text(511, rd::Type), "Coil Status");
  EXPECT_EQ(t.text(511, rd::Bit), "3");
  EXPECT_EQ(t.text(511, rd::Swap), "Y");
  EXPECT_EQ(t.text(511, rd::SwapWord), "N");
  EXPECT_EQ(t.text(511, rd::Mnemonic), "m1");
  EXPECT_EQ(t.text(511, rd::Topic), "");
  EXPECT_EQ(t.text(512, rd::Type), "");
  EXPECT_EQ(t.text(512, rd::Position), "");
  ASSERT_EQ(boxes.shown.size(), 1u);
  const std::string& report = boxes.shown[0].text;
  for (const char* line : {"Row 512, Type: \"Register\" (not one of the list's items)",
                           "Row 512, Position: \"9999\" (not one of the list's items)",
                           "Row 512, Swap Word: \"maybe\" (not a check-box value",
                           "Row 513, Slave IP Address: \"10.0.0.3\" (beyond the last row)"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\nin: " << report;
  QTest::keyClick(read, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(all_cells(t), original);

  // Each row button, then Delete on a selection, is one step back to the exact table.
  boxes.answer = true;
  const auto step = [&](const std::function<void()>& act) {
    read->setFocus();
    read->setCurrentPos({1, rd::IP_Address});
    act();
    EXPECT_NE(all_cells(t), original);
    read->setFocus();
    QTest::keyClick(read, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(all_cells(t), original);
    QTest::keyClick(read, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_NE(all_cells(t), original);
    QTest::keyClick(read, Qt::Key_Z, Qt::ControlModifier);
  };
  step([&] { button("Btn_DelRow")->click(); });
  step([&] { button("Btn_InsRow")->click(); });
  step([&] {
    read->setCurrentPos({1, rd::IP_Address});
    button("Btn_CopyRow")->click();
    read->setCurrentPos({2, rd::IP_Address});
    button("Btn_PasteRow")->click();
  });
  step([&] {
    read->selectionModel()->select(QItemSelection(cell(read, 1, rd::Port), cell(read, 1, rd::Type)),
                                   QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(read, Qt::Key_Delete);
  });
  EXPECT_EQ(read_text(file()), kFile);
}

TEST_F(TFModbusTest, CheckAllMarksEveryFailingRowAndStepsThroughThem) {
  write_text(file(), kFile);
  dlg_->show();
  rules::Table& w = dlg_->tables().write;
  GridModel* rm = static_cast<GridModel*>(dlg_->readView()->model());
  rm->setData(cell(dlg_->readView(), 1, rd::Port), "x");
  rm->setData(cell(dlg_->readView(), 1, rd::Slave_ID), "0");  // same row: listed once
  w.setText(1, wr::Enable, "Y");
  w.setText(1, wr::NPoint, "5000");
  EXPECT_EQ(dlg_->checkAll(), 2);
  EXPECT_EQ(cell(dlg_->readView(), 1, rd::Port).data(Qt::ToolTipRole).toString(),
            QStringLiteral("Error row 1!! [Modbus Read] Port must be between 0 and 65535"));
  EXPECT_EQ(dlg_->pageControl()->currentIndex(), 0);
  dlg_->nextProblem();
  EXPECT_EQ(dlg_->pageControl()->currentIndex(), 1);
  EXPECT_EQ(dlg_->writeView()->currentPos(), (rules::GridPos{1, wr::NPoint}));
  // OK still shows the first failure only.
  button("Btn_OK")->click();
  ASSERT_FALSE(boxes.errors().empty());
  EXPECT_EQ(boxes.errors().back(), QStringLiteral("Error row 1!! [Modbus Read] Port must be between 0 and 65535"));
}

}  // namespace tq520
