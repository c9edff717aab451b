// tq520 check PROJECT_DIR: loads each project file as its editor does when it is
// shown and runs that editor's OK check, one line per file:
//   <file>: OK | <file>: <message as the error box shows it> | <file>: error: <reason>
// Exit code: 0 all pass, 1 a check fails, 2 a file or the folder cannot be read.
//
// tq520 check --all PROJECT_DIR lists every problem instead: for ParGen.xml and for every
// device, rule and request its first failing check, one line each,
//   <file>:<table>:<row>:<column>: <message as the error box shows it>
// in table order (rows numbered as the tables show them, columns by attribute name),
// a warning (a repeated Device EUI) as "warning: " and its line, then the number of
// problems (warnings are none). A file that cannot be read gives its error line.
// Each file is judged as the compiler will read it: every row it holds.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/Commands.hpp"
#include "core/app/ProjectCheck.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"

namespace tq520::cli {

namespace fs = std::filesystem;

namespace {

// The English texts, or nothing after the line that says projectDir is no folder.
std::optional<TextTable> english_for_project(const fs::path& projectDir) {
  std::error_code ec;
  if (!fs::is_directory(projectDir, ec)) {
    std::cout << path_utf8(projectDir) << ": error: not a folder\n";
    return std::nullopt;
  }
  TextTable texts;
  Fill_English_Texts(texts);
  return texts;
}

int run_check_all(const fs::path& projectDir) {
  const std::optional<TextTable> english = english_for_project(projectDir);
  if (!english) return 2;
  int code = 0;
  std::size_t problems = 0;
  std::vector<CheckLine> lines = check_project_all(projectDir, *english);
  // Then what no single row shows: sources writing the same bytes, reads of bytes that
  // nothing writes.
  for (CheckLine& l : data_map_lines(projectDir, *english)) lines.push_back(std::move(l));
  for (const CheckLine& line : lines) {
    std::cout << line.line << "\n";
    code = std::max(code, line.code);
    problems += line.code == 1 ? 1 : 0;
  }
  std::cout << problems << (problems == 1 ? " problem" : " problems") << "\n";
  return code;
}

int run_check(const fs::path& projectDir) {
  const std::optional<TextTable> english = english_for_project(projectDir);
  if (!english) return 2;
  int code = 0;
  for (const CheckLine& line : check_project(projectDir, *english)) {
    std::cout << line.line << "\n";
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
  cmd->callback([dir, all] { exit_code() = *all ? run_check_all(utf8_path(*dir)) : run_check(utf8_path(*dir)); });
}

}  // namespace tq520::cli
