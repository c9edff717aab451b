// Every window in every shipped language: each caption fits the room its window gives it.
// The windows have fixed sizes and fixed positions, so a translation longer than its
// element is cut off on screen (two check boxes that differ only at their end become
// indistinguishable). The test reads the language files that ship with the program.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>

#include "support/Programs.hpp"
#include "support/TempDir.hpp"
#include "GuiTestSupport.hpp"
#include "core/app/Settings.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"

using namespace tq520;
using namespace tq520::test;
namespace fs = std::filesystem;

namespace {

// A widget counts when nothing between it and its window is hidden; the pages of a tab
// widget are walked one by one by the caller.
bool shownIn(const QWidget* w, const QWidget* window) {
  for (const QWidget* p = w; p && p != window; p = p->parentWidget())
    if (p->isHidden()) return false;
  return true;
}

// Where a text does not fit, a line naming the element, its text and the two widths.
void collectClipped(QWidget* window, const std::string& where, std::vector<std::string>& out) {
  const auto report = [&](const QWidget* w, const QString& text, int need, int have) {
    out.push_back(where + " " + w->objectName().toStdString() + " \"" + text.toStdString() +
                  "\" needs " + std::to_string(need) + " px, has " + std::to_string(have));
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!shownIn(w, window)) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->text().isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText) continue;
      if (l->sizeHint().width() > l->width()) report(l, l->text(), l->sizeHint().width(), l->width());
      // A label sized to its text must still end inside the element that holds it.
      const QWidget* parent = l->parentWidget();
      if (parent && l->geometry().right() >= parent->width())
        report(l, l->text(), l->geometry().right() + 1 - l->x(), parent->width() - l->x());
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (b->text().isEmpty()) continue;
      // The text must fit the part of the element the style gives to it.
      QStyleOptionButton option;
      option.initFrom(b);
      option.text = b->text();
      const QStyle::SubElement part = qobject_cast<QPushButton*>(b)
                                          ? QStyle::SE_PushButtonContents
                                          : QStyle::SE_CheckBoxContents;
      const int room = b->style()->subElementRect(part, &option, b).width();
      const int need = b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&'));
      if (need > room) report(b, b->text(), need, room);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < c->count(); ++i) {
        // Text plus the drop-down arrow and the frame.
        const int need = c->fontMetrics().horizontalAdvance(c->itemText(i)) + 30;
        if (need > c->width()) report(c, c->itemText(i), need, c->width());
      }
    }
  }
}

void collectAllPages(QWidget* window, const std::string& where, std::vector<std::string>& out) {
  const auto tabs = window->findChildren<QTabWidget*>();
  if (tabs.isEmpty()) {
    collectClipped(window, where, out);
    return;
  }
  for (QTabWidget* t : tabs) {
    for (int i = 0; i < t->count(); ++i) {
      t->setCurrentIndex(i);
      QCoreApplication::processEvents();
      collectClipped(window, where + " page " + std::to_string(i + 1), out);
    }
  }
}

class TextsFitTest : public GuiTest, public ::testing::WithParamInterface<const char*> {
 protected:
  TempDir dir;
};

}  // namespace

TEST_P(TextsFitTest, EveryCaptionFitsItsElement) {
  if (const std::string why = test::text_metrics_differ(); !why.empty()) GTEST_SKIP() << why;
  const std::string language = GetParam();
  // The program's folder as it ships: its language files and an example configuration.
  fs::create_directories(dir.path() / "LANGUAGE");
  for (const auto& e : fs::directory_iterator(fs::path(TQ520_SOURCE_DIR) / "LANGUAGE"))
    fs::copy_file(e.path(), dir.path() / "LANGUAGE" / e.path().filename());
  fs::create_directories(dir.path() / "PROJECTS");
  fs::copy(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant",
           dir.path() / "PROJECTS" / "Demo_Plant", fs::copy_options::recursive);
  AppSettings settings;
  settings.projectName = "Demo_Plant";
  settings.languageName = language;
  ASSERT_TRUE(Save_Setting(settings, dir.path() / "Vantor.xml"));

  TFVantoreFirmWare w(dir.path());
  w.show();
  QCoreApplication::processEvents();
  std::vector<std::string> clipped;
  collectClipped(&w, "main window", clipped);
  for (QDialog* d : w.findChildren<QDialog*>()) {
    d->show();  // not modal: the test looks at it and hides it again
    QCoreApplication::processEvents();
    collectAllPages(d, d->objectName().toStdString(), clipped);
    d->hide();
  }
  std::string all;
  for (const std::string& c : clipped) all += "\n  " + c;
  EXPECT_TRUE(clipped.empty()) << language << ":" << all;
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, TextsFitTest,
                         ::testing::Values("English", "Deutsch", "Italiano"));
