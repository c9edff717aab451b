#pragma once
// One Modbus TCP connection as the probe uses it: connect to one slave, send reads,
// close. The interface offers the four read functions and nothing else, so nothing that
// drives it can write to a slave. The implementation over libmodbus is the one the
// programs use; tests also drive the probe through fakes of it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/probe/Loopback.hpp"

namespace tq520::probe {

// The Modbus function codes of the four reads.
enum class ReadFunction : std::uint8_t {
  CoilStatus = 1,
  InputStatus = 2,
  HoldingRegister = 3,
  InputRegister = 4,
};
constexpr bool reads_bits(ReadFunction f) {
  return f == ReadFunction::CoilStatus || f == ReadFunction::InputStatus;
}
// The most points one read may ask for: 2000 statuses or 125 registers.
constexpr int max_points(ReadFunction f) { return reads_bits(f) ? 2000 : 125; }

enum class LinkFault {
  None,
  NotAllowed,      // the loopback guard refused the address; nothing was sent
  Refused,         // the slave's port refused the connection
  ConnectTimeout,  // no connection within the timeout
  ConnectFailed,   // any other failure to connect (detail says why)
  Timeout,         // connected and sent, no (whole) answer within the timeout
  Closed,          // the connection ended before the whole answer
  Malformed,       // an answer that is not the answer to the request (detail says why)
  Exception,       // the slave answered with a Modbus exception
  Interrupted,     // interrupt() ended the wait
};

struct LinkAnswer {
  LinkFault fault = LinkFault::None;
  int exception = 0;                  // the exception code of a Modbus exception
  std::string detail;                 // the system's or the library's words for a fault
  std::vector<std::uint16_t> values;  // the registers, or 0/1 per status, in point order
};

class ModbusLink {
 public:
  virtual ~ModbusLink() = default;
  // Opens a connection to the endpoint, closing any that is open. The timeout bounds
  // the connection and later each answer.
  virtual LinkAnswer connect(const Endpoint& endpoint, std::chrono::milliseconds timeout) = 0;
  // Sends one read on the open connection and waits for its answer.
  virtual LinkAnswer read(ReadFunction function, std::uint8_t slaveId, std::uint16_t address,
                          std::uint16_t points) = 0;
  virtual void close() = 0;
  // From any thread: ends a wait for an answer at once (the read answers Interrupted),
  // and every later connect or read answers Interrupted without sending.
  virtual void interrupt() = 0;
};

// The libmodbus connection; nullptr when this build has no Modbus client.
std::unique_ptr<ModbusLink> make_modbus_link();
bool have_modbus_client();

}  // namespace tq520::probe
