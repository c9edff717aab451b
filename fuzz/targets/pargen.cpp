// ParGen.xml: the reader the dialog and the check command use, then the OK check.
#include <cstdint>

#include "FuzzSupport.hpp"
#include "core/params/Checks.hpp"
#include "core/params/ParGen.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto file = tq520::fuzz::scratch_dir() / "ParGen.xml";
  tq520::fuzz::put_file(file, {reinterpret_cast<const char*>(data), size});
  const tq520::ParGenLoad load = tq520::load_par_gen(file);
  (void)tq520::Controllo_Dati(load.values);
  (void)tq520::check_par_gen_file(file);
  return 0;
}
