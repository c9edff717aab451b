// tq520 check PROJECT_DIR: loads each project file as its editor does when it is
// shown and runs that editor's OK check, one line per file:
//   <file>: OK | <file>: <message as the error box shows it> | <file>: error: <reason>
// Exit code: 0 all pass, 1 a check fails, 2 a file or the folder cannot be read.
#include <algorithm>
#include <filesystem>
#include <iostream>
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

// One entry per project file of this device, in the order the lines are printed.
const std::vector<FileCheck>& file_checks() {
  static const std::vector<FileCheck> checks = {
      {"ParGen.xml", &check_par_gen},
      {"LoRaWAN_Gateway.xml", &check_lorawan},
      {"ModbusTCPM_SetAccess.xml", &check_modbus},
  };
  return checks;
}

int run_check(const fs::path& projectDir) {
  std::error_code ec;
  if (!fs::is_directory(projectDir, ec)) {
    std::cout << projectDir.string() << ": error: not a folder\n";
    return 2;
  }
  TextTable texts;
  Fill_English_Texts(texts);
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
  cmd->add_option("PROJECT_DIR", *dir, "The configuration's folder")->required();
  cmd->callback([dir] { exit_code() = run_check(*dir); });
}

}  // namespace tq520::cli
