// tq520 check PROJECT_DIR: loads each project file as its editor does when it is
// shown and runs that editor's OK check, one line per file:
//   <file>: OK | <file>: <message as the error box shows it> | <file>: error: <reason>
// Exit code: 0 all pass, 1 a check fails, 2 a file or the folder cannot be read.
//
// tq520 check --all PROJECT_DIR lists every problem instead: for ParGen.xml and for every
// device, rule and request its first failing check, one line each,
//   <file>:<table>:<row>:<column>: <message as the error box shows it>
// in table order (rows numbered as the tables show them, columns by attribute name),
// then the number of problems. A file that cannot be read gives its error line.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "cli/Commands.hpp"
#include "core/app/Message.hpp"
#include "core/params/Checks.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/rules/Modbus.hpp"
#include "core/text/TextTable.hpp"

namespace tq520::cli {

namespace fs = std::filesystem;

namespace {

struct CheckLine {
  std::string text;  // after "<file>: "
  int code = 0;
};

struct FileCheck {
  const char* fileName;
  CheckLine (*run)(const fs::path& file, const TextTable& texts);
  // Every problem as "<table>:<row>:<column>: <message>"; code 2 and the error line
  // when the file cannot be read.
  std::vector<CheckLine> (*all)(const fs::path& file, const TextTable& texts);
};

// The reader's reason often starts with the file name already; drop it so the line
// names the file once.
std::string reason_without_name(const std::string& reason, const std::string& name) {
  const std::string prefix = name + ": ";
  return reason.rfind(prefix, 0) == 0 ? reason.substr(prefix.size()) : reason;
}

CheckLine check_par_gen(const fs::path& file, const TextTable& texts) {
  const ParGenFileCheck r = check_par_gen_file(file);
  if (!r.readable)
    return {"error: " + reason_without_name(r.error, file.filename().string()), 2};
  if (r.failure) return {format_message(texts, *r.failure), 1};
  return {"OK", 0};
}

CheckLine check_lorawan(const fs::path& file, const TextTable& texts) {
  const LoRaWANFileCheck r = check_lorawan_file(file.parent_path());
  if (!r.readable)
    return {"error: " + reason_without_name(r.error, file.filename().string()), 2};
  if (r.failure) return {format_message(texts, r.failure->message), 1};
  return {"OK", 0};
}

CheckLine check_modbus(const fs::path& file, const TextTable& texts) {
  const ModbusFileCheck r = check_modbus_file(file);
  if (!r.readable)
    return {"error: " + reason_without_name(r.error, file.filename().string()), 2};
  if (r.failure) return {rules::format_line(texts, r.failure->message), 1};
  return {"OK", 0};
}

std::vector<CheckLine> all_par_gen(const fs::path& file, const TextTable& texts) {
  const ParGenFileCheck r = check_par_gen_file(file);
  if (!r.readable) return {{"error: " + reason_without_name(r.error, file.filename().string()), 2}};
  // The parameter check names no table cell: one record, no column.
  if (r.failure) return {{"parameters:-:-: " + format_message(texts, *r.failure), 1}};
  return {};
}

std::vector<CheckLine> all_lorawan(const fs::path& file, const TextTable& texts) {
  const LoRaWANFileCheck r = check_lorawan_file(file.parent_path());
  if (!r.readable) return {{"error: " + reason_without_name(r.error, file.filename().string()), 2}};
  std::vector<CheckLine> lines;
  for (const LoRaWANCheckFailure& f : r.failures) {
    std::string table, column;
    if (f.grid == LoRaWANGrid::Devices) {
      table = "devices";
      if (f.column >= 1 && f.column <= static_cast<int>(kDeviceAttributes.size()))
        column = kDeviceAttributes[static_cast<std::size_t>(f.column - 1)];
    } else {
      const RuleKind kind = f.grid == LoRaWANGrid::Uplink ? RuleKind::Uplink : RuleKind::Downlink;
      table = kind == RuleKind::Uplink ? "uplink" : "downlink";
      if (f.column >= 1 && f.column <= static_cast<int>(kRuleColumnCount))
        column = rule_columns(kind)[static_cast<std::size_t>(f.column - 1)].attribute;
    }
    lines.push_back({table + ":" + std::to_string(f.row) + ":" + column + ": " +
                         format_message(texts, f.message),
                     1});
  }
  return lines;
}

std::vector<CheckLine> all_modbus(const fs::path& file, const TextTable& texts) {
  const ModbusFileCheck r = check_modbus_file(file);
  if (!r.readable) return {{"error: " + reason_without_name(r.error, file.filename().string()), 2}};
  std::vector<CheckLine> lines;
  for (const ModbusFailure& f : r.failures) {
    const bool read = f.table == 0;
    std::string column;
    if (read && f.column >= 1 && f.column <= modbus_read::kColumns)
      column = kModbusReadAttributes[static_cast<std::size_t>(f.column - 1)];
    if (!read && f.column >= 1 && f.column <= modbus_write::kColumns)
      column = kModbusWriteAttributes[static_cast<std::size_t>(f.column - 1)];
    lines.push_back({std::string(read ? "modbus-read" : "modbus-write") + ":" + std::to_string(f.row) + ":" +
                         column + ": " + rules::format_line(texts, f.message),
                     1});
  }
  return lines;
}

// One entry per project file of this device, in the order the lines are printed.
const std::vector<FileCheck>& file_checks() {
  static const std::vector<FileCheck> checks = {
      {"ParGen.xml", &check_par_gen, &all_par_gen},
      {"LoRaWAN_Gateway.xml", &check_lorawan, &all_lorawan},
      {"ModbusTCPM_SetAccess.xml", &check_modbus, &all_modbus},
  };
  return checks;
}

// The English texts, or nothing after the line that says projectDir is no folder.
std::optional<TextTable> english_for_project(const fs::path& projectDir) {
  std::error_code ec;
  if (!fs::is_directory(projectDir, ec)) {
    std::cout << projectDir.string() << ": error: not a folder\n";
    return std::nullopt;
  }
  TextTable texts;
  Fill_English_Texts(texts);
  return texts;
}

int run_check_all(const fs::path& projectDir) {
  const std::optional<TextTable> english = english_for_project(projectDir);
  if (!english) return 2;
  const TextTable& texts = *english;
  int code = 0;
  std::size_t problems = 0;
  for (const FileCheck& check : file_checks()) {
    for (const CheckLine& line : check.all(projectDir / check.fileName, texts)) {
      // An error line names the file as check does; a problem line is one field of it.
      std::cout << check.fileName << (line.code == 2 ? ": " : ":") << line.text << "\n";
      code = std::max(code, line.code);
      problems += line.code == 1 ? 1 : 0;
    }
  }
  std::cout << problems << (problems == 1 ? " problem" : " problems") << "\n";
  return code;
}

int run_check(const fs::path& projectDir) {
  const std::optional<TextTable> english = english_for_project(projectDir);
  if (!english) return 2;
  const TextTable& texts = *english;
  int code = 0;
  for (const FileCheck& check : file_checks()) {
    const CheckLine line = check.run(projectDir / check.fileName, texts);
    std::cout << check.fileName << ": " << line.text << "\n";
    code = std::max(code, line.code);
  }
  return code;
}

}  // namespace

void register_check(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "check", "Run the editors' OK checks on a configuration's files, one line per file");
  auto dir = std::make_shared<std::string>();
  auto all = std::make_shared<bool>(false);
  cmd->add_option("PROJECT_DIR", *dir, "The configuration's folder")->required();
  cmd->add_flag("--all", *all,
                "List every problem: the first failing check of every device, rule and request");
  cmd->callback([dir, all] { exit_code() = *all ? run_check_all(*dir) : run_check(*dir); });
}

}  // namespace tq520::cli
