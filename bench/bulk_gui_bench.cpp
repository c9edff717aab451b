// A spreadsheet paste of 1000 rows x 13 cells into a 1000-row device-like table through
// the shared grid model and view (offscreen Qt): one undo step and one dataChanged.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchApp.hpp"
#include "core/rules/BlockEdit.hpp"
#include "core/text/TextTable.hpp"
#include "gui/rules/GridModel.hpp"
#include "gui/rules/GridView.hpp"

using namespace tq520;

namespace {

// Creates the shared application on first call. Each benchmark calls it before any widget is
// built.
QApplication& app() { return bench::application("bench_bulk_gui"); }

// Fourteen column definitions (indexes 0 to 13): column 1 is a check cell starting checked, and
// column 5 is a list of the two activation methods. The table has 1000 rows.
rules::Table device_like() {
  std::vector<rules::ColumnDef> c(14);
  c[1].kind = rules::CellKind::Check;
  c[1].checkState = true;
  c[5].kind = rules::CellKind::List;
  c[5].items = {"Activation by Personalization [ABP]", "Over-the-Air Activation [OTAA]"};
  return rules::Table(c, 1000);
}

void BM_Paste1000Rows(benchmark::State& state) {
  app();
  TextTable texts;
  Fill_English_Texts(texts);
  rules::Table t = device_like();
  GridModel model(texts);
  model.bind(&t);
  rules::UndoStack undo;
  model.setUndoStack(&undo);
  GridView view;
  view.setGridModel(&model);
  view.resize(1150, 600);
  view.show();
  // Pasted at row 1, column 1, the 13 cells cover columns 1 to 13. The lowercase activation text
  // lands in list column 5.
  rules::TextRows block(1000, {"Y", "0011223344556677", "0000000000000000", "name",
                               "over-the-air activation [otaa]", "", "", "8A4F1C2D3E5B6A7980A1B2C3D4E5F607",
                               "26011BDA", "A", "600000", "", "mnemonic"});
  // Counts signals over every iteration; the counter below divides by the number of iterations, so
  // 1 means one dataChanged per paste.
  long changed = 0;
  QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
  for (auto _ : state) {
    model.pasteBlock(1, 1, block);
    // Runs the pending repaint inside the timed region.
    QCoreApplication::processEvents();  // the repaint of the view
  }
  state.counters["dataChanged_per_paste"] =
      static_cast<double>(changed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Paste1000Rows)->Unit(benchmark::kMillisecond);

void BM_Undo1000RowPaste(benchmark::State& state) {
  app();
  TextTable texts;
  Fill_English_Texts(texts);
  rules::Table t = device_like();
  GridModel model(texts);
  model.bind(&t);
  rules::UndoStack undo;
  model.setUndoStack(&undo);
  // Four cells per row, pasted once before the loop. Each iteration undoes and redoes it, so every
  // iteration starts from the pasted state.
  rules::TextRows block(1000, {"Y", "0011223344556677", "0000000000000000", "name"});
  model.pasteBlock(1, 1, block);
  for (auto _ : state) {
    model.undo();
    model.redo();
  }
}
BENCHMARK(BM_Undo1000RowPaste)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
