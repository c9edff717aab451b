/*
 * Reports one protocol, Modbus TCP Master, and clears the second name.
 */
#include "core/params/Protocols.hpp"

namespace tq520 {

int Get_Protocol_Names(std::string& first, std::string& second) {
  first = "Modbus TCP Master";
  second.clear();
  return 1;
}

}  // namespace tq520
