// The LoRaWAN dialog on a maximal LoRaWAN_Gateway.xml: 1000 devices; devices 1 and 2
// with 1024 uplink and 1024 downlink rules each, every other device with 4 of each
// (about 12000 rules, near what bank 2 can hold). Run with QT_QPA_PLATFORM=offscreen.
//
// Figures: ShowMaximalFile is a whole showing (file read, tables filled, first paint);
// SwitchDevice one change of the current device between the two full devices (the rule
// views bound to the other device's tables, repaint); FillDeviceTable the device table
// and every device's rule tables filled from the records; FileLoad/Check/Save the core
// without the window. The peak resident memory of the process is reported as the
// counter PeakRSS_MB.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "MaximalProject.hpp"
#include "core/app/AppState.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/text/TextTable.hpp"
#include "gui/rules/GridView.hpp"
#include "gui/rules/TFLoRaWAN_Gateway.hpp"

namespace fs = std::filesystem;
using namespace tq520;

namespace {

double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

std::string maximal_file() {
  DeviceList list;
  for (int n = 1; n <= DeviceList::size(); ++n) {
    TDeviceLoRa& d = list[n];
    char eui[17];
    std::snprintf(eui, sizeof eui, "70B3D57E%08X", n);
    d.setText(DeviceText::DeviceEUI, eui);
    bench::fill_device_texts(d, n);
    const int rules = n <= 2 ? 1024 : 4;
    for (int i = 0; i < rules; ++i) {
      TRuleLoRa up;
      up.setText(RuleText::Port, std::to_string(1 + i % 200));
      up.setText(RuleText::StartTest, "0");
      up.setText(RuleText::LenTest, "1");
      up.setFlag(RuleFlag::HexTest, true);
      up.setText(RuleText::ValueTest, "01");
      up.setText(RuleText::StartBit, "1");
      up.setText(RuleText::NumBits, "1");
      up.setText(RuleText::PosBit, std::to_string(i % 1536));
      up.setText(RuleText::Mnemonic, "Uplink rule " + std::to_string(i + 1));
      d.UpLinkRules().push_back(up);
      TRuleLoRa down;
      down.setText(RuleText::Port, std::to_string(1 + i % 200));
      down.setText(RuleText::StartBit, "0");
      down.setText(RuleText::NumBits, "1");
      down.setFlag(RuleFlag::OnTimer, true);
      down.setText(RuleText::Time, "60000");
      down.setText(RuleText::PosBit, std::to_string(i % 1536));
      down.setText(RuleText::Mnemonic, "Downlink rule " + std::to_string(i + 1));
      d.DownLinkRules().push_back(down);
    }
  }
  pugi::xml_document doc;
  write_lorawan_gateway(list, true, doc);
  std::ostringstream out;
  doc.save(out, "\t", pugi::format_indent | pugi::format_no_declaration);
  return out.str();
}

struct Fixture {
  fs::path dir;
  AppState state;
  std::unique_ptr<TFLoRaWAN_Gateway> dialog;

  Fixture() {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("tq520-lora-bench-" + std::to_string(rd()));
    fs::create_directories(dir);
    std::ofstream(dir / "LoRaWAN_Gateway.xml", std::ios::binary) << maximal_file();
    Fill_English_Texts(state.texts);
    state.projectDir = dir;
    state.files.paths[0] = dir / "ParGen.xml";
    state.files.paths[1] = dir / "LoRaWAN_Gateway.xml";
    dialog = std::make_unique<TFLoRaWAN_Gateway>(state);
  }
  ~Fixture() {
    dialog.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture* f = new Fixture;
  return *f;
}

void BM_ShowMaximalFile(benchmark::State& st) {
  Fixture& f = fixture();
  for (auto _ : st) {
    f.dialog->show();
    QCoreApplication::processEvents();  // the first paint
    st.PauseTiming();
    f.dialog->hide();
    QCoreApplication::processEvents();
    st.ResumeTiming();
  }
  st.counters["PeakRSS_MB"] = peak_rss_mb();
}

void BM_SwitchDevice(benchmark::State& st) {
  Fixture& f = fixture();
  f.dialog->show();
  QCoreApplication::processEvents();
  GridView* devices = f.dialog->view(TFLoRaWAN_Gateway::kDevices);
  int row = 1;
  for (auto _ : st) {
    row = row == 1 ? 2 : 1;
    devices->setCurrentPos({row, 2});
    QCoreApplication::processEvents();  // repaint of the rule table
  }
  if (f.dialog->devices()[1].UpLinkRules().size() != 1024) st.SkipWithError("rules lost");
  f.dialog->hide();
  st.counters["PeakRSS_MB"] = peak_rss_mb();
}

void BM_FillDeviceTable(benchmark::State& st) {
  Fixture& f = fixture();
  f.dialog->show();
  QCoreApplication::processEvents();
  auto list = std::make_shared<DeviceList>();
  load_lorawan_gateway(f.dir / "LoRaWAN_Gateway.xml", true, *list);
  for (auto _ : st) {
    f.dialog->loadTables(list);
    QCoreApplication::processEvents();
  }
  f.dialog->hide();
}

void BM_FileLoad(benchmark::State& st) {
  Fixture& f = fixture();
  DeviceList list;
  for (auto _ : st) {
    list.reset();
    benchmark::DoNotOptimize(load_lorawan_gateway(f.dir / "LoRaWAN_Gateway.xml", true, list));
  }
}

void BM_FileCheck(benchmark::State& st) {
  Fixture& f = fixture();
  DeviceList list;
  load_lorawan_gateway(f.dir / "LoRaWAN_Gateway.xml", true, list);
  for (auto _ : st) benchmark::DoNotOptimize(Check_Data(list, true));
}

void BM_FileSave(benchmark::State& st) {
  Fixture& f = fixture();
  DeviceList list;
  load_lorawan_gateway(f.dir / "LoRaWAN_Gateway.xml", true, list);
  for (auto _ : st) save_lorawan_gateway(list, true, f.dir / "saved.xml");
}

}  // namespace

BENCHMARK(BM_ShowMaximalFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillDeviceTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileSave)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
