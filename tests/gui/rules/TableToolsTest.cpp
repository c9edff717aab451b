// The Tables menu of an editor driven as a user would: export to a name without an
// extension, then import with each answer to the add-replace-cancel question; and the
// real three-button box answering Escape.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <fstream>
#include <random>

#include "../app/GuiTestSupport.hpp"
#include "core/app/AppState.hpp"
#include "core/text/TextTable.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/rules/GridModel.hpp"
#include "gui/rules/GridView.hpp"
#include "gui/rules/TFModbus_TCP_Master_Set_Access.hpp"
#include "gui/rules/TableTools.hpp"
#include "gui/widgets/MessageBoxes.hpp"

namespace tq520 {
namespace {

namespace fs = std::filesystem;
namespace rd = modbus_read;

const char* kFile =
    "<PROFINET_Master_to_Modbus_TCP_Master>\n"
    "\t<Modbus_Read>\n"
    "\t\t<row Enable=\"Y\" IP_Address=\"192.168.1.125\" Port=\"502\" Slave_ID=\"1\" "
    "Type=\"Holding Register\" Address=\"0\" NPoint=\"2\" PollTime=\"1000\" MaxError=\"0\" "
    "Position=\"0\" Bit=\"\" Swap=\"N\" SwapWord=\"N\" Index_Topic=\"-1\" Mnemonic=\"tank\" />\n"
    "\t</Modbus_Read>\n"
    "\t<Modbus_Write>\n"
    "\t</Modbus_Write>\n"
    "</PROFINET_Master_to_Modbus_TCP_Master>\n"
    "<!--SW_VERSION = 1.000-->\n";

class TableToolsTest : public test::GuiTest {
 protected:
  TableToolsTest() {
    std::random_device r;
    dir_ = fs::temp_directory_path() / ("tq520-tools-gui-" + std::to_string(r()) + std::to_string(r()));
    fs::create_directories(dir_);
    Fill_English_Texts(state_.texts);
    state_.projectDir = dir_;
    state_.files.paths[3] = dir_ / kModbusFileName;
    std::ofstream(dir_ / kModbusFileName, std::ios::binary) << kFile;
    dlg_ = std::make_unique<TFModbus_TCP_Master_Set_Access>(state_, nullptr);
    dlg_->show();
    tools_ = dlg_->findChild<TableToolsButton*>(QStringLiteral("Btn_Tables"));
  }
  ~TableToolsTest() override {
    dlg_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Triggers a menu item and picks `file` in the file dialog it opens.
  void pickFile(QAction* item, const fs::path& file) {
    test::withModal([&] { item->trigger(); },
                    [&](QWidget* modal) {
                      auto* dialog = qobject_cast<QFileDialog*>(modal);
                      ASSERT_NE(dialog, nullptr);
                      dialog->selectFile(QString::fromStdString(file.string()));
                      static_cast<QDialog*>(dialog)->accept();  // accept() is public on QDialog
                    });
  }

  fs::path dir_;
  AppState state_;
  std::unique_ptr<TFModbus_TCP_Master_Set_Access> dlg_;
  TableToolsButton* tools_ = nullptr;
};

TEST_F(TableToolsTest, ExportAddsCsvAndImportAsksAddReplaceOrCancel) {
  ASSERT_NE(tools_, nullptr);
  EXPECT_EQ(tools_->text(), "Tables");
  // The network servers' device lists are the LoRaWAN editor's only.
  EXPECT_EQ(tools_->importServerAction(), nullptr);
  EXPECT_EQ(tools_->exportServerAction(), nullptr);
  rules::Table& t = dlg_->tables().read;
  ASSERT_EQ(t.text(1, rd::IP_Address), "192.168.1.125");

  pickFile(tools_->exportAction(), dir_ / "requests");
  ASSERT_TRUE(fs::exists(dir_ / "requests.csv"));
  EXPECT_FALSE(fs::exists(dir_ / "requests"));

  t.setText(1, rd::IP_Address, "10.1.1.1");
  dlg_->readView()->gridModel()->reload();
  struct Case {
    int answer;
    const char* row1;
    const char* row2;
  };
  // Escape and Cancel import nothing; Add puts the rows after the last one in use;
  // Replace puts them in place of the table's.
  for (const Case& c : {Case{test::FakeBoxes::kEscape, "10.1.1.1", ""}, Case{2, "10.1.1.1", ""},
                        Case{0, "10.1.1.1", "192.168.1.125"}, Case{1, "192.168.1.125", ""}}) {
    SCOPED_TRACE(c.answer);
    boxes.shown.clear();
    boxes.choiceAnswer = c.answer;
    if (c.answer == 1) t.setText(2, rd::IP_Address, "");
    pickFile(tools_->importAction(), dir_ / "requests.csv");
    ASSERT_FALSE(boxes.shown.empty());
    const test::RecordedBox& question = boxes.shown.front();
    EXPECT_EQ(question.kind, "choice");
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"Add", "Replace", "Cancel"}));
    EXPECT_EQ(t.text(1, rd::IP_Address), c.row1);
    EXPECT_EQ(t.text(2, rd::IP_Address), c.row2);
    if (c.answer == 0 || c.answer == 1) EXPECT_EQ(boxes.shown.size(), 2u);  // the report
    else EXPECT_EQ(boxes.shown.size(), 1u);
  }
}

TEST_F(TableToolsTest, ExportNamesGetCsvOnlyWithoutAnExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp/out", "/tmp/out.csv"},       {"/tmp/out.csv", "/tmp/out.csv"},
      {"/tmp/out.txt", "/tmp/out.txt"},   {"/tmp/out.", "/tmp/out.csv"},
      {"/tmp/v1.2/out", "/tmp/v1.2/out.csv"}, {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(with_csv_extension(in), out) << in;
}

TEST_F(TableToolsTest, TheRealThreeButtonBoxGivesTheEscapeButtonOnEscape) {
  setMessageBoxes(nullptr);  // the real boxes, answered here
  const QStringList captions{"Add", "Replace", "Cancel"};
  for (const int press : {-1, 1}) {
    SCOPED_TRACE(press);
    int answer = -2;
    test::withModal(
        [&] { answer = messageBoxes().choice(dlg_.get(), "Add or replace?", captions, 0, 2); },
        [&](QWidget* modal) {
          auto* box = qobject_cast<QMessageBox*>(modal);
          ASSERT_NE(box, nullptr);
          const auto buttons = box->findChildren<QPushButton*>();
          ASSERT_EQ(buttons.size(), 3);
          EXPECT_EQ(box->defaultButton()->text(), "Add");
          if (press < 0) QTest::keyClick(box, Qt::Key_Escape);
          else for (QPushButton* b : buttons) if (b->text() == captions[press]) b->click();
        });
    EXPECT_EQ(answer, press < 0 ? 2 : press);
  }
  setMessageBoxes(&boxes);
}

// A file dialog starts in the folder where a file of its kind was last chosen: an
// export into a folder, then the import's dialog opens there.
TEST_F(TableToolsTest, FileDialogsStartInTheFolderLastUsedForTheirKind) {
  ASSERT_NE(tools_, nullptr);
  const fs::path sub = dir_ / "exports";
  fs::create_directories(sub);
  pickFile(tools_->exportAction(), sub / "requests.csv");
  ASSERT_TRUE(fs::exists(sub / "requests.csv"));
  QString started;
  test::withModal([&] { tools_->importAction()->trigger(); },
                  [&](QWidget* modal) {
                    auto* dialog = qobject_cast<QFileDialog*>(modal);
                    ASSERT_NE(dialog, nullptr);
                    started = dialog->directory().absolutePath();
                    dialog->reject();
                  });
  EXPECT_EQ(fs::weakly_canonical(fs::path(started.toStdString())), fs::canonical(sub));
}

// A report of many problems scrolls inside a box that fits the screen's free area, its
// OK button on the screen; a short message keeps the ordinary box.
TEST_F(TableToolsTest, ALongProblemReportFitsTheScreen) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i)
    lines.push_back("line " + std::to_string(i) + ", column DeviceAddress: Error Device " + std::to_string(i) +
                    "!! Device Address must have only valid chatacter (0..9 and A..F)");
  setMessageBoxes(nullptr);  // the real boxes
  bool seen = false;
  test::withModal([&] { show_problem_report(dlg_.get(), QStringLiteral("40 problems"), lines, &state_.texts); },
                  [&](QWidget* modal) {
                    seen = true;
                    EXPECT_EQ(modal->objectName(), QStringLiteral("LongMessageBox"));
                    QCoreApplication::processEvents();
                    const QRect area = modal->screen()->availableGeometry();
                    EXPECT_TRUE(area.contains(modal->frameGeometry())) << modal->frameGeometry().height();
                    auto* scroll = modal->findChild<QScrollArea*>(QStringLiteral("LongMessageText"));
                    ASSERT_NE(scroll, nullptr);
                    auto* ok = modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
                    ASSERT_NE(ok, nullptr);
                    EXPECT_TRUE(area.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
                    ok->click();
                  });
  EXPECT_TRUE(seen);

  // Far more lines than any screen holds: the box still fits, and the text scrolls.
  QString many = QStringLiteral("Problems:");
  for (int i = 1; i <= 300; ++i) many += QStringLiteral("\nline %1: a problem").arg(i);
  seen = false;
  test::withModal([&] { messageBoxes().error(dlg_.get(), many); },
                  [&](QWidget* modal) {
                    seen = true;
                    QCoreApplication::processEvents();
                    EXPECT_TRUE(modal->screen()->availableGeometry().contains(modal->frameGeometry()));
                    auto* scroll = modal->findChild<QScrollArea*>(QStringLiteral("LongMessageText"));
                    ASSERT_NE(scroll, nullptr);
                    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the text scrolls";
                    static_cast<QDialog*>(modal)->reject();  // Escape: the box closes
                  });
  setMessageBoxes(&boxes);
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace tq520
