// The table editors: the Modbus dialog loading and showing a full request file, its check
// and save, and the shared grid switching between two 1024-row tables (offscreen Qt).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <random>

#include "BenchApp.hpp"
#include "core/app/AppState.hpp"
#include "core/rules/Modbus.hpp"
#include "core/text/TextTable.hpp"
#include "gui/rules/GridModel.hpp"
#include "gui/rules/GridView.hpp"
#include "gui/rules/TFModbus_TCP_Master_Set_Access.hpp"

namespace fs = std::filesystem;
using namespace tq520;

namespace {

// Each GUI benchmark calls this before making any widget, since Qt widgets need a QApplication to
// exist first.
QApplication& app() { return bench::application("bench_rules"); }

// A throwaway project folder for one benchmark, made under the system temp folder when constructed
// and deleted with all its contents when destroyed.
struct Project {
  fs::path dir;
  AppState state;
  Project() {
    std::random_device r;
    // The random suffix gives each run its own folder, so two runs at once do not share files.
    dir = fs::temp_directory_path() / ("tq520-bench-rules-" + std::to_string(r()));
    fs::create_directories(dir);
    Fill_English_Texts(state.texts);
    state.projectDir = dir;
    // Points the project's file entry at index 3 at the Modbus file inside this folder, which is
    // where the saves below write.
    state.files.paths[3] = dir / kModbusFileName;
  }
  ~Project() {
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// 512 valid reads and 512 valid writes.
void fill(ModbusTables& m) {
  for (int r = 1; r <= kModbusTableRows; ++r) {
    // The last octet stays in 1..250: row 249 gives 250, row 250 gives 1.
    const std::string ip = "192.168.1." + std::to_string(r % 250 + 1);
    const std::vector<std::pair<int, std::string>> read = {
        {modbus_read::IP_Address, ip}, {modbus_read::Port, "502"}, {modbus_read::Slave_ID, "1"},
        {modbus_read::Type, "Holding Register"}, {modbus_read::Address, std::to_string(r)},
        {modbus_read::NPoint, "1"}, {modbus_read::PollTime, "1000"}, {modbus_read::MaxError, "0"},
        {modbus_read::Position, std::to_string(r * 2)}, {modbus_read::Swap, "N"},
        {modbus_read::SwapWord, "N"}, {modbus_read::Mnemonic, "request " + std::to_string(r)}};
    for (const auto& [c, v] : read) m.read.setText(r, c, v);
    const std::vector<std::pair<int, std::string>> write = {
        {modbus_write::IP_Address, ip}, {modbus_write::Port, "502"}, {modbus_write::Slave_ID, "1"},
        {modbus_write::Type, "Coil Status"}, {modbus_write::Address, std::to_string(r)},
        {modbus_write::NPoint, "8"}, {modbus_write::PollTime, "0"}, {modbus_write::OnChange, "Y"},
        {modbus_write::OnCMD, "N"}, {modbus_write::MaxError, "0"},
        {modbus_write::Position, std::to_string(r)}, {modbus_write::Bit, "0"},
        {modbus_write::Swap, "N"}, {modbus_write::SwapWord, "N"},
        {modbus_write::Mnemonic, "command " + std::to_string(r)}};
    for (const auto& [c, v] : write) m.write.setText(r, c, v);
  }
}

// Show: the file read into the models, the dialog laid out and painted.
void BM_ModbusDialogLoadAndShow(benchmark::State& state) {
  app();
  Project p;
  ModbusTables m;
  fill(m);
  // The file is saved once, before the dialog is built from this project's state.
  save_modbus_set_access(m, p.state.files.modbusTCPMSetAccess());
  TFModbus_TCP_Master_Set_Access dlg(p.state);
  for (auto _ : state) {
    dlg.show();
    dlg.repaint();
    // Lets queued layout and paint events run inside the timed part; hiding and its events are
    // paused out, so only showing is measured.
    QApplication::processEvents();
    state.PauseTiming();
    dlg.hide();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  // Row 512 must hold the last write's mnemonic; otherwise the times measured an empty dialog and
  // are reported as an error.
  if (dlg.tables().write.text(512, modbus_write::Mnemonic) != "command 512")
    state.SkipWithError("the file was not loaded");
}
BENCHMARK(BM_ModbusDialogLoadAndShow)->Unit(benchmark::kMillisecond);

void BM_ModbusCheckAndSave(benchmark::State& state) {
  Project p;
  ModbusTables m;
  fill(m);
  for (auto _ : state) {
    // A true result from the check is treated as a failure.
    if (Controllo_dati(m)) state.SkipWithError("the check failed");
    if (!save_modbus_set_access(m, p.state.files.modbusTCPMSetAccess()))
      state.SkipWithError("the save failed");
  }
}
BENCHMARK(BM_ModbusCheckAndSave)->Unit(benchmark::kMillisecond);

// A shown grid switched between two 1024 x 11 tables (another device's rules): one reset
// and a repaint per switch.
void BM_GridSwitch1024x11(benchmark::State& state) {
  app();
  TextTable texts;
  Fill_English_Texts(texts);
  // Twelve definitions cover columns 0 to 11; column 1 is a check box and column 3 a list of 1536
  // items.
  std::vector<rules::ColumnDef> defs(12);
  defs[1].kind = rules::CellKind::Check;
  defs[3].kind = rules::CellKind::List;
  defs[3].items = rules::number_items(1536);
  rules::Table a(defs, 1024), b(defs, 1024);
  // Only table a gets text, for example row 3 column 4 holds "12"; b stays empty, so each switch
  // changes every visible cell.
  for (int r = 1; r <= 1024; ++r)
    for (int c = 2; c <= 11; ++c) a.setText(r, c, std::to_string(r * c));
  GridModel model(texts);
  model.bind(&a);
  GridView view;
  view.setGridModel(&model);
  view.resize(1150, 400);
  view.show();
  QApplication::processEvents();
  // a is already bound, so the first pass binds b and then they alternate.
  bool flip = false;
  for (auto _ : state) {
    model.bind(flip ? &a : &b);
    flip = !flip;
    // Repainting the viewport directly paints it now, inside the timed loop.
    view.viewport()->repaint();
  }
}
BENCHMARK(BM_GridSwitch1024x11)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
