// Opening the Data Map window on the maximal project (offscreen Qt): the map read from
// the saved files, the picture, the findings list filled, and the window painted. The
// target is 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchApp.hpp"
#include "MaximalProject.hpp"
#include "core/app/AppState.hpp"
#include "core/text/TextTable.hpp"
#include "gui/tools/DataMapView.hpp"
#include "gui/tools/TFDataMap.hpp"

using namespace tq520;

namespace {

QApplication& app() { return bench::application("bench_map_gui"); }

void BM_OpenDataMap(benchmark::State& state) {
  app();
  const bench::Maximal& m = bench::maximal();
  AppState state_;
  Fill_English_Texts(state_.texts);
  state_.projectDir = m.dir;
  state_.settings.projectName = "Maximal";
  TFDataMap window(state_);
  std::size_t findings = 0;
  for (auto _ : state) {
    window.Load_Map();
    window.show();
    window.repaint();  // paints the picture and the visible findings now
    findings = window.map().findings.size();
    window.hide();
  }
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_OpenDataMap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
