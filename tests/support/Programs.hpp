#pragma once
// Starting programs from the tests directly, never through a shell, so that a test runs
// unchanged on every system, and looking at a process from outside.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tq520::test {

struct ProgramRun {
  int exitCode = -1;  // -1: the program could not be started or did not end by itself
  std::string out;    // what it wrote to standard output, byte for byte
  std::string err;    // and to standard error
};

// Runs program with args, each handed over as one argument exactly as given, with an
// empty standard input, and waits until it ends.
ProgramRun run_program(const std::filesystem::path& program,
                       const std::vector<std::string>& args = {});

// A program of this build in the programs' folder: bin/name (bin/name.exe on Windows).
std::filesystem::path built_program(std::string_view name);

// The child program of the process tests, built beside the test programs. Its commands:
//   sleep MS [NAME]     waits MS milliseconds; then, with NAME, creates the empty file
//                       NAME in the temporary folder
//   args NAME [ARG...]  writes each ARG on a line of its own to the file NAME in the
//                       temporary folder
//   self NAME           writes the path of its own executable to the file NAME in the
//                       temporary folder
//   exit CODE           ends with exit code CODE
std::filesystem::path test_child_program();

// True while the process runs (a POSIX process that has ended but was not collected
// does not run).
bool process_is_running(std::int64_t id);
// True when nothing of the process is left: it has ended and no one holds on to it (on
// POSIX it has been collected; on Windows no handle keeps it).
bool process_is_gone(std::int64_t id);

// Why text measures differently from the system the windows are laid out for, or "" when
// it does not: under Wine, Qt's offscreen platform measures with substitute fonts that are
// wider than Windows' own, so captions that fit on Windows and Linux are elided there.
std::string text_metrics_differ();
// Why a test cannot answer Qt's file dialog as a modal widget, or "" when it can: under
// Wine the dialog opened by a menu action never turns up for the test to answer.
std::string file_dialogs_unreachable();
// Ends the process at once.
void end_process(std::int64_t id);
// Ends every process that runs the program file (one a test started indirectly and cannot
// wait for, such as a program stuck on a message box); returns how many there were.
int end_processes_running(const std::filesystem::path& program);

}  // namespace tq520::test
