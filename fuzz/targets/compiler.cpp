// The image compiler on a project whose three files come from the input, separated by
// a line "----8<----". A project that `tq520 check` passes (every file judged as the
// compiler reads it) must compile into a pair of images the inspector finds sound; the
// inspection and the check run on one input in four, as together they cost about as
// much as the compilation.
#include <cstdint>

#include "FuzzSupport.hpp"
#include "core/image/Compiler.hpp"
#include "core/image/Decoder.hpp"
#include "core/app/ProjectCheck.hpp"
#include "core/text/TextTable.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    const fs::path d = tq520::fuzz::scratch_dir() / "project";
    fs::create_directories(d);
    return d;
  }();
  // Each file is written only when this input's part differs from the last one's.
  static tq520::fuzz::KeptFile files[] = {tq520::fuzz::KeptFile(dir / "ParGen.xml"),
                                          tq520::fuzz::KeptFile(dir / "LoRaWAN_Gateway.xml"),
                                          tq520::fuzz::KeptFile(dir / "ModbusTCPM_SetAccess.xml")};
  const auto parts = tq520::fuzz::split_input(data, size, "\n----8<----\n", 3);
  for (std::size_t i = 0; i < 3; ++i) {
    if (i < parts.size())
      files[i].put(parts[i]);
    else
      files[i].remove();
  }
  const tq520::image::CompileResult r = tq520::image::Compile_Banks(dir);
  if (!r.ok || !tq520::fuzz::run_costly_checks(data, size, 4)) return 0;
  const auto ins = tq520::image::Inspect_Banks(&r.banks.bank1, &r.banks.bank2);
  if (ins.ok()) return 0;
  static const tq520::TextTable english = [] {
    tq520::TextTable t;
    tq520::Fill_English_Texts(t);
    return t;
  }();
  for (const tq520::CheckLine& line : tq520::check_project(dir, english))
    if (line.code != 0) return 0;
  __builtin_trap();
  return 0;
}
