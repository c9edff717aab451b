// tq520 export PROJECT_DIR --table T [-o FILE] [--format csv|xlsx]: a table of the
// configuration as CSV (to FILE with a UTF-8 byte-order mark, or to the standard output
// without one), or as an .xlsx spreadsheet (FILE ending in .xlsx, or --format xlsx).
// tq520 import PROJECT_DIR --table T FILE [--append]: reads a CSV, .xlsx or .ods file into the table
// (replacing it unless --append), runs the editor's checks on every imported row and
// writes the project file only when there is no problem at all; otherwise it prints
// every problem with its CSV line and column and leaves the project as it was.
// With --from (or when the file is a network server's device list), import reads the
// device list of The Things Stack (CSV or JSON) or ChirpStack (JSON) into the device
// table instead, with --diag-timeout and --first-dev-addr for what the servers do not
// carry; export --to writes the device table as The Things Stack imports it (a tts-csv
// file holds one activation method: --activation otaa|abp chooses it).
// Exit code: 0 done, 1 problems found (nothing written), 2 a file cannot be read or written
// (or an option is wrong).
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "cli/Commands.hpp"
#include "core/text/Message.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/rules/Modbus.hpp"
#include "core/exchange/NetworkServers.hpp"
#include "core/exchange/TableCsv.hpp"
#include "core/exchange/Spreadsheet.hpp"
#include "core/exchange/TableFiles.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/TextUtil.hpp"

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
  std::string from;          // a network server's format, for the device table
  std::string to;            // the same, for an export
  std::string activation;    // export --to: "otaa" or "abp"; empty: every device
  std::string diagTimeOut;   // text as given; empty when not given
  std::string firstDevAddr;  // the same
};

constexpr int kUnknownFormat = 3517, kNotWritable = 3518, kNoDevicesInEndNode = 3074,
              kBadFirstAddress = 3540, kBadDiagTimeOut = 3541, kNotAServerList = 3502,
              kMixedActivationHint = 3654;

std::string english(int index, std::initializer_list<std::string> values = {}) {
  return fill_text(english_text(index), values);
}

// The format named by --from or --to; a message on stderr when there is no such format.
std::optional<rules::ServerFormat> format_option(const std::string& name) {
  const auto f = rules::server_format_from_name(name);
  if (!f) std::cerr << "error: " << english(kUnknownFormat, {name}) << "\n";
  return f;
}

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

// Writes the text to the file (atomically) or, without one, to the standard output.
int write_output(const CsvOptions& o, const std::string& text, std::size_t count, const char* what) {
  if (o.file.empty()) {
    std::cout << text;
    return std::cout.good() ? 0 : 2;
  }
  std::string error;
  if (!write_file_atomic(utf8_path(o.file), text, &error)) {
    std::cerr << "error: " << error << "\n";
    return 2;
  }
  std::cout << o.file << ": " << count << " " << what << "\n";
  return 0;
}

int run_server_export(const CsvOptions& o, const fs::path& dir) {
  const auto format = format_option(o.to);
  if (!format) return 2;
  if (!rules::server_format_writable(*format)) {
    std::cerr << "error: " << english(kNotWritable, {o.to}) << "\n";
    return 2;
  }
  DeviceList devices;
  LoRaWANSettings settings;
  if (!load_lorawan(dir, devices, settings)) return 2;
  if (!settings.gatewayMode) {
    std::cerr << "error: " << english(kNoDevicesInEndNode) << "\n";
    return 2;
  }
  std::optional<rules::ExportActivation> activation = rules::ExportActivation::All;
  if (!o.activation.empty() && !(activation = rules::export_activation_from_name(o.activation))) {
    std::cerr << "error: --activation: use otaa or abp\n";
    return 2;
  }
  TextTable texts;
  Fill_English_Texts(texts);
  const rules::ServerExportResult r =
      rules::export_server_devices(devices, *format, settings.band, *activation, texts);
  if (!r.ok()) {
    for (const rules::ImportProblem& p : r.problems) {
      std::cerr << "error: " << rules::format_export_problem(p, texts);
      if (r.mixedActivation && p.line == 0) std::cerr << ": " << english(kMixedActivationHint);
      std::cerr << "\n";
    }
    return 1;
  }
  const int code = write_output(o, r.text, static_cast<std::size_t>(r.exported),
                                (std::string(r.exported == 1 ? "device exported for " : "devices exported for ") + o.to).c_str());
  // What the file cannot carry; on the error stream, so that a file written to the
  // standard output holds the devices alone.
  for (const rules::ImportProblem& p : r.notes)
    std::cerr << "note: " << rules::format_export_problem(p, texts) << "\n";
  return code;
}

int run_export(const CsvOptions& o) {
  const auto table = rules::csv_table_from_name(o.table);
  const fs::path dir = utf8_path(o.projectDir);
  if (!project_folder(dir)) return 2;
  if (!o.to.empty() && *table != CsvTable::Devices) {
    std::cerr << "error: --to writes the device table only (--table devices)\n";
    return 2;
  }
  if (!o.activation.empty() && o.to.empty()) {
    std::cerr << "error: --activation goes with --to (an export for a network server)\n";
    return 2;
  }
  if (!o.to.empty()) return run_server_export(o, dir);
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
  std::cout << o.file << ": " << rows.size() - 1
            << (rows.size() == 2 ? " row exported from " : " rows exported from ") << o.table << "\n";
  return 0;
}

int report(const CsvOptions& o, const rules::ImportResult& r) {
  for (const rules::ImportProblem& p : r.problems)
    std::cout << o.file << ": " << rules::format_problem(p) << "\n";
  std::cout << r.problems.size() << (r.problems.size() == 1 ? " problem" : " problems")
            << "; the project was not changed\n";
  return 1;
}

// --diag-timeout and --first-dev-addr as the import takes them; false with a message.
bool server_options(const CsvOptions& o, rules::ServerImportOptions& options) {
  options.append = o.append;
  if (!o.diagTimeOut.empty()) {
    const auto ms = parse_int64(o.diagTimeOut);
    if (!ms || *ms < 0 || *ms > 4294967295LL) {
      std::cerr << "error: --diag-timeout: " << english(kBadDiagTimeOut) << "\n";
      return false;
    }
    options.diagTimeOut = *ms;
  }
  if (!o.firstDevAddr.empty()) {
    const std::string_view hex = trim_view(o.firstDevAddr);
    const bool ok = hex.size() == 8 && hex.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
    if (!ok) {
      std::cerr << "error: --first-dev-addr: " << english(kBadFirstAddress) << "\n";
      return false;
    }
    options.firstDevAddr = static_cast<std::uint32_t>(std::stoul(std::string(hex), nullptr, 16));
  }
  return true;
}

int run_server_import(const CsvOptions& o, const fs::path& dir, const std::string& bytes,
                      rules::ServerFormat format, const TextTable& texts) {
  rules::ServerImportOptions options;
  if (!server_options(o, options)) return 2;
  DeviceList devices;
  LoRaWANSettings settings;
  if (!load_lorawan(dir, devices, settings)) return 2;
  if (!settings.gatewayMode) {
    std::cerr << "error: " << english(kNoDevicesInEndNode) << "\n";
    return 2;
  }
  const rules::ServerImportResult r =
      rules::import_server_devices(bytes, format, options, devices, settings.band, texts);
  if (!r.ok()) {
    for (const rules::ImportProblem& p : r.problems)
      std::cout << o.file << ": " << rules::format_server_problem(p, r.objects, texts) << "\n";
    std::cout << r.problems.size() << (r.problems.size() == 1 ? " problem" : " problems")
              << "; the project was not changed\n";
    return 1;
  }
  std::string error;
  if (!save_lorawan_gateway(devices, settings.gatewayMode, dir / kLoRaWANFileName, &error)) {
    std::cerr << "error: " << error << "\n";
    return 2;
  }
  std::cout << kLoRaWANFileName << ": " << r.imported
            << (r.imported == 1 ? " device imported from " : " devices imported from ")
            << rules::server_format_name(format) << "\n";
  for (const rules::ImportProblem& p : r.notes)
    std::cout << o.file << ": " << rules::format_server_problem(p, r.objects, texts) << "\n";
  return 0;
}

int run_import(const CsvOptions& o) {
  const auto table = rules::csv_table_from_name(o.table);
  const fs::path dir = utf8_path(o.projectDir);
  if (!project_folder(dir)) return 2;
  if (!o.from.empty() && *table != CsvTable::Devices) {
    std::cerr << "error: --from reads the device table only (--table devices)\n";
    return 2;
  }
  std::optional<rules::ServerFormat> format;
  if (!o.from.empty() && !(format = format_option(o.from))) return 2;
  std::string error;
  const rules::TableText text = rules::read_table_file(utf8_path(o.file));
  if (!text.ok()) {
    std::cerr << "error: " << text.error << "\n";
    return 2;
  }
  const std::string* bytes = &text.csv;
  TextTable english;
  Fill_English_Texts(english);
  // Without --from a network server's list is known by its content; the table's own
  // CSV names its columns otherwise.
  if (!format && *table == CsvTable::Devices) format = rules::detect_server_format(*bytes);
  if (format) return run_server_import(o, dir, *bytes, *format, english);
  if (!o.diagTimeOut.empty() || !o.firstDevAddr.empty()) {
    std::cerr << "error: " << english_text(kNotAServerList) << "\n";
    return 2;
  }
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
    std::cout << kLoRaWANFileName << ": " << r.imported
              << (r.imported == 1 ? " row imported into " : " rows imported into ") << o.table << "\n";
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
  std::cout << kModbusFileName << ": " << r.imported
            << (r.imported == 1 ? " row imported into " : " rows imported into ") << o.table << "\n";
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
                  "The file to write, .xlsx for a spreadsheet (default, or -: CSV on standard output)");
  exp->add_option("--format", o->format, "csv or xlsx (default: by the file's extension)")
      ->check(CLI::IsMember({"csv", "xlsx"}));
  exp->add_option("--to", o->to, "Write the device table for a network server: tts-csv or tts-json");
  exp->add_option("--activation", o->activation,
                  "With --to: export only the devices of one activation method, otaa or abp "
                  "(a tts-csv file holds one method)")
      ->check(CLI::IsMember({"otaa", "abp"}));
  exp->callback([o] {
    if (is_standard_output(o->file)) o->file.clear();  // "-o -": the standard output
    exit_code() = run_export(*o);
  });

  auto* imp = app.add_subcommand(
      "import",
      "Read a CSV, .xlsx or .ods file into a table of a configuration; written only when every row passes");
  imp->add_option("PROJECT_DIR", o->projectDir, "The configuration's folder")->required();
  add_table_option(imp, o);
  imp->add_option("FILE", o->file, "The CSV, .xlsx or .ods file to read (a sheet: its first)")->required();
  imp->add_flag("--append", o->append, "Add the rows after the table's last row instead of replacing it");
  imp->add_option("--from", o->from,
                  "The file is a network server's device list: tts-csv, tts-json or chirpstack-json "
                  "(found from the content when left out)");
  imp->add_option("--diag-timeout", o->diagTimeOut,
                  "Diag. TimeOut (ms) of the imported devices (default: a device already in the table "
                  "keeps its own, a new one gets 0)");
  imp->add_option("--first-dev-addr", o->firstDevAddr,
                  "First Device Address (8 hex digits) for devices that have not joined yet (default 00000001)");
  imp->callback([o] { exit_code() = run_import(*o); });
}

}  // namespace tq520::cli
