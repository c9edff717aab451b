#pragma once
// The checks of a whole project folder: each of its three files loaded as its editor
// loads it and judged as the compiler will read it. `tq520 check`, `tq520 check --all`,
// `tq520 compile` and the window program's "Update Device" all take their lines from
// here, so they say the same things.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tq520 {

class TextTable;
struct LoRaWANParse;

struct CheckLine {
  std::string file;  // the project file the line is about, e.g. "ParGen.xml"
  std::string line;  // the whole line as tq520 prints it, the file's name first
  int code = 0;      // 0 sound (or only a warning), 1 a problem, 2 the file cannot be read
  bool warning = false;  // a warning: no problem, changes no exit code and stops no save
};

// One line per file in the order ParGen.xml, LoRaWAN_Gateway.xml,
// ModbusTCPM_SetAccess.xml, each what the editor's OK shows:
//   <file>: OK | <file>: <message> | <file>: error: <reason>
std::vector<CheckLine> check_project(const std::filesystem::path& projectDir,
                                     const TextTable& texts);

// Every problem, file by file in the same order: for ParGen.xml and for every device,
// rule and request its first failing check,
//   <file>:<table>:<row>:<column>: <message>
// (rows numbered as the tables show them, columns by attribute name), a warning as
//   warning: <file>:<table>:<row>:<column>: <message>
// and for a file that cannot be read its line "<file>: error: <reason>" alone.
std::vector<CheckLine> check_project_all(const std::filesystem::path& projectDir,
                                         const TextTable& texts);
// The lines check_project_all gives for one of the three files: those of ParGen.xml,
// LoRaWAN_Gateway.xml and ModbusTCPM_SetAccess.xml in turn are check_project_all's. For
// LoRaWAN_Gateway.xml, where the caller parses it for its own use too, lorawan gives the
// document (parsed with kProjectParseOptions) as parse_lorawan_gateway walks it; nullptr
// has the file read here. The files can be checked on different threads.
enum class ProjectFile { ParGen, LoRaWAN, Modbus };
std::vector<CheckLine> check_file_all(const std::filesystem::path& projectDir, const TextTable& texts,
                                      ProjectFile file, const LoRaWANParse* lorawan = nullptr);

// The data map's conflicts and unwritten reads as warning lines, each on the cell of its
// first source (the position of a rule or request):
//   warning: <file>:<table>:<row>:<column>: <finding>
// Nothing when a file cannot be read (its own line says so).
std::vector<CheckLine> data_map_lines(const std::filesystem::path& projectDir,
                                      const TextTable& texts);

// The first `count` lines of check_project_all that are no warnings: what a window shows
// before it asks whether to compile anyway. Empty when the project is sound.
std::vector<CheckLine> first_project_problems(const std::filesystem::path& projectDir,
                                              const TextTable& texts, std::size_t count);

}  // namespace tq520
