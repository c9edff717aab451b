/*
 * Turns the checks of a configuration's three files (ParGen.xml, the LoRaWAN file and the Modbus
 * file) into report lines. Each per-file function gives an error line (code 2) when the file
 * cannot be read. In the summary form it gives one line, "OK" (0) or the first failure (1); in the
 * "all" form it gives one line per failure naming the file, table, row and column. project_lines
 * joins the three files in a fixed order, which check_project and check_project_all share, while
 * check_file_all checks a single file. data_map_lines adds data-map warnings, and
 * first_project_problems keeps the first failures that are not warnings.
 */
#include "core/app/ProjectCheck.hpp"

#include "core/text/Message.hpp"
#include "core/flow/DataMap.hpp"
#include "core/flow/MapText.hpp"
#include "core/params/Checks.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/rules/Modbus.hpp"
#include "core/text/TextTable.hpp"

namespace tq520 {

namespace fs = std::filesystem;

namespace {

constexpr const char* kParGenFile = "ParGen.xml";

// The reader's reason often starts with the file name already; drop it so the line
// names the file once.
std::string reason_without_name(const std::string& reason, const std::string& name) {
  const std::string prefix = name + ": ";
  // rfind with position 0 is a starts-with test. For example, the reason "ParGen.xml: cannot open"
  // for ParGen.xml becomes "cannot open"; a reason without that prefix stays whole.
  return reason.rfind(prefix, 0) == 0 ? reason.substr(prefix.size()) : reason;
}

CheckLine error_line(const std::string& file, const std::string& reason) {
  return {file, file + ": error: " + reason_without_name(reason, file), 2, false};
}

CheckLine first_line(const std::string& file, const std::string& message) {
  return {file, file + ": " + (message.empty() ? "OK" : message), message.empty() ? 0 : 1, false};
}

// "<file>:<table>:<row>:<column>: <message>", or its warning form.
CheckLine problem_line(const std::string& file, const std::string& table, const std::string& row,
                       const std::string& column, const std::string& message, bool warning = false) {
  std::string line = file + ":" + table + ":" + row + ":" + column + ": " + message;
  // Warning lines get the "warning: " prefix and code 0, so they never make the result a failure.
  if (warning) line = "warning: " + line;
  return {file, std::move(line), warning ? 0 : 1, warning};
}

std::vector<CheckLine> par_gen_lines(const fs::path& dir, const TextTable& texts, bool all) {
  const ParGenFileCheck r = check_par_gen_file(dir / kParGenFile);
  if (!r.readable) return {error_line(kParGenFile, r.error)};
  // In the summary form the line shows the first failure only.
  if (!all) return {first_line(kParGenFile, r.failure ? format_message(texts, *r.failure) : "")};
  // The parameter check names no table cell: one record, no column.
  if (r.failure) return {problem_line(kParGenFile, "parameters", "-", "-", format_message(texts, *r.failure))};
  return {};
}

std::vector<CheckLine> lorawan_lines(const fs::path& dir, const TextTable& texts, bool all,
                                     const LoRaWANParse* parsed = nullptr) {
  const LoRaWANFileCheck r = check_lorawan_file(dir, parsed);
  if (!r.readable) return {error_line(kLoRaWANFileName, r.error)};
  if (!all)
    return {first_line(kLoRaWANFileName, r.failure ? format_message(texts, r.failure->message) : "")};
  std::vector<CheckLine> lines;
  for (const LoRaWANCheckFailure& f : r.failures) {
    std::string table, column;
    if (f.grid == LoRaWANGrid::Devices) {
      table = "devices";
      if (f.column >= 1 && f.column <= static_cast<int>(kDeviceAttributes.size()))
        column = kDeviceAttributes[static_cast<std::size_t>(f.column - 1)];
    } else {
      // Every grid other than Devices is treated as a rule grid: Uplink maps to "uplink" and any
      // other grid to "downlink".
      const RuleKind kind = f.grid == LoRaWANGrid::Uplink ? RuleKind::Uplink : RuleKind::Downlink;
      table = kind == RuleKind::Uplink ? "uplink" : "downlink";
      if (f.column >= 1 && f.column <= static_cast<int>(kRuleColumnCount))
        column = rule_columns(kind)[static_cast<std::size_t>(f.column - 1)].attribute;
    }
    lines.push_back(problem_line(kLoRaWANFileName, table, std::to_string(f.row), column,
                                 format_message(texts, f.message), f.warning));
  }
  return lines;
}

std::vector<CheckLine> modbus_lines(const fs::path& dir, const TextTable& texts, bool all) {
  const ModbusFileCheck r = check_modbus_file(dir / kModbusFileName);
  if (!r.readable) return {error_line(kModbusFileName, r.error)};
  if (!all)
    return {first_line(kModbusFileName, r.failure ? rules::format_line(texts, r.failure->message) : "")};
  std::vector<CheckLine> lines;
  for (const ModbusFailure& f : r.failures) {
    // Table 0 is the read table; any other value is the write table.
    const bool read = f.table == 0;
    std::string column;
    if (read && f.column >= 1 && f.column <= modbus_read::kColumns)
      column = kModbusReadAttributes[static_cast<std::size_t>(f.column - 1)];
    if (!read && f.column >= 1 && f.column <= modbus_write::kColumns)
      column = kModbusWriteAttributes[static_cast<std::size_t>(f.column - 1)];
    lines.push_back(problem_line(kModbusFileName, read ? "modbus-read" : "modbus-write",
                                 std::to_string(f.row), column, rules::format_line(texts, f.message)));
  }
  return lines;
}

void append(std::vector<CheckLine>& lines, std::vector<CheckLine>&& more) {
  lines.insert(lines.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

std::vector<CheckLine> project_lines(const fs::path& dir, const TextTable& texts, bool all) {
  // The order is fixed: ParGen, then LoRaWAN, then Modbus. An unreadable file gives its error
  // line, and the other files are still checked.
  std::vector<CheckLine> lines = par_gen_lines(dir, texts, all);
  append(lines, lorawan_lines(dir, texts, all));
  append(lines, modbus_lines(dir, texts, all));
  return lines;
}

}  // namespace

std::vector<CheckLine> check_project(const fs::path& projectDir, const TextTable& texts) {
  return project_lines(projectDir, texts, false);
}

std::vector<CheckLine> check_project_all(const fs::path& projectDir, const TextTable& texts) {
  return project_lines(projectDir, texts, true);
}

std::vector<CheckLine> check_file_all(const fs::path& projectDir, const TextTable& texts, ProjectFile file,
                                      const LoRaWANParse* lorawan) {
  switch (file) {
    case ProjectFile::ParGen: return par_gen_lines(projectDir, texts, true);
    // Only this path passes the caller's LoRaWAN parse; everywhere else the default leaves it
    // null.
    case ProjectFile::LoRaWAN: return lorawan_lines(projectDir, texts, true, lorawan);
    case ProjectFile::Modbus: return modbus_lines(projectDir, texts, true);
  }
  // This is reached only by a value outside the three enumerators.
  return {};
}

std::vector<CheckLine> data_map_lines(const fs::path& projectDir, const TextTable& texts) {
  const flow::ProjectMap project = flow::map_project(projectDir);
  std::vector<CheckLine> lines;
  // A map that cannot be built adds no warnings; problems reading the files are left to the file
  // checks.
  if (!project.error.empty()) return lines;
  const flow::DataMap& map = project.map;
  for (const flow::Finding& f : map.findings) {
    // Only conflicts and unwritten data are reported, and a finding without a source has no row to
    // name.
    if (f.kind != flow::FindingKind::Conflict && f.kind != flow::FindingKind::Unwritten) continue;
    if (f.sources.empty()) continue;
    // Sources are indices into footprints, and the first one supplies the table and row of the
    // line.
    const flow::Footprint& first = map.footprints[static_cast<std::size_t>(f.sources.front())];
    const bool rule = first.kind == flow::SourceKind::Uplink || first.kind == flow::SourceKind::Downlink;
    // Any kind other than the three named here is reported as "modbus-write".
    const std::string table = first.kind == flow::SourceKind::Uplink     ? "uplink"
                              : first.kind == flow::SourceKind::Downlink ? "downlink"
                              : first.kind == flow::SourceKind::ModbusRead ? "modbus-read"
                                                                           : "modbus-write";
    // Rule footprints point at the LoRaWAN file's PositionBit column, Modbus footprints at
    // Position. Every line is a warning.
    lines.push_back(problem_line(rule ? kLoRaWANFileName : kModbusFileName, table,
                                 std::to_string(first.row), rule ? "PositionBit" : "Position",
                                 flow::finding_text(texts, map, f), true));
  }
  return lines;
}

std::vector<CheckLine> first_project_problems(const fs::path& projectDir, const TextTable& texts,
                                              std::size_t count) {
  std::vector<CheckLine> first;
  for (CheckLine& l : check_project_all(projectDir, texts)) {
    // The full check runs before this loop. A count of 0 gives an empty result, and warnings are
    // skipped without counting toward it.
    if (first.size() >= count) break;
    if (!l.warning) first.push_back(std::move(l));
  }
  return first;
}

}  // namespace tq520
