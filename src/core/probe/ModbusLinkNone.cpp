// A build without libmodbus (a cross build whose dependency prefix lacks it) has no
// Modbus client: the probe says so instead of running.
#include "core/probe/ModbusLink.hpp"

namespace tq520::probe {

std::unique_ptr<ModbusLink> make_modbus_link() { return nullptr; }
bool have_modbus_client() { return false; }

}  // namespace tq520::probe
