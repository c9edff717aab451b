// The image compiler on a project whose three files come from the input, separated by
// a line "----8<----". A project that passes every editor's OK check must compile into a
// pair of images the inspector finds sound.
#include <cstdint>

#include "FuzzSupport.hpp"
#include "core/image/Compiler.hpp"
#include "core/image/Decoder.hpp"
#include "core/params/Checks.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/rules/Modbus.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const fs::path dir = tq520::fuzz::scratch_dir() / "project";
  static const bool made = fs::create_directories(dir) || true;
  (void)made;
  const char* names[] = {"ParGen.xml", "LoRaWAN_Gateway.xml", "ModbusTCPM_SetAccess.xml"};
  const auto parts = tq520::fuzz::split_input(data, size, "\n----8<----\n", 3);
  for (std::size_t i = 0; i < 3; ++i) {
    std::error_code ec;
    if (i < parts.size())
      tq520::fuzz::put_file(dir / names[i], parts[i]);
    else
      fs::remove(dir / names[i], ec);
  }
  const tq520::image::CompileResult r = tq520::image::Compile_Banks(dir);
  if (!r.ok) return 0;
  const auto ins = tq520::image::Inspect_Banks(&r.banks.bank1, &r.banks.bank2);
  if (ins.ok()) return 0;
  const auto pargen = tq520::check_par_gen_file(dir / names[0]);
  const auto lorawan = tq520::check_lorawan_file(dir);
  const auto modbus = tq520::check_modbus_file(dir / names[2]);
  if (pargen.readable && !pargen.failure && lorawan.readable && !lorawan.failure &&
      modbus.readable && !modbus.failure)
    __builtin_trap();
  return 0;
}
