// The probe's Modbus TCP connection over libmodbus. Only libmodbus's four read calls
// are used; the loopback guard is checked again here, right before connecting.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <modbus.h>

#include "core/platform/Socket.hpp"
#include "core/probe/ModbusLink.hpp"

namespace tq520::probe {

namespace {

// Codes from MODBUS_ENOBASE up are libmodbus's own; lower ones are errno values.
std::string system_text(int error) {
  if (error >= MODBUS_ENOBASE) return modbus_strerror(error);
  return std::strerror(error);
}

// mutex_ guards socket_ and interrupted_, the only state interrupt() touches from another thread.
// ctx_ is used only by connect, read and close.
class LibmodbusLink final : public ModbusLink {
 public:
  ~LibmodbusLink() override { close(); }

  LinkAnswer connect(const Endpoint& endpoint, std::chrono::milliseconds timeout) override {
    close();
    if (!destination_allowed(endpoint.address)) return {LinkFault::NotAllowed, 0, {}, {}};
    if (isInterrupted()) return {LinkFault::Interrupted, 0, {}, {}};
    ctx_ = modbus_new_tcp(ipv4_text(endpoint.address).c_str(), endpoint.port);
    if (!ctx_) return {LinkFault::ConnectFailed, 0, system_text(errno), {}};
    // The timeout is clamped to at least 1 ms and split into seconds and microseconds: 1500 ms
    // gives 1 s and 500000 µs, for both the response and the byte timeout.
    const auto ms = static_cast<std::uint32_t>(std::max<std::int64_t>(timeout.count(), 1));
    modbus_set_response_timeout(ctx_, ms / 1000, (ms % 1000) * 1000);
    modbus_set_byte_timeout(ctx_, ms / 1000, (ms % 1000) * 1000);
    // A fault is reported, never repaired by reconnecting or resending.
    modbus_set_error_recovery(ctx_, MODBUS_ERROR_RECOVERY_NONE);
    if (modbus_connect(ctx_) == -1) {
      // errno is captured before modbus_free can change it.
      const int error = errno;
      modbus_free(ctx_);
      ctx_ = nullptr;
      // An interrupt during connect shows up as a failed connect, so it is reported as Interrupted
      // before errno is classified.
      if (isInterrupted()) return {LinkFault::Interrupted, 0, {}, {}};
      if (error == ECONNREFUSED) return {LinkFault::Refused, 0, system_text(error), {}};
      // EINPROGRESS is counted as a connect timeout too.
      if (error == ETIMEDOUT || error == EINPROGRESS)
        return {LinkFault::ConnectTimeout, 0, system_text(error), {}};
      return {LinkFault::ConnectFailed, 0, system_text(error), {}};
    }
    // Publishing socket_ under the lock closes a race. An interrupt() that came after the check
    // above but before this point found no socket to shut, so the socket is shut here.
    std::lock_guard lock(mutex_);
    socket_ = modbus_get_socket(ctx_);
    if (interrupted_) shutdown_socket(socket_);
    return {};
  }

  LinkAnswer read(ReadFunction function, std::uint8_t slaveId, std::uint16_t address,
                  std::uint16_t points) override {
    if (isInterrupted()) return {LinkFault::Interrupted, 0, {}, {}};
    // No context: never connected, or closed after a fault.
    if (!ctx_) return {LinkFault::Closed, 0, {}, {}};
    // A slave id that libmodbus rejects is reported as Malformed.
    if (modbus_set_slave(ctx_, slaveId) == -1) return {LinkFault::Malformed, 0, system_text(errno), {}};
    LinkAnswer answer;
    int rc = -1;
    if (reads_bits(function)) {
      // One byte per status, copied into values as 0 or 1.
      std::vector<std::uint8_t> bits(points);
      rc = function == ReadFunction::CoilStatus ? modbus_read_bits(ctx_, address, points, bits.data())
                                                : modbus_read_input_bits(ctx_, address, points, bits.data());
      if (rc == points) answer.values.assign(bits.begin(), bits.end());
    } else {
      std::vector<std::uint16_t> registers(points);
      rc = function == ReadFunction::HoldingRegister
               ? modbus_read_registers(ctx_, address, points, registers.data())
               : modbus_read_input_registers(ctx_, address, points, registers.data());
      if (rc == points) answer.values = std::move(registers);
    }
    if (rc == points) return answer;
    // A count other than the one asked for is Malformed, and the detail reads "got / asked", for
    // example "3 / 10".
    if (rc >= 0) {
      answer.fault = LinkFault::Malformed;
      answer.detail = std::to_string(rc) + " / " + std::to_string(points);
      return answer;
    }
    const int error = errno;
    answer.detail = system_text(error);
    // A shut-down socket fails the read with whatever errno it yields, so the interrupt is checked
    // first.
    if (isInterrupted()) {
      answer.fault = LinkFault::Interrupted;
    } else if (error > MODBUS_ENOBASE && error <= EMBXGTAR) {
      answer.fault = LinkFault::Exception;
      answer.exception = error - MODBUS_ENOBASE;
    } else if (error == EMBBADEXC || error == EMBUNKEXC || error == EMBBADDATA ||
               error == EMBBADSLAVE || error == EMBBADCRC || error == EMBMDATA) {
      answer.fault = LinkFault::Malformed;
    } else if (error == ETIMEDOUT) {
      answer.fault = LinkFault::Timeout;
    } else {
      // The peer closed or reset the connection, or the socket failed otherwise.
      answer.fault = LinkFault::Closed;
    }
    return answer;
  }

  // socket_ is cleared under the lock before modbus_close, so interrupt() never shuts a descriptor
  // number after it is closed.
  void close() override {
    if (!ctx_) return;
    {
      std::lock_guard lock(mutex_);
      socket_ = -1;
    }
    modbus_close(ctx_);
    modbus_free(ctx_);
    ctx_ = nullptr;
  }

  // interrupted_ is never cleared, so a link once interrupted stays so until it is destroyed.
  void interrupt() override {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
    // Ends libmodbus's wait at once: the socket reads as closed. It stays open (close()
    // takes it away under the lock), so no other file is touched.
    if (socket_ >= 0) shutdown_socket(socket_);
  }

 private:
  bool isInterrupted() {
    std::lock_guard lock(mutex_);
    return interrupted_;
  }

  modbus_t* ctx_ = nullptr;
  std::mutex mutex_;
  int socket_ = -1;
  bool interrupted_ = false;
};

}  // namespace

// A fresh link has no context and is not interrupted.
std::unique_ptr<ModbusLink> make_modbus_link() { return std::make_unique<LibmodbusLink>(); }
bool have_modbus_client() { return true; }

}  // namespace tq520::probe
