// tq520 export PROJECT_DIR --table T [-o FILE] [--format csv|xlsx]: a table of the
// configuration as CSV (to FILE with a UTF-8 byte-order mark, or to the standard output
// without one), or as an .xlsx spreadsheet (FILE ending in .xlsx, or --format xlsx).
// tq520 import PROJECT_DIR --table T FILE [--append]: reads a CSV, .xlsx or .ods file into the table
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
#include "core/exchange/Spreadsheet.hpp"
#include "core/exchange/TableFiles.hpp"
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
  std::string format;  // export: "csv" or "xlsx"; empty: by the file's extension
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
  std::cerr << "error: " << dir.string() << ": not a folder\n";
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
  const bool xlsx = o.format == "xlsx" ||
                    (o.format.empty() && rules::table_file_format(utf8_path(o.file)) ==
                                             rules::TableFileFormat::Xlsx);
  if (o.file.empty()) {
    if (xlsx) {
      std::cerr << "error: an .xlsx file is written to a file: give -o FILE\n";
      return 2;
    }
    std::cout << rules::write_csv(rows);
    return std::cout.good() ? 0 : 2;
  }
  std::string error;
  const bool written =
      xlsx ? rules::write_xlsx(utf8_path(o.file), rows, rules::table_sheet_name(*table),
                               rules::table_column_widths(*table), &error)
           : write_file_atomic(utf8_path(o.file), rules::write_csv(rows, ',', true), &error);
  if (!written) {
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
  const rules::TableText text = rules::read_table_file(utf8_path(o.file));
  if (!text.ok()) {
    std::cerr << "error: " << text.error << "\n";
    return 2;
  }
  const std::string* bytes = &text.csv;
  TextTable english;
  Fill_English_Texts(english);
  if (rules::is_lorawan_table(*table)) {
    DeviceList devices;
    LoRaWANSettings settings;
    if (!load_lorawan(dir, devices, settings)) return 2;
    rules::ImportResult r = rules::import_lorawan_csv(
        *bytes, *table, o.append, devices, settings.gatewayMode, settings.band, english);
    rules::explain_numbers(text, *table, r, english);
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
  rules::ImportResult r = rules::import_modbus_csv(*bytes, *table, o.append, tables, english);
  rules::explain_numbers(text, *table, r, english);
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
  auto* exp = app.add_subcommand("export", "Write a table of a configuration as CSV or .xlsx");
  exp->add_option("PROJECT_DIR", o->projectDir, "The configuration's folder")->required();
  add_table_option(exp, o);
  exp->add_option("-o,--output", o->file,
                  "The file to write, .xlsx for a spreadsheet (default: CSV on standard output)");
  exp->add_option("--format", o->format, "csv or xlsx (default: by the file's extension)")
      ->check(CLI::IsMember({"csv", "xlsx"}));
  exp->callback([o] { exit_code() = run_export(*o); });

  auto* imp = app.add_subcommand(
      "import",
      "Read a CSV, .xlsx or .ods file into a table of a configuration; written only when every row passes");
  imp->add_option("PROJECT_DIR", o->projectDir, "The configuration's folder")->required();
  add_table_option(imp, o);
  imp->add_option("FILE", o->file, "The CSV, .xlsx or .ods file to read (a sheet: its first)")->required();
  imp->add_flag("--append", o->append, "Add the rows after the table's last row instead of replacing it");
  imp->callback([o] { exit_code() = run_import(*o); });
}

}  // namespace tq520::cli
