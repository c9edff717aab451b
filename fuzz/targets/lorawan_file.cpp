// LoRaWAN_Gateway.xml as the LoRaWAN editor reads it (the first input byte chooses
// gateway or end-node mode), its OK check, and its writer: what the editor saves must
// read back into the same records (a second save gives the same bytes as the first),
// checked on one input in eight, as the two saves and the second read cost more than
// the rest. The lists are emptied again after each input, so that an input frees what
// it made (libFuzzer runs an input twice over when it ends with more memory held than
// it began with, to look for a leak).
#include <cstdint>

#include "FuzzSupport.hpp"
#include "core/rules/LoRaWAN.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/util/XmlFile.hpp"

namespace {
std::string saved(const tq520::DeviceList& devices, bool gateway) {
  pugi::xml_document doc;
  tq520::write_lorawan_gateway(devices, gateway, doc);
  return tq520::xml_to_string(doc);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool gateway = (data[0] & 1) == 0;
  static const auto file = tq520::fuzz::scratch_dir() / "LoRaWAN_Gateway.xml";
  tq520::fuzz::put_file(file, {reinterpret_cast<const char*>(data + 1), size - 1});
  static tq520::DeviceList devices, again;
  struct Emptied {
    ~Emptied() { devices.reset(), again.reset(); }
  } emptied;
  devices.reset();
  if (!tq520::load_lorawan_gateway(file, gateway, devices).ok) return 0;
  (void)tq520::Check_Data(devices, gateway);
  if (!tq520::fuzz::run_costly_checks(data, size, 8)) return 0;
  const std::string first = saved(devices, gateway);
  tq520::fuzz::put_file(file, first);
  again.reset();
  if (!tq520::load_lorawan_gateway(file, gateway, again).ok || saved(again, gateway) != first)
    __builtin_trap();
  return 0;
}
