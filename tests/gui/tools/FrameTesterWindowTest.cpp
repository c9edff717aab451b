// The Frame Tester window on the example project: a packet forwarder log of frames made
// by an independent implementation, their verdicts in the list, the chosen frame's
// details and the bytes it wrote outlined in the data memory's picture.
#include <gtest/gtest.h>

#include <fstream>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <memory>

#include "../app/GuiTestSupport.hpp"
#include "core/app/Settings.hpp"
#include "core/frames/Vectors.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"
#include "gui/tools/DataMapView.hpp"
#include "gui/tools/TFFrameTester.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"

using namespace tq520;
using namespace tq520::test;
namespace fs = std::filesystem;

namespace {

class FrameTesterWindow : public GuiTest {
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
  TFFrameTester& openTester() {
    auto* b = w->findChild<QAbstractButton*>(QStringLiteral("Btn_Frame_Tester"));
    EXPECT_TRUE(b && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
    return w->frameTester();
  }
  std::vector<int> outlined(const TFFrameTester& t) const {
    std::vector<int> out;
    for (int b = 0; b < 1536; ++b)
      if (t.view()->isSelected(b)) out.push_back(b);
    return out;
  }

  TempDir dir;
  fs::path project;
  std::unique_ptr<TFVantoreFirmWare> w;
};

// The tester fits a small laptop screen as the other dialogs do: a 1366 x 768 screen at
// 125 % leaves 1093 x 582 logical pixels, frame included. Made that small, the window
// takes the size (its layout asks no more; the memory's picture scrolls) and its Close
// button stays inside it.
TEST_F(FrameTesterWindow, FitsASmallLaptopScreen) {
  if (const std::string why = test::text_metrics_differ(); !why.empty()) GTEST_SKIP() << why;
  TFFrameTester& t = openTester();
  QCoreApplication::processEvents();
  const QSize laptop = QSize(1093, 582).shrunkBy(QMargins(8, 31, 8, 8));
  t.resize(laptop);
  QCoreApplication::processEvents();
  EXPECT_LE(t.width(), laptop.width());
  EXPECT_LE(t.height(), laptop.height());
  auto* close = t.findChild<QPushButton*>(QStringLiteral("Btn_Close"));
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(t.rect().contains(QRect(close->mapTo(&t, QPoint(0, 0)), close->size())));
  EXPECT_TRUE(close->isVisible());
}

TEST_F(FrameTesterWindow, ALogOfTheExampleProject) {
  TFFrameTester& t = openTester();
  ASSERT_TRUE(t.isVisible());
  ASSERT_TRUE(t.openLog(qs((frame_vectors_dir() / "demo_plant.log").string())));
  QListWidget* list = t.frameList();
  ASSERT_EQ(list->count(), 6);
  EXPECT_EQ(ss(list->item(0)->text()),
            "Frame 1: Unconfirmed data up, Device 1 (70B3D57ED0041A01) - MIC OK");
  EXPECT_EQ(ss(list->item(2)->text()), "Frame 3: Join-accept, Device 2 (70B3D57ED0041A02) - MIC OK");
  EXPECT_EQ(ss(list->item(5)->text()),
            "Frame 6: Unconfirmed data up - MIC fails with the key of Device 4 (70B3D57ED0041A04): "
            "the key is wrong or the frame was altered");
  EXPECT_NE(list->item(0)->foreground().color(), list->item(5)->foreground().color());
  EXPECT_EQ(ss(t.findChild<QLabel*>(QStringLiteral("L_Summary"))->text()), "6 frames, 5 with MIC OK");

  // The first frame is chosen: its fields, its payload and the twelve bytes it wrote.
  EXPECT_EQ(list->currentRow(), 0);
  const std::string details = ss(t.details()->toPlainText());
  for (const char* want : {"Device: Device 1 (70B3D57ED0041A01)", "MIC: MIC OK",
                           "Payload (decrypted): 0111223344556677",
                           "UpLink Rule 2: applies; writes 0111223344556677 to bytes 4..11"})
    EXPECT_NE(details.find(want), std::string::npos) << want << "\n" << details;
  std::vector<int> first(12);
  for (int i = 0; i < 12; ++i) first[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(outlined(t), first);

  // The OTAA device's frame, decrypted with the keys of the join before it.
  list->setCurrentRow(3);
  EXPECT_NE(ss(t.details()->toPlainText()).find("Payload (decrypted): 4F4B1234"), std::string::npos);
  EXPECT_EQ(outlined(t), (std::vector<int>{12, 13}));
  // A frame that failed writes nothing.
  list->setCurrentRow(5);
  EXPECT_TRUE(outlined(t).empty());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FrameTesterWindow, PastedFramesAndTheFrameCounter) {
  TFFrameTester& t = openTester();
  t.input()->setPlainText(qs(frame_vector("abp_up_fcnt_high").at("phy") + "\nnot a frame!\n"));
  QTest::mouseClick(t.findChild<QPushButton*>(QStringLiteral("Btn_Test")), Qt::LeftButton);
  ASSERT_EQ(t.frameList()->count(), 2);
  EXPECT_FALSE(t.results()[0].good());
  EXPECT_EQ(ss(t.frameList()->item(1)->text()), "Frame 2 - Not a frame: neither hexadecimal digits nor base64");
  t.fcntHigh()->setValue(1);
  QTest::mouseClick(t.findChild<QPushButton*>(QStringLiteral("Btn_Test")), Qt::LeftButton);
  EXPECT_TRUE(t.results()[0].good());
  EXPECT_EQ(t.results()[0].fcnt, 65541u);
}

TEST_F(FrameTesterWindow, AnUnreadableLogIsSaid) {
  TFFrameTester& t = openTester();
  // A capture that is no text is refused before it is read.
  const fs::path binary = dir.path() / "capture.pcap";
  std::ofstream(binary, std::ios::binary) << std::string("\xD4\xC3\xB2\xA1\x02\x00\x04\x00", 8)
                                          << std::string(100000, 'A');
  struct Case {
    fs::path file;
    const char* says;
  } cases[] = {{dir.path() / "missing.log", "The log cannot be read"}, {binary, "not a text file: it holds NUL bytes"}};
  for (const Case& c : cases) {
    boxes.shown.clear();
    EXPECT_FALSE(t.openLog(qs(c.file.string())));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, "error");
    EXPECT_NE(boxes.shown[0].text.find(c.says), std::string::npos) << boxes.shown[0].text;
  }
  EXPECT_TRUE(t.input()->toPlainText().isEmpty());
}

// A log too large to be worth copying into the input box is named there; its frames are
// listed all the same, and testing again reads the file again.
TEST_F(FrameTesterWindow, ALargeLogIsReadFromItsFile) {
  TFFrameTester& t = openTester();
  const fs::path log = dir.path() / "large.log";
  const std::string frame = frame_vector("abp_up_two_rules").at("phy");
  {
    std::ofstream out(log, std::ios::binary);
    for (std::size_t written = 0; written <= (1u << 20); written += frame.size() + 1) out << frame << "\n";
  }
  ASSERT_TRUE(t.openLog(qs(log.string())));
  EXPECT_EQ(ss(t.input()->toPlainText()), "# " + log.string());
  const int frames = t.frameList()->count();
  EXPECT_GT(frames, 20000);
  EXPECT_EQ(ss(t.findChild<QLabel*>(QStringLiteral("L_Summary"))->text()),
            std::to_string(frames) + " frames, " + std::to_string(frames) + " with MIC OK");
  QTest::mouseClick(t.findChild<QPushButton*>(QStringLiteral("Btn_Test")), Qt::LeftButton);
  EXPECT_EQ(t.frameList()->count(), frames);
  // Cancel while a log is read leaves the list as it was.
  const fs::path longer = dir.path() / "longer.log";
  {
    std::ofstream out(longer, std::ios::binary);
    for (int i = 0; i < 200000; ++i) out << frame << "\n";
  }
  QTimer::singleShot(0, &t, [&t] {
    if (auto* progress = t.findChild<QProgressDialog*>(QStringLiteral("Progress_Log"))) progress->cancel();
  });
  EXPECT_FALSE(t.openLog(qs(longer.string())));
  EXPECT_EQ(t.frameList()->count(), frames);
  EXPECT_EQ(ss(t.input()->toPlainText()), "# " + log.string());
  // Typing into the input leaves the file.
  t.input()->setPlainText(qs(frame));
  QTest::mouseClick(t.findChild<QPushButton*>(QStringLiteral("Btn_Test")), Qt::LeftButton);
  EXPECT_EQ(t.frameList()->count(), 1);
}

}  // namespace
