// tq520 compile PROJECT_DIR: the same compilation as the window program's "Update
// Device", writing PROJECT_DIR/bin/bank1.bin and bank2.bin. What `tq520 check --all`
// finds is printed first to standard error, each line after "warning: "; it changes
// neither the images nor the exit code.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/Commands.hpp"
#include "core/app/ProjectCheck.hpp"
#include "core/image/Compiler.hpp"
#include "core/image/Layout.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::cli {

namespace {

// The reason on one line: line breaks and other control characters that a quoted value
// may carry are shown as escapes, so that every failure is exactly one line.
std::string one_line(std::string_view reason) { return escape_text(reason, Escaping::OneLine); }

// The lines of check --all, each once after "warning: ".
void warn_about_checks(const std::filesystem::path& project) {
  std::error_code ec;
  if (!std::filesystem::is_directory(project, ec)) return;  // the compiler says why
  TextTable texts;
  Fill_English_Texts(texts);
  for (const CheckLine& line : check_project_all(project, texts))
    std::cerr << (line.warning ? "" : "warning: ") << one_line(line.line) << '\n';
}

}  // namespace

void register_compile(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "compile", "Compile a project folder into bin/bank1.bin and bin/bank2.bin");
  auto dir = std::make_shared<std::string>();
  cmd->add_option("PROJECT_DIR", *dir, "project folder holding ParGen.xml, "
                                       "LoRaWAN_Gateway.xml and ModbusTCPM_SetAccess.xml")
      ->required();
  cmd->callback([dir] {
    const std::filesystem::path project = utf8_path(*dir);
    warn_about_checks(project);
    const image::CompileResult r = image::Compile_Banks(project);
    if (!r.ok) {
      std::cerr << "error: " << one_line(r.error) << '\n';
      exit_code() = 1;
      return;
    }
    std::string error;
    if (!image::Save_Banks(r.banks, project, &error)) {
      std::cerr << "error: " << one_line(error) << '\n';
      exit_code() = 1;
      return;
    }
    const auto& b1 = r.banks.bank1;
    const std::uint32_t checksum =
        static_cast<std::uint32_t>(b1[image::bank1::kChecksum]) |
        static_cast<std::uint32_t>(b1[image::bank1::kChecksum + 1]) << 8 |
        static_cast<std::uint32_t>(b1[image::bank1::kChecksum + 2]) << 16 |
        static_cast<std::uint32_t>(b1[image::bank1::kChecksum + 3]) << 24;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", checksum);
    std::cout << "bank1.bin: " << b1.size() << " bytes\n"
              << "bank2.bin: " << r.banks.bank2.size() << " bytes\n"
              << "bank 1 checksum: " << checksum << " (" << hex << ")\n";
    exit_code() = 0;
  });
}

}  // namespace tq520::cli
