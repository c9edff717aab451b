#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.hpp"
#include "core/app/BuildVersion.hpp"
#include "core/platform/Executable.hpp"
#include "core/text/TextTable.hpp"

namespace tq520::cli {
int& exit_code() {
  static int code = 0;
  return code;
}

const TextTable& english() {
  static const TextTable texts = [] {
    TextTable t;
    Fill_English_Texts(t);
    return t;
  }();
  return texts;
}
}  // namespace tq520::cli

int main(int argc, char** argv) {
  // What tq520 prints (reports, a language file) is the same bytes on every system.
  tq520::use_binary_standard_streams();
  CLI::App app{"tq520: compile, check and inspect TQ520 configurations"};
  app.set_version_flag("--version", std::string("tq520 ") + tq520::kPackageVersion);
  app.require_subcommand(1);
  // A path such as /home/plant is an argument on every system, never a Windows-style
  // option (which CLI11 would otherwise accept on Windows).
  app.allow_windows_style_options(false);
  app.footer(
      "Exit codes of check, inspect, map, frame and probe: 0 when the files are sound, 1 when problems were found, "
      "2 when a file cannot be read; of diff: 0 without changes, 1 with changes, 2 when a side cannot "
      "be read. Wrong arguments exit 2.");
  tq520::cli::register_texts(app);
  tq520::cli::register_compile(app);
  tq520::cli::register_inspect(app);
  tq520::cli::register_check(app);
  tq520::cli::register_csv(app);
  tq520::cli::register_map(app);
  tq520::cli::register_frame(app);
  tq520::cli::register_diff(app);
  tq520::cli::register_probe(app);
  // The arguments as UTF-8 (on Windows read from the wide command line), as the commands
  // take them: folder names outside the system's code page arrive whole.
  std::vector<std::string> args = tq520::utf8_arguments(argc, argv);
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  try {
    app.parse(static_cast<int>(argp.size()), argp.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Wrong arguments fail like every other failure: one line, non-zero exit.
    std::cerr << "error: " << e.what() << " (see tq520 --help)\n";
    return tq520::cli::kCannotRead;
  }
  return tq520::cli::exit_code();
}
