// The Data Map window on the example project: the colours of known bytes, the hover
// text, a finding chosen in the list, the saved pictures; a planted conflict shown in red
// after an editor's OK, and marked by both editors' Check all.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QWindow>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>

#include "../app/GuiTestSupport.hpp"
#include "core/app/Settings.hpp"
#include "core/flow/MapText.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"
#include "gui/rules/GridModel.hpp"
#include "gui/rules/GridView.hpp"
#include "gui/rules/TFLoRaWAN_Gateway.hpp"
#include "gui/rules/TFModbus_TCP_Master_Set_Access.hpp"
#include "gui/tools/DataMapView.hpp"
#include "gui/tools/TFDataMap.hpp"
#include "gui/tools/TFFrameTester.hpp"
#include "gui/tools/TFModbusProbe.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"

using namespace tq520;
using namespace tq520::test;
namespace fs = std::filesystem;

namespace {

QColor fill(flow::ByteFill f) { return QColor::fromRgb(flow::fill_colour(f)); }

class DataMapWindow : public GuiTest {
 protected:
  void SetUp() override {
    project = dir.path() / "PROJECTS" / "Demo_Plant";
    fs::create_directories(project.parent_path());
    fs::copy(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant", project);
    AppSettings s;
    s.projectName = "Demo_Plant";
    ASSERT_TRUE(Save_Setting(s, dir.path() / "Vantor.xml"));
    w = std::make_unique<TFVantoreFirmWare>(dir.path());
    w->show();
  }
  QAbstractButton* button(const char* name) const {
    return w->findChild<QAbstractButton*>(QString::fromLatin1(name));
  }
  TFDataMap& openMap() {
    QTest::mouseClick(button("Btn_Data_Map"), Qt::LeftButton);
    return w->dataMap();
  }
  // Bytes 2 .. 21 for the example's first Modbus read, over the uplink rules of devices 1
  // and 2 (bytes 0 .. 13): typed in the Modbus editor and saved with OK.
  void plantConflictThroughTheEditor() {
    withModal([&] { QTest::mouseClick(button("Btn_Modbus_Set_Access"), Qt::LeftButton); },
              [&](QWidget*) {
                GridView* read = w->modbusSetAccess().readView();
                read->model()->setData(read->model()->index(0, modbus_read::Position), "2");
                w->modbusSetAccess().Btn_OKClick();
              });
  }

  TempDir dir;
  fs::path project;
  std::unique_ptr<TFVantoreFirmWare> w;
};

}  // namespace

TEST_F(DataMapWindow, ShowsTheExampleProject) {
  TFDataMap& map = openMap();
  ASSERT_TRUE(map.isVisible());
  DataMapView* view = map.view();
  const struct {
    int byte;
    flow::ByteFill fill;
  } bytes[] = {{0, flow::ByteFill::LoRaWAN},     // device 1, uplink rule 1
               {200, flow::ByteFill::Modbus},    // Modbus read row 1
               {100, flow::ByteFill::Unwritten}, // device 1's downlink, nothing writes it
               {1000, flow::ByteFill::Free}};
  for (const auto& b : bytes) EXPECT_EQ(view->byteColour(b.byte), fill(b.fill)) << b.byte;

  // The hover names the sources of the byte under the mouse, with what each touches.
  const QString expected = QStringLiteral(
      "Byte 0\nWritten by:\n  Device 1 (70B3D57ED0041A01), UpLink Rule 1 \"Temperature frame, "
      "type 01\": bytes 0..3");
  EXPECT_EQ(view->hoverText(0), expected);
  const QPoint at = view->cellRect(0).center();
  QHelpEvent help(QEvent::ToolTip, at, view->mapToGlobal(at));
  QApplication::sendEvent(view, &help);
  EXPECT_EQ(QToolTip::text(), expected);
  EXPECT_EQ(view->byteAt(view->cellRect(1535).center()), 1535);

  // The summary and the findings; a click on one outlines its bytes.
  EXPECT_EQ(ss(map.findChild<QLabel*>(QStringLiteral("L_Summary"))->text()),
            "Conflicts: 0   Unwritten reads: 7   Unread writes: 8   Duplicate EUIs: 0");
  QListWidget* list = map.findings();
  ASSERT_EQ(list->count(), 15);
  EXPECT_EQ(ss(list->item(0)->text()),
            "Unwritten: bytes 100..101 read by Device 1 (70B3D57ED0041A01), DownLink Rule 1 "
            "\"Set-point on change\", written by nothing");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  EXPECT_FALSE(view->isSelected(99));
  EXPECT_TRUE(view->isSelected(100));
  EXPECT_TRUE(view->isSelected(101));
  EXPECT_FALSE(view->isSelected(102));
}

// The planted conflict: saved by the Modbus editor's OK, the open map draws it red at
// once; both editors' Check all mark the rows that take part, as warnings.
TEST_F(DataMapWindow, PlantedConflictShowsEverywhere) {
  TFDataMap& map = openMap();
  EXPECT_EQ(map.view()->byteColour(2), fill(flow::ByteFill::LoRaWAN));
  plantConflictThroughTheEditor();
  EXPECT_EQ(map.view()->byteColour(2), fill(flow::ByteFill::Conflict));
  EXPECT_EQ(map.view()->byteColour(200), fill(flow::ByteFill::Free));
  ASSERT_GT(map.findings()->count(), 0);
  EXPECT_EQ(ss(map.findings()->item(0)->text()).rfind("Conflict: bytes 2..3 written by Device 1 ", 0), 0u)
      << ss(map.findings()->item(0)->text());

  // The LoRaWAN editor: device 1's uplink rule 1 (bytes 0..3) has its Position Byte
  // marked as a warning that names the conflict.
  withModal([&] { QTest::mouseClick(button("Btn_LoRaWAN_Access"), Qt::LeftButton); },
            [&](QWidget*) {
              TFLoRaWAN_Gateway& lora = w->loRaWAN();
              EXPECT_GT(lora.checkAll(), 0);
              lora.view(TFLoRaWAN_Gateway::kDevices)->setCurrentPos({1, 1});
              GridModel* up = lora.model(TFLoRaWAN_Gateway::kUplink);
              int marked = 0;
              for (const auto& [cell, text] : up->problems()) {
                EXPECT_TRUE(up->isWarning(cell.first, cell.second));
                EXPECT_TRUE(text.startsWith(QStringLiteral("Conflict: "))) << ss(text);
                if (cell.first == 1) ++marked;
              }
              EXPECT_EQ(marked, 1);
              lora.reject();
            });
  // The Modbus editor: read row 1's Position.
  withModal([&] { QTest::mouseClick(button("Btn_Modbus_Set_Access"), Qt::LeftButton); },
            [&](QWidget*) {
              TFModbus_TCP_Master_Set_Access& modbus = w->modbusSetAccess();
              // One read request, in three conflicts: one mark, one stop of F8, and a word
              // that there is one warning and nothing at fault.
              boxes.shown.clear();
              EXPECT_EQ(modbus.checkAll(), 1);
              ASSERT_EQ(boxes.shown.size(), 1u);
              EXPECT_EQ(boxes.shown[0].text,
                        "Every request passes its checks; 1 warning is marked in amber (F8 steps to it).");
              auto* read = static_cast<GridModel*>(modbus.readView()->model());
              EXPECT_TRUE(read->isWarning(1, modbus_read::Position));
              // Its three conflicts, with the rules at bytes 0..3, 4..11 and 12..13.
              const QStringList conflicts =
                  read->problems().at({1, modbus_read::Position}).split(QLatin1Char('\n'));
              ASSERT_EQ(conflicts.size(), 3);
              for (const QString& c : conflicts) EXPECT_TRUE(c.startsWith(QStringLiteral("Conflict: "))) << ss(c);

              // The write table has no writers: nothing of it is marked.
              EXPECT_TRUE(static_cast<GridModel*>(modbus.writeView()->model())->problems().empty());
              modbus.reject();
            });
}

// A redraw keeps the finding that was chosen, not the place in the list: the planted
// conflict comes in front of it and it stays chosen, its bytes outlined.
TEST_F(DataMapWindow, TheChosenFindingStaysChosenThroughARedraw) {
  TFDataMap& map = openMap();
  QListWidget* list = map.findings();
  ASSERT_GE(list->count(), 2);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  ASSERT_EQ(list->currentRow(), 1);
  const QString chosen = list->currentItem()->text();
  plantConflictThroughTheEditor();
  ASSERT_TRUE(ss(list->item(0)->text()).starts_with("Conflict")) << ss(list->item(0)->text());
  ASSERT_NE(list->currentItem(), nullptr);
  EXPECT_GT(list->currentRow(), 1);
  EXPECT_EQ(list->currentItem()->text(), chosen);
}

TEST_F(DataMapWindow, SavesThePictureAsPngAndSvg) {
  TFDataMap& map = openMap();
  std::string error;
  const fs::path png = dir.path() / "map.png", svg = dir.path() / "map.svg";
  ASSERT_TRUE(map.savePicture(qs(png.string()), &error)) << error;
  ASSERT_TRUE(map.savePicture(qs(svg.string()), &error)) << error;
  QImage image(qs(png.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), map.view()->sizeHint());
  // The PNG is what the window shows: byte 200's cell in the Modbus colour.
  EXPECT_EQ(image.pixelColor(map.view()->cellRect(200).center()), fill(flow::ByteFill::Modbus));
  EXPECT_NE(read_file(svg).find("<title>Byte 200&#10;Written by:&#10;  Modbus Read, row 1"), std::string::npos);

  // A file that cannot be written is reported, nothing claimed.
  EXPECT_FALSE(map.savePicture(qs((dir.path() / "missing" / "map.png").string()), &error));
  EXPECT_FALSE(error.empty());
}

// The findings in German, longer than the English ones, are shown whole: every row is as
// high as its wrapped text needs at the list's narrowest, none is cut with an ellipsis.
TEST_F(DataMapWindow, LongerTranslationsOfFindingsAreShownWhole) {
  w.reset();
  fs::create_directories(dir.path() / "LANGUAGE");
  fs::copy_file(fs::path(TQ520_SOURCE_DIR) / "LANGUAGE" / "Deutsch.lng", dir.path() / "LANGUAGE" / "Deutsch.lng");
  AppSettings s;
  s.projectName = "Demo_Plant";
  s.languageName = "Deutsch";
  ASSERT_TRUE(Save_Setting(s, dir.path() / "Vantor.xml"));
  w = std::make_unique<TFVantoreFirmWare>(dir.path());
  w->show();
  plantConflictThroughTheEditor();
  TFDataMap& map = openMap();
  map.resize(map.minimumSizeHint());
  QApplication::processEvents();
  QListWidget* list = map.findings();
  ASSERT_GT(list->count(), 10);
  ASSERT_EQ(list->width(), list->minimumWidth());
  const QFontMetrics fm = list->fontMetrics();
  int longest = 0;
  for (int i = 0; i < list->count(); ++i) {
    const QListWidgetItem* item = list->item(i);
    const QRect row = list->visualItemRect(item);
    // The delegate's text rectangle: the row less its margins on either side.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const QRect needed = fm.boundingRect(QRect(0, 0, row.width() - 2 * margin, 100000), Qt::TextWordWrap,
                                         item->text());
    EXPECT_LE(needed.height(), row.height()) << i << ": " << ss(item->text());
    longest = std::max(longest, needed.height());
  }
  // The test means something: some German finding takes more than the two lines a row had.
  EXPECT_GT(longest, 2 * fm.lineSpacing());
}

// The Data Map and the Frame Tester are ordinary windows: no other window owns them, so
// the main window and its dialogs can cover them; they close with the main window.
TEST_F(DataMapWindow, ToolWindowsAreOrdinaryWindows) {
  TFDataMap& map = openMap();
  QTest::mouseClick(button("Btn_Frame_Tester"), Qt::LeftButton);
  QWidget* tester = &w->frameTester();
  QTest::mouseClick(button("Btn_Modbus_Probe"), Qt::LeftButton);
  QWidget* probe = &w->modbusProbe();
  for (QWidget* tool : {static_cast<QWidget*>(&map), tester, probe}) {
    SCOPED_TRACE(ss(tool->objectName()));
    ASSERT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->parentWidget(), nullptr);
    ASSERT_NE(tool->windowHandle(), nullptr);
    EXPECT_EQ(tool->windowHandle()->transientParent(), nullptr);
    EXPECT_TRUE(tool->isWindow());
  }
  w->close();
  EXPECT_FALSE(map.isVisible());
  EXPECT_FALSE(tester->isVisible());
  EXPECT_FALSE(probe->isVisible());
}

// Without a configuration the button cannot be used; opening one enables it.
TEST(DataMapButton, EnabledOnlyWithAConfiguration) {
  app();
  FakeBoxes boxes;
  setMessageBoxes(&boxes);
  TempDir dir;
  TFVantoreFirmWare w(dir.path());
  w.show();
  auto* b = w.findChild<QAbstractButton*>(QStringLiteral("Btn_Data_Map"));
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->isEnabled());
  setMessageBoxes(nullptr);
}

// The window and tq520 map say the same about generated projects: the window's findings,
// in order, are the first lines of the command's text.
TEST_F(DataMapWindow, AgreesWithTheCommandOnGeneratedProjects) {
  std::mt19937 random(20261213);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::size_t conflicts = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    DeviceList devices;
    for (int d = 1; d <= 6; ++d) {
      devices[d].setText(DeviceText::DeviceEUI, "70B3D57E0000000" + std::to_string(pick(0, 4)));
      devices[d].setEnable(pick(0, 5) > 0);
      for (RuleKind kind : {RuleKind::Uplink, RuleKind::Downlink})
        for (int r = pick(0, 3); r > 0; --r) {
          TRuleLoRa rule;
          rule.setFlag(RuleFlag::Enable, pick(0, 4) > 0);
          rule.setText(RuleText::Port, std::to_string(pick(1, 3)));
          rule.setText(RuleText::StartBit, "0");
          rule.setText(RuleText::NumBits, std::to_string(pick(1, 6)));
          rule.setText(RuleText::PosBit, std::to_string(pick(0, 40)));
          rule.setText(RuleText::Mnemonic, "m" + std::to_string(r));
          devices[d].rules(kind).push_back(rule);
        }
    }
    ASSERT_TRUE(save_lorawan_gateway(devices, true, project / kLoRaWANFileName));
    ModbusTables modbus;
    for (int r = 1; r <= 4; ++r) {
      const bool coil = pick(0, 1) == 1;
      const std::vector<std::pair<int, std::string>> read = {
          {modbus_read::IP_Address, "127.0.0.1"}, {modbus_read::Port, "502"}, {modbus_read::Slave_ID, "1"},
          {modbus_read::Type, coil ? "Coil Status" : "Holding Register"},
          {modbus_read::Address, "0"}, {modbus_read::NPoint, std::to_string(pick(1, 9))},
          {modbus_read::PollTime, "1000"}, {modbus_read::MaxError, "0"},
          {modbus_read::Position, std::to_string(pick(0, 40))},
          {modbus_read::Bit, coil ? std::to_string(pick(0, 7)) : ""}, {modbus_read::Mnemonic, "r"}};
      for (const auto& [c, v] : read) modbus.read.setText(r, c, v);
      const std::vector<std::pair<int, std::string>> write = {
          {modbus_write::IP_Address, "127.0.0.1"}, {modbus_write::Port, "502"}, {modbus_write::Slave_ID, "1"},
          {modbus_write::Type, "Holding Register"}, {modbus_write::Address, "0"},
          {modbus_write::NPoint, std::to_string(pick(1, 4))}, {modbus_write::PollTime, "0"},
          {modbus_write::OnChange, "Y"}, {modbus_write::MaxError, "0"},
          {modbus_write::Position, std::to_string(pick(0, 40))}, {modbus_write::Mnemonic, "w"}};
      for (const auto& [c, v] : write) modbus.write.setText(r, c, v);
    }
    ASSERT_TRUE(save_modbus_set_access(modbus, project / kModbusFileName));

    TFDataMap& map = openMap();
    const auto run = run_program(built_program("tq520"), {"map", project.string()});
    ASSERT_NE(run.exitCode, 2) << run.out;
    std::istringstream lines(run.out);
    std::string line;
    int row = 0;
    for (; row < map.findings()->count() && std::getline(lines, line); ++row)
      EXPECT_EQ(ss(map.findings()->item(row)->text()), line) << row;
    if (map.map().findings.empty()) {
      ASSERT_EQ(map.findings()->count(), 1);  // the line that says all is well
      std::getline(lines, line);
    } else {
      ASSERT_TRUE(std::getline(lines, line));
    }
    EXPECT_EQ(ss(map.findChild<QLabel*>(QStringLiteral("L_Summary"))->text()), line);
    EXPECT_EQ(run.exitCode, map.map().hasProblems() ? 1 : 0);
    for (const flow::Finding& f : map.map().findings)
      conflicts += f.kind == flow::FindingKind::Conflict ? 1 : 0;
  }
  EXPECT_GT(conflicts, 0u);  // the projects are crowded enough to hold some
}
