#pragma once
// The configuration image compiler: the three project files in, bank 1 and bank 2 out.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/image/Records.hpp"

namespace tq520 {
struct LoRaWANParse;
}

namespace tq520::image {

struct Banks {
  std::vector<std::uint8_t> bank1;  // always 2048 bytes
  std::vector<std::uint8_t> bank2;
};

struct CompileResult {
  bool ok = false;
  std::string error;  // why the compilation aborted (empty when ok)
  Banks banks;
};

// Compiles ParGen.xml, LoRaWAN_Gateway.xml and ModbusTCPM_SetAccess.xml of a project
// folder. Missing files give their reset values; any other failure aborts (ok false,
// error says why, no banks). Every compilation starts from reset values, so the same
// files always give the same bytes. Never throws. The window program's "Update Device"
// and `tq520 compile` both call this one function.
CompileResult Compile_Banks(const std::filesystem::path& projectDir);
// The same, with LoRaWAN_Gateway.xml as the caller has already parsed it (with
// kProjectParseOptions) and walked (parse_lorawan_gateway) instead of the file; nullptr
// reads the file.
CompileResult Compile_Banks(const std::filesystem::path& projectDir, const LoRaWANParse* lorawan);

// What a compilation takes from ParGen.xml and ModbusTCPM_SetAccess.xml, read on their
// own so that a caller can read them while it parses LoRaWAN_Gateway.xml. A failure is
// kept and reported by Compile_Banks where a compilation from the files meets it: that
// of ParGen.xml before anything of LoRaWAN_Gateway.xml, that of the Modbus file after.
struct CompileParts {
  std::optional<std::string> failure;        // the folder or ParGen.xml: nothing further read
  std::optional<std::string> modbusFailure;  // ModbusTCPM_SetAccess.xml
  ParameterBlock block{};
  TLoRaWAN_ParGen pargen;
  TLoRaWAN_Infos infos;
  std::vector<ModbusRequestRecord> requests;
  std::vector<ModbusRequestSource> requestSources;  // the row of each request
};
CompileParts Read_Compile_Parts(const std::filesystem::path& projectDir);
// Compile_Banks(projectDir, lorawan) with those parts already read.
CompileResult Compile_Banks(const std::filesystem::path& projectDir, const LoRaWANParse* lorawan,
                            CompileParts parts);

// Writes projectDir/bin/bank1.bin and bank2.bin (creating bin/ when missing): both to
// temporary files first, then renamed, so a failure leaves the files of the last good
// compilation untouched. Returns false with error set when anything fails.
bool Save_Banks(const Banks& banks, const std::filesystem::path& projectDir,
                std::string* error = nullptr);

}  // namespace tq520::image
