// Opening the table editors from the main window (offscreen Qt): the time from the click
// on step 3 (LoRaWAN editor) or step 4 (Modbus editor) to the first paint of a table's
// cells, for the example project and for the maximal one. The targets are 33 ms for the
// example and 50 ms for the maximal project.
//
// Every iteration is one whole showing: the click, the file read, the tables filled, the
// window laid out and shown, and the events processed until a table's viewport has
// painted its cells; the dialog is then closed without a question. The first showing of
// each benchmark is reported apart (first_showing_ms); the time is what every further
// click costs. On a shared machine the CPU column is the steadier figure.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <filesystem>

#include "BenchApp.hpp"
#include "MaximalProject.hpp"
#include "core/app/Project.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"
#include "gui/rules/GridView.hpp"
#include "gui/rules/TFLoRaWAN_Gateway.hpp"
#include "gui/rules/TFModbus_TCP_Master_Set_Access.hpp"
#include "gui/widgets/MessageBoxes.hpp"

namespace fs = std::filesystem;
using namespace tq520;

namespace {

QApplication& app() { return bench::application("bench_editor_open"); }

// No box may wait for a person: every question is answered "no", every note dropped.
class SilentBoxes final : public MessageBoxes {
 public:
  void error(QWidget*, const QString&) override {}
  void warning(QWidget*, const QString&) override {}
  void information(QWidget*, const QString&) override {}
  bool yesNo(QWidget*, const QString&) override { return false; }
  bool yesNoDefaultNo(QWidget*, const QString&) override { return false; }
  int choice(QWidget*, const QString&, const QStringList&, int, int escapeIndex) override {
    return escapeIndex;
  }
};

// A program folder beside which the main window finds PROJECTS/Demo_Plant (the example)
// and PROJECTS/Maximal (the maximal project's files).
struct ProgramFolder {
  fs::path dir;
  ProgramFolder() {
    const bench::Maximal& m = bench::maximal();
    dir = m.dir.parent_path() / (m.dir.filename().string() + "_program");
    fs::create_directories(dir / "PROJECTS");
    fs::copy(fs::path(TQ520_EXAMPLES_DIR) / "Demo_Plant", dir / "PROJECTS" / "Demo_Plant",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(dir / "PROJECTS" / "Maximal");
    fs::copy(m.dir, dir / "PROJECTS" / "Maximal",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  ~ProgramFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

ProgramFolder& folder() {
  static ProgramFolder f;
  return f;
}

TFVantoreFirmWare& mainWindow() {
  static TFVantoreFirmWare* w = [] {
    static SilentBoxes boxes;
    setMessageBoxes(&boxes);
    auto* m = new TFVantoreFirmWare(folder().dir);
    m->show();
    QCoreApplication::processEvents();
    return m;
  }();
  return *w;
}

// Catches the first paint of any table viewport of the dialog, notes the time and closes
// the dialog as soon as its modal loop runs again.
class FirstPaint final : public QObject {
 public:
  FirstPaint(QDialog* dialog, QElapsedTimer& clock) : dialog_(dialog), clock_(clock) {
    for (GridView* v : dialog->findChildren<GridView*>()) v->viewport()->installEventFilter(this);
  }
  ~FirstPaint() override {
    if (dialog_)
      for (GridView* v : dialog_->findChildren<GridView*>()) v->viewport()->removeEventFilter(this);
  }
  qint64 nanoseconds = -1;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && nanoseconds < 0 && !painting_) {
      // The cells are painted now, through the view, and the time taken once they are.
      painting_ = true;
      QCoreApplication::sendEvent(watched, event);
      painting_ = false;
      nanoseconds = clock_.nsecsElapsed();
      QPointer<QDialog> d = dialog_;
      QTimer::singleShot(0, [d] {
        if (d) d->done(QDialog::Rejected);  // no question: nothing was edited
      });
      return true;
    }
    return false;
  }

 private:
  QPointer<QDialog> dialog_;
  QElapsedTimer& clock_;
  bool painting_ = false;
};

void open_editor(benchmark::State& state, const char* project, const char* buttonName,
                 QDialog& dialog) {
  TFVantoreFirmWare& w = mainWindow();
  Open_Project(w.app(), project);
  auto* button = w.findChild<QAbstractButton*>(QString::fromLatin1(buttonName));
  const auto once = [&] {
    QElapsedTimer clock;
    FirstPaint probe(&dialog, clock);
    clock.start();
    button->click();  // returns when the dialog has closed
    QCoreApplication::processEvents();  // what the closing left to do, outside the timing
    return probe.nanoseconds;
  };
  bench::time_showings(state, once, "the editor was never painted");
}

void BM_OpenLoRaWAN_Example(benchmark::State& state) {
  app();
  open_editor(state, "Demo_Plant", "Btn_LoRaWAN_Access", mainWindow().loRaWAN());
}
void BM_OpenLoRaWAN_Maximal(benchmark::State& state) {
  app();
  open_editor(state, "Maximal", "Btn_LoRaWAN_Access", mainWindow().loRaWAN());
}
void BM_OpenModbus_Example(benchmark::State& state) {
  app();
  open_editor(state, "Demo_Plant", "Btn_Modbus_Set_Access", mainWindow().modbusSetAccess());
}
void BM_OpenModbus_Maximal(benchmark::State& state) {
  app();
  open_editor(state, "Maximal", "Btn_Modbus_Set_Access", mainWindow().modbusSetAccess());
}

BENCHMARK(BM_OpenLoRaWAN_Example)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_OpenLoRaWAN_Maximal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_OpenModbus_Example)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_OpenModbus_Maximal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
