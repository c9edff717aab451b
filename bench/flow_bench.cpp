// The data map of a maximal project: 1000 devices, devices 1 and 2 with 1024 uplink and
// 1024 downlink rules each, every other device with 4 of each, and 512 Modbus reads and
// 512 writes. Uplink rules of one device use different Ports (so they may share bytes);
// devices and requests are spread over the memory so that conflicts, unwritten and
// unread bits all occur.
//
// Figures: MapFromRecords is the map computed from the loaded records (the rows' own
// checks, the footprints, segments and findings), the target being 5 ms; MapOfFootprints
// the segments and findings alone; MapProject
// adds reading the two files from disk.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "MaximalProject.hpp"
#include "core/flow/DataMap.hpp"

using namespace tq520;
using namespace tq520::flow;
using tq520::bench::Maximal;
using tq520::bench::maximal;

namespace {

void BM_MapFromRecords(benchmark::State& state) {
  const Maximal& m = maximal();
  std::size_t findings = 0, footprints = 0;
  for (auto _ : state) {
    std::vector<Footprint> fp = lorawan_footprints(m.devices, true, DeviceList::size());
    for (Footprint& f : modbus_footprints(m.modbus, kModbusTableRows, kModbusTableRows))
      fp.push_back(std::move(f));
    DataMap map = build_data_map(std::move(fp));
    findings = map.findings.size();
    footprints = map.footprints.size();
    benchmark::DoNotOptimize(map);
  }
  state.counters["footprints"] = static_cast<double>(footprints);
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_MapFromRecords)->Unit(benchmark::kMillisecond);

// The segments and findings alone, from footprints computed once.
void BM_MapOfFootprints(benchmark::State& state) {
  const Maximal& m = maximal();
  std::vector<Footprint> fp = lorawan_footprints(m.devices, true, DeviceList::size());
  for (Footprint& f : modbus_footprints(m.modbus, kModbusTableRows, kModbusTableRows))
    fp.push_back(std::move(f));
  for (auto _ : state) {
    DataMap map = build_data_map(fp);
    benchmark::DoNotOptimize(map);
  }
}
BENCHMARK(BM_MapOfFootprints)->Unit(benchmark::kMillisecond);

void BM_MapProject(benchmark::State& state) {
  const Maximal& m = maximal();
  for (auto _ : state) {
    ProjectMap p = map_project(m.dir);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_MapProject)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
