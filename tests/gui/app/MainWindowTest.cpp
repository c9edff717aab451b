/*
 * Drives the main window TFVantoreFirmWare through real clicks and key presses inside a temporary
 * folder, checking the folders it creates, the settings file it reads at start and writes on
 * close, the exact geometry of its steps, the dialogs each button opens, the online version check
 * and the copying of configurations left beside a moved program. MainWindowTest builds on GuiTest,
 * so message boxes and browser openings are recorded in boxes and web instead of appearing.
 * Settings are prepared with writeSettings before start() builds the window, because the window
 * reads them while it is constructed. Modal dialogs are handled with withModal, which finds the
 * dialog while the click that opened it is still running. Tests that compare pixel sizes of text
 * are skipped whenever text_metrics_differ gives a reason.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "support/Programs.hpp"
#include "support/TempDir.hpp"
#include "GuiTestSupport.hpp"
#include "core/app/Settings.hpp"
#include "core/text/TextTable.hpp"
#include "gui/widgets/QtText.hpp"
#include "core/app/AppLayout.hpp"
#include "gui/widgets/Icons.hpp"
#include "gui/app/TFAbout.hpp"
#include "gui/app/TFNew_Project.hpp"
#include "gui/app/TFOpenConf.hpp"
#include "gui/app/TFSoftOptions.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"
#include "gui/app/VersionCheck.hpp"
#include "gui/params/TFParGen.hpp"
#include "gui/rules/TFLoRaWAN_Gateway.hpp"
#include "gui/rules/TFModbus_TCP_Master_Set_Access.hpp"
#include "gui/tools/TFDataMap.hpp"
#include "gui/tools/TFFrameTester.hpp"

using namespace tq520;
using namespace tq520::test;
namespace fs = std::filesystem;

namespace {

// Copies the English text with index i into a std::string, so it can be compared with the
// std::string results in the EXPECT_EQ checks and streamed into failure messages.
std::string english(int i) { return std::string(english_text(i)); }

// Each test gets a fresh TempDir as the program folder, along with the recording fakes installed
// by GuiTest.
class MainWindowTest : public GuiTest {
 protected:
  TempDir dir;
  // Vantor.xml sits at the root of the temporary folder; the tests write it before a start and
  // read it back after a close.
  fs::path settingsFile() const { return dir.path() / "Vantor.xml"; }

  // The window is owned by the returned pointer and is destroyed at the end of the test body,
  // before GuiTest's destructor removes the fakes it may still be using.
  std::unique_ptr<TFVantoreFirmWare> start() {
    auto w = std::make_unique<TFVantoreFirmWare>(dir.path());
    w->show();
    return w;
  }
  // A missing label yields "<missing>" instead of a null pointer, so a renamed widget shows up as
  // a failed comparison rather than a crash.
  static QString labelText(QWidget& w, const char* name) {
    auto* l = w.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<missing>");
  }
  // Returns null when no button has that object name; the layout test asserts on this before using
  // the pointer.
  static QAbstractButton* button(QWidget& w, const char* name) {
    return w.findChild<QAbstractButton*>(QString::fromLatin1(name));
  }
  // A failing ASSERT_TRUE inside this void helper only leaves the helper, not the test, so the
  // test goes on with whatever settings file exists.
  void writeSettings(const std::string& project, bool internet = false, bool update = false) {
    AppSettings s;
    s.projectName = project;
    s.enableInternet = internet;
    s.enableUpdate = update;
    ASSERT_TRUE(Save_Setting(s, settingsFile()));
  }
};

}  // namespace

// With no settings and no folders, the window creates MASTER, PROJECTS and LANGUAGE, opens no
// project, leaves the update timer stopped, takes its fixed 694 by 440 size and shows no box.
TEST_F(MainWindowTest, FirstStartInAnEmptyFolder) {
  if (const std::string why = text_metrics_differ(); !why.empty()) GTEST_SKIP() << why;
  auto w = start();
  for (const char* sub : {"MASTER", "PROJECTS", "LANGUAGE"})
    EXPECT_TRUE(fs::is_directory(dir.path() / sub)) << sub;
  EXPECT_FALSE(w->app().projectOpen());
  EXPECT_EQ(ss(labelText(*w, "L_Name_Conf")), "None Configuration Opened ");
  EXPECT_EQ(ss(labelText(*w, "L_Name_Conf_L2")), "Use Step1 to open or create new configuration");
  EXPECT_FALSE(w->updateTimer().isActive());
  EXPECT_EQ(ss(w->windowTitle()), kMainWindowTitle);
  EXPECT_EQ(ss(labelText(*w, "L_SW_Code")), "SWTQ520");
  EXPECT_EQ(ss(labelText(*w, "L_SW_Desc")), kSoftwareDescription);
  EXPECT_EQ(w->width(), 694);
  EXPECT_EQ(w->height(), 440);
  EXPECT_TRUE(boxes.shown.empty());

  // Closing writes the settings file even though nothing was opened; the empty projectname element
  // shows that no project was recorded.
  w->close();
  EXPECT_EQ(read_file(settingsFile()).find("<projectname></projectname>") != std::string::npos,
            true);
}

TEST_F(MainWindowTest, LayoutOfTheSteps) {
  if (const std::string why = text_metrics_differ(); !why.empty()) GTEST_SKIP() << why;
  auto w = start();
  // caption and hint are indexes into the English texts, and a caption of -1 skips the caption
  // check, as it does for the three 50 by 50 buttons at the top right.
  struct Expect {
    const char* name;
    QRect geometry;
    int caption;
    int hint;
  } buttons[] = {
      {"Btn_Info", {516, 8, 50, 50}, -1, 12},
      {"Btn_Opz", {574, 8, 50, 50}, -1, 13},
      {"Btn_Close", {632, 8, 50, 50}, -1, 14},
      {"Btn_New", {80, 112, 170, 36}, 15, 22},
      {"Btn_Open", {258, 112, 170, 36}, 16, 23},
      {"Btn_Prm_Gen", {80, 156, 170, 36}, 20, 24},
      {"Btn_LoRaWAN_Access", {80, 200, 170, 36}, 21, 25},
      {"Btn_Modbus_Set_Access", {80, 244, 170, 36}, 27, 28},
      {"Btn_CreateBin", {80, 288, 170, 36}, 17, 26},
      {"Btn_Data_Map", {258, 200, 170, 80}, 3263, 3264},
      {"Btn_Frame_Tester", {436, 200, 170, 36}, 3400, 3401},
      {"Btn_Modbus_Probe", {436, 244, 170, 36}, 3850, 3851},
  };
  for (const auto& b : buttons) {
    QAbstractButton* btn = button(*w, b.name);
    ASSERT_NE(btn, nullptr) << b.name;
    EXPECT_EQ(btn->geometry(), b.geometry) << b.name;
    if (b.caption >= 0) { EXPECT_EQ(ss(btn->text()), english(b.caption)) << b.name; }
    EXPECT_EQ(ss(btn->toolTip()), english(b.hint)) << b.name;
  }
  // Also pins the caption behind index 17 to its literal text, "Update Device".
  EXPECT_EQ(ss(button(*w, "Btn_CreateBin")->text()), "Update Device");
  // Step labels are stacked 44 pixels apart starting at y 128, so L_Step_3 is expected at (16,
  // 216); only the first five are visible, and label i shows English text i.
  for (int i = 1; i <= 8; ++i) {
    auto* l = w->findChild<QLabel*>(QStringLiteral("L_Step_%1").arg(i));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->pos(), QPoint(16, 128 + (i - 1) * 44)) << i;
    EXPECT_EQ(l->isVisible(), i <= 5) << i;
    EXPECT_EQ(ss(l->text()), english(i));
  }
  auto* norvane = w->findChild<QLabel*>(QStringLiteral("L_Norvane"));
  EXPECT_EQ(norvane->pos(), QPoint(565, 304));
  EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("Shape1"))->geometry(), QRect(10, 339, 674, 1));
  EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("Shape2"))->geometry(), QRect(80, 70, 348, 36));
  EXPECT_EQ(ss(labelText(*w, "L_Begin")), "Begin");
  // The update link stays hidden until a check finds a newer version.
  EXPECT_FALSE(w->findChild<QLabel*>(QStringLiteral("LL_Update"))->isVisible());
  const struct {
    const char* name;
    QPoint pos;
  } labels[] = {{"L_SW_Code", {16, 8}},     {"L_SW_Desc", {16, 42}},
                {"L_Begin", {16, 84}},      {"L_Name_Conf", {87, 75}},
                {"L_Name_Conf_L2", {87, 88}}, {"LL_Update", {208, 19}}};
  for (const auto& l : labels)
    EXPECT_EQ(w->findChild<QLabel*>(QString::fromLatin1(l.name))->pos(), l.pos) << l.name;
}

TEST_F(MainWindowTest, SettingsNamingADeletedConfiguration) {
  if (const std::string why = text_metrics_differ(); !why.empty()) GTEST_SKIP() << why;
  // The settings name a configuration with no folder under PROJECTS, so the start must treat it as
  // not open.
  writeSettings("Gone");
  auto w = start();
  EXPECT_FALSE(w->app().projectOpen());
  EXPECT_EQ(ss(labelText(*w, "L_Name_Conf")), english(9));
  EXPECT_EQ(ss(labelText(*w, "L_Name_Conf_L2")), english(10));

  // Without an open project, each of the steps 2 to 5 must answer with exactly one error box
  // carrying the same text.
  for (const char* step : {"Btn_Prm_Gen", "Btn_LoRaWAN_Access", "Btn_Modbus_Set_Access",
                           "Btn_CreateBin"}) {
    boxes.shown.clear();
    QTest::mouseClick(button(*w, step), Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 1u) << step;
    EXPECT_EQ(boxes.shown[0].kind, "error");
    EXPECT_EQ(boxes.shown[0].text, "Error! Project not Valid");
  }
  // Closed by the title bar's close box: the settings are written, the name kept.
  w->close();
  // The value returned by Read_Settings is not checked here; only the name matters, and it must
  // survive the close unchanged.
  AppSettings back;
  Read_Settings(settingsFile(), back);
  EXPECT_EQ(back.projectName, "Gone");
}

// "../elsewhere" climbs out of PROJECTS to a folder that does exist, yet the start opens nothing,
// and the name is written back exactly as it was read.
TEST_F(MainWindowTest, SettingsNamingAFolderOutsideProjectsOpenNothing) {
  fs::create_directories(dir.path() / "PROJECTS");
  fs::create_directories(dir.path() / "elsewhere");
  writeSettings("../elsewhere");
  auto w = start();
  EXPECT_FALSE(w->app().projectOpen());
  w->close();
  AppSettings back;
  Read_Settings(settingsFile(), back);
  EXPECT_EQ(back.projectName, "../elsewhere");
}

// An existing PROJECTS/Plant folder named in the settings is opened at start, and the
// configuration's file paths point into that folder.
TEST_F(MainWindowTest, OpenConfigurationRunsTheSteps) {
  if (const std::string why = text_metrics_differ(); !why.empty()) GTEST_SKIP() << why;
  fs::create_directories(dir.path() / "PROJECTS" / "Plant");
  writeSettings("Plant");
  auto w = start();
  ASSERT_TRUE(w->app().projectOpen());
  EXPECT_EQ(ss(labelText(*w, "L_Name_Conf")), "Opened Configuration of the Converter : ");
  EXPECT_EQ(ss(labelText(*w, "L_Name_Conf_L2")), "Plant");
  EXPECT_EQ(w->app().files.parGen(), dir.path() / "PROJECTS" / "Plant" / "ParGen.xml");

  // Step 3 shows the LoRaWAN dialog.
  QWidget* lora = nullptr;
  // The shown dialog is recorded and closed at once; comparing it with the window's accessor
  // proves that the window shows that very object.
  withModal([&] { QTest::mouseClick(button(*w, "Btn_LoRaWAN_Access"), Qt::LeftButton); },
            [&](QWidget* m) {
              lora = m;
              m->close();
            });
  EXPECT_EQ(lora, &w->loRaWAN());
  EXPECT_TRUE(boxes.shown.empty());

  // Step 4 shows the Modbus request dialog.
  QWidget* modbus = nullptr;
  withModal([&] { QTest::mouseClick(button(*w, "Btn_Modbus_Set_Access"), Qt::LeftButton); },
            [&](QWidget* m) {
              modbus = m;
              m->close();
            });
  // Both sides are compared as QWidget pointers so that the comparison has a single pointer type.
  EXPECT_EQ(modbus, static_cast<QWidget*>(&w->modbusSetAccess()));

  // Step 2 shows the parameter dialog.
  QWidget* shown = nullptr;
  withModal([&] { QTest::mouseClick(button(*w, "Btn_Prm_Gen"), Qt::LeftButton); },
            [&](QWidget* m) {
              shown = m;
              m->close();
            });
  EXPECT_EQ(shown, &w->parGen());
}

// A truncated XML file still lets the window start, with no project open and the language left at
// English.
TEST_F(MainWindowTest, MalformedSettingsFileDoesNotStopTheStart) {
  write_file(settingsFile(), "<Conf_Settings><lastproj>");
  auto w = start();
  EXPECT_FALSE(w->app().projectOpen());
  EXPECT_EQ(w->app().settings.languageName, "English");
  w->close();
  AppSettings back;
  // After the close, reading the settings back reports the file itself as their source.
  EXPECT_EQ(Read_Settings(settingsFile(), back), SettingsSource::File);
}

// A folder sitting where the settings file belongs makes the write fail; the close must still
// succeed and hide the window, with a single warning box.
TEST_F(MainWindowTest, UnwritableSettingsWarnAndTheWindowStillCloses) {
  auto w = start();
  fs::create_directories(settingsFile() / "blocker");  // a folder where the file belongs
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(w->isVisible());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, "warning");
}

// The address is changed only in memory, so finding it on disk proves that the Close button saves
// the settings.
TEST_F(MainWindowTest, CloseButtonWritesTheSettings) {
  auto w = start();
  w->app().settings.lastIpAddress = "10.1.2.3";
  QTest::mouseClick(button(*w, "Btn_Close"), Qt::LeftButton);
  EXPECT_FALSE(w->isVisible());
  AppSettings back;
  Read_Settings(settingsFile(), back);
  EXPECT_EQ(back.lastIpAddress, "10.1.2.3");
}

TEST_F(MainWindowTest, NewConfigurationThroughStepOne) {
  if (const std::string why = text_metrics_differ(); !why.empty()) GTEST_SKIP() << why;
  auto w = start();
  withModal([&] { QTest::mouseClick(button(*w, "Btn_New"), Qt::LeftButton); },
            [&](QWidget* m) {
              auto* edit = m->findChild<QLineEdit*>(QStringLiteral("E_New_Proj"));
              QTest::keyClicks(edit, QStringLiteral("Line 4"));
              QTest::keyClick(edit, Qt::Key_Return);  // Enter confirms like OK
            });
  ASSERT_TRUE(w->app().projectOpen());
  EXPECT_TRUE(fs::is_directory(dir.path() / "PROJECTS" / "Line 4" / "bin"));
  EXPECT_EQ(ss(labelText(*w, "L_Name_Conf")), english(11));
  EXPECT_EQ(ss(labelText(*w, "L_Name_Conf_L2")), "Line 4");
  // Steps 2 to 5 now work: no refusal.
  withModal([&] { QTest::mouseClick(button(*w, "Btn_LoRaWAN_Access"), Qt::LeftButton); },
            [&](QWidget* m) { m->close(); });
  // With the new project open, step 3 opens its dialog without any refusal box.
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowTest, OpenConfigurationThroughStepOne) {
  for (const char* n : {"Alpha", "Beta"}) fs::create_directories(dir.path() / "PROJECTS" / n);
  writeSettings("alpha");  // no such folder on a case-sensitive system: nothing open
  auto w = start();
  // Clearing projectDir means the later equality can only hold if the Open dialog set it again.
  w->app().projectDir.clear();
  std::string offered;
  withModal([&] { QTest::mouseClick(button(*w, "Btn_Open"), Qt::LeftButton); },
            [&](QWidget* m) {
              auto* list = m->findChild<QListWidget*>(QStringLiteral("ListBox1"));
              auto* item = list->findItems(QStringLiteral("Beta"), Qt::MatchExactly).value(0);
              list->setCurrentItem(item);
              // Name_Conf is read before OK, showing that the dialog's chosen name follows the
              // current list item.
              offered = static_cast<TFOpenConf*>(m)->Name_Conf;
              QTest::mouseClick(m->findChild<QAbstractButton*>(QStringLiteral("Btn_OK")),
                                Qt::LeftButton);
            });
  EXPECT_EQ(offered, "Beta");
  EXPECT_EQ(w->app().settings.projectName, "Beta");
  EXPECT_EQ(w->app().projectDir, dir.path() / "PROJECTS" / "Beta");
  EXPECT_EQ(ss(labelText(*w, "L_Name_Conf_L2")), "Beta");

  // Cancel changes nothing.
  withModal([&] { QTest::mouseClick(button(*w, "Btn_Open"), Qt::LeftButton); },
            [&](QWidget* m) {
              auto* list = m->findChild<QListWidget*>(QStringLiteral("ListBox1"));
              // Whichever row ends up selected, Cancel must leave the name and the label at Beta.
              list->setCurrentRow(list->count() - 1 == 0 ? 0 : 0);
              QTest::mouseClick(m->findChild<QAbstractButton*>(QStringLiteral("Btn_Cancel")),
                                Qt::LeftButton);
            });
  EXPECT_EQ(w->app().settings.projectName, "Beta");
  EXPECT_EQ(ss(labelText(*w, "L_Name_Conf_L2")), "Beta");
}

// The open project's folder is removed after start, so the Open dialog lists nothing; OK then
// closes the project and brings back the "nothing opened" text, English 9.
TEST_F(MainWindowTest, OpenWithAnEmptyProjectsFolderLeavesNoConfiguration) {
  fs::create_directories(dir.path() / "PROJECTS" / "Only");
  writeSettings("Only");
  auto w = start();
  ASSERT_TRUE(w->app().projectOpen());
  fs::remove_all(dir.path() / "PROJECTS" / "Only");
  withModal([&] { QTest::mouseClick(button(*w, "Btn_Open"), Qt::LeftButton); },
            [&](QWidget* m) {
              QTest::mouseClick(m->findChild<QAbstractButton*>(QStringLiteral("Btn_OK")),
                                Qt::LeftButton);
            });
  EXPECT_FALSE(w->app().projectOpen());
  EXPECT_EQ(ss(labelText(*w, "L_Name_Conf")), english(9));
}

// Clicking the L_Norvane label passes a URL to the web opener; only its path and query are
// checked, not its host.
TEST_F(MainWindowTest, WebLinksGoToTheDefaultBrowser) {
  auto w = start();
  QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("L_Norvane")), Qt::LeftButton);
  ASSERT_EQ(web.opened.size(), 1u);
  EXPECT_EQ(web.opened[0].path(), QStringLiteral("/HOME/default.asp"));
  EXPECT_EQ(web.opened[0].query(), QStringLiteral("frompg=SWTQ520"));
}

// Internet alone does not start the timer; with updates also enabled it runs every 60000 ms. The
// inner block destroys the first window before the second one reads the settings again.
TEST_F(MainWindowTest, UpdateTimerFollowsTheInternetOptions) {
  writeSettings("", true, false);
  {
    auto w = start();
    EXPECT_FALSE(w->updateTimer().isActive());
  }
  writeSettings("", true, true);
  auto w = start();
  EXPECT_TRUE(w->updateTimer().isActive());
  EXPECT_EQ(w->updateTimer().interval(), 60000);
}

TEST_F(MainWindowTest, UpdateTimerShowsTheLinkWhenANewerVersionExists) {
  // The server answers every request with this version text, which the window treats as newer, as
  // the link appearing shows.
  LocalHttpServer newer(LocalHttpServer::ok("VER. 1.001"));
  writeSettings("", true, true);
  auto w = start();
  w->softOptions().versionCheck().setServiceBase(newer.base());
  // Judging by the checks below, the first check comes after 10 ms and the timer is then rearmed
  // at 3600000 ms, one hour.
  w->setUpdateIntervals(std::chrono::milliseconds(10), std::chrono::milliseconds(3600000));
  auto* link = w->findChild<QLabel*>(QStringLiteral("LL_Update"));
  ASSERT_TRUE(waitFor([&] { return link->isVisible(); }));
  EXPECT_TRUE(link->text().contains(QStringLiteral("/Home/download/download.asp#HDTQ520")));
  // The link holds English text 19 in HTML-escaped form next to an anchor to the download page, so
  // it is a rich-text label.
  EXPECT_TRUE(link->text().contains(qs(english(19)).toHtmlEscaped()));
  EXPECT_TRUE(waitFor([&] { return w->updateTimer().isActive(); }));
  EXPECT_EQ(w->updateTimer().interval(), 3600000);
  // Only the request line is checked, and the trailing "HTTP/1." accepts either minor version.
  EXPECT_TRUE(newer.request().startsWith(
      "GET /home/download/GetversionSW.asp?nomesw=SWTQ520 HTTP/1."));

  // A click on the link's text hands the download page to the browser.
  QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, link->height() / 2));
  // Clicking 10 pixels into the link at half its height lands on the text and opens the download
  // page with the HDTQ520 fragment.
  ASSERT_EQ(web.opened.size(), 1u);
  EXPECT_EQ(web.opened[0].path(), QStringLiteral("/Home/download/download.asp"));
  EXPECT_EQ(web.opened[0].fragment(), QStringLiteral("HDTQ520"));

  // A later check without a newer version hides the link again.
  LocalHttpServer same(LocalHttpServer::ok("VER. 1.000"));
  // A second server answering with the same version makes the next check hide the link.
  w->softOptions().versionCheck().setServiceBase(same.base());
  w->setUpdateIntervals(std::chrono::milliseconds(10), std::chrono::milliseconds(3600000));
  EXPECT_TRUE(waitFor([&] { return !link->isVisible(); }));
}

// Both the English text and a longer translation must put the link at x 208, keep it off the top
// buttons and code labels, and leave it unclipped.
TEST_F(MainWindowTest, UpdateLinkStaysClearOfItsNeighbours) {
  if (const std::string why = text_metrics_differ(); !why.empty()) GTEST_SKIP() << why;
  LocalHttpServer newer(LocalHttpServer::ok("VER. 1.001"));
  writeSettings("", true, true);
  auto w = start();
  w->softOptions().versionCheck().setServiceBase(newer.base());
  auto* link = w->findChild<QLabel*>(QStringLiteral("LL_Update"));
  // English, and a translation longer than the space between the code and the buttons.
  for (const std::string& text :
       {english(19), std::string("Nuova versione disponibile. Fare clic qui per maggiori "
                                 "dettagli, versione completa")}) {
    // Hiding the link first means waitFor sees the show done by this round's check rather than one
    // left over from before.
    link->hide();
    // Replacing text 19 in memory makes the next check display this string.
    w->app().texts.set(19, text);
    w->setUpdateIntervals(std::chrono::milliseconds(10), std::chrono::milliseconds(3600000));
    ASSERT_TRUE(waitFor([&] { return link->isVisible(); })) << text;
    const QRect r = link->geometry();
    EXPECT_EQ(r.x(), 208) << text;
    if (text == english(19)) { EXPECT_EQ(r.topLeft(), QPoint(208, 19)); }
    for (const char* other : {"Btn_Info", "Btn_Opz", "Btn_Close", "L_SW_Code", "L_SW_Desc"})
      EXPECT_FALSE(r.intersects(w->findChild<QWidget*>(QString::fromLatin1(other))->geometry()))
          << text << " runs into " << other;
    // Not clipped: the whole text has room.
    const int needed =
        link->wordWrap() ? link->heightForWidth(r.width()) : link->sizeHint().height();
    // A word-wrapped label needs a height that depends on its width, hence heightForWidth;
    // otherwise the size hint gives both the height and the width it needs.
    EXPECT_GE(r.height(), needed) << text;
    if (!link->wordWrap()) { EXPECT_GE(r.width(), link->sizeHint().width()) << text; }
  }
}

// While Start_Program waits for the child, other events keep running: at 20 ms a tick, half a
// second allows about 25 ticks, and 5 are required. The click on Close and the close request sent
// at 100 ms must both be ignored.
TEST_F(MainWindowTest, StartProgramKeepsPaintingButTakesNoInput) {
  auto w = start();
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(20);
  QTimer::singleShot(100, [&] {
    QTest::mouseClick(button(*w, "Btn_Close"), Qt::LeftButton);
    w->close();
  });
  // The tests' own child program waits half a second on every system (there is no
  // /bin/sleep on Windows).
  const auto r = w->Start_Program(test_child_program(), "sleep 500", false, std::chrono::seconds(10));
  // The child ran to its end within the ten-second limit.
  EXPECT_TRUE(r.ended);
  EXPECT_GE(ticks, 5);
  EXPECT_TRUE(w->isVisible());  // neither the click nor the close request got through
}

// Info and Options open the window's own about and options dialogs; cancelling Options writes no
// settings file and shows no box.
TEST_F(MainWindowTest, InformationAndOptionsOpenTheirDialogs) {
  auto w = start();
  QWidget* shown = nullptr;
  withModal([&] { QTest::mouseClick(button(*w, "Btn_Info"), Qt::LeftButton); },
            [&](QWidget* m) {
              shown = m;
              QTest::mouseClick(m->findChild<QAbstractButton*>(QStringLiteral("Btn_OK")),
                                Qt::LeftButton);
            });
  EXPECT_EQ(shown, static_cast<QWidget*>(&w->about()));
  // Options cancelled: nothing is written.
  withModal([&] { QTest::mouseClick(button(*w, "Btn_Opz"), Qt::LeftButton); },
            [&](QWidget* m) {
              shown = m;
              QTest::mouseClick(m->findChild<QAbstractButton*>(QStringLiteral("Btn_Cancel")),
                                Qt::LeftButton);
            });
  EXPECT_EQ(shown, static_cast<QWidget*>(&w->softOptions()));
  EXPECT_FALSE(fs::exists(settingsFile()));
  EXPECT_TRUE(boxes.shown.empty());
}

// Every window shows the product icon, not the window system's generic one.
TEST_F(MainWindowTest, EveryWindowShowsTheProductIcon) {
  // Icons are compared as 32 by 32 images, for the main window and for each dialog reached through
  // its accessors.
  auto w = start();
  const QImage product = productIcon().pixmap(32, 32).toImage();
  ASSERT_FALSE(product.isNull());
  const QWidget* windows[] = {w.get(), &w->about(), &w->openConf(), &w->newProject(), &w->softOptions(),
                              &w->parGen(), &w->dataMap(), &w->frameTester()};
  for (const QWidget* window : windows) {
    SCOPED_TRACE(ss(window->objectName()));
    EXPECT_EQ(window->windowIcon().pixmap(32, 32).toImage(), product);
  }
}

// Where the configurations are kept is said in Open Configuration and in the about box:
// beside the program, or in the user's folder of a moved or installed program.
TEST_F(MainWindowTest, OpenConfigurationAndAboutSayWhereConfigurationsAreKept) {
  const UserFolders user{dir.path() / "cfg", dir.path() / "docs" / "TQ520", dir.path() / "local" / "tq520"};
  const fs::path program = dir.path() / "Program Files" / "tq520";
  fs::create_directories(program);
  // Tried with the portable layout beside the program and with the layout decide_layout picks;
  // each time the text must name that layout's projectsDir.
  for (const AppLayout& layout : {portable_layout(program), decide_layout(program, user, false)}) {
    TFVantoreFirmWare w(program, layout);
    w.show();
    const std::string expected = "Configurations are kept in " + layout.projectsDir.string();
    withModal([&] { QTest::mouseClick(button(w, "Btn_Open"), Qt::LeftButton); },
              [&](QWidget* m) {
                auto* folder = m->findChild<QLabel*>(QStringLiteral("L_Folder"));
                ASSERT_NE(folder, nullptr);
                // The tooltip is preferred whenever it is set, so a label showing a shortened path
                // still passes if its tooltip holds the whole sentence.
                const QString shown = folder->toolTip().isEmpty() ? folder->text() : folder->toolTip();
                EXPECT_EQ(ss(shown), expected);
                // The folder line must fit inside the dialog and sit below the configuration list.
                EXPECT_TRUE(m->rect().contains(folder->geometry())) << ss(folder->text());
                auto* list = m->findChild<QListWidget*>(QStringLiteral("ListBox1"));
                EXPECT_LT(list->geometry().bottom(), folder->geometry().top());
                // reject() closes the dialog without choosing anything, so the next layout starts
                // clean.
                static_cast<QDialog*>(m)->reject();
              });
    auto* line = w.about().findChild<QLabel*>(QStringLiteral("L_Projects"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(ss(line->toolTip().isEmpty() ? line->text() : line->toolTip()), expected);
  }
}

// The about box grows to its texts: in a wider font (as Windows draws it) none is clipped.
TEST_F(MainWindowTest, AboutBoxFitsItsTexts) {
  // At 11, 14 and 17 pixels, every visible label of the about box must lie inside the box and be
  // at least as wide as its size hint.
  auto w = start();
  TFAbout& about = w->about();
  for (int pixels : {11, 14, 17}) {
    SCOPED_TRACE(pixels);
    about.setFont(appFont(pixels));
    for (QLabel* l : about.findChildren<QLabel*>()) l->setFont(appFont(pixels));
    about.show();
    for (const QLabel* l : about.findChildren<QLabel*>()) {
      if (l->isHidden()) continue;
      EXPECT_TRUE(about.rect().contains(l->geometry())) << ss(l->objectName()) << " " << ss(l->text());
      EXPECT_GE(l->width(), l->sizeHint().width()) << ss(l->objectName());
    }
    about.hide();
  }
}

namespace {
// Creates any missing parent folders first, so a configuration file can be placed at any depth.
void put(const fs::path& f, std::string_view bytes) {
  fs::create_directories(f.parent_path());
  write_file(f, bytes);
}
}  // namespace

// A program whose folder cannot be written keeps its configurations in the user's folder
// and offers once to copy those left beside it; the copy replaces none.
TEST_F(MainWindowTest, ConfigurationsBesideAMovedProgramAreOfferedOnce) {
  // Plant and Pumps lie beside the program; the user's folder already holds its own Pumps and
  // settings that name Plant.
  const UserFolders user{dir.path() / "cfg", dir.path() / "docs", dir.path() / "local" / "tq520"};
  const fs::path program = dir.path() / "Program Files" / "tq520";
  for (const char* n : {"Plant", "Pumps"}) put(program / "PROJECTS" / n / "ParGen.xml", n);
  put(user.moved / "PROJECTS" / "Pumps" / "ParGen.xml", "mine");
  put(user.moved / "Vantor.xml",
             "<Conf_Settings><lastproj><projectname>Plant</projectname></lastproj></Conf_Settings>");
  const AppLayout layout = decide_layout(program, user, false);
  {
    TFVantoreFirmWare w(program, layout);
    EXPECT_FALSE(w.app().projectOpen());
    w.show();
    // The question arrives after show, so QTRY_COMPARE keeps processing events until it appears or
    // the macro's timeout passes.
    QTRY_COMPARE(boxes.questions().size(), std::size_t(1));
    const std::string question = ss(boxes.questions()[0]);
    EXPECT_NE(question.find((user.moved / "PROJECTS").string()), std::string::npos) << question;
    EXPECT_NE(question.find((program / "PROJECTS").string()), std::string::npos) << question;
    EXPECT_NE(question.find("Plant"), std::string::npos) << question;
    // Pumps is not offered because the user's folder already has one, and its "mine" content must
    // remain after the copy.
    EXPECT_EQ(question.find("Pumps"), std::string::npos) << question;  // one is there already
    EXPECT_EQ(read_file(user.moved / "PROJECTS" / "Plant" / "ParGen.xml"), "Plant");
    EXPECT_EQ(read_file(user.moved / "PROJECTS" / "Pumps" / "ParGen.xml"), "mine");
    // After the copy, an information box names what was copied.
    ASSERT_EQ(boxes.shown.back().kind, "information");
    EXPECT_NE(boxes.shown.back().text.find("Plant"), std::string::npos);
    // The configuration the settings name arrived with the copy: it is open now.
    EXPECT_EQ(w.app().projectDir, user.moved / "PROJECTS" / "Plant");
    w.close();
  }
  // The next start does not ask again.
  boxes.shown.clear();
  // A configuration added beside the program after the first start must be neither asked about nor
  // copied on the next start.
  put(program / "PROJECTS" / "Later" / "ParGen.xml", "x");
  TFVantoreFirmWare again(program, layout);
  again.show();
  // The 50 ms wait gives a delayed question time to appear before the check.
  QTest::qWait(50);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(fs::exists(user.moved / "PROJECTS" / "Later"));
}

// Answered No, nothing is copied and the question does not come back.
TEST_F(MainWindowTest, ConfigurationsBesideAMovedProgramStayWhereTheyAreOnNo) {
  // Answering No on the first of two starts leaves one question in total, copies nothing and
  // leaves the original file in place.
  const UserFolders user{dir.path() / "cfg", dir.path() / "docs", dir.path() / "local" / "tq520"};
  const fs::path program = dir.path() / "Program Files" / "tq520";
  put(program / "PROJECTS" / "Plant" / "ParGen.xml", "x");
  boxes.answer = false;
  for (int start = 0; start < 2; ++start) {
    TFVantoreFirmWare w(program, decide_layout(program, user, false));
    w.show();
    QTest::qWait(50);
  }
  EXPECT_EQ(boxes.questions().size(), 1u);
  EXPECT_FALSE(fs::exists(user.moved / "PROJECTS" / "Plant"));
  EXPECT_TRUE(fs::exists(program / "PROJECTS" / "Plant" / "ParGen.xml"));
}
