/*
 * Drives the application's dialogs through Qt Test: new project and open configuration over a
 * temporary folder, the About box, the software options with their language pages and internet
 * settings, and the version check against a local HTTP server. Widgets are found by object name,
 * so renaming one in a form breaks the lookups here. Message boxes and opened links are checked
 * through the fixture's boxes and web records, and boxes.answer sets the reply to yes/no
 * questions. A spontaneous show event stands for the window system and must keep what the user
 * did. Hide followed by show is a new showing that starts again from the settings.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QSpontaneKeyEvent>

#include "support/Links.hpp"
#include "support/TempDir.hpp"
#include "GuiTestSupport.hpp"
#include "core/app/Settings.hpp"
#include "core/text/TextTable.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/app/TFAbout.hpp"
#include "gui/app/TFNew_Project.hpp"
#include "gui/app/TFOpenConf.hpp"
#include "gui/app/TFSoftOptions.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"
#include "gui/app/VersionCheck.hpp"
#include "gui/params/TFParGen.hpp"
#include "gui/update/TFBoot.hpp"

using namespace tq520;
using namespace tq520::test;
namespace fs = std::filesystem;

namespace {

// Wraps english_text in a std::string so it can be compared with ss() results and joined with +.
std::string english(int i) { return std::string(english_text(i)); }

// findChild returns nullptr when no child has that name or the type does not match. Most callers
// use the pointer at once; LayoutAndTexts asserts it first.
template <class T = QWidget>
T* child(QWidget& w, const char* name) {
  return w.findChild<T*>(QString::fromLatin1(name));
}

// The show event the window system sends when it maps a window or restores it from
// minimised: not a new showing of the dialog.
void windowSystemShows(QWidget& w) {
  QShowEvent e;
  // A spontaneous event is one Qt treats as coming from the window system. Without this flag the
  // event would look like an ordinary show() and could reset the dialog.
  QSpontaneKeyEvent::setSpontaneous(&e);
  // notify delivers the event straight to the widget, with no queue and no change to its visible
  // state.
  QApplication::instance()->notify(&w, &e);
}

// Fixture for the dialogs that take an AppState. Set_Folders must run before Create_Folders, which
// makes the folders it named inside the temporary directory. The English texts fill the table so
// english(n) matches what the dialogs show.
class ConfigurationDialogs : public GuiTest {
 protected:
  TempDir dir;
  AppState state;
  ConfigurationDialogs() {
    Set_Folders(state, dir.path());
    Create_Folders(state);
    Fill_English_Texts(state.texts);
  }
};

}  // namespace

TEST_F(ConfigurationDialogs, NewProjectErrorsKeepTheDialogOpen) {
  fs::create_directories(state.projectsDir / "Taken");
  TFNew_Project dlg(state);
  EXPECT_EQ(ss(dlg.windowTitle()), english(100));
  EXPECT_EQ(dlg.width(), 331);
  EXPECT_EQ(dlg.height(), 162);
  dlg.show();
  auto* edit = child<QLineEdit>(dlg, "E_New_Proj");
  EXPECT_EQ(edit->geometry(), QRect(16, 94, 297, 21));
  EXPECT_EQ(child<QWidget>(dlg, "Label1")->pos(), QPoint(16, 70));
  EXPECT_EQ(child<QWidget>(dlg, "Btn_OK")->geometry(), QRect(85, 6, 110, 28));
  EXPECT_EQ(child<QWidget>(dlg, "Btn_Cancel")->geometry(), QRect(203, 6, 110, 28));
  EXPECT_EQ(child<QWidget>(dlg, "P_Buttons")->geometry(), QRect(0, 122, 331, 40));
  struct Case {
    const char* name;
    int text;
  } cases[] = {{"", 107}, {"Taken", 106}, {"..", 105}, {"a/b", 105}, {"../up", 105}};
  for (const auto& c : cases) {
    // Cleared for each case, so exactly one error box is counted per click on OK.
    boxes.shown.clear();
    edit->setText(QString::fromUtf8(c.name));
    QTest::mouseClick(child<QAbstractButton>(dlg, "Btn_OK"), Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
    EXPECT_EQ(boxes.shown[0].kind, "error");
    EXPECT_EQ(boxes.shown[0].text, english(c.text)) << c.name;
    EXPECT_TRUE(dlg.isVisible());
  }
  EXPECT_EQ(english(105), "Error! Name project is not valid");
  EXPECT_FALSE(state.projectOpen());
  // "../up" would resolve beside the projects folder, inside the temporary directory. The check
  // shows the refused name created nothing there.
  EXPECT_FALSE(fs::exists(dir.path() / "up"));

  // Each showing starts empty.
  dlg.hide();
  // Hiding and showing again is a new showing, so the name typed before is gone.
  dlg.show();
  EXPECT_TRUE(edit->text().isEmpty());
  // Cancel changes nothing.
  QTest::mouseClick(child<QAbstractButton>(dlg, "Btn_Cancel"), Qt::LeftButton);
  // Cancel rejects the dialog; no project becomes open.
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_FALSE(state.projectOpen());
}

// Only folders are listed, not notes.txt. The open project "B" selects the folder "b" because the
// match ignores case. Name_Conf follows the current row as the user moves it.
TEST_F(ConfigurationDialogs, OpenSelectsTheActiveConfigurationIgnoringCase) {
  for (const char* n : {"A", "b", "C"}) fs::create_directories(state.projectsDir / n);
  write_file(state.projectsDir / "notes.txt", "x");
  state.settings.projectName = "B";
  state.projectDir = state.projectsDir / "B";
  TFOpenConf dlg(state);
  dlg.show();
  auto* list = child<QListWidget>(dlg, "ListBox1");
  ASSERT_EQ(list->count(), 3);
  ASSERT_NE(list->currentItem(), nullptr);
  EXPECT_EQ(list->currentItem()->text(), QStringLiteral("b"));
  EXPECT_TRUE(list->currentItem()->isSelected());
  EXPECT_EQ(dlg.Name_Conf, "b");
  list->setCurrentRow(list->row(list->findItems(QStringLiteral("C"), Qt::MatchExactly)[0]));
  EXPECT_EQ(dlg.Name_Conf, "C");
  dlg.hide();

  // Nothing open: the first entry; an empty folder: no name.
  state.projectDir.clear();
  // With no project open, the first row is chosen and its text becomes Name_Conf.
  dlg.show();
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(dlg.Name_Conf, ss(list->item(0)->text()));
  dlg.hide();
  // Once the folders are gone the next showing lists nothing and Name_Conf is empty rather than a
  // stale name.
  for (const char* n : {"A", "b", "C"}) fs::remove(state.projectsDir / n);
  dlg.show();
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(dlg.Name_Conf, "");
}

// Unlike hide and show, a show from the window system keeps typed text and the chosen list entry
// in both dialogs.
TEST_F(ConfigurationDialogs, WindowSystemShowEventsKeepWhatTheUserDid) {
  for (const char* n : {"A", "b", "C"}) fs::create_directories(state.projectsDir / n);
  TFNew_Project create(state);
  create.show();
  child<QLineEdit>(create, "E_New_Proj")->setText(QStringLiteral("Half typed"));
  windowSystemShows(create);
  EXPECT_EQ(child<QLineEdit>(create, "E_New_Proj")->text(), QStringLiteral("Half typed"));

  TFOpenConf open(state);
  open.show();
  auto* list = child<QListWidget>(open, "ListBox1");
  list->setCurrentItem(list->findItems(QStringLiteral("C"), Qt::MatchExactly).value(0));
  windowSystemShows(open);
  EXPECT_EQ(open.Name_Conf, "C");
  EXPECT_EQ(list->currentItem()->text(), QStringLiteral("C"));
}

TEST_F(ConfigurationDialogs, OpenDialogFollowsItsSize) {
  TFOpenConf dlg(state);
  dlg.resize(500, 400);
  dlg.show();
  auto* list = child<QListWidget>(dlg, "ListBox1");
  auto* ok = child<QAbstractButton>(dlg, "Btn_OK");
  auto* cancel = child<QAbstractButton>(dlg, "Btn_Cancel");
  // right() is the last pixel inside the widget, so a 16 pixel margin on a 500 wide dialog gives
  // 500 - 16 - 1 = 483.
  EXPECT_EQ(list->geometry().right(), 500 - 16 - 1);
  EXPECT_GT(cancel->x(), ok->x());
  // Cancel's right edge, mapped into dialog coordinates, lands 16 pixels from the right side after
  // the resize, with OK to its left.
  EXPECT_EQ(cancel->mapTo(&dlg, QPoint(cancel->width(), 0)).x(), 500 - 16);
}

// The About texts are fixed English and do not come from the text table. Clicking the image and
// the address label each open one link, and the second click's path is checked.
TEST_F(ConfigurationDialogs, AboutBoxStaysInEnglishAndLinksHome) {
  TFAbout about;
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About..."));
  // 425 x 148, wider where the font needs it for the texts (AboutBoxFitsItsTexts).
  EXPECT_GE(about.width(), 425);
  EXPECT_EQ(about.height(), 148);
  const struct {
    const char* name;
    QPoint pos;
    const char* text;
  } labels[] = {
      {"Label1", {128, 24}, "Software Vantor "},
      {"Label2", {128, 39}, "Modbus TCP Master / LoRaWAN Gateway - Converter"},
      {"Label6", {128, 62}, "Software Code : "},
      {"Label9", {240, 62}, "SWTQ520"},
      {"Label3", {128, 77}, "Version :"},
      {"Label10", {240, 77}, "1.000"},
      {"Label8", {128, 93}, "Document Code :"},
      {"Label12", {240, 93}, "MNTQ520"},
  };
  for (const auto& l : labels) {
    EXPECT_EQ(child<QLabel>(about, l.name)->pos(), l.pos) << l.name;
    EXPECT_EQ(ss(child<QLabel>(about, l.name)->text()), l.text) << l.name;
  }
  EXPECT_EQ(child<QWidget>(about, "Image2")->geometry(), QRect(32, 24, 81, 81));
  EXPECT_EQ(child<QWidget>(about, "Btn_OK")->geometry(), QRect(32, 115, 81, 22));
  const QRect address = child<QWidget>(about, "Label4")->geometry();
  // The address label must lie wholly inside the box, whatever width the font gives it.
  EXPECT_TRUE(about.rect().contains(address));
  about.show();
  QTest::mouseClick(child<QLabel>(about, "Image2"), Qt::LeftButton);
  QTest::mouseClick(child<QLabel>(about, "Label4"), Qt::LeftButton);
  ASSERT_EQ(web.opened.size(), 2u);
  EXPECT_EQ(web.opened[1].path(), QStringLiteral("/HOME/default.asp"));
}

namespace {

// Works on the LANGUAGE folder under the directory the main window is built on. lang() gives that
// path for each helper and test.
class OptionsTest : public GuiTest {
 protected:
  TempDir dir;
  fs::path lang() const { return dir.path() / "LANGUAGE"; }

  // Makes seven .lng files plus a folder, a link and a text file that must not be listed. Italiano
  // gets its own red flag. The others fall back to the grey DefaultFlag.bmp.
  void makeLanguages() {
    fs::create_directories(lang());
    // Seven languages; Deutsch carries a translation of the windows' titles.
    for (const char* n : {"English", "Espanol", "Francais", "Italiano", "Nederlands", "Polski"})
      write_file(lang() / (std::string(n) + ".lng"), "STR0 = Begin\n");
    // The lower-case name comes first in SL_Languages ahead of "English", which shows the list is
    // sorted without regard to case. The file also carries the window titles that
    // LanguageChoiceReTextsEveryWindowAndCancelKeepsTheSetting expects after the switch.
    write_file(lang() / "deutsch.lng",
               "STR0 = Anfang\nSTR100 = Neue Konfiguration\nSTR200 = Konfiguration oeffnen\n"
               "STR300 = Optionen\nSTR304 = \xb6Gewaehlte Sprache : \xb6\n");  // Windows-1252 pilcrows
    // Not languages: a folder, a link, another extension.
    fs::create_directories(lang() / "Folder.lng");
    // (Where no link can be made, as with MinGW's C++ library, the list has one entry less to
    // leave out and the test goes on.)
    (void)make_symlink(lang() / "Polski.lng", lang() / "Link.lng");
    write_file(lang() / "Readme.txt", "x");
    QImage flag(8, 8, QImage::Format_RGB32);
    flag.fill(Qt::red);
    ASSERT_TRUE(flag.save(QString::fromStdString((lang() / "Italiano.bmp").string()), "BMP"));
    flag.fill(Qt::gray);
    ASSERT_TRUE(flag.save(QString::fromStdString((lang() / "DefaultFlag.bmp").string()), "BMP"));
  }
};

}  // namespace

// Six entries fit on a page, so the seven languages take two pages. Page 1 shows deutsch to
// Nederlands and page 2 only Polski, in slot 1. The page label is text 305, the page number, text
// 306 and the page count: "1 … 2" here. Prev is hidden on the first page and Next on the last.
TEST_F(OptionsTest, SevenLanguagesOnTwoPages) {
  makeLanguages();
  TFVantoreFirmWare w(dir.path());
  TFSoftOptions& o = w.softOptions();
  o.show();
  EXPECT_EQ(o.SL_Languages, (std::vector<std::string>{"deutsch.lng", "English.lng", "Espanol.lng",
                                                      "Francais.lng", "Italiano.lng",
                                                      "Nederlands.lng", "Polski.lng"}));
  EXPECT_EQ(ss(child<QLabel>(o, "L_Page_Lang")->text()),
            english(305) + "1" + english(306) + "2");
  // With no choice made yet, the selected language reads English.
  EXPECT_EQ(ss(child<QLabel>(o, "L_Sel_Lang")->text()), english(304) + "English");
  for (int j = 1; j <= 6; ++j)
    EXPECT_TRUE(child<QLabel>(o, QStringLiteral("L_L%1").arg(j).toLatin1())->isVisible()) << j;
  EXPECT_EQ(child<QLabel>(o, "L_L1")->text(), QStringLiteral("deutsch"));
  EXPECT_EQ(child<QLabel>(o, "L_L5")->text(), QStringLiteral("Italiano"));
  // Own flag, the default flag.
  EXPECT_EQ(child<QLabel>(o, "I_L5")->pixmap().toImage().pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(child<QLabel>(o, "I_L1")->pixmap().toImage().pixelColor(1, 1), QColor(Qt::gray));
  EXPECT_FALSE(child<QWidget>(o, "Btn_Prev")->isVisible());
  EXPECT_TRUE(child<QWidget>(o, "Btn_Next")->isVisible());

  QTest::mouseClick(child<QAbstractButton>(o, "Btn_Next"), Qt::LeftButton);
  EXPECT_EQ(o.Show_Page, 2);
  EXPECT_EQ(ss(child<QLabel>(o, "L_Page_Lang")->text()),
            english(305) + "2" + english(306) + "2");
  EXPECT_TRUE(child<QLabel>(o, "L_L1")->isVisible());
  EXPECT_EQ(child<QLabel>(o, "L_L1")->text(), QStringLiteral("Polski"));
  for (int j = 2; j <= 6; ++j)
    EXPECT_FALSE(child<QLabel>(o, QStringLiteral("L_L%1").arg(j).toLatin1())->isVisible()) << j;
  EXPECT_TRUE(child<QWidget>(o, "Btn_Prev")->isVisible());
  EXPECT_FALSE(child<QWidget>(o, "Btn_Next")->isVisible());
  QTest::mouseClick(child<QAbstractButton>(o, "Btn_Prev"), Qt::LeftButton);
  EXPECT_EQ(o.Show_Page, 1);
}

// LangClick(1) on page 2 picks slot 1, which is Polski. A window-system show keeps the page, the
// language and the internet box, whose ticking also enables CB_Update. A real new showing goes
// back to page 1, English and an unticked box.
TEST_F(OptionsTest, WindowSystemShowEventsKeepTheChoicesOfThisShowing) {
  makeLanguages();
  TFVantoreFirmWare w(dir.path());
  TFSoftOptions& o = w.softOptions();
  o.show();
  QTest::mouseClick(child<QAbstractButton>(o, "Btn_Next"), Qt::LeftButton);
  o.LangClick(1);  // Polski, answered Yes
  child<QCheckBox>(o, "CB_En_Con")->click();
  windowSystemShows(o);
  EXPECT_EQ(o.Show_Page, 2);
  EXPECT_EQ(o.Language_In_Use, "Polski");
  EXPECT_TRUE(child<QCheckBox>(o, "CB_En_Con")->isChecked());
  EXPECT_TRUE(child<QWidget>(o, "CB_Update")->isEnabled());
  // A new showing starts again from the settings.
  o.hide();
  o.show();
  EXPECT_EQ(o.Show_Page, 1);
  EXPECT_EQ(o.Language_In_Use, "English");
  EXPECT_FALSE(child<QCheckBox>(o, "CB_En_Con")->isChecked());
}

// The silent server never answers and the check gives up after 200 ms. Its late end must not show
// a result in the newer showing. A second check, against a server reporting a newer version, must
// show text 314 at once.
TEST_F(OptionsTest, ManualCheckOfAnEarlierShowingShowsNothing) {
  LocalHttpServer silent{QByteArray()};
  TFVantoreFirmWare w(dir.path());
  TFSoftOptions& o = w.softOptions();
  o.versionCheck().setServiceBase(silent.base());
  o.versionCheck().setTimeLimit(std::chrono::milliseconds(200));
  o.show();
  auto* result = child<QLabel>(o, "LL_Check_Update");
  o.Btn_Check_UpdateClick();
  o.hide();
  o.show();
  // A loaded machine (or Wine) may take seconds to give the events their turn.
  ASSERT_TRUE(waitFor([&] { return o.versionCheck().pending() == 0; }, 15000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(result->isHidden());
  // The new showing checks at once, without waiting for the old request.
  LocalHttpServer newer(LocalHttpServer::ok("VER. 1.001"));
  o.versionCheck().setServiceBase(newer.base());
  o.Btn_Check_UpdateClick();
  ASSERT_TRUE(waitFor([&] { return !result->isHidden(); }, 15000));
  EXPECT_TRUE(result->text().contains(qs(english(314)).toHtmlEscaped()));
}

// Without makeLanguages there are no languages, yet the page label still reads page 1 of 1.
// Positions are relative to each widget's parent. That is why CB_En_Con and
// CB_Soft_Set_Jump_Table, on different tabs, both sit at (12, 16).
TEST_F(OptionsTest, LayoutAndTexts) {
  TFVantoreFirmWare w(dir.path());
  TFSoftOptions& o = w.softOptions();
  EXPECT_EQ(o.size(), QSize(509, 373));
  EXPECT_EQ(ss(o.windowTitle()), "Software Options");
  const struct {
    const char* name;
    QPoint pos;
    int text;  // -1: none to check
  } elements[] = {
      {"L_SW_Desc", {16, 42}, 301},   {"L_Sel_Lang", {12, 11}, 304},
      {"I_L1", {24, 40}, -1},         {"L_L1", {80, 56}, -1},
      {"I_L2", {26, 94}, -1},         {"L_L2", {80, 110}, -1},
      {"I_L3", {24, 148}, -1},        {"L_L3", {80, 164}, -1},
      {"I_L4", {254, 40}, -1},        {"L_L4", {310, 56}, -1},
      {"I_L5", {254, 94}, -1},        {"L_L5", {310, 110}, -1},
      {"I_L6", {254, 148}, -1},       {"L_L6", {310, 164}, -1},
      {"L_Page_Lang", {220, 212}, -1}, {"Btn_Prev", {12, 204}, 307},
      {"Btn_Next", {379, 205}, 308},  {"CB_En_Con", {12, 16}, 309},
      {"CB_Update", {36, 47}, 310},   {"Btn_Check_Update", {36, 78}, 311},
      {"LL_Check_Update", {40, 120}, -1}, {"CB_Soft_Set_Jump_Table", {12, 16}, 320},
      {"CB_DoubleClick_Auto_Size", {12, 39}, 321}, {"Btn_OK", {16, 6}, 312},
      {"Btn_Cancel", {134, 6}, 313},
  };
  for (const auto& e : elements) {
    QWidget* widget = child<QWidget>(o, e.name);
    ASSERT_NE(widget, nullptr) << e.name;
    EXPECT_EQ(widget->pos(), e.pos) << e.name;
    if (e.text < 0) continue;
    // Labels and buttons keep their text in different classes. Any widget that is not a QLabel is
    // read as a button.
    const QString text = qobject_cast<QLabel*>(widget)
                             ? static_cast<QLabel*>(widget)->text()
                             : static_cast<QAbstractButton*>(widget)->text();
    EXPECT_EQ(ss(text), english(e.text)) << e.name;
  }
  EXPECT_EQ(child<QWidget>(o, "I_L1")->size(), QSize(48, 48));
  EXPECT_EQ(child<QWidget>(o, "Btn_Check_Update")->size(), QSize(204, 28));
  EXPECT_EQ(child<QWidget>(o, "Btn_OK")->size(), QSize(110, 28));
  EXPECT_EQ(ss(child<QLabel>(o, "L_Page_Lang")->text()), english(305) + "1" + english(306) + "1");
  auto* pages = o.findChild<QTabWidget*>(QStringLiteral("PC_Options"));
  // Three tabs, titled with texts 302, 303 and 319.
  ASSERT_EQ(pages->count(), 3);
  EXPECT_EQ(ss(pages->tabText(0)), english(302));
  EXPECT_EQ(ss(pages->tabText(1)), english(303));
  EXPECT_EQ(ss(pages->tabText(2)), english(319));
}

// Broken.bmp is not a picture, Svenska has no flag, and there is no DefaultFlag.bmp. Each entry
// shows its name with no picture. Broken sorts before Svenska, so it takes slot 1.
TEST_F(OptionsTest, WithoutItsFlagOrTheDefaultFlagTheEntryHasNoPicture) {
  fs::create_directories(lang());
  write_file(lang() / "Svenska.lng", "STR0 = Start\n");
  write_file(lang() / "Broken.bmp", "not a picture");
  write_file(lang() / "Broken.lng", "STR0 = Start\n");
  TFVantoreFirmWare w(dir.path());
  TFSoftOptions& o = w.softOptions();
  o.show();
  for (const char* entry : {"1", "2"}) {  // Broken (unreadable flag), Svenska (none)
    EXPECT_TRUE(child<QWidget>(o, (std::string("L_L") + entry).c_str())->isVisible());
    EXPECT_FALSE(child<QWidget>(o, (std::string("I_L") + entry).c_str())->isVisible()) << entry;
  }
}

// With no LANGUAGE folder at all, no entry and neither page button is shown.
TEST_F(OptionsTest, NoLanguageFilesShowNoEntry) {
  TFVantoreFirmWare w(dir.path());
  TFSoftOptions& o = w.softOptions();
  o.show();
  EXPECT_TRUE(o.SL_Languages.empty());
  for (int j = 1; j <= 6; ++j)
    EXPECT_FALSE(child<QLabel>(o, QStringLiteral("L_L%1").arg(j).toLatin1())->isVisible());
  EXPECT_FALSE(child<QWidget>(o, "Btn_Prev")->isVisible());
  EXPECT_FALSE(child<QWidget>(o, "Btn_Next")->isVisible());
}

// The second lambda runs while the options dialog opened by Btn_Opz is showing. A declined
// question changes nothing. An accepted one re-texts every window at once, even though Cancel
// follows. The saved setting keeps English, both in memory and in Vantor.xml after closing.
TEST_F(OptionsTest, LanguageChoiceReTextsEveryWindowAndCancelKeepsTheSetting) {
  makeLanguages();
  TFVantoreFirmWare w(dir.path());
  w.show();
  TFSoftOptions& o = w.softOptions();
  withModal([&] { QTest::mouseClick(child<QAbstractButton>(w, "Btn_Opz"), Qt::LeftButton); },
            [&](QWidget*) {
              // Declined: nothing changes.
              boxes.answer = false;
              QTest::mouseClick(child<QLabel>(o, "L_L1"), Qt::LeftButton);
              EXPECT_EQ(o.Language_In_Use, "English");
              EXPECT_EQ(ss(child<QLabel>(w, "L_Begin")->text()), "Begin");
              boxes.answer = true;
              QTest::mouseClick(child<QLabel>(o, "I_L1"), Qt::LeftButton);
              QTest::mouseClick(child<QAbstractButton>(o, "Btn_Cancel"), Qt::LeftButton);
            });
  // One question per click on a deutsch entry: the first declined, the second accepted. The second
  // question is built from texts 316, 317 and 318 around the old and new names.
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].kind, "yesNo");
  EXPECT_EQ(boxes.shown[1].text,
            english(316) + "English" + english(317) + "deutsch" + english(318));
  EXPECT_EQ(ss(child<QLabel>(w, "L_Begin")->text()), "Anfang");
  EXPECT_EQ(ss(w.newProject().windowTitle()), "Neue Konfiguration");
  EXPECT_EQ(ss(w.openConf().windowTitle()), "Konfiguration oeffnen");
  EXPECT_EQ(ss(o.windowTitle()), "Optionen");
  EXPECT_EQ(ss(child<QLabel>(o, "L_Sel_Lang")->text()), "Gewaehlte Sprache : deutsch");
  // Cancel: the setting keeps the previous language, for the next start.
  EXPECT_EQ(w.app().settings.languageName, "English");
  w.close();
  AppSettings back;
  Read_Settings(dir.path() / "Vantor.xml", back);
  EXPECT_EQ(back.languageName, "English");
}

// CB_Update is enabled only while CB_En_Con is ticked, and Btn_Check_Update only while both are.
// OK stores the language and boxes in the settings and in Vantor.xml, and starts the update timer.
// In the second showing Italiano is already the setting. Unticking internet there disables
// CB_Update, and OK stops the timer.
TEST_F(OptionsTest, ConfirmedOptionsAreSavedAndSetTheTimer) {
  makeLanguages();
  TFVantoreFirmWare w(dir.path());
  w.show();
  TFSoftOptions& o = w.softOptions();
  withModal([&] { QTest::mouseClick(child<QAbstractButton>(w, "Btn_Opz"), Qt::LeftButton); },
            [&](QWidget*) {
              QTest::mouseClick(child<QLabel>(o, "L_L5"), Qt::LeftButton);  // Italiano
              o.findChild<QTabWidget*>()->setCurrentIndex(1);
              auto* internet = child<QCheckBox>(o, "CB_En_Con");
              auto* update = child<QCheckBox>(o, "CB_Update");
              auto* check = child<QWidget>(o, "Btn_Check_Update");
              EXPECT_FALSE(update->isEnabled());
              EXPECT_FALSE(check->isEnabled());
              internet->click();
              EXPECT_TRUE(update->isEnabled());
              EXPECT_FALSE(check->isEnabled());
              update->click();
              EXPECT_TRUE(check->isEnabled());
              child<QCheckBox>(o, "CB_DoubleClick_Auto_Size")->click();
              QTest::mouseClick(child<QAbstractButton>(o, "Btn_OK"), Qt::LeftButton);
            });
  EXPECT_EQ(w.app().settings.languageName, "Italiano");
  EXPECT_TRUE(w.app().settings.enableInternet && w.app().settings.enableUpdate);
  EXPECT_TRUE(w.app().settings.doubleClickAutoSize);
  // This box was not touched, so it keeps its default.
  EXPECT_FALSE(w.app().settings.enableJumpFieldTables);
  EXPECT_TRUE(w.updateTimer().isActive());
  AppSettings saved;
  Read_Settings(dir.path() / "Vantor.xml", saved);
  EXPECT_EQ(saved.languageName, "Italiano");
  EXPECT_TRUE(saved.doubleClickAutoSize);

  // Internet off again: the timer stops.
  withModal([&] { QTest::mouseClick(child<QAbstractButton>(w, "Btn_Opz"), Qt::LeftButton); },
            [&](QWidget*) {
              EXPECT_EQ(o.Language_In_Use, "Italiano");
              child<QCheckBox>(o, "CB_En_Con")->click();
              EXPECT_FALSE(child<QWidget>(o, "CB_Update")->isEnabled());
              QTest::mouseClick(child<QAbstractButton>(o, "Btn_OK"), Qt::LeftButton);
            });
  EXPECT_FALSE(w.updateTimer().isActive());
}

namespace {

// Starts one check and waits for its callback, by default up to 4 s, then returns whether a newer
// version was reported. If the callback never comes the EXPECT fails and the result stays false.
bool checkOnce(VersionCheck& check, int waitMs = 4000) {
  bool done = false, newer = false;
  check.start([&](bool n) {
    done = true;
    newer = n;
  });
  EXPECT_TRUE(waitFor([&] { return done; }, waitMs));
  return newer;
}

}  // namespace

// The "VER." prefix, its case and surrounding blanks are optional. Only versions above 1.000 count
// as newer. An empty body gives false, and so do 404 and 500 replies even when their body names
// 9.999. Each request must send the Accept header checked below.
TEST_F(GuiTest, VersionServiceAnswers) {
  struct Case {
    QByteArray reply;
    bool newer;
  } cases[] = {
      {LocalHttpServer::ok("VER. 1.001"), true},
      {LocalHttpServer::ok("1.001"), true},
      {LocalHttpServer::ok(" ver. 1.002\r\n"), true},
      {LocalHttpServer::ok("VER. 1.000"), false},
      {LocalHttpServer::ok("VER. 0.999"), false},
      {LocalHttpServer::ok("VER. 0.000"), false},
      {LocalHttpServer::ok(""), false},
      {"HTTP/1.0 404 Not Found\r\nContent-Length: 10\r\nConnection: close\r\n\r\nVER. 9.999",
       false},
      {"HTTP/1.0 500 Server Error\r\nContent-Length: 10\r\nConnection: close\r\n\r\nVER. 9.999",
       false},
  };
  for (const auto& c : cases) {
    LocalHttpServer server(c.reply);
    VersionCheck check;
    check.setServiceBase(server.base());
    EXPECT_EQ(checkOnce(check), c.newer) << c.reply.constData();
    EXPECT_TRUE(server.request().contains(
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
  }
}

// With a 300 ms limit and no answer, the result is false after roughly that time, well under 3 s.
// The 50 ms timer firing shows the wait keeps the event loop running. Nothing is left pending
// afterwards.
TEST_F(GuiTest, VersionServiceThatNeverAnswersGivesUpAtTheLimit) {
  LocalHttpServer silent{QByteArray()};
  VersionCheck check;
  check.setServiceBase(silent.base());
  check.setTimeLimit(std::chrono::milliseconds(300));
  QElapsedTimer t;
  t.start();
  bool ticked = false;
  QTimer::singleShot(50, [&] { ticked = true; });  // the event loop keeps running
  EXPECT_FALSE(checkOnce(check));
  EXPECT_GE(t.elapsed(), 280);
  EXPECT_LT(t.elapsed(), 3000);
  EXPECT_TRUE(ticked);
  EXPECT_EQ(check.pending(), 0);
}

TEST_F(GuiTest, VersionServiceUnreachableGivesNoNewerVersion) {
  quint16 port;
  {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    port = probe.serverPort();
  }
  VersionCheck check;
  check.setServiceBase(QStringLiteral("http://127.0.0.1:%1").arg(port));
  EXPECT_FALSE(checkOnce(check));
}

// The result label stays hidden until a check finishes. A newer version shows a link to
// download.asp#HDTQ520 with text 314, compared HTML-escaped because the label holds markup. A
// click at x = 10 opens that link. A new showing hides the label again. An equal version then
// shows plain text 315.
TEST_F(OptionsTest, ManualCheckShowsTheResult) {
  LocalHttpServer newer(LocalHttpServer::ok("VER. 1.001"));
  TFVantoreFirmWare w(dir.path());
  TFSoftOptions& o = w.softOptions();
  o.versionCheck().setServiceBase(newer.base());
  o.show();
  auto* result = child<QLabel>(o, "LL_Check_Update");
  EXPECT_TRUE(result->isHidden());
  o.Btn_Check_UpdateClick();
  ASSERT_TRUE(waitFor([&] { return !result->isHidden(); }));
  EXPECT_TRUE(result->text().contains(QStringLiteral("download.asp#HDTQ520")));
  EXPECT_TRUE(result->text().contains(qs(english(314)).toHtmlEscaped()));
  QTest::mouseClick(result, Qt::LeftButton, {}, QPoint(10, result->height() / 2));
  ASSERT_EQ(web.opened.size(), 1u);
  EXPECT_EQ(web.opened[0].path(), QStringLiteral("/Home/download/download.asp"));
  EXPECT_EQ(web.opened[0].fragment(), QStringLiteral("HDTQ520"));

  LocalHttpServer same(LocalHttpServer::ok("VER. 1.000"));
  o.versionCheck().setServiceBase(same.base());
  o.hide();
  o.show();
  EXPECT_TRUE(result->isHidden());
  o.Btn_Check_UpdateClick();
  ASSERT_TRUE(waitFor([&] { return !result->isHidden(); }));
  EXPECT_EQ(ss(result->text()), english(315));
}

TEST_F(OptionsTest, ChangeLanguageReachesTheOtherWindows) {
  TFVantoreFirmWare w(dir.path());
  // Giving every text index the value "X" plus its number makes each title reveal which index it
  // uses. New project uses 100, open 200, options 300, L_Begin 0 and L_Name_Conf 9.
  for (int i = 0; i < kTextTableSize; ++i) w.app().texts.set(i, "X" + std::to_string(i));
  w.Change_Language();
  EXPECT_EQ(ss(w.newProject().windowTitle()), "X100");
  EXPECT_EQ(ss(w.openConf().windowTitle()), "X200");
  EXPECT_EQ(ss(w.softOptions().windowTitle()), "X300");
  EXPECT_EQ(ss(child<QLabel>(w, "L_Begin")->text()), "X0");
  EXPECT_EQ(ss(child<QLabel>(w, "L_Name_Conf")->text()), "X9");
  // The windows of the other steps take the new texts as well.
  EXPECT_TRUE(w.parGen().windowTitle().startsWith(QLatin1Char('X')));
  EXPECT_TRUE(w.boot().windowTitle().startsWith(QLatin1Char('X')));
}
