// What only a real display and the system's own style show: every window opened once,
// the check cells of both table editors drawn from their own state (after scrolling and
// after a click), and step 5 starting the stand-in updater and reporting how it ended.
// On Linux these run offscreen like every window test; the Windows build runs them once
// more on the windows platform, with the Windows style, on a display (under Wine on a
// virtual display: scripts/test-windows --gui). Every address in here is a loopback one.
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../app/GuiTestSupport.hpp"
#include "core/app/Settings.hpp"
#include "core/platform/Executable.hpp"
#include "core/update/UpdaterFile.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/app/TFAbout.hpp"
#include "gui/app/TFNew_Project.hpp"
#include "gui/app/TFOpenConf.hpp"
#include "gui/app/TFSoftOptions.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"
#include "gui/params/TFParGen.hpp"
#include "gui/rules/GridModel.hpp"
#include "gui/rules/GridView.hpp"
#include "gui/rules/TFLoRaWAN_Gateway.hpp"
#include "gui/rules/TFModbus_TCP_Master_Set_Access.hpp"
#include "gui/tools/TFDataMap.hpp"
#include "gui/tools/TFFrameTester.hpp"
#include "gui/tools/TFModbusProbe.hpp"
#include "gui/update/TFBoot.hpp"
#include "gui/update/UpdateDevice.hpp"
#include "support/FakeEcho.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tq520;
using namespace tq520::test;

namespace {

bool onDisplay() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

// The states of the check attributes in the files below: mixed so that most boxes differ
// from the one drawn before them, in rows and down columns.
bool stateOf(int k) { return (k * 7 + k / 3) % 5 < 2; }
const char* yn(int& k) { return stateOf(k++) ? "Y" : "N"; }

// Enough rows that every table scrolls: 30 devices with 20 uplink and 20 downlink rules
// each, 40 read and 40 write requests.
constexpr int kDevices = 30, kRules = 20, kRequests = 40;
std::string loRaWANFile() {
  std::string s = "<LoRaWAN_Gateway>\n<LoRaWAN_Devices_List>\n";
  int k = 0;
  char buf[600];
  for (int d = 0; d < kDevices; ++d) {
    std::snprintf(buf, sizeof buf,
                  "<LoRaWAN_Device Enable=\"%s\" DeviceEUI=\"70B3D57ED005%04X\" "
                  "JoinEUI=\"0000000000000000\" DeviceName=\"Node-%02d\" "
                  "ActivationMethod=\"Activation by Personalization [ABP]\" "
                  "NetworkSessionKey=\"2B7E151628AED2A6ABF7158809CF4F3C\" "
                  "ApplicationSessionKey=\"000102030405060708090A0B0C0D0E0F\" ApplicationKey=\"\" "
                  "DeviceAddress=\"2601%04X\" Class=\"A\" DiagTimeOut=\"600000\" "
                  "RX2_Datarate=\"\" Mnemonic=\"node %d\">\n<LoRaWAN_Rules>\n<LoRaWAN_UpLink_Rules>\n",
                  yn(k), d, d, d, d);
    s += buf;
    for (int r = 0; r < kRules; ++r) {
      const char* enable = yn(k);
      std::snprintf(buf, sizeof buf,
                    "<Rule Enable=\"%s\" Port=\"2\" StartTest=\"0\" LenTest=\"1\" HexTest=\"%s\" "
                    "ValueTest=\"01\" StartBit=\"0\" NumberBits=\"8\" PositionBit=\"%d\" "
                    "Mnemonic=\"up %d\" />\n",
                    enable, yn(k), (d * 2 * kRules + r) * 8, r);
      s += buf;
    }
    s += "</LoRaWAN_UpLink_Rules>\n<LoRaWAN_DownLink_Rules>\n";
    for (int r = 0; r < kRules; ++r) {
      const char* enable = yn(k);
      const char* change = yn(k);
      const char* command = yn(k);
      std::snprintf(buf, sizeof buf,
                    "<Rule Enable=\"%s\" Port=\"3\" StartBit=\"0\" NumberBits=\"8\" "
                    "OnChange=\"%s\" OnCommand=\"%s\" OnTimer=\"%s\" Time=\"\" "
                    "PositionBit=\"%d\" Mnemonic=\"down %d\" />\n",
                    enable, change, command, yn(k), (d * 2 * kRules + kRules + r) * 8, r);
      s += buf;
    }
    s += "</LoRaWAN_DownLink_Rules>\n</LoRaWAN_Rules>\n</LoRaWAN_Device>\n";
  }
  return s + "</LoRaWAN_Devices_List>\n</LoRaWAN_Gateway>\n<!--SW_VERSION = 1.000-->\n";
}

std::string modbusFile() {
  std::string s = "<PROFINET_Master_to_Modbus_TCP_Master>\n<Modbus_Read>\n";
  int k = 0;
  char buf[600];
  for (int r = 0; r < kRequests; ++r) {
    const char* enable = yn(k);
    const char* swap = yn(k);
    std::snprintf(buf, sizeof buf,
                  "<row Enable=\"%s\" IP_Address=\"127.0.0.1\" Port=\"502\" Slave_ID=\"1\" "
                  "Type=\"Holding Register\" Address=\"%d\" NPoint=\"1\" PollTime=\"1000\" "
                  "MaxError=\"0\" Position=\"%d\" Bit=\"\" Swap=\"%s\" SwapWord=\"%s\" "
                  "Index_Topic=\"-1\" Mnemonic=\"read %d\" />\n",
                  enable, r, 200 + 2 * r, swap, yn(k), r);
    s += buf;
  }
  s += "</Modbus_Read>\n<Modbus_Write>\n";
  for (int r = 0; r < kRequests; ++r) {
    const char* enable = yn(k);
    const char* change = yn(k);
    const char* command = yn(k);
    const char* swap = yn(k);
    std::snprintf(buf, sizeof buf,
                  "<row Enable=\"%s\" IP_Address=\"127.0.0.1\" Port=\"502\" Slave_ID=\"2\" "
                  "Type=\"Holding Register\" Address=\"%d\" NPoint=\"1\" PollTime=\"1000\" "
                  "OnChange=\"%s\" OnCMD=\"%s\" MaxError=\"0\" Position=\"%d\" Bit=\"\" "
                  "Swap=\"%s\" SwapWord=\"%s\" Mnemonic=\"write %d\" />\n",
                  enable, r, change, command, 400 + 2 * r, swap, yn(k), r);
    s += buf;
  }
  return s + "</Modbus_Write>\n</PROFINET_Master_to_Modbus_TCP_Master>\n<!--SW_VERSION = 1.000-->\n";
}

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Brings a window up on the screen, in front and active, and lets it paint.
void bringUp(QWidget& w) {
  w.show();
  w.raise();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w)) << w.objectName().toStdString();
  (void)QTest::qWaitForWindowActive(&w, 2000);  // a window manager may keep it inactive
  QTest::qWait(50);
}

// What the screen shows of a widget: grabbed from its window on the screen, not
// painted anew for the test.
QImage onScreen(QWidget& w) {
  QWidget* top = w.window();
  const QPoint at = w.mapTo(top, QPoint(0, 0));
  return top->screen()
      ->grabWindow(top->winId(), at.x(), at.y(), w.width(), w.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

struct CheckCell {
  QModelIndex index;
  bool on;
};

// The check cells of a view whose box lies wholly inside the viewport.
std::vector<CheckCell> visibleCheckCells(QTableView& view) {
  std::vector<CheckCell> cells;
  QAbstractItemModel* model = view.model();
  const QRect area = view.viewport()->rect();
  for (int r = 0; r < model->rowCount(); ++r)
    for (int c = 0; c < model->columnCount(); ++c) {
      if (view.isColumnHidden(c)) continue;
      const QModelIndex i = model->index(r, c);
      const QVariant state = i.data(Qt::CheckStateRole);
      if (!state.isValid() || !area.contains(view.visualRect(i))) continue;
      cells.push_back({i, state.toInt() == Qt::Checked});
    }
  return cells;
}

// Where a cell's box is: the style's indicator size, centred in the cell.
QRect boxRect(QTableView& view, const QModelIndex& index) {
  QStyle* style = view.style();
  QStyleOptionViewItem o;
  const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &o, &view),
                   style->pixelMetric(QStyle::PM_IndicatorHeight, &o, &view));
  return QStyle::alignedRect(view.layoutDirection(), Qt::AlignCenter, size, view.visualRect(index));
}

// A box drawn on its own for the given state (and the cell's selection, which some
// styles show in the box too), on the cell's own background: a fresh option that
// belongs to no view, so nothing of another box can reach it.
QImage boxAlone(QTableView& view, const QModelIndex& index, bool on, QRgb background) {
  const QRect box = boxRect(view, index);
  QImage image(box.size(), QImage::Format_RGB32);
  image.fill(background);
  QPainter painter(&image);
  QStyleOptionViewItem o;
  o.initFrom(view.viewport());
  o.styleObject = nullptr;
  o.rect = QRect(QPoint(0, 0), box.size());
  o.state = QStyle::State_None;
  if (view.isActiveWindow()) o.state |= QStyle::State_Active;
  if (index.flags() & Qt::ItemIsUserCheckable) o.state |= QStyle::State_Enabled;
  if (view.selectionModel()->isSelected(index)) o.state |= QStyle::State_Selected;
  o.state |= on ? QStyle::State_On : QStyle::State_Off;
  view.style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &o, &painter, &view);
  painter.end();
  return image;
}

// The same picture, pixel for pixel. A channel may differ by 1: edges blended over a
// selection's colour round one way on the screen and the other on a plain background
// (a box of the other state differs in dozens of pixels by far more).
bool samePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 ||
          std::abs(qBlue(p) - qBlue(q)) > 1)
        return false;
    }
  return true;
}

struct BoxesSeen {
  std::vector<std::string> wrong;  // the cells whose box on the screen is not their own
  int on = 0, off = 0;             // the boxes compared, by state
};

// Compares every visible check box of the view, as the screen shows it, pixel for pixel
// with a box drawn on its own for the cell's state in the model.
BoxesSeen compareBoxes(QTableView& view) {
  view.viewport()->repaint();
  QTest::qWait(30);
  const QImage shot = onScreen(*view.viewport());
  BoxesSeen seen;
  for (const CheckCell& cell : visibleCheckCells(view)) {
    const QRect box = boxRect(view, cell.index);
    // The cell's background beside the box, clear of the focus frame along its edges.
    const QImage alone = boxAlone(view, cell.index, cell.on,
                                  shot.pixel(box.left() - 2, box.center().y()));
    (cell.on ? seen.on : seen.off)++;
    if (!samePixels(shot.copy(box), alone))
      seen.wrong.push_back("row " + std::to_string(cell.index.row() + 1) + " column " +
                           std::to_string(cell.index.column()) + (cell.on ? " (on)" : " (off)"));
  }
  return seen;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += "\n  " + x;
  return s;
}

// Looks at the view's first rows, then scrolled to the middle of the rows the file
// filled and to their end (and to the right, where the table is wider than the window):
// every visible box shows its own state.
void expectEveryBoxItsOwn(QTableView& view, int fileRows, const char* name) {
  SCOPED_TRACE(name);
  ASSERT_GE(view.model()->rowCount(), fileRows);
  ASSERT_GT(view.verticalScrollBar()->maximum(), 0) << "the table must scroll";
  int on = 0, off = 0;
  const struct {
    int row;
    QAbstractItemView::ScrollHint hint;
    bool right;
  } places[] = {{0, QAbstractItemView::PositionAtTop, false},
                {fileRows / 2, QAbstractItemView::PositionAtTop, false},
                {fileRows - 1, QAbstractItemView::PositionAtBottom, true}};
  for (const auto& place : places) {
    view.scrollTo(view.model()->index(place.row, 1), place.hint);
    QScrollBar* across = view.horizontalScrollBar();
    across->setValue(place.right ? across->maximum() : 0);
    QCoreApplication::processEvents();
    const BoxesSeen seen = compareBoxes(view);
    EXPECT_TRUE(seen.wrong.empty()) << "scrolled to row " << place.row + 1 << ": "
                                    << seen.wrong.size() << " of " << seen.on + seen.off
                                    << " boxes show another state:" << joined(seen.wrong);
    on += seen.on;
    off += seen.off;
  }
  // Both states on the screen, or the comparison proves nothing.
  EXPECT_GT(on, 0);
  EXPECT_GT(off, 0);
}

// The check states of every cell of a model, in order.
std::vector<int> checkStates(QAbstractItemModel& model) {
  std::vector<int> states;
  for (int r = 0; r < model.rowCount(); ++r)
    for (int c = 0; c < model.columnCount(); ++c) {
      const QVariant v = model.index(r, c).data(Qt::CheckStateRole);
      states.push_back(v.isValid() ? v.toInt() : -1);
    }
  return states;
}

// The program's folder with the configuration "Plant" opened at the start: the example's
// parameters, and the two rule files above.
class OnDisplayTest : public GuiTest {
 protected:
  TempDir dir;
  std::unique_ptr<TFVantoreFirmWare> w;

  OnDisplayTest() {
    const fs::path plant = dir.path() / "PROJECTS" / "Plant";
    fs::create_directories(plant);
    fs::copy_file(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant" / "ParGen.xml",
                  plant / "ParGen.xml");
    writeFile(plant / "LoRaWAN_Gateway.xml", loRaWANFile());
    writeFile(plant / "ModbusTCPM_SetAccess.xml", modbusFile());
    AppSettings settings;
    settings.projectName = "Plant";
    EXPECT_TRUE(Save_Setting(settings, dir.path() / "Vantor.xml"));
    w = std::make_unique<TFVantoreFirmWare>(dir.path());
    QCursor::setPos(0, 0);  // no box under the mouse
  }
  ~OnDisplayTest() override { w.reset(); }

  // Every window of the program, by name.
  std::vector<std::pair<const char*, QWidget*>> windows() {
    return {{"main window", w.get()},
            {"TFNew_Project", &w->newProject()},
            {"TFOpenConf", &w->openConf()},
            {"TFSoftOptions", &w->softOptions()},
            {"TFAbout", &w->about()},
            {"TFParGen", &w->parGen()},
            {"TFLoRaWAN_Gateway", &w->loRaWAN()},
            {"TFModbus_TCP_Master_Set_Access", &w->modbusSetAccess()},
            {"TFBoot", &w->boot()},
            {"TFDataMap", &w->dataMap()},
            {"TFFrameTester", &w->frameTester()},
            {"TFModbusProbe", &w->modbusProbe()}};
  }
};

TEST_F(OnDisplayTest, EveryWindowOpensAndDrawsOnTheScreen) {
  ASSERT_TRUE(w->app().projectOpen());
  bringUp(*w);
  for (const auto& [name, window] : windows()) {
    SCOPED_TRACE(name);
    bringUp(*window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->windowTitle().isEmpty());
    // Drawn: the screen shows the window's own colours, not an empty frame.
    const QImage shot = onScreen(*window);
    ASSERT_EQ(shot.size(), window->size());
    std::map<QRgb, int> colours;
    for (int y = 0; y < shot.height(); y += 3)
      for (int x = 0; x < shot.width(); x += 3) ++colours[shot.pixel(x, y)];
    EXPECT_GE(colours.size(), 3u);
    EXPECT_TRUE(colours.count(window->palette().color(QPalette::Window).rgb()))
        << "the window's background is not on the screen";
    if (window != w.get()) window->hide();
  }
}

TEST_F(OnDisplayTest, EveryCheckBoxOfTheLoRaWANTablesShowsItsOwnState) {
  bringUp(*w);
  TFLoRaWAN_Gateway& lora = w->loRaWAN();
  bringUp(lora);
  using G = TFLoRaWAN_Gateway;
  expectEveryBoxItsOwn(*lora.view(G::kDevices), kDevices, "devices");
  lora.rulesTabs()->setCurrentIndex(0);
  QCoreApplication::processEvents();
  expectEveryBoxItsOwn(*lora.view(G::kUplink), kRules, "uplink rules");
  lora.rulesTabs()->setCurrentIndex(1);
  QCoreApplication::processEvents();
  expectEveryBoxItsOwn(*lora.view(G::kDownlink), kRules, "downlink rules");
  lora.hide();
}

TEST_F(OnDisplayTest, EveryCheckBoxOfTheModbusTablesShowsItsOwnState) {
  bringUp(*w);
  TFModbus_TCP_Master_Set_Access& modbus = w->modbusSetAccess();
  bringUp(modbus);
  expectEveryBoxItsOwn(*modbus.readView(), kRequests, "read requests");
  modbus.pageControl()->setCurrentIndex(TFModbus_TCP_Master_Set_Access::WriteTab);
  QCoreApplication::processEvents();
  expectEveryBoxItsOwn(*modbus.writeView(), kRequests, "write requests");
  modbus.hide();
}

// A click on a box that is off, drawn right after one that is on: exactly that cell
// turns on, in the model and on the screen, and OK writes it.
TEST_F(OnDisplayTest, AClickOnACheckBoxChangesExactlyThatCellInTheModelAndOnTheScreen) {
  bringUp(*w);
  TFModbus_TCP_Master_Set_Access& modbus = w->modbusSetAccess();
  bringUp(modbus);
  QTableView& view = *modbus.readView();
  QAbstractItemModel& model = *view.model();
  // The first box that is off, in a row whose check cell before it is on.
  QModelIndex target;
  for (int r = 0; r < model.rowCount() && !target.isValid(); ++r) {
    bool previousOn = false;
    for (int c = 0; c < model.columnCount() && !target.isValid(); ++c) {
      const QModelIndex i = model.index(r, c);
      const QVariant state = i.data(Qt::CheckStateRole);
      if (!state.isValid() || view.isColumnHidden(c)) continue;
      const bool on = state.toInt() == Qt::Checked;
      if (previousOn && !on && (i.flags() & Qt::ItemIsUserCheckable)) target = i;
      previousOn = on;
    }
  }
  ASSERT_TRUE(target.isValid()) << "no box that is off right after one that is on";
  view.scrollTo(target);
  QCoreApplication::processEvents();
  const std::string column = ss(model.headerData(target.column(), Qt::Horizontal).toString());

  std::vector<int> expected = checkStates(model);
  expected[static_cast<std::size_t>(target.row() * model.columnCount() + target.column())] =
      Qt::Checked;
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, boxRect(view, target).center());
  EXPECT_EQ(checkStates(model), expected) << "clicked row " << target.row() + 1 << ", " << column;

  // The clicked cell is current and selected now: its box is compared on the selection's
  // colour with the others.
  const BoxesSeen seen = compareBoxes(view);
  EXPECT_TRUE(seen.wrong.empty()) << joined(seen.wrong);

  modbus.Btn_OKClick();
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
  const std::string saved = readFile(w->app().files.modbusTCPMSetAccess());
  const std::string row = "Mnemonic=\"read " + std::to_string(target.row()) + "\"";
  const std::size_t at = saved.find(row);
  ASSERT_NE(at, std::string::npos);
  const std::size_t start = saved.rfind("<row ", at);
  const std::string line = saved.substr(start, at - start);
  EXPECT_NE(line.find(column + "=\"Y\""), std::string::npos) << line;
}

// On the system's own platform and fonts (offscreen measures with others, and under Wine
// with wider substitutes): a 1366 x 768 laptop at 125 % leaves 1093 x 582 logical pixels,
// frame included. Every window that can be resized takes that size, and its buttons stay
// inside it; the others are made small enough by design.
TEST_F(OnDisplayTest, EveryResizableWindowFitsASmallLaptopScreen) {
  if (!onDisplay()) GTEST_SKIP() << "measured on a display with the system's own fonts";
  ASSERT_TRUE(w->app().projectOpen());
  const QSize laptop = QSize(1093, 582).shrunkBy(QMargins(8, 31, 8, 8));
  for (const auto& [name, window] : windows()) {
    SCOPED_TRACE(name);
    bringUp(*window);
    if (window->minimumSize() == window->maximumSize()) {  // a fixed size: fits by design
      if (window != w.get()) window->hide();
      continue;
    }
    window->resize(laptop);
    QTest::qWait(50);
    EXPECT_LE(window->width(), laptop.width());
    EXPECT_LE(window->height(), laptop.height());
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
      if (!b->isVisibleTo(window) || b->window() != window) continue;
      // A button inside a scrolled area may lie beyond its viewport: the area scrolls.
      bool scrolled = false;
      for (QWidget* p = b->parentWidget(); p && p != window; p = p->parentWidget())
        scrolled = scrolled || p->inherits("QAbstractScrollArea");
      if (scrolled) continue;
      EXPECT_TRUE(window->rect().contains(QRect(b->mapTo(window, QPoint(0, 0)), b->size())))
          << b->objectName().toStdString() << " \"" << ss(b->text()) << "\"";
    }
    if (window != w.get()) window->hide();
  }
}

// Step 5 as the user meets it: the example compiled, 127.0.0.1 typed, the stand-in
// updater started from the program's folder, and the status line with how it ended.
// On a display the updater shows its report window, which closes itself here.
TEST_F(OnDisplayTest, StepFiveStartsTheStandInUpdaterAndReportsItsOwnExitCode) {
  AppState& app = w->app();
  const fs::path plant = app.projectDir;
  for (const char* f : {"ParGen.xml", "LoRaWAN_Gateway.xml", "ModbusTCPM_SetAccess.xml"})
    fs::copy_file(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant" / f, plant / f,
                  fs::copy_options::overwrite_existing);
  // The updater in a folder like the program's own: on Windows with Qt's qt.conf and
  // plugin folders beside it, so it finds the plugins that ship and no others.
  const fs::path bin = TQ520_BIN_DIR;
  fs::copy_file(bin / executable_file_name(update::kUpdaterName), app.layout.updaterProgram);
  for (const char* shipped : {"qt.conf", "platforms", "styles"})
    if (fs::exists(bin / shipped))
      fs::copy(bin / shipped, app.layout.updaterProgram.parent_path() / shipped,
               fs::copy_options::recursive);
  fs::create_directories(app.masterDir);
  std::ofstream(app.masterDir / "SimTQ520.sim", std::ios::binary) << std::string(64, '\x11');
  if (onDisplay()) {
    qunsetenv("TQ520_UPDATER_NO_WINDOW");
    qputenv("TQ520_UPDATER_WINDOW_MS", "1500");
  } else {
    qputenv("TQ520_UPDATER_NO_WINDOW", "1");
  }

  TFBoot& boot = w->boot();
  boot.setEchoClient(std::make_unique<FakeEcho>(FakeEcho::Answer));
  boot.setUpdaterLimit(20s);
  std::string status;
  QTimer::singleShot(0, &boot, [&] {
    const char* address[] = {"127", "0", "0", "1"};
    for (int i = 1; i <= 4; ++i)
      if (auto* e = boot.findChild<QLineEdit*>(QStringLiteral("E_IP%1").arg(i)))
        e->setText(address[i - 1]);
    QTest::mouseClick(boot.findChild<QPushButton*>("Btn_Update"), Qt::LeftButton);
    status = ss(boot.findChild<QLabel*>("L_Update_Status")->text());
    boot.reject();
  });
  Update_Device(app, boot, w.get());
  qunsetenv("TQ520_UPDATER_WINDOW_MS");
  // One that is still there (waiting on a message box nobody answers) is a fault too, and
  // must not outlive the test.
  EXPECT_EQ(end_processes_running(app.layout.updaterProgram), 0) << "the updater was still running";

  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
  const std::string log = readFile(app.layout.updaterFolder / "Ethernet_Update.log");
  EXPECT_NE(log.find("Exit code: 0"), std::string::npos) << log;
  EXPECT_EQ(status, "The update has finished.");
}

}  // namespace
