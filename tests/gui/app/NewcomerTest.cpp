// What a new user meets first: getting English back after another language, message
// boxes in the chosen language, the keys of the configuration dialogs and the about
// box, and a configuration name too long for the main window's frame.
#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>

#include "GuiTestSupport.hpp"
#include "core/app/Project.hpp"
#include "core/app/Settings.hpp"
#include "core/text/TextTable.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/widgets/QtTranslations.hpp"
#include "gui/app/TFAbout.hpp"
#include "gui/app/TFOpenConf.hpp"
#include "gui/app/TFSoftOptions.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"
#include "support/TempDir.hpp"

using namespace tq520;
using namespace tq520::test;
namespace fs = std::filesystem;

namespace {

QString label(QWidget& w, const char* name) {
  auto* l = w.findChild<QLabel*>(QString::fromLatin1(name));
  return l ? l->text() : QStringLiteral("<missing>");
}

// The captions Qt gives the buttons of a Yes/No question right now.
QString yesCaption() {
  QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
  return box.button(QMessageBox::Yes)->text();
}

class NewcomerTest : public GuiTest {
 protected:
  TempDir dir;
  ~NewcomerTest() override { useQtTranslations("English"); }

  // The LANGUAGE folder exactly as a build leaves it beside the executable.
  void copyBuiltLanguageFolder() {
    fs::create_directories(dir.path() / "LANGUAGE");
    for (const auto& e : fs::directory_iterator(fs::path(TQ520_BIN_DIR) / "LANGUAGE"))
      fs::copy_file(e.path(), dir.path() / "LANGUAGE" / e.path().filename());
  }
  // Clicks the language named name on the first page of the options dialog, answering
  // the question with Yes.
  static void choose(TFSoftOptions& options, const std::string& name) {
    const auto& list = options.SL_Languages;
    const auto it = std::find(list.begin(), list.end(), name + ".lng");
    ASSERT_NE(it, list.end()) << name;
    options.LangClick(static_cast<int>(it - list.begin()) + 1);
  }
};

}  // namespace

TEST_F(NewcomerTest, EnglishIsListedAndChoosingItRestoresEveryBuiltInText) {
  copyBuiltLanguageFolder();
  TFVantoreFirmWare w(dir.path());
  w.show();
  TFSoftOptions& options = w.softOptions();
  options.show();
  EXPECT_EQ(options.SL_Languages,
            (std::vector<std::string>{"Deutsch.lng", "English.lng", "Italiano.lng"}));
  EXPECT_FALSE(options.findChild<QLabel*>("I_L2")->pixmap().isNull()) << "English has a flag";

  boxes.answer = true;
  choose(options, "Italiano");
  EXPECT_NE(w.app().text(0), english_text(0));
  EXPECT_NE(ss(label(w, "L_Begin")), english_text(0));

  choose(options, "English");
  int differing = 0;
  for (int i = 0; i < kTextTableSize; ++i)
    if (w.app().text(i) != english_text(i)) ++differing;
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(ss(label(w, "L_Begin")), english_text(0));
  EXPECT_EQ(ss(label(options, "L_Sel_Lang")), std::string(english_text(304)) + "English");

  // Confirmed: the settings name English, and the next start is in English.
  options.Btn_OKClick();
  EXPECT_EQ(w.app().settings.languageName, "English");
}

TEST_F(NewcomerTest, QtsOwnButtonsFollowTheChosenLanguage) {
  copyBuiltLanguageFolder();
  TFVantoreFirmWare w(dir.path());
  TFSoftOptions& options = w.softOptions();
  options.show();
  boxes.answer = true;
  EXPECT_EQ(yesCaption(), "&Yes");
  struct Case {
    const char* language;
    const char* yes;
  } cases[] = {{"Italiano", "&S\u00ec"}, {"Deutsch", "&Ja"}, {"English", "&Yes"}};
  for (const Case& c : cases) {
    choose(options, c.language);
    EXPECT_EQ(yesCaption().toStdString(), c.yes) << c.language;
  }
  // A start in a language other than English loads them too.
  AppSettings s;
  s.languageName = "Deutsch";
  ASSERT_TRUE(Save_Setting(s, dir.path() / "Vantor.xml"));
  TFVantoreFirmWare again(dir.path());
  EXPECT_EQ(yesCaption().toStdString(), "&Ja");
}

TEST_F(NewcomerTest, LanguageNamesMapToQtsLanguageCodes) {
  const std::pair<const char*, const char*> cases[] = {
      {"Italiano", "it"}, {"Deutsch", "de"}, {"deutsch", "de"}, {"German", "de"},
      {"English", "en"},  {"Klingon-ish", ""}, {"", ""}};
  for (const auto& [name, code] : cases)
    EXPECT_EQ(qtLanguageCode(QString::fromUtf8(name)).toStdString(), code) << name;
}

TEST_F(NewcomerTest, EnterAndADoubleClickOpenTheConfiguration) {
  TFVantoreFirmWare w(dir.path());
  for (const char* name : {"Alpha", "Beta"}) fs::create_directories(w.app().projectsDir / name);
  TFOpenConf& dlg = w.openConf();
  auto item = [&dlg](const char* text) {
    auto* list = dlg.findChild<QListWidget*>("ListBox1");
    return list->findItems(QString::fromLatin1(text), Qt::MatchExactly).value(0);
  };
  // Enter on the list.
  int result = -1;
  withModal([&] { result = dlg.exec(); },
            [&](QWidget*) {
              auto* list = dlg.findChild<QListWidget*>("ListBox1");
              list->setCurrentItem(item("Beta"));
              list->setFocus();
              QTest::keyClick(list, Qt::Key_Return);
            });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(dlg.Name_Conf, "Beta");
  // A double click on an entry.
  withModal([&] { result = dlg.exec(); },
            [&](QWidget*) {
              auto* list = dlg.findChild<QListWidget*>("ListBox1");
              const QRect r = list->visualItemRect(item("Alpha"));
              QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
              QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
            });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(dlg.Name_Conf, "Alpha");
  // A double click on the empty part of the list does nothing.
  bool stillOpen = false;
  withModal([&] { result = dlg.exec(); },
            [&](QWidget*) {
              auto* list = dlg.findChild<QListWidget*>("ListBox1");
              QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                                 QPoint(10, list->viewport()->height() - 5));
              stillOpen = dlg.isVisible();
              dlg.reject();
            });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(NewcomerTest, EnterClosesTheAboutBox) {
  TFAbout about;
  int result = -1;
  withModal([&] { result = about.exec(); },
            [&](QWidget* m) { QTest::keyClick(m, Qt::Key_Return); });
  EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(NewcomerTest, ALongConfigurationNameStaysInsideItsFrame) {
  TFVantoreFirmWare w(dir.path());
  w.show();
  auto* name = w.findChild<QLabel*>("L_Name_Conf_L2");
  auto* frame = w.findChild<QWidget*>("Shape2");
  const std::string names[] = {"Plant", std::string(120, 'W')};
  for (const std::string& n : names) {
    ASSERT_EQ(Create_New_Project(w.app(), n), 0);
    w.Set_Lang();
    const bool fits = n.size() < 20;
    EXPECT_LT(name->geometry().right(), frame->geometry().right()) << n.size();
    EXPECT_EQ(name->text() == qs(n), fits);
    EXPECT_EQ(name->toolTip(), fits ? QString() : qs(n));
  }
}
