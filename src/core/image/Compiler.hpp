#pragma once
// The configuration image compiler: the three project files in, bank 1 and bank 2 out.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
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
// kProjectParseOptions) instead of the file; nullptr reads the file.
CompileResult Compile_Banks(const std::filesystem::path& projectDir, const pugi::xml_document* lorawan);

// Writes projectDir/bin/bank1.bin and bank2.bin (creating bin/ when missing): both to
// temporary files first, then renamed, so a failure leaves the files of the last good
// compilation untouched. Returns false with error set when anything fails.
bool Save_Banks(const Banks& banks, const std::filesystem::path& projectDir,
                std::string* error = nullptr);

}  // namespace tq520::image
