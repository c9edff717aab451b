// tq520 compile PROJECT_DIR: the same compilation as the window program's "Update
// Device", writing PROJECT_DIR/bin/bank1.bin and bank2.bin. What `tq520 check --all`
// finds is printed first to standard error, each line after "warning: "; it changes
// neither the images nor the exit code. With --strict a problem it finds (not a
// warning) is an error: nothing is written and the exit code is 1.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Commands.hpp"
#include "core/app/ProjectCheck.hpp"
#include "core/image/Compiler.hpp"
#include "core/image/Layout.hpp"
#include "core/platform/Memory.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/TextUtil.hpp"
#include "core/util/XmlFile.hpp"
#include "core/rules/LoRaWANFile.hpp"

namespace tq520::cli {

namespace {

// The reason on one line: line breaks and other control characters that a quoted value
// may carry are shown as escapes, so that every failure is exactly one line.
std::string one_line(std::string_view reason) { return escape_text(reason, Escaping::OneLine); }

// The bytes of the project files, each counted `weight` times over for LoRaWAN_Gateway.xml
// and the Modbus file, and once for ParGen.xml: about the memory that a thread reading
// them builds. A file that cannot be looked at counts nothing.
std::size_t working_memory(const std::filesystem::path& project, std::size_t weight) {
  const auto bytes = [&project](const char* name) -> std::size_t {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(project / name, ec);
    return !ec && size < (std::uintmax_t{1} << 32) ? static_cast<std::size_t>(size) : 0;
  };
  return (bytes(kLoRaWANFileName) + bytes("ModbusTCPM_SetAccess.xml")) * weight + bytes("ParGen.xml");
}

// Each line once after "warning: ", as one text; with strict, a problem (a line that is
// no warning) after "error: " instead, as it stops the compilation. Answers the number
// of problems.
std::size_t append_check_lines(std::string& text, const std::vector<CheckLine>& checks, bool strict) {
  std::size_t problems = 0;
  for (const CheckLine& line : checks) {
    const bool problem = !line.warning && line.code != 0;
    if (problem) ++problems;
    if (!line.warning) text += strict && problem ? "error: " : "warning: ";
    text += one_line(line.line);
    text += '\n';
  }
  return problems;
}

}  // namespace

void register_compile(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "compile", "Compile a project folder into bin/bank1.bin and bin/bank2.bin");
  auto dir = std::make_shared<std::string>();
  cmd->add_option("PROJECT_DIR", *dir, "project folder holding ParGen.xml, "
                                       "LoRaWAN_Gateway.xml and ModbusTCPM_SetAccess.xml")
      ->required();
  auto strict = std::make_shared<bool>(false);
  cmd->add_flag("--strict", *strict,
                "write nothing and exit 1 when the checks of check --all find a problem "
                "(warnings do not count)");
  cmd->callback([dir, strict] {
    const std::filesystem::path project = utf8_path(*dir);
    // The checks run beside the compilation and the writing of the images, and their
    // lines are still printed first. The LoRaWAN file, by far the largest, is parsed once
    // for both; meanwhile the other thread reads what the compilation takes from the other
    // two files, then checks ParGen.xml and, after the walk, the LoRaWAN file. The Modbus
    // file is checked by whichever thread is free first: the other thread while it waits
    // for the walk, or this one once the images are written. Where the LoRaWAN file cannot
    // be parsed, each reads it on its own and says why in its own words.
    // Everything the other thread uses is declared before its future, which waits for it
    // on every way out of this scope, so that it outlives the thread.
    pugi::xml_document lorawan;
    LoRaWANParse walked;
    std::promise<const LoRaWANParse*> parsed;
    std::promise<image::CompileParts> parts;
    std::future<image::CompileParts> partsRead = parts.get_future();
    // Without the folder the compiler says why, and nothing is checked.
    std::error_code ec;
    const bool checked = std::filesystem::is_directory(project, ec);
    TextTable texts;
    if (checked) Fill_English_Texts(texts);
    std::vector<CheckLine> parGenLines, lorawanLines, modbusLines;
    std::atomic<bool> modbusTaken{false};
    const auto checkModbus = [&] {
      if (checked && !modbusTaken.exchange(true))
        modbusLines = check_file_all(project, texts, ProjectFile::Modbus);
    };
    // Both threads build several times the size of the files in documents and records;
    // their memory is made ready at once rather than a page at a time. The other thread
    // makes this thread's memory ready too, first, while this one reads the LoRaWAN file:
    // its own first steps are short, and it then waits for the file's walk anyway.
    const HeapStretch mainHeap = reserve_heap(working_memory(project, 4));
    const auto walk = parsed.get_future().share();
    std::future<void> checks = std::async(std::launch::async, [&, mainHeap, walk] {
      populate_heap(mainHeap);
      prepare_heap(working_memory(project, 5) / 2);
      try {
        parts.set_value(image::Read_Compile_Parts(project));
      } catch (...) {
        parts.set_exception(std::current_exception());  // main's get() throws it
      }
      if (!checked) return;
      parGenLines = check_file_all(project, texts, ProjectFile::ParGen);
      if (walk.wait_for(std::chrono::seconds(0)) != std::future_status::ready) checkModbus();
      lorawanLines = check_file_all(project, texts, ProjectFile::LoRaWAN, walk.get());
      checkModbus();
    });
    const LoRaWANParse* shared = nullptr;
    try {
      if (load_xml_file(lorawan, project / kLoRaWANFileName, kProjectParseOptions)) {
        walked = parse_lorawan_gateway(lorawan);
        shared = &walked;
      }
    } catch (const std::exception&) {
      // Out of memory: both read the file on their own and report it.
    }
    parsed.set_value(shared);
    const image::CompileResult r = image::Compile_Banks(project, shared, partsRead.get());
    std::string error;
    // Strict, the images wait for the checks: a problem leaves the last images as they are.
    bool saved = !*strict && r.ok && image::Save_Banks(r.banks, project, &error);
    checkModbus();
    checks.get();
    // Standard error writes each piece at once: the lines go out in one write.
    std::string lines;
    std::size_t problems = 0;
    for (const auto* file : {&parGenLines, &lorawanLines, &modbusLines})
      problems += append_check_lines(lines, *file, *strict);
    if (*strict && r.ok && problems == 0) saved = image::Save_Banks(r.banks, project, &error);
    std::cerr.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    if (!r.ok) {
      std::cerr << "error: " << one_line(r.error) << '\n';
      exit_code() = 1;
      return;
    }
    if (*strict && problems > 0) {
      std::cerr << "error: " << problems << (problems == 1 ? " problem" : " problems")
                << " found by the checks; nothing was written\n";
      exit_code() = 1;
      return;
    }
    if (!saved) {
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
