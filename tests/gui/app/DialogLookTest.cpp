// The parts every dialog shares: the title band and the placement on the screen.
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "support/TempDir.hpp"
#include "GuiTestSupport.hpp"
#include "core/app/Project.hpp"
#include "core/text/TextTable.hpp"
#include "gui/widgets/AppLook.hpp"
#include "gui/widgets/DialogPlacement.hpp"
#include "gui/app/TFAbout.hpp"
#include "gui/app/TFNew_Project.hpp"
#include "gui/app/TFOpenConf.hpp"
#include "gui/app/TFSoftOptions.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"
#include "gui/widgets/TitleBand.hpp"
#include "gui/params/TFParGen.hpp"
#include "gui/update/TFBoot.hpp"

using namespace tq520;
using namespace tq520::test;

namespace {

class DialogLookTest : public GuiTest {
 protected:
  TempDir dir;
  std::unique_ptr<TFVantoreFirmWare> w;
  DialogLookTest() {
    w = std::make_unique<TFVantoreFirmWare>(dir.path());
    w->show();
    EXPECT_EQ(Create_New_Project(w->app(), "Plant"), 0);
  }
  struct Dialog {
    const char* name;
    QWidget* window;
    int description;  // text index of the title band's description, -1 for none
  };
  std::vector<Dialog> dialogs() {
    return {{"TFNew_Project", &w->newProject(), 101}, {"TFOpenConf", &w->openConf(), 201},
            {"TFSoftOptions", &w->softOptions(), 301}, {"TFBoot", &w->boot(), 1603},
            {"TFParGen", &w->parGen(), 401},          {"TFAbout", &w->about(), -1}};
  }
};

QPoint centreOf(const QRect& r) { return {r.x() + r.width() / 2, r.y() + r.height() / 2}; }

}  // namespace

TEST_F(DialogLookTest, EveryDialogHasOneTitleBandAndTheProductBackground) {
  for (const Dialog& d : dialogs()) {
    SCOPED_TRACE(d.name);
    d.window->show();
    QCoreApplication::processEvents();
    const auto bands = d.window->findChildren<TitleBand*>();
    EXPECT_EQ(d.window->palette().color(QPalette::Window), kWindowBackground);
    if (d.description < 0) {
      EXPECT_TRUE(bands.isEmpty());
    } else {
      ASSERT_EQ(bands.size(), 1);
      const TitleBand* band = bands.front();
      EXPECT_EQ(band->geometry(), QRect(0, 0, d.window->width(), 69));
      EXPECT_EQ(band->codeLabel()->text(), "SWTQ520");
      EXPECT_EQ(band->codeLabel()->pos(), QPoint(16, 8));
      EXPECT_EQ(band->codeLabel()->font().pixelSize(), 32);
      EXPECT_EQ(band->descriptionLabel()->text().toStdString(), english_text(d.description));
      EXPECT_EQ(band->descriptionLabel()->pos(), QPoint(16, 42));
      EXPECT_TRUE(band->descriptionLabel()->font().bold());
      // One look: the same colours in every dialog.
      EXPECT_EQ(band->codeLabel()->palette().color(QPalette::WindowText), kLabelGrey);
      EXPECT_EQ(band->descriptionLabel()->palette().color(QPalette::WindowText), kLabelGrey);
    }
    d.window->hide();
  }
}

TEST_F(DialogLookTest, ADescriptionWiderThanTheBandIsElidedAndShownWholeAsATooltip) {
  TitleBand band;
  band.resize(200, TitleBand::kHeight);
  band.show();
  band.setDescription(QStringLiteral("Short"));
  EXPECT_EQ(band.descriptionLabel()->text(), "Short");
  EXPECT_TRUE(band.descriptionLabel()->toolTip().isEmpty());

  const QString longText = QString(60, QChar('W'));
  band.setDescription(longText);
  EXPECT_NE(band.descriptionLabel()->text(), longText);
  EXPECT_TRUE(band.descriptionLabel()->text().endsWith(QChar(0x2026)));
  EXPECT_LE(band.descriptionLabel()->geometry().right(), band.width() - 1);
  EXPECT_EQ(band.descriptionLabel()->toolTip(), longText);
  EXPECT_EQ(band.description(), longText);

  // Wide enough again: the whole text, no tooltip.
  band.resize(2000, TitleBand::kHeight);
  EXPECT_EQ(band.descriptionLabel()->text(), longText);
  EXPECT_TRUE(band.descriptionLabel()->toolTip().isEmpty());
}

TEST_F(DialogLookTest, EveryShowingIsCentredOnTheMainWindowsScreen) {
  const QRect area = w->screen()->availableGeometry();
  for (const Dialog& d : dialogs()) {
    SCOPED_TRACE(d.name);
    d.window->show();
    QCoreApplication::processEvents();
    const QRect first = d.window->geometry();
    EXPECT_LE((centreOf(d.window->frameGeometry()) - area.center()).manhattanLength(), 2);

    // Moved away by the user, closed, shown again: back in the middle, at the same place.
    d.window->move(area.topLeft() + QPoint(3, 5));
    d.window->hide();
    for (int showing = 2; showing <= 3; ++showing) {
      d.window->show();
      QCoreApplication::processEvents();
      EXPECT_EQ(d.window->geometry(), first) << "showing " << showing;
      d.window->hide();
    }
  }
}

// A dialog larger than the screen's free area is made to fit, frame included, so that
// OK and Cancel stay on screen: a 1366 x 768 laptop at 125 % leaves 1093 x 582 logical
// pixels above its task bar.
TEST(DialogFit, ClientSizeFitsTheFreeAreaFrameIncluded) {
  const QMargins frame(8, 31, 8, 8);
  const struct {
    QSize client, minimum, area;
    QSize fitted;
  } cases[] = {
      {{1150, 660}, {300, 200}, {1093, 582}, {1077, 543}},   // LoRaWAN editor, small laptop
      {{1150, 337}, {300, 200}, {1093, 582}, {1077, 337}},   // Modbus editor: only narrower
      {{1150, 660}, {300, 200}, {1920, 1040}, {1150, 660}},  // room enough: unchanged
      {{1150, 660}, {700, 600}, {1093, 582}, {1077, 600}},   // never below the minimum
  };
  for (const auto& c : cases)
    EXPECT_EQ(tq520::fitted_client_size(c.client, c.minimum, c.area, frame), c.fitted)
        << c.client.width() << "x" << c.client.height();
}
