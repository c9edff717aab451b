#pragma once
// Each subcommand of tq520 registers itself on the application and sets the exit
// code through the returned callback's result.
#include <CLI/CLI.hpp>

namespace tq520::cli {

// Exit code of the subcommand that ran; set by the subcommand's callback.
int& exit_code();

void register_texts(CLI::App& app);
void register_compile(CLI::App& app);
void register_inspect(CLI::App& app);
void register_check(CLI::App& app);

}  // namespace tq520::cli
