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
#include <sstream>
#include <string>

#include "cli/Commands.hpp"
#include "core/flow/DataMap.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::cli {

namespace fs = std::filesystem;
using namespace tq520::flow;

namespace {

// "byte 12", "bytes 12..15", or for a stretch that is not whole bytes "bits 12.3..13.1"
// (byte.bit).
std::string range_text(std::int64_t first, std::int64_t last) {
  std::ostringstream s;
  if (first % 8 == 0 && last % 8 == 7) {
    if (first / 8 == last / 8)
      s << "byte " << first / 8;
    else
      s << "bytes " << first / 8 << ".." << last / 8;
  } else if (first == last) {
    s << "bit " << first / 8 << "." << first % 8;
  } else {
    s << "bits " << first / 8 << "." << first % 8 << ".." << last / 8 << "." << last % 8;
  }
  return s.str();
}

// A source as the tables show it.
std::string source_text(const Footprint& f) {
  std::string s;
  switch (f.kind) {
    case SourceKind::Uplink:
    case SourceKind::Downlink:
      s = std::string(f.kind == SourceKind::Uplink ? "uplink" : "downlink") + " rule " +
          std::to_string(f.row) + " of device " + std::to_string(f.device) + " (" +
          escape_text(f.deviceEUI, Escaping::OneLine) + ")";
      break;
    case SourceKind::ModbusRead: s = "Modbus read row " + std::to_string(f.row); break;
    case SourceKind::ModbusWrite: s = "Modbus write row " + std::to_string(f.row); break;
  }
  if (!f.mnemonic.empty()) s += " \"" + escape_text(f.mnemonic, Escaping::OneLine) + "\"";
  return s;
}

std::string sources_text(const DataMap& map, const std::vector<int>& sources) {
  std::string s;
  for (int i : sources) {
    if (!s.empty()) s += ", ";
    s += source_text(map.footprints[static_cast<std::size_t>(i)]);
  }
  return s;
}

std::string finding_text(const DataMap& map, const Finding& f) {
  const std::string range = range_text(f.firstBit, f.lastBit);
  switch (f.kind) {
    case FindingKind::Conflict:
      return "conflict: " + range + " written by " + sources_text(map, f.sources);
    case FindingKind::Unwritten:
      return "unwritten: " + range + " read by " + sources_text(map, f.sources) +
             " is written by nothing";
    case FindingKind::Unread:
      return "unread: " + range + " written by " + sources_text(map, f.sources) +
             " is read by nothing";
    case FindingKind::DuplicateEUI:
      return "duplicate EUI: device " + std::to_string(f.device) + " repeats the Device EUI " +
             escape_text(f.deviceEUI, Escaping::OneLine) + " of device " +
             std::to_string(f.earlierDevice);
  }
  return {};
}

void print_text(const DataMap& map) {
  std::size_t counts[4] = {};
  for (const Finding& f : map.findings) {
    std::cout << finding_text(map, f) << "\n";
    ++counts[static_cast<int>(f.kind)];
  }
  std::cout << counts[0] << (counts[0] == 1 ? " conflict, " : " conflicts, ") << counts[1]
            << (counts[1] == 1 ? " unwritten read, " : " unwritten reads, ") << counts[2]
            << (counts[2] == 1 ? " unread write, " : " unread writes, ") << counts[3]
            << (counts[3] == 1 ? " duplicate EUI\n" : " duplicate EUIs\n");
  std::cout << "\nranges:\n";
  for (const Segment& s : map.segments) {
    std::cout << range_text(s.firstBit, s.lastBit) << ": written by "
              << (s.writers.empty() ? "nothing" : sources_text(map, s.writers)) << "; read by "
              << (s.readers.empty() ? "nothing" : sources_text(map, s.readers)) << "\n";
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

std::string json_string(const std::string& v) {
  return "\"" + escape_text(v, Escaping::JsonString) + "\"";
}

void print_json(const DataMap& map) {
  std::cout << "{\n  \"footprints\": [";
  for (std::size_t i = 0; i < map.footprints.size(); ++i) {
    const Footprint& f = map.footprints[i];
    std::cout << (i ? ",\n    " : "\n    ") << "{\"source\": " << json_string(source_name(f.kind))
              << ", \"device\": " << json_string(f.deviceEUI)
              << ", \"device_row\": " << f.device << ", \"row\": " << f.row
              << ", \"access\": " << json_string(writes(f.kind) ? "write" : "read")
              << ", \"first_bit\": " << f.firstBit << ", \"last_bit\": " << f.lastBit
              << ", \"mnemonic\": " << json_string(f.mnemonic) << "}";
  }
  std::cout << (map.footprints.empty() ? "],\n" : "\n  ],\n") << "  \"findings\": [";
  for (std::size_t i = 0; i < map.findings.size(); ++i) {
    const Finding& f = map.findings[i];
    std::cout << (i ? ",\n    " : "\n    ") << "{\"kind\": " << json_string(finding_name(f.kind));
    if (f.kind == FindingKind::DuplicateEUI) {
      std::cout << ", \"device\": " << json_string(f.deviceEUI) << ", \"device_row\": " << f.device
                << ", \"earlier_device_row\": " << f.earlierDevice;
    } else {
      std::cout << ", \"first_bit\": " << f.firstBit << ", \"last_bit\": " << f.lastBit
                << ", \"sources\": [";
      for (std::size_t k = 0; k < f.sources.size(); ++k)
        std::cout << (k ? ", " : "") << f.sources[k];
      std::cout << "]";
    }
    std::cout << ", \"text\": " << json_string(finding_text(map, f)) << "}";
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
  cmd->callback([dir, format] { exit_code() = run_map(utf8_path(*dir), *format); });
}

}  // namespace tq520::cli
