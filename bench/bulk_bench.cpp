// Bulk editing in the core: CSV import of 1000 devices (parse, header, records, checks),
// their export, and parsing the clipboard text of a 1000 x 13 block.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/rules/LoRaWAN.hpp"
#include "core/exchange/TableCsv.hpp"
#include "core/text/TextTable.hpp"

using namespace tq520;
using namespace tq520::rules;

namespace {

// Builds a 13-column semicolon header and n records. Each EUI is i as 16 zero-padded uppercase hex
// digits, so i = 26 gives "000000000000001A". The last field is quoted because it holds a comma.
std::string devices_csv(int n) {
  std::string csv = "Enable;DeviceEUI;JoinEUI;DeviceName;ActivationMethod;NetworkSessionKey;"
                    "ApplicationSessionKey;ApplicationKey;DeviceAddress;Class;DiagTimeOut;RX2_Datarate;Mnemonic\n";
  for (int i = 1; i <= n; ++i) {
    char eui[17];
    std::snprintf(eui, sizeof eui, "%016X", i);
    csv += std::string("Y;") + eui + ";0000000000000000;Sensor " + std::to_string(i) +
           ";Over-the-Air Activation [OTAA];;;8A4F1C2D3E5B6A7980A1B2C3D4E5F607;26011BDA;A;600000;;\"hall, row " +
           std::to_string(i) + "\"\n";
  }
  return csv;
}

// Built on first call and shared by every benchmark here, so filling the texts is never timed.
const TextTable& english() {
  static const TextTable t = [] {
    TextTable x;
    Fill_English_Texts(x);
    return x;
  }();
  return t;
}

void BM_ImportDevicesCsv(benchmark::State& state) {
  const std::string csv = devices_csv(1000);
  for (auto _ : state) {
    DeviceList devices;
    // Each iteration imports into a fresh list with band "EU868". It is skipped unless all 1000
    // records arrive.
    const ImportResult r = import_lorawan_csv(csv, CsvTable::Devices, false, devices, true, "EU868", english());
    if (!r.ok() || r.imported != 1000) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(devices);
  }
}
BENCHMARK(BM_ImportDevicesCsv)->Unit(benchmark::kMillisecond);

void BM_ExportDevicesCsv(benchmark::State& state) {
  DeviceList devices;
  // The list is filled once outside the timing, with an empty band and the result unchecked; only
  // the export and its CSV writing are timed.
  import_lorawan_csv(devices_csv(1000), CsvTable::Devices, false, devices, true, "", english());
  for (auto _ : state) benchmark::DoNotOptimize(write_csv(export_lorawan_csv(devices, true, CsvTable::Devices)));
}
BENCHMARK(BM_ExportDevicesCsv)->Unit(benchmark::kMillisecond);

void BM_ParseClipboard1000Rows(benchmark::State& state) {
  // 1000 rows of 13 identical 16-character cells, turned into clipboard text once, so only the
  // parsing is timed.
  TextRows rows(1000, std::vector<std::string>(13, "0123456789ABCDEF"));
  const std::string text = clipboard_text(rows);
  for (auto _ : state) benchmark::DoNotOptimize(parse_clipboard_text(text));
}
BENCHMARK(BM_ParseClipboard1000Rows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
