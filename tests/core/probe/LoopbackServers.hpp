#pragma once
// Modbus TCP servers on 127.0.0.1 for the probe's tests, each on a free port and never
// on any other address: one written with libmodbus's server calls, running in a thread
// of the test, and Debian's pymodbus server in a process of its own. Both hold known
// values and count the write requests they receive.
//
// Known values of the libmodbus server (1000 of each, addresses 0 .. 999; address 1000
// and beyond answer "illegal data address"):
//   coils i: 1 when i % 3 == 0; inputs i: 1 when i is odd;
//   holding registers i: 0x1000 + i; input registers i: 0x2000 + i.
// The pymodbus server holds the same bits and 0x3000 + i, 0x4000 + i as registers.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/probe/ProbeFixtures.hpp"

namespace tq520::test {

// A TCP port on 127.0.0.1 that nothing listens on (bound, then let go).
std::uint16_t free_loopback_port();

class LibmodbusServer {
 public:
  enum class Mode {
    Answer,          // answers every request from its values
    Silent,          // reads requests and never answers
    CloseMidAnswer,  // sends the first bytes of the answer, then closes the connection
  };
  explicit LibmodbusServer(Mode mode = Mode::Answer);
  ~LibmodbusServer();
  LibmodbusServer(const LibmodbusServer&) = delete;
  LibmodbusServer& operator=(const LibmodbusServer&) = delete;

  std::uint16_t port() const { return port_; }
  // The function codes of the requests received, in order.
  std::vector<int> functions() const;
  // How many of them would change a value (functions 5, 6, 15, 16, 22 and 23).
  int writes() const;
  int connections() const { return connections_; }

 private:
  void serve();

  Mode mode_;
  std::uint16_t port_ = 0;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<int> functions_;
  std::thread thread_;
};

// Debian's pymodbus server, started with /usr/bin/python3 on a free loopback port.
class PymodbusServer {
 public:
  PymodbusServer();
  ~PymodbusServer();
  PymodbusServer(const PymodbusServer&) = delete;
  PymodbusServer& operator=(const PymodbusServer&) = delete;

  // Empty when the server runs; otherwise why it could not be started.
  const std::string& failure() const { return failure_; }
  std::uint16_t port() const { return port_; }
  // Stops the server and returns how many times a value of it was set.
  int stopAndCountWrites();

 private:
  std::uint16_t port_ = 0;
  long pid_ = -1;
  int out_ = -1;
  std::string failure_;
  std::string output_;
};

}  // namespace tq520::test
