// Memory of the table editors (offscreen Qt).
//
// UndoOf200DeviceDeletes: the LoRaWAN editor on 1000 devices (every device's texts
// filled; devices 1 and 2 with 1024 uplink and 1024 downlink rules, the others 4 of each);
// device row 1 is deleted 200 times, each delete kept undoable. The counter UndoHeld_MB is
// the heap the undo history holds: the heap in use after the deletes less the heap in use
// once the history is cleared (glibc's mallinfo2). The goal is 5 MB. Every delete is then
// undone and redone, and the records must come back exactly.
//
// WindowPeak: the peak resident memory (VmHWM) of a process that runs the window program
// as a person would: the main window on the maximal project, step 3 and step 4 opened in
// turn, each painted and closed. The project's files are written by a child process, so
// the figure is the window program's own. The goal is 55 MB.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "MaximalProject.hpp"
#include "core/app/AppState.hpp"
#include "core/app/Project.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/text/TextTable.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"
#include "gui/rules/GridModel.hpp"
#include "gui/rules/GridView.hpp"
#include "gui/rules/TFLoRaWAN_Gateway.hpp"
#include "gui/rules/TFModbus_TCP_Master_Set_Access.hpp"
#include "gui/widgets/MessageBoxes.hpp"

namespace fs = std::filesystem;
using namespace tq520;

namespace {

// Every question answered "yes" (the deletes ask), every note dropped.
class YesBoxes final : public MessageBoxes {
 public:
  void error(QWidget*, const QString&) override {}
  void warning(QWidget*, const QString&) override {}
  void information(QWidget*, const QString&) override {}
  bool yesNo(QWidget*, const QString&) override { return true; }
  int choice(QWidget*, const QString&, const QStringList&, int defaultIndex, int) override {
    return defaultIndex;
  }
};

bool same_records(const DeviceList& a, const DeviceList& b) {
  for (int n = 1; n <= DeviceList::size(); ++n)
    if (!(a[n] == b[n])) return false;
  return true;
}

double heap_in_use_mb() {
  malloc_trim(0);
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

double status_mb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;  // kB
  return -1;
}

// The maximal project's devices with every device text filled, as a real table is.
void fill_full_devices(DeviceList& list) {
  bench::fill_devices(list);
  for (int n = 1; n <= DeviceList::size(); ++n) bench::fill_device_texts(list[n], n);
}

fs::path scratch_dir(const char* what) {
  const fs::path dir =
      fs::temp_directory_path() / ("tq520_mem_bench_" + std::to_string(::getpid()) + what);
  fs::create_directories(dir);
  return dir;
}

void BM_UndoOf200DeviceDeletes(benchmark::State& state) {
  static YesBoxes boxes;
  setMessageBoxes(&boxes);
  const fs::path dir = scratch_dir("_undo");
  {
    DeviceList list;
    fill_full_devices(list);
    save_lorawan_gateway(list, true, dir / kLoRaWANFileName);
  }
  AppState app;
  Fill_English_Texts(app.texts);
  app.projectDir = dir;
  app.files.paths[0] = dir / "ParGen.xml";  // none: gateway mode
  app.files.paths[1] = dir / kLoRaWANFileName;
  double held = 0, deletes = 0;
  bool exact = true;
  for (auto _ : state) {
    TFLoRaWAN_Gateway dialog(app);
    dialog.show();  // the showing reads the file and fills the tables
    QCoreApplication::processEvents();
    const DeviceList before = dialog.devices();
    rules::UndoStack& undo = *dialog.model(TFLoRaWAN_Gateway::kDevices)->undoStack();
    dialog.view(TFLoRaWAN_Gateway::kDevices)->setCurrentPos({1, 2});
    const double start = heap_in_use_mb();
    for (int i = 0; i < 200; ++i) {
      dialog.view(TFLoRaWAN_Gateway::kDevices)->setCurrentPos({1, 2});
      dialog.Btn_DelRowClick();
    }
    const double after = heap_in_use_mb();
    const DeviceList deleted = dialog.devices();
    int undone = 0;
    while (undo.undo()) ++undone;
    exact = exact && undone == 200 && same_records(dialog.devices(), before);
    while (undo.redo()) {
    }
    exact = exact && same_records(dialog.devices(), deleted);
    // What the history holds: the heap it frees when it goes.
    state.PauseTiming();
    undo.clear();
    const double cleared = heap_in_use_mb();
    state.ResumeTiming();
    held = after - cleared;
    deletes = after - start;
    dialog.hide();
  }
  if (!exact) state.SkipWithError("undo or redo did not give the records back");
  state.counters["UndoHeld_MB"] = held;
  state.counters["HeapGrowth_MB"] = deletes;
  setMessageBoxes(nullptr);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
// The directory of the maximal project, written by a child process.
fs::path g_maximalProgram;

// Closes the dialog as soon as one of its tables has painted.
class CloseOnFirstPaint final : public QObject {
 public:
  explicit CloseOnFirstPaint(QDialog* dialog) : dialog_(dialog) {
    for (GridView* v : dialog->findChildren<GridView*>()) v->viewport()->installEventFilter(this);
  }
  ~CloseOnFirstPaint() override {
    if (dialog_)
      for (GridView* v : dialog_->findChildren<GridView*>()) v->viewport()->removeEventFilter(this);
  }
  bool painted = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted) {
      painted = true;
      QPointer<QDialog> d = dialog_;
      QTimer::singleShot(0, [d] {
        if (d) d->done(QDialog::Rejected);
      });
    }
    return false;
  }

 private:
  QPointer<QDialog> dialog_;
};

void BM_WindowPeak(benchmark::State& state) {
  static YesBoxes boxes;
  setMessageBoxes(&boxes);
  double atStart = 0, peak = 0;
  bool painted = true;
  for (auto _ : state) {
    atStart = status_mb("VmHWM");
    TFVantoreFirmWare w(g_maximalProgram);
    w.show();
    QCoreApplication::processEvents();
    Open_Project(w.app(), "Maximal");
    for (const auto& [button, dialog] :
         {std::pair<const char*, QDialog*>{"Btn_LoRaWAN_Access", &w.loRaWAN()},
          std::pair<const char*, QDialog*>{"Btn_Modbus_Set_Access", &w.modbusSetAccess()}}) {
      CloseOnFirstPaint probe(dialog);
      w.findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
      painted = painted && probe.painted;
      QCoreApplication::processEvents();
    }
    peak = status_mb("VmHWM");
    w.hide();
  }
  if (!painted) state.SkipWithError("an editor was never painted");
  state.counters["VmHWM_MB"] = peak;
  state.counters["VmHWM_before_window_MB"] = atStart;
  setMessageBoxes(nullptr);
}
// The window's peak first: the undo measurement's records would raise it.
BENCHMARK(BM_WindowPeak)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UndoOf200DeviceDeletes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The maximal project's files are made by a child, so that the records it builds in
  // memory never count in this process's peak.
  g_maximalProgram = scratch_dir("_program");
  const pid_t child = fork();
  if (child == 0) {
    {
      bench::Maximal m;
      fs::create_directories(g_maximalProgram / "PROJECTS" / "Maximal");
      fs::copy(m.dir, g_maximalProgram / "PROJECTS" / "Maximal",
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(g_maximalProgram, ec);
  return 0;
}
