// Saves that fail in the windows: a full disk, a read-only folder, a folder in the way or a rename that is
// refused, injected into the one durable writer. The engineer is told which file and
// why, the old file stays as it was, and what was typed is still there.
#include <QLineEdit>
#include <QPushButton>

#include "GuiTestSupport.hpp"
#include "core/app/AppState.hpp"
#include "core/app/Settings.hpp"
#include "core/params/ParGen.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"
#include "gui/params/TFParGen.hpp"
#include "gui/rules/GridModel.hpp"
#include "gui/rules/GridView.hpp"
#include "gui/rules/TFLoRaWAN_Gateway.hpp"
#include "gui/rules/TFModbus_TCP_Master_Set_Access.hpp"
#include "gui/update/TFBoot.hpp"
#include "gui/update/UpdateDevice.hpp"
#include "support/TempDir.hpp"

using namespace tq520;
using namespace tq520::test;
namespace fs = std::filesystem;

namespace {

// Every durable write fails at stage with reason while this lives.
class FailingDisk {
 public:
  // Installs a hook that every durable write consults with its path and stage. It returns the
  // reason only at the chosen stage, so the other stages go ahead. The stage and reason are
  // captured by value, so the hook does not depend on the constructor's arguments.
  FailingDisk(WriteStage stage, std::string reason) {
    set_write_fault_hook([=](const fs::path&, WriteStage s) -> std::optional<std::string> {
      return s == stage ? std::optional<std::string>(reason) : std::nullopt;
    });
  }
  // Clearing the hook lets later writes succeed; the OK clicks that follow each failing scope rely
  // on this.
  ~FailingDisk() { set_write_fault_hook(nullptr); }
};

// Members are public so that edit_and_fail_to_save, a free function, can call saidWhy.
class WriteFailureTest : public GuiTest {
 public:
  TempDir dir;
  // True when one recorded box has the given kind and its text contains both the file name and the
  // reason. Because these are substring matches, a box showing a full path still matches a bare
  // file name.
  bool saidWhy(const std::string& kind, const std::string& file, const std::string& reason) {
    for (const auto& b : boxes.shown)
      if (b.kind == kind && b.text.find(file) != std::string::npos &&
          b.text.find(reason) != std::string::npos)
        return true;
    return false;
  }
};

TEST_F(WriteFailureTest, ParameterDialogKeepsItsEditsAndTheOldFile) {
  AppState state;
  Fill_English_Texts(state.texts);
  state.projectDir = dir.path();
  Set_Files(state.files, dir.path());
  // Writes a file first, so there is an old content that each failed save must leave unchanged.
  ASSERT_TRUE(save_par_gen(ParGen(), state.files.parGen()));
  const std::string before = read_file(state.files.parGen());

  TFParGen dlg(state, nullptr);
  dlg.show();
  auto* timeout = dlg.findChild<QLineEdit*>(QStringLiteral("E_ModbusTCPMaster_TimeOut"));
  ASSERT_NE(timeout, nullptr);
  timeout->setText(QStringLiteral("2500"));
  auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("Btn_OK"));
  // Two ways to fail: the write itself (a full disk) and creating the file (a read-only folder).
  for (auto [stage, reason] : {std::pair{WriteStage::Write, "No space left on device"},
                               std::pair{WriteStage::Create, "Read-only file system"}}) {
    // Cleared on each pass, so saidWhy sees only the boxes from this click.
    boxes.shown.clear();
    {
      // The inner scope removes the hook before the next pass installs its own.
      FailingDisk disk(stage, reason);
      ok->click();
    }
    EXPECT_TRUE(saidWhy("error", "ParGen.xml", reason));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(timeout->text(), QStringLiteral("2500"));
    EXPECT_EQ(read_file(state.files.parGen()), before);
  }
  // Once the disk takes it again, the same OK saves what was typed.
  ok->click();
  // Accepted only now, because the hook is gone and the save goes through.
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // The typed 2500 reaches the file, so the failed attempts did not lose the edit.
  EXPECT_EQ(load_par_gen(state.files.parGen()).values[P::Modbus_TCP_Master_TimeOut], "2500");
}

// Saves the example's file of an editor, edits one cell through the dialog's model and
// presses OK on a disk that refuses the write.
template <class Dialog>
void edit_and_fail_to_save(WriteFailureTest& t, Dialog& dlg, GridModel* model,
                           int row, int column, const fs::path& file) {
  // Read before the edit and before any click, so every later read can be compared with it.
  const std::string before = read_file(file);
  dlg.show();
  // Row is counted from 1, so row 1 edits model row 0.
  ASSERT_TRUE(model->setData(model->index(row - 1, column), QStringLiteral("edited by hand")));
  // The template keyword is required because dlg has a dependent type.
  auto* ok = dlg.template findChild<QPushButton*>(QStringLiteral("Btn_OK"));
  // Replace fails after the new content has been written, and the old file must still be
  // unchanged.
  for (auto [stage, reason] : {std::pair{WriteStage::Write, "No space left on device"},
                               std::pair{WriteStage::Replace, "Is a directory"}}) {
    // Declared inside the loop body, so the hook ends with each pass and is gone for the click
    // after the loop.
    FailingDisk disk(stage, reason);
    ok->click();
    EXPECT_TRUE(t.saidWhy("error", file.filename().string(), reason)) << reason;
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(model->index(row - 1, column).data().toString(), QStringLiteral("edited by hand"));
    EXPECT_EQ(read_file(file), before);
  }
  // With no hook, OK saves and closes the dialog, and the edited text is in the file.
  ok->click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_NE(read_file(file).find("edited by hand"), std::string::npos);
}

TEST_F(WriteFailureTest, TableEditorsKeepTheirEditsAndTheOldFile) {
  const fs::path demo = fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant";
  AppState state;
  Fill_English_Texts(state.texts);
  state.projectDir = dir.path();
  Set_Files(state.files, dir.path());
  // Real example files are copied in, so both editors open with rows to edit.
  for (const char* f : {"ParGen.xml", "LoRaWAN_Gateway.xml", "ModbusTCPM_SetAccess.xml"})
    fs::copy_file(demo / f, dir.path() / f);
  {
    TFModbus_TCP_Master_Set_Access dlg(state, nullptr);
    // This dialog's model is reached through its read view, and the cast checks that it is a
    // GridModel.
    auto* model = qobject_cast<GridModel*>(dlg.readView()->model());
    ASSERT_NE(model, nullptr);
    edit_and_fail_to_save(*this, dlg, model, 1, modbus_read::Mnemonic,
                          dir.path() / "ModbusTCPM_SetAccess.xml");
  }
  // Cleared so that the second editor's checks see only the boxes it shows.
  boxes.shown.clear();
  {
    TFLoRaWAN_Gateway dlg(state);
    edit_and_fail_to_save(*this, dlg, dlg.model(TFLoRaWAN_Gateway::kDevices), 1, 4,
                          dir.path() / "LoRaWAN_Gateway.xml");
  }
}

TEST_F(WriteFailureTest, ClosingTheMainWindowSaysTheSettingsWereNotSaved) {
  AppSettings old;
  old.projectName = "Kept";
  ASSERT_TRUE(Save_Setting(old, dir.path() / "Vantor.xml"));
  const std::string before = read_file(dir.path() / "Vantor.xml");
  auto w = std::make_unique<TFVantoreFirmWare>(dir.path());
  w->show();
  {
    // The settings are written when the main window closes. The failure is reported as a warning,
    // not an error, and the old Vantor.xml stays.
    FailingDisk disk(WriteStage::Write, "No space left on device");
    w->close();
  }
  EXPECT_TRUE(saidWhy("warning", "Vantor.xml", "No space left on device"));
  EXPECT_EQ(read_file(dir.path() / "Vantor.xml"), before);
}

TEST_F(WriteFailureTest, UpdateDeviceStopsWhenTheBanksCannotBeReplaced) {
  AppState state;
  Fill_English_Texts(state.texts);
  state.exeDir = dir.path();
  state.projectDir = dir.path() / "PROJECTS" / "Plant";
  fs::create_directories(state.projectDir / "bin");
  Set_Files(state.files, state.projectDir);
  ASSERT_TRUE(save_par_gen(ParGen(), state.files.parGen()));
  write_file(state.projectDir / "bin" / "bank1.bin", "old1");
  write_file(state.projectDir / "bin" / "bank2.bin", "old2");

  TFBoot boot(state, nullptr);
  {
    // Refusing the replace of bank1.bin must stop the update. Both banks keep their old contents,
    // the dialog is not left shown, and Ethernet_Update.xml is never written.
    FailingDisk disk(WriteStage::Replace, "Permission denied");
    Update_Device(state, boot, nullptr);
  }
  EXPECT_TRUE(saidWhy("error", "bank1.bin", "Permission denied"));
  EXPECT_FALSE(boot.isVisible());
  EXPECT_EQ(read_file(state.projectDir / "bin" / "bank1.bin"), "old1");
  EXPECT_EQ(read_file(state.projectDir / "bin" / "bank2.bin"), "old2");
  EXPECT_FALSE(fs::exists(dir.path() / "Ethernet_Update.xml"));
}

}  // namespace
