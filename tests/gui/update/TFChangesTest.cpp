// The change summary window: its texts in each state, the tree of a planted change,
// Continue as the default, Cancel, the saved change record, and the language.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <functional>
#include <fstream>

#include "core/app/AppState.hpp"
#include "core/image/ImageSides.hpp"
#include "core/text/TextTable.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/update/ChangeTreeModel.hpp"
#include "gui/update/TFChanges.hpp"
#include "support/GeneratedChanges.hpp"
#include "support/GuiApp.hpp"
#include "support/TempDir.hpp"

namespace fs = std::filesystem;
using namespace tq520;
using State = update::SinceLastUpdate::State;

namespace {

// Fixture giving each test its own copy of the Demo_Plant example in a temporary folder and its
// own AppState with English texts, so tests that edit files or switch language start from the same
// ground.
class TFChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // test::app() runs before anything else in the fixture.
    test::app();
    Fill_English_Texts(app.texts);
    project = tmp.path() / "Plant";
    fs::create_directories(project);
    // copy_file copies only the top-level entries and throws on a directory entry or on an
    // existing target, so the example folder must hold plain files and project must start empty.
    for (const auto& e : fs::directory_iterator(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant"))
      fs::copy_file(e.path(), project / e.path().filename());
  }
  // The example's images kept as sent, then a device renamed and its key changed.
  update::SinceLastUpdate planted() {
    // Compiles the untouched example first; its two banks are then written to the sent folder,
    // making them the baseline that changes_since_last_update compares against.
    const image::CompileResult before = image::Compile_Banks(project);
    EXPECT_TRUE(before.ok);
    fs::create_directories(update::sent_folder(project));
    test::write_file(update::sent_folder(project) / "bank1.bin",
                     std::string(before.banks.bank1.begin(), before.banks.bank1.end()));
    test::write_file(update::sent_folder(project) / "bank2.bin",
                     std::string(before.banks.bank2.begin(), before.banks.bank2.end()));
    // Each replace keeps the length (8 and 32 characters); if either string were missing, find
    // would return npos and replace would throw std::out_of_range. The key changes only in its
    // last character.
    std::string xml = test::read_file(project / "LoRaWAN_Gateway.xml");
    xml.replace(xml.find("Level-04"), 8, "Level-4b");
    xml.replace(xml.find("0F1E2D3C4B5A69788796A5B4C3D2E1F0"), 32, "0F1E2D3C4B5A69788796A5B4C3D2E1FF");
    test::write_file(project / "LoRaWAN_Gateway.xml", xml);
    // Recompiles after the edits, so the comparison sees one device with a new name and a changed
    // key.
    return update::changes_since_last_update(project, image::Compile_Banks(project).banks);
  }
  // Uses EXPECT rather than ASSERT because a gtest ASSERT cannot be used in a function that
  // returns a value; a missing name is reported but nullptr is still returned.
  template <typename W>
  static W* child(QWidget& w, const char* name) {
    W* c = w.findChild<W*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  // Filled in SetUp and overwritten by Load_Language_File in the language tests; windows pick up
  // new texts through Set_Lang.
  AppState app;
  test::TempDir tmp;
  // The copied example inside tmp that every test compiles and edits.
  fs::path project;
};

// The tree of a model as indented lines, as the change record writes it; every line's
// index must lead back to the line it belongs to.
void tree_text(const QAbstractItemModel& model, const QModelIndex& parent, int depth, std::string& out) {
  // Walks depth-first, two spaces per level, so a line at depth 2 gets four spaces. A failed
  // ASSERT returns only from the current call, so callers go on, but the test is already marked
  // failed.
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex line = model.index(row, 0, parent);
    ASSERT_TRUE(line.isValid()) << out;
    // Catches a model whose parent() does not lead back to the index it built.
    ASSERT_EQ(model.parent(line), parent) << out;
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += ss(line.data().toString()) + "\n";
    tree_text(model, line, depth + 1, out);
  }
}

// Warnings of Qt's model tester, which reports a broken model rule as one.
std::vector<std::string> modelTestFailures;
// Keeps only non-debug messages of the qt.modeltest category and does not forward anything to the
// previous handler; the category pointer can be null, hence its check.
void noteModelTestFailure(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtDebugMsg && context.category && std::string_view(context.category) == "qt.modeltest")
    modelTestFailures.push_back(ss(message));
}

}  // namespace

TEST_F(TFChangesTest, ShowsTheSummaryAndTheTree) {
  TFChanges window(app, planted());
  window.show();
  EXPECT_EQ(ss(window.windowTitle()), "Changes since the last update");
  EXPECT_EQ(ss(child<QLabel>(window, "L_Summary")->text()), "1 device changed");
  const QAbstractItemModel* model = window.model();
  // Only devices changed, so the tree has a single top-level group.
  ASSERT_EQ(model->rowCount(), 1);
  const QModelIndex devices = model->index(0, 0);
  EXPECT_EQ(ss(devices.data().toString()), "Devices");
  ASSERT_EQ(model->rowCount(devices), 1);
  const QModelIndex device = model->index(0, 0, devices);
  // The device line shows the new name.
  EXPECT_EQ(ss(device.data().toString()), "Device 70B3D57ED0041A04 \"Level-4b\": changed");
  ASSERT_EQ(model->rowCount(device), 2);
  // The name line shows old and new value around an arrow, while the key line shows no value, only
  // that it changed.
  EXPECT_EQ(ss(model->index(0, 0, device).data().toString()), "name: Level-04 \u2192 Level-4b");
  EXPECT_EQ(ss(model->index(1, 0, device).data().toString()), "network_session_key: changed");
  // A short list is open to its last line.
  EXPECT_TRUE(window.tree()->isExpanded(model->index(0, 0)));
  EXPECT_TRUE(window.tree()->isExpanded(device));
  EXPECT_TRUE(window.tree()->isVisible());
  EXPECT_TRUE(child<QPushButton>(window, "Btn_Save")->isVisible());
  // Being the default button is what makes Enter accept the dialog.
  EXPECT_TRUE(child<QPushButton>(window, "Btn_Continue")->isDefault());
  EXPECT_EQ(ss(child<QPushButton>(window, "Btn_Continue")->text()), "Continue");
  EXPECT_EQ(ss(child<QPushButton>(window, "Btn_Cancel")->text()), "Cancel");
  EXPECT_EQ(ss(child<QPushButton>(window, "Btn_Save")->text()), "Save as Text...");
}

// Enter continues (the default button), Cancel and Escape stop.
TEST_F(TFChangesTest, EnterContinuesCancelStops) {
  // Computed once; each case builds a fresh window from the same changes.
  const update::SinceLastUpdate changes = planted();
  struct Case {
    const char* name;
    std::function<void(TFChanges&)> act;
    int result;
  } cases[] = {
      {"Enter", [](TFChanges& w) { QTest::keyClick(&w, Qt::Key_Return); }, QDialog::Accepted},
      {"Continue", [](TFChanges& w) { QTest::mouseClick(child<QPushButton>(w, "Btn_Continue"), Qt::LeftButton); },
       QDialog::Accepted},
      {"Cancel", [](TFChanges& w) { QTest::mouseClick(child<QPushButton>(w, "Btn_Cancel"), Qt::LeftButton); },
       QDialog::Rejected},
      {"Escape", [](TFChanges& w) { QTest::keyClick(&w, Qt::Key_Escape); }, QDialog::Rejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFChanges window(app, changes);
    // A zero-delay timer runs the action once exec's event loop has started and the dialog is up;
    // exec then returns the result that action set.
    QTimer::singleShot(0, &window, [&] { c.act(window); });
    EXPECT_EQ(window.exec(), c.result);
  }
}

// The saved change record is the summary and the tree, as tq520 diff prints them.
TEST_F(TFChangesTest, SavesTheChangeRecordAsText) {
  TFChanges window(app, planted());
  std::string error;
  // On failure saveText returns false and fills error, which is printed.
  ASSERT_TRUE(window.saveText(tmp.path() / "changes.txt", &error)) << error;
  // The record is the summary line, a blank line, then the tree indented two spaces per level, the
  // same form tree_text produces.
  EXPECT_EQ(test::read_file(tmp.path() / "changes.txt"),
            "1 device changed\n\nDevices\n  Device 70B3D57ED0041A04 \"Level-4b\": changed\n"
            "    name: Level-04 \u2192 Level-4b\n    network_session_key: changed\n");
  // A missing folder makes the save fail, and the message names the file.
  EXPECT_FALSE(window.saveText(tmp.path() / "no such folder" / "changes.txt", &error));
  EXPECT_NE(error.find("changes.txt"), std::string::npos) << error;
}

// Without sent images: the first update, nothing to list; with damaged ones: why they
// cannot be compared. Continue stays the default in both.
TEST_F(TFChangesTest, FirstUpdateAndUnreadableSentImages) {
  // No sent folder exists yet, since SetUp copies only the example, so the state is FirstUpdate.
  const update::SinceLastUpdate first =
      update::changes_since_last_update(project, image::Compile_Banks(project).banks);
  ASSERT_EQ(first.state, State::FirstUpdate);
  TFChanges w1(app, first);
  w1.show();
  EXPECT_EQ(ss(child<QLabel>(w1, "L_Summary")->text()),
            "This is the first update from this project: there are no sent images to compare with.");
  // isVisible is checked after show, so these are really hidden rather than merely unshown.
  EXPECT_FALSE(w1.tree()->isVisible());
  EXPECT_FALSE(child<QPushButton>(w1, "Btn_Save")->isVisible());
  EXPECT_TRUE(child<QPushButton>(w1, "Btn_Continue")->isDefault());

  // Zero-filled bank files of different sizes exist but fail the reading check.
  fs::create_directories(update::sent_folder(project));
  test::write_file(update::sent_folder(project) / "bank1.bin", std::string(2048, '\0'));
  test::write_file(update::sent_folder(project) / "bank2.bin", std::string(100, '\0'));
  const update::SinceLastUpdate damaged =
      update::changes_since_last_update(project, image::Compile_Banks(project).banks);
  ASSERT_EQ(damaged.state, State::SentUnreadable);
  TFChanges w2(app, damaged);
  w2.show();
  const std::string text = ss(child<QLabel>(w2, "L_Summary")->text());
  // rfind at position 0 is a prefix test: the summary starts with the first problem found and may
  // say more after it.
  EXPECT_EQ(text.rfind("The images sent last cannot be compared: bank 1 offset 0: fixed value 0 instead of 250000", 0), 0u)
      << text;
  EXPECT_FALSE(w2.tree()->isVisible());
}

TEST_F(TFChangesTest, FollowsTheLanguage) {
  TFChanges window(app, planted());
  ASSERT_TRUE(Load_Language_File(app.texts, fs::path(TQ520_SOURCE_DIR) / "LANGUAGE" / "Deutsch.lng"));
  // Set_Lang rereads app.texts into the existing window, so title, summary, tree lines and buttons
  // must all refresh in place.
  window.Set_Lang();
  EXPECT_EQ(ss(window.windowTitle()), "Änderungen seit dem letzten Update");
  EXPECT_EQ(ss(child<QLabel>(window, "L_Summary")->text()), "1 Gerät geändert");
  const QModelIndex devices = window.model()->index(0, 0);
  EXPECT_EQ(ss(devices.data().toString()), "Geräte");
  EXPECT_EQ(ss(window.model()->index(0, 0, devices).data().toString()),
            "Gerät 70B3D57ED0041A04 \"Level-4b\": geändert");
  EXPECT_EQ(ss(child<QPushButton>(window, "Btn_Continue")->text()), "Weiter");
  ASSERT_TRUE(Load_Language_File(app.texts, fs::path(TQ520_SOURCE_DIR) / "LANGUAGE" / "Italiano.lng"));
  // A second switch shows the refresh works more than once.
  window.Set_Lang();
  EXPECT_EQ(ss(child<QLabel>(window, "L_Summary")->text()), "1 dispositivo modificato");
}

// A long list (generated: every kind of change, secrets, empty values) in the tree model:
// every line at every level is the line of the change record, in either language; Qt's
// model tester finds index, parent and row counts consistent, also over a language switch;
// only the groups open.
TEST_F(TFChangesTest, LongListTreeSaysWhatTheChangeRecordSays) {
  update::SinceLastUpdate long_list;
  // Builds the comparison result directly with state Compared, without compiling.
  long_list.state = State::Compared;
  long_list.changes = test::generated_changes(7, 600, 80);
  TFChanges window(app, long_list);
  modelTestFailures.clear();
  // Installed before the tester is built, since the tester already checks the model on
  // construction; the previous handler is restored after the tester is gone.
  const QtMessageHandler previous = qInstallMessageHandler(noteModelTestFailure);
  {
    QAbstractItemModelTester tester(window.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    // The empty name keeps English for the first pass; the second pass loads German.
    for (const char* language : {"", "Deutsch.lng"}) {
      SCOPED_TRACE(language);
      if (*language) {
        ASSERT_TRUE(Load_Language_File(app.texts, fs::path(TQ520_SOURCE_DIR) / "LANGUAGE" / language));
        window.Set_Lang();
      }
      const std::string record = window.recordText();
      std::string tree;
      tree_text(*window.model(), {}, 0, tree);
      // Makes sure the comparison covers a large tree, not a near-empty one.
      ASSERT_GT(tree.size(), 10000u);
      // The record after its first blank line must equal the tree walked through the model.
      EXPECT_EQ(record.substr(record.find("\n\n") + 2), tree);
      for (int row = 0; row < window.model()->rowCount(); ++row)
        EXPECT_TRUE(window.tree()->isExpanded(window.model()->index(row, 0))) << row;
      // The test takes the Devices group to be the second-to-last top-level row.
      const QModelIndex devices = window.model()->index(window.model()->rowCount() - 2, 0);
      EXPECT_EQ(window.model()->rowCount(devices), 600);
      // Groups are open but the device lines under them stay closed.
      for (int row = 0; row < 600; ++row)
        ASSERT_FALSE(window.tree()->isExpanded(window.model()->index(row, 0, devices))) << row;
    }
  }
  qInstallMessageHandler(previous);
  // The message after << is evaluated only when the check fails, when the vector is not empty, so
  // front() is not reached on an empty vector.
  EXPECT_TRUE(modelTestFailures.empty()) << modelTestFailures.front();
}
