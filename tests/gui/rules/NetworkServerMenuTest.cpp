// The LoRaWAN editor's Tables menu for the network servers' device lists, driven as a
// user drives it: file dialog, add-replace-cancel question, the two values, the report;
// and the export in each of The Things Stack's forms, which imports again unchanged.
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "../app/GuiTestSupport.hpp"
#include "core/app/AppState.hpp"
#include "gui/rules/GridView.hpp"
#include "gui/rules/TFLoRaWAN_Gateway.hpp"
#include "gui/rules/TableTools.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"

namespace tq520 {
namespace {

namespace fs = std::filesystem;

fs::path fixture(const char* name) {
  return fs::path(TQ520_SOURCE_DIR) / "tests" / "core" / "exchange" / "servers" / name;
}

// Every device row of the records as text.
std::vector<std::string> rows_of(const DeviceList& d) {
  std::vector<std::string> out;
  for (int r = 1; r <= DeviceList::size(); ++r) {
    if (!d[r].isDevice()) continue;
    std::string s = d[r].Enable() ? "Y" : "N";
    for (std::size_t t = 0; t < kDeviceTextCount; ++t) s += "|" + d[r].text(static_cast<DeviceText>(t));
    out.push_back(s);
  }
  return out;
}

class ServerMenu : public test::GuiTest {
 protected:
  ServerMenu() {
    for (const char* f : {"ParGen.xml", "LoRaWAN_Gateway.xml"})
      fs::copy_file(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant" / f, dir_.file(f));
    Fill_English_Texts(state_.texts);
    state_.projectDir = dir_.path();
    state_.files.paths[0] = dir_.file("ParGen.xml");
    state_.files.paths[1] = dir_.file("LoRaWAN_Gateway.xml");
    dlg_ = std::make_unique<TFLoRaWAN_Gateway>(state_);
    dlg_->show();
    tools_ = dlg_->findChild<TableToolsButton*>(QStringLiteral("Btn_Tables"));
  }
  ~ServerMenu() override { dlg_.reset(); }
  void SetUp() override {
    if (const std::string why = test::file_dialogs_unreachable(); !why.empty()) GTEST_SKIP() << why;
  }

  // Starts trigger and hands every modal dialog that opens meanwhile to answer, once
  // each, until trigger returns.
  void answerModals(const std::function<void()>& trigger, const std::function<void(QWidget*)>& answer) {
    // The state outlives this call: a poll may still be queued when trigger returns.
    struct State {
      bool done = false;
      QPointer<QWidget> last;
      std::function<void(QWidget*)> answer;
    };
    auto state = std::make_shared<State>();
    state->answer = answer;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [state, weak = std::weak_ptr<std::function<void()>>(poll)] {
      if (state->done) return;
      QWidget* m = QApplication::activeModalWidget();
      if (m && m != state->last && m->isVisible()) {
        state->last = m;
        state->answer(m);
      }
      if (auto next = weak.lock()) QTimer::singleShot(5, *next);
    };
    QTimer::singleShot(0, *poll);
    trigger();
    state->done = true;
  }

  test::TempDir dir_;
  AppState state_;
  std::unique_ptr<TFLoRaWAN_Gateway> dlg_;
  TableToolsButton* tools_ = nullptr;
};

TEST_F(ServerMenu, ImportAsksTheValuesAndReportsWhatItDecided) {
  ASSERT_NE(tools_, nullptr);
  ASSERT_NE(tools_->importServerAction(), nullptr);
  EXPECT_EQ(tools_->importServerAction()->text(), "Import from a network server...");
  EXPECT_EQ(tools_->exportServerAction()->text(), "Export for a network server...");
  const std::vector<std::string> example = rows_of(dlg_->devices());
  boxes.choiceAnswer = 1;  // Replace
  int valueDialogs = 0;
  answerModals([&] { tools_->importServerAction()->trigger(); }, [&](QWidget* modal) {
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      files->selectFile(QString::fromStdString(fixture("chirpstack_camel.json").string()));
      static_cast<QDialog*>(files)->accept();
      return;
    }
    auto* values = qobject_cast<ServerValuesDialog*>(modal);
    ASSERT_NE(values, nullptr);
    ++valueDialogs;
    auto* diag = values->findChild<QLineEdit*>(QStringLiteral("E_Diag_TimeOut"));
    auto* first = values->findChild<QLineEdit*>(QStringLiteral("E_First_Dev_Addr"));
    EXPECT_EQ(diag->text(), "");
    EXPECT_EQ(first->text(), "00000001");
    // A wrong address is said and the dialog stays.
    first->setText("26011BD");
    values->accept();
    EXPECT_TRUE(values->isVisible());
    ASSERT_FALSE(boxes.errors().empty());
    EXPECT_EQ(boxes.errors().back(), "The first Device Address must be 8 hexadecimal digits.");
    diag->setText("30000");
    first->setText("26011bd0");
    values->accept();
  });
  EXPECT_EQ(valueDialogs, 1);
  ASSERT_FALSE(boxes.shown.empty());
  const test::RecordedBox& report = boxes.shown.back();
  EXPECT_EQ(report.kind, "information");
  EXPECT_EQ(report.text, "2 devices imported from " + fixture("chirpstack_camel.json").string() +
                             ".\nNotes:\nobject 1: Device Address 26011BD0 given (the device has not joined yet)");
  const DeviceList& d = dlg_->devices();
  EXPECT_EQ(d[1].DeviceEUI(), "70B3D57ED0041A05");
  EXPECT_EQ(d[1].DevAdd(), "26011BD0");
  EXPECT_EQ(d[1].DiagTimeOut(), "30000");
  EXPECT_EQ(d[2].DevAdd(), "01AB23CD");
  EXPECT_FALSE(d[3].isDevice());
  // The import is one step to undo.
  dlg_->view(TFLoRaWAN_Gateway::kDevices)->setFocus();
  QTest::keyClick(dlg_->view(TFLoRaWAN_Gateway::kDevices), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(rows_of(dlg_->devices()), example);
}

TEST_F(ServerMenu, ProblemsAndUnknownFilesAreReported) {
  const std::vector<std::string> example = rows_of(dlg_->devices());
  const fs::path bad = dir_.write("bad.csv", "dev_eui;app_key\n70B3D57ED0041A09;8A4F1C2D3E5B6A7980A1B2C3D4E5F60\n");
  EXPECT_FALSE(dlg_->importServer(QString::fromStdString(bad.string()), {}));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, "warning");
  EXPECT_NE(boxes.shown[0].text.find("\nProblems:\nline 2, column app_key: Error Device 1!! Application Key must "
                                     "have 16 bytes (32 characters)\nNotes:\n"),
            std::string::npos)
      << boxes.shown[0].text;
  EXPECT_EQ(boxes.shown[0].text.rfind("0 devices imported", 0), 0u) << boxes.shown[0].text;

  // One sound device beside a bad one: the list is refused whole, as on the command line.
  const fs::path mixed = dir_.write("mixed.csv", "dev_eui;app_key\n70B3D57ED0041A08;8A4F1C2D3E5B6A7980A1B2C3D4E5F607\n"
                                                 "70B3D57ED0041A09;8A4F1C2D3E5B6A7980A1B2C3D4E5F60\n");
  EXPECT_FALSE(dlg_->importServer(QString::fromStdString(mixed.string()), {}));
  EXPECT_EQ(rows_of(dlg_->devices()), example);

  // The sound device alone imports, and a count of one is said in the singular.
  const fs::path one = dir_.write("one.csv", "dev_eui;app_key\n70B3D57ED0041A08;8A4F1C2D3E5B6A7980A1B2C3D4E5F607\n");
  boxes.shown.clear();
  EXPECT_TRUE(dlg_->importServer(QString::fromStdString(one.string()), {}));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text.rfind("1 device imported from " + one.string() + ".\n", 0), 0u)
      << boxes.shown[0].text;
  QTest::keyClick(dlg_->view(TFLoRaWAN_Gateway::kDevices), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(rows_of(dlg_->devices()), example);

  const std::vector<std::string> before = rows_of(dlg_->devices());
  const fs::path own = dir_.write("own.csv", "DeviceEUI;JoinEUI\n70B3D57ED0041A09;0000000000000000\n");
  EXPECT_FALSE(dlg_->importServer(QString::fromStdString(own.string()), {}));
  EXPECT_EQ(boxes.errors().back(),
            "the file is not a device list of The Things Stack (CSV or JSON) or of ChirpStack (JSON)");
  EXPECT_EQ(rows_of(dlg_->devices()), before);
}

// What the window exports imports again unchanged, in either form; the form follows the
// filter chosen in the dialog when the name has no extension.
TEST_F(ServerMenu, ExportThenImportKeepsTheTable) {
  const std::vector<std::string> before = rows_of(dlg_->devices());
  answerModals([&] { tools_->exportServerAction()->trigger(); }, [&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    files->selectNameFilter("The Things Stack JSON (*.json)");
    emit files->filterSelected("The Things Stack JSON (*.json)");
    files->selectFile(QString::fromStdString(dir_.file("devices").string()));
    static_cast<QDialog*>(files)->accept();
  });
  const fs::path json = dir_.file("devices.json");
  ASSERT_TRUE(fs::exists(json));
  EXPECT_EQ(test::read_file(json).substr(0, 10), "{\n  \"ids\":");
  boxes.shown.clear();
  EXPECT_TRUE(dlg_->importServer(QString::fromStdString(json.string()), {}));
  EXPECT_EQ(rows_of(dlg_->devices()), before);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, "information");
  // The example holds both activation methods, and a CSV takes one: the window asks
  // which, and Cancel writes nothing.
  const fs::path csv = dir_.file("devices.csv");
  boxes.shown.clear();
  EXPECT_FALSE(dlg_->exportServer(QString::fromStdString(csv.string()), rules::ServerFormat::TtsCsv));
  EXPECT_FALSE(fs::exists(csv));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, "choice");
  EXPECT_EQ(boxes.shown[0].buttons, (std::vector<std::string>{"OTAA devices", "ABP devices", "Cancel"}));
  boxes.choiceAnswer = 0;
  boxes.shown.clear();
  ASSERT_TRUE(dlg_->exportServer(QString::fromStdString(csv.string()), rules::ServerFormat::TtsCsv));
  const std::string text = test::read_file(csv);
  EXPECT_EQ(text.substr(0, text.find('\r')), "id;dev_eui;join_eui;name;description;app_key;supports_class_c");
  // The RX2 data rate the CSV cannot carry is said.
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].kind, "information");
  EXPECT_NE(boxes.shown[1].text.find("\nNotes:\ndevice row 2: RX2 Datarate SF12BW125 is not carried"), std::string::npos)
      << boxes.shown[1].text;
  EXPECT_EQ(server_export_format("a.JSON", false), rules::ServerFormat::TtsJson);
  EXPECT_EQ(server_export_format("a.csv", true), rules::ServerFormat::TtsCsv);
  EXPECT_EQ(server_export_format("a", true), rules::ServerFormat::TtsJson);
}

}  // namespace
}  // namespace tq520
