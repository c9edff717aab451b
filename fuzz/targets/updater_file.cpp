// Ethernet_Update.xml: the reader and check the updater runs on its parameter file.
#include <cstdint>

#include "FuzzSupport.hpp"
#include "core/update/UpdaterFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto file = tq520::fuzz::scratch_dir() / "Ethernet_Update.xml";
  tq520::fuzz::put_file(file, {reinterpret_cast<const char*>(data), size});
  (void)tq520::update::read_updater_parameters(file);
  return 0;
}
