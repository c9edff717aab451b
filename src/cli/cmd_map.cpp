// tq520 map PROJECT_DIR [--format text|csv|json]: who writes and who reads every bit of
// the device's data memory, from the project's LoRaWAN rules and Modbus requests as the
// compiler takes them.
//   text: the findings (conflicts, unwritten reads, unread writes, repeated Device EUIs),
//         then the ranges: each stretch of bits with its writers and readers;
//   csv:  one row per footprint, header source,device,row,access,first_bit,last_bit,mnemonic;
//   json: the footprints and the findings as objects.
// Bits are counted from position 0 bit 0 (bytes p .. q are bits 8p .. 8q + 7).
// Exit code: 0 without conflicts and unwritten reads, 1 with them, 2 when a file or the
// folder cannot be read.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/Commands.hpp"
#include "core/flow/DataMap.hpp"
#include "core/flow/MapText.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/Json.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::cli {

namespace fs = std::filesystem;
using namespace tq520::flow;

namespace {

void print_text(const DataMap& map) {
  for (const Finding& f : map.findings) std::cout << finding_text(english(), map, f) << "\n";
  std::cout << findings_summary(english(), map) << "\n";
  std::cout << "\nranges:\n";
  for (const Segment& s : map.segments) {
    std::cout << range_text(english(), s.firstBit, s.lastBit) << ": written by "
              << (s.writers.empty() ? "nothing" : sources_text(english(), map, s.writers))
              << "; read by "
              << (s.readers.empty() ? "nothing" : sources_text(english(), map, s.readers)) << "\n";
  }
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string csv_field(const std::string& v) {
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string q = "\"";
  for (char c : v) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

void print_csv(const DataMap& map) {
  std::cout << "source,device,row,access,first_bit,last_bit,mnemonic\n";
  for (const Footprint& f : map.footprints)
    std::cout << source_name(f.kind) << "," << csv_field(f.deviceEUI) << "," << f.row << ","
              << (writes(f.kind) ? "write" : "read") << "," << f.firstBit << "," << f.lastBit
              << "," << csv_field(f.mnemonic) << "\n";
}

void print_json(const DataMap& map) {
  std::cout << "{\n  \"footprints\": [";
  for (std::size_t i = 0; i < map.footprints.size(); ++i) {
    const Footprint& f = map.footprints[i];
    std::cout << (i ? ",\n    " : "\n    ") << "{\"source\": " << json_quote(source_name(f.kind))
              << ", \"device\": " << json_quote(f.deviceEUI)
              << ", \"device_row\": " << f.device << ", \"row\": " << f.row
              << ", \"access\": " << json_quote(writes(f.kind) ? "write" : "read")
              << ", \"first_bit\": " << f.firstBit << ", \"last_bit\": " << f.lastBit
              << ", \"mnemonic\": " << json_quote(f.mnemonic) << "}";
  }
  std::cout << (map.footprints.empty() ? "],\n" : "\n  ],\n") << "  \"findings\": [";
  for (std::size_t i = 0; i < map.findings.size(); ++i) {
    const Finding& f = map.findings[i];
    std::cout << (i ? ",\n    " : "\n    ") << "{\"kind\": " << json_quote(finding_name(f.kind));
    if (f.kind == FindingKind::DuplicateEUI) {
      std::cout << ", \"device\": " << json_quote(f.deviceEUI) << ", \"device_row\": " << f.device
                << ", \"earlier_device_row\": " << f.earlierDevice;
    } else if (f.kind == FindingKind::DuplicateDevAddr) {
      std::cout << ", \"dev_addr\": " << json_quote(f.devAddr) << ", \"device_row\": " << f.device
                << ", \"earlier_device_row\": " << f.earlierDevice;
    } else {
      std::cout << ", \"first_bit\": " << f.firstBit << ", \"last_bit\": " << f.lastBit
                << ", \"sources\": [";
      for (std::size_t k = 0; k < f.sources.size(); ++k)
        std::cout << (k ? ", " : "") << f.sources[k];
      std::cout << "]";
    }
    std::cout << ", \"text\": " << json_quote(finding_text(english(), map, f)) << "}";
  }
  std::cout << (map.findings.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

int run_map(const fs::path& projectDir, const std::string& format) {
  std::error_code ec;
  if (!fs::is_directory(projectDir, ec)) {
    std::cout << path_utf8(projectDir) << ": error: not a folder\n";
    return kCannotRead;
  }
  const ProjectMap project = map_project(projectDir);
  if (!project.error.empty()) {
    std::cout << "error: " << project.error << "\n";
    return kCannotRead;
  }
  if (format == "csv")
    print_csv(project.map);
  else if (format == "json")
    print_json(project.map);
  else
    print_text(project.map);
  return project.map.hasProblems() ? kProblemsFound : kSound;
}

}  // namespace

void register_map(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "map", "Show who writes and who reads every bit of the device's data memory");
  auto dir = std::make_shared<std::string>();
  auto format = std::make_shared<std::string>("text");
  cmd->add_option("PROJECT_DIR", *dir, "The configuration's folder")->required();
  cmd->add_option("--format", *format, "Output: the findings and ranges, or every footprint")
      ->check(CLI::IsMember({"text", "csv", "json"}));
  auto output = std::make_shared<std::string>();
  cmd->add_option("-o,--output", *output, "Write the map to this file (default, or -: standard output)");
  cmd->callback([dir, format, output] {
    exit_code() = with_output(*output, [&] { return run_map(utf8_path(*dir), *format); });
  });
}

}  // namespace tq520::cli
