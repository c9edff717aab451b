// The frame tester on the maximal project (1000 devices, devices 1 and 2 with 1024 uplink
// and 1024 downlink rules each, every other device with 4 of each), every device an ABP
// device with its own address and keys.
//
// Figures: TraceSpread traces 10,000 data frames, ten for each device (the two large
// devices' frames walk 1024 rules each), the target being 100 ms; TraceLargestDevice
// 10,000 frames all of device 1, each walking 1024 uplink and 1024 downlink rules;
// ReadAndTraceLog adds reading the frames as a log of hexadecimal lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MaximalProject.hpp"
#include "core/frames/FrameTester.hpp"

using namespace tq520;
using namespace tq520::frames;

namespace {

constexpr int kFrames = 10000;

std::uint32_t address_of(int device) { return 0x26000000u + static_cast<std::uint32_t>(device); }

Key key_of(int device, std::uint8_t kind) {
  Key k{};
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<std::uint8_t>(device * 7 + i * 13 + kind);
  return k;
}

struct Setup {
  DeviceList devices;
  TesterProject project;
  std::vector<Bytes> spread, largest;
  std::string log;

  Setup() {
    bench::fill_devices(devices);
    for (int n = 1; n <= DeviceList::size(); ++n) {
      TDeviceLoRa& d = devices[n];
      char addr[9];
      std::snprintf(addr, sizeof addr, "%08X", address_of(n));
      d.setText(DeviceText::ActMethod, kActMethodABP);
      d.setText(DeviceText::DevAdd, addr);
      d.setText(DeviceText::NetSessKey, hex_text(key_of(n, 1)));
      d.setText(DeviceText::AppSessKey, hex_text(key_of(n, 2)));
    }
    project = TesterProject(devices, DeviceList::size());
    for (int i = 0; i < kFrames; ++i) {
      spread.push_back(frame(1 + i % DeviceList::size(), i));
      largest.push_back(frame(1, i));
      log += hex_text(spread.back()) + "\n";
    }
  }

  // Data up on the Port of one of the device's rules, eight bytes of payload.
  static Bytes frame(int device, int i) {
    const std::uint32_t addr = address_of(device);
    const std::uint16_t fcnt = static_cast<std::uint16_t>(i);
    Bytes phy = {0x40, static_cast<std::uint8_t>(addr), static_cast<std::uint8_t>(addr >> 8),
                 static_cast<std::uint8_t>(addr >> 16), static_cast<std::uint8_t>(addr >> 24), 0x00,
                 static_cast<std::uint8_t>(fcnt), static_cast<std::uint8_t>(fcnt >> 8),
                 static_cast<std::uint8_t>(1 + i % 4)};
    const Bytes payload = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes enc = crypt_payload(key_of(device, 2), true, addr, fcnt, payload);
    phy.insert(phy.end(), enc.begin(), enc.end());
    phy.insert(phy.end(), 4, 0);
    const Mic mic = data_mic(key_of(device, 1), parse_frame(phy), fcnt);
    std::copy(mic.begin(), mic.end(), phy.end() - 4);
    return phy;
  }
};

const Setup& setup() {
  static const Setup s;
  return s;
}

void trace_all(benchmark::State& state, const std::vector<Bytes>& frames) {
  const Setup& s = setup();
  std::size_t good = 0, writes = 0;
  for (auto _ : state) {
    FrameRun run(s.project);
    good = writes = 0;
    for (const Bytes& f : frames) {
      FrameResult r = run.trace(f);
      good += r.good() ? 1 : 0;
      writes += r.writes.size();
      benchmark::DoNotOptimize(r);
    }
  }
  state.counters["good"] = static_cast<double>(good);
  state.counters["writes"] = static_cast<double>(writes);
}

void BM_TraceSpread(benchmark::State& state) { trace_all(state, setup().spread); }
BENCHMARK(BM_TraceSpread)->Unit(benchmark::kMillisecond);

void BM_TraceLargestDevice(benchmark::State& state) { trace_all(state, setup().largest); }
BENCHMARK(BM_TraceLargestDevice)->Unit(benchmark::kMillisecond);

void BM_ReadAndTraceLog(benchmark::State& state) {
  const Setup& s = setup();
  for (auto _ : state) {
    FrameRun run(s.project);
    std::vector<FrameResult> results = run.traceAll(read_frame_input(s.log));
    benchmark::DoNotOptimize(results);
  }
}
BENCHMARK(BM_ReadAndTraceLog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
