#pragma once
// Each subcommand of tq520 registers itself on the application and sets the exit
// code through the returned callback's result.
#include <CLI/CLI.hpp>
#include <functional>
#include <string>

namespace tq520 {
class TextTable;
}

namespace tq520::cli {

// Exit code of the subcommand that ran; set by the subcommand's callback.
int& exit_code();

// The built-in English texts, in which the commands write their reports.
const TextTable& english();

// The exit codes of the commands that judge files (check, inspect): what was read is
// sound, problems were found in it, or it could not be read at all. Wrong arguments
// exit with kCannotRead too.
constexpr int kSound = 0;
constexpr int kProblemsFound = 1;
constexpr int kCannotRead = 2;

// An output file named on the command line: nothing, or "-" as command-line tools
// take it, is the standard output.
bool is_standard_output(const std::string& file);
// Runs body, whose report goes to the standard output, and sends that report to file
// instead (written atomically once body is done) unless file is the standard output.
// Answers body's exit code. A body that stopped at an error (exit kCannotRead with an
// "error: " line first) writes no file: its report goes to the standard error.
int with_output(const std::string& file, const std::function<int()>& body);

void register_texts(CLI::App& app);
void register_compile(CLI::App& app);
void register_inspect(CLI::App& app);
void register_check(CLI::App& app);
void register_csv(CLI::App& app);
void register_map(CLI::App& app);
void register_frame(CLI::App& app);
void register_diff(CLI::App& app);
void register_probe(CLI::App& app);

}  // namespace tq520::cli
