// tq520 export PROJECT_DIR --table T [-o FILE]: a table of the configuration as CSV
// (to FILE with a UTF-8 byte-order mark, or to the standard output without one).
// tq520 import PROJECT_DIR --table T FILE [--append]: reads a CSV file into the table
// (replacing it unless --append), runs the editor's checks on every imported row and
// writes the project file only when there is no problem at all; otherwise it prints
// every problem with its CSV line and column and leaves the project as it was.
// Exit code: 0 done, 1 problems found (nothing written), 2 a file cannot be read or written.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/Commands.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/rules/Modbus.hpp"
#include "core/exchange/TableCsv.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"

namespace tq520::cli {

namespace fs = std::filesystem;
using rules::CsvTable;

namespace {

constexpr const char* kParGenFileName = "ParGen.xml";

struct CsvOptions {
  std::string projectDir;
  std::string table;
  std::string file;
  bool append = false;
};

// The project's LoRaWAN records as the dialog loads them; false with a message on stderr.
bool load_lorawan(const fs::path& dir, DeviceList& devices, LoRaWANSettings& settings) {
  settings = read_lorawan_settings(dir / kParGenFileName);
  devices.reset();
  const LoRaWANLoad load = load_lorawan_gateway(dir / kLoRaWANFileName, settings.gatewayMode, devices);
  if (!load.ok && !load.missing) {
    std::cerr << "error: " << load.error << "\n";
    return false;
  }
  return true;
}

// The project's Modbus requests as the dialog loads them; false with a message on stderr.
bool load_modbus(const fs::path& dir, ModbusTables& tables) {
  const ModbusLoad load = load_modbus_set_access(dir / kModbusFileName, tables);
  if (!load.ok && !load.missing) {
    std::cerr << "error: " << load.error << "\n";
    return false;
  }
  return true;
}

bool project_folder(const fs::path& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  std::cerr << "error: " << path_utf8(dir) << ": not a folder\n";
  return false;
}

int run_export(const CsvOptions& o) {
  const auto table = rules::csv_table_from_name(o.table);
  const fs::path dir = utf8_path(o.projectDir);
  if (!project_folder(dir)) return 2;
  rules::TextRows rows;
  if (rules::is_lorawan_table(*table)) {
    DeviceList devices;
    LoRaWANSettings settings;
    if (!load_lorawan(dir, devices, settings)) return 2;
    rows = rules::export_lorawan_csv(devices, settings.gatewayMode, *table);
  } else {
    ModbusTables tables;
    if (!load_modbus(dir, tables)) return 2;
    rows = rules::export_modbus_csv(tables, *table);
  }
  if (o.file.empty()) {
    std::cout << rules::write_csv(rows);
    return std::cout.good() ? 0 : 2;
  }
  std::string error;
  if (!write_file_atomic(utf8_path(o.file), rules::write_csv(rows, ',', true), &error)) {
    std::cerr << "error: " << error << "\n";
    return 2;
  }
  std::cout << o.file << ": " << rows.size() - 1 << " rows exported from " << o.table << "\n";
  return 0;
}

int report(const CsvOptions& o, const rules::ImportResult& r) {
  for (const rules::ImportProblem& p : r.problems)
    std::cout << o.file << ": " << rules::format_problem(p) << "\n";
  std::cout << r.problems.size() << (r.problems.size() == 1 ? " problem" : " problems")
            << "; the project was not changed\n";
  return 1;
}

int run_import(const CsvOptions& o) {
  const auto table = rules::csv_table_from_name(o.table);
  const fs::path dir = utf8_path(o.projectDir);
  if (!project_folder(dir)) return 2;
  std::string error;
  const auto bytes = read_whole_file(utf8_path(o.file), &error);
  if (!bytes) {
    std::cerr << "error: " << error << "\n";
    return 2;
  }
  TextTable english;
  Fill_English_Texts(english);
  if (rules::is_lorawan_table(*table)) {
    DeviceList devices;
    LoRaWANSettings settings;
    if (!load_lorawan(dir, devices, settings)) return 2;
    const rules::ImportResult r = rules::import_lorawan_csv(
        *bytes, *table, o.append, devices, settings.gatewayMode, settings.band, english);
    if (!r.ok()) return report(o, r);
    if (!save_lorawan_gateway(devices, settings.gatewayMode, dir / kLoRaWANFileName, &error)) {
      std::cerr << "error: " << error << "\n";
      return 2;
    }
    std::cout << kLoRaWANFileName << ": " << r.imported << " rows imported into " << o.table << "\n";
    return 0;
  }
  ModbusTables tables;
  if (!load_modbus(dir, tables)) return 2;
  const rules::ImportResult r = rules::import_modbus_csv(*bytes, *table, o.append, tables, english);
  if (!r.ok()) return report(o, r);
  if (!save_modbus_set_access(tables, dir / kModbusFileName, &error)) {
    std::cerr << "error: " << error << "\n";
    return 2;
  }
  std::cout << kModbusFileName << ": " << r.imported << " rows imported into " << o.table << "\n";
  return 0;
}

void add_table_option(CLI::App* cmd, const std::shared_ptr<CsvOptions>& o) {
  cmd->add_option("--table", o->table, "devices, uplink, downlink, modbus-read or modbus-write")
      ->required()
      ->check(CLI::IsMember({"devices", "uplink", "downlink", "modbus-read", "modbus-write"}));
}

}  // namespace

void register_csv(CLI::App& app) {
  auto o = std::make_shared<CsvOptions>();
  auto* exp = app.add_subcommand("export", "Write a table of a configuration as CSV");
  exp->add_option("PROJECT_DIR", o->projectDir, "The configuration's folder")->required();
  add_table_option(exp, o);
  exp->add_option("-o,--output", o->file, "The CSV file to write (default: standard output)");
  exp->callback([o] { exit_code() = run_export(*o); });

  auto* imp = app.add_subcommand(
      "import", "Read a CSV file into a table of a configuration; written only when every row passes");
  imp->add_option("PROJECT_DIR", o->projectDir, "The configuration's folder")->required();
  add_table_option(imp, o);
  imp->add_option("FILE", o->file, "The CSV file to read")->required();
  imp->add_flag("--append", o->append, "Add the rows after the table's last row instead of replacing it");
  imp->callback([o] { exit_code() = run_import(*o); });
}

}  // namespace tq520::cli
