#include "core/probe/LoopbackServers.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <modbus.h>

namespace tq520::test {

namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Reads back the port a socket is bound to. This is how a bind to port 0 learns which port the
// kernel gave it.
std::uint16_t bound_port(int s) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

// Waits until fd is readable or the stop pipe is; true for fd.
constexpr int kValues = 1000;

// Blocks with no timeout. A poll that fails is retried.
bool wait_readable(int fd, int stop) {
  pollfd p[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
  while (::poll(p, 2, -1) < 0) {
  }
  // When the stop pipe is readable this returns false even if fd is readable too, so a stop always
  // wins. A hang-up or an error on fd counts as readable, so the caller's next receive sees it.
  return !(p[1].revents & POLLIN) && (p[0].revents & (POLLIN | POLLHUP | POLLERR));
}

}  // namespace

// Binds to port 0, reads the chosen port, then closes the socket, so the port is free again when
// it is returned.
std::uint16_t free_loopback_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(0);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  const std::uint16_t port = bound_port(s);
  ::close(s);
  return port;
}

// ---- libmodbus --------------------------------------------------------------------------

LibmodbusServer::LibmodbusServer(Mode mode) : mode_(mode) {
  // The pipe carries the stop signal. serve() polls its read end next to each socket.
  if (::pipe(stopPipe_) != 0) throw std::runtime_error("pipe");
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in a = loopback(0);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 4) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  port_ = bound_port(listener_);
  // The thread starts only after port_ is set, because serve() builds its libmodbus context from
  // port_.
  thread_ = std::thread([this] { serve(); });
}

// The stop byte wakes serve() in either of its waits. The thread is joined before the descriptors
// are closed, so serve() never polls a closed descriptor.
LibmodbusServer::~LibmodbusServer() {
  const char stop = 1;
  (void)!::write(stopPipe_[1], &stop, 1);
  thread_.join();
  ::close(listener_);
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

std::vector<int> LibmodbusServer::functions() const {
  std::lock_guard lock(mutex_);
  return functions_;
}

// Works on a copy of the function list taken under the lock. It counts only the codes 5, 6, 15,
// 16, 22 and 23.
int LibmodbusServer::writes() const {
  int n = 0;
  for (int f : functions())
    if (f == 5 || f == 6 || f == 15 || f == 16 || f == 22 || f == 23) ++n;
  return n;
}

void LibmodbusServer::serve() {
  // The listening socket is the test's own, bound to 127.0.0.1; libmodbus serves each
  // accepted connection in turn from one mapping.
  modbus_t* ctx = modbus_new_tcp("127.0.0.1", port_);
  // kValues (1000) values of each of the four kinds, so addresses 0..999 exist.
  modbus_mapping_t* map = modbus_mapping_new(kValues, kValues, kValues, kValues);
  for (int i = 0; i < kValues; ++i) {
    map->tab_bits[i] = i % 3 == 0;
    map->tab_input_bits[i] = i % 2 == 1;
    map->tab_registers[i] = static_cast<std::uint16_t>(0x1000 + i);
    map->tab_input_registers[i] = static_cast<std::uint16_t>(0x2000 + i);
  }
  std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
  // Outer loop: one accepted connection at a time, until the stop pipe is readable.
  while (wait_readable(listener_, stopPipe_[0])) {
    const int client = ::accept(listener_, nullptr, nullptr);
    // A failed accept goes back to waiting.
    if (client < 0) continue;
    ++connections_;
    // The context talks on the accepted socket instead of connecting by itself.
    modbus_set_socket(ctx, client);
    while (wait_readable(client, stopPipe_[0])) {
      const int rc = modbus_receive(ctx, query);
      if (rc == 0) continue;  // a message for another unit
      if (rc < 0) break;      // the client closed the connection
      {
        std::lock_guard lock(mutex_);
        // In a Modbus TCP request the 7-byte MBAP header comes first, so byte 7 is the function
        // code. It is recorded in every mode, including Silent, which records and never answers.
        functions_.push_back(query[7]);
      }
      if (mode_ == Mode::Answer) {
        modbus_reply(ctx, query, rc, map);
      } else if (mode_ == Mode::CloseMidAnswer) {
        // The answer's header and function code, its byte count promising more, then
        // nothing: the connection is closed.
        const std::uint8_t part[] = {query[0], query[1], 0, 0, 0, 7, query[6], query[7], 4, 0x12};
        (void)!::send(client, part, sizeof part, MSG_NOSIGNAL);
        // Leaving the inner loop closes the client, so the client sees its connection end
        // mid-answer.
        break;
      }
    }
    ::close(client);
    // Detaches the closed socket from the context before the next accept.
    modbus_set_socket(ctx, -1);
  }
  modbus_mapping_free(map);
  modbus_free(ctx);
}

// ---- pymodbus ---------------------------------------------------------------------------

PymodbusServer::PymodbusServer() {
  const char* python = "/usr/bin/python3";
  // Without an executable interpreter, only failure_ is set, and port_ stays 0.
  if (::access(python, X_OK) != 0) {
    failure_ = "/usr/bin/python3 is missing";
    return;
  }
  // The port is chosen here and passed to the script as its argument. The script is meant to bind
  // it.
  port_ = free_loopback_port();
  int out[2];
  if (::pipe(out) != 0) {
    failure_ = "pipe";
    return;
  }
  const std::string script = std::string(TQ520_SOURCE_DIR) + "/tests/core/probe/pymodbus_server.py";
  const std::string port = std::to_string(port_);
  const pid_t pid = ::fork();
  // In the child, standard output goes into the pipe. If execl returns, the child exits with 127.
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(python, python, script.c_str(), port.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  pid_ = pid;
  out_ = out[0];
  ::fcntl(out_, F_SETFL, O_NONBLOCK);
  // Ready when it takes a connection; pymodbus's start takes a second or two.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    // An early exit of the child is detected without blocking. Setting pid_ to -1 keeps
    // stopAndCountWrites from signalling a process that has already been reaped.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      pid_ = -1;
      failure_ = "the pymodbus server ended at its start (is python3-pymodbus installed?)";
      return;
    }
    // Tries a connection every 50 ms. The first one accepted means the server is ready.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(port_);
    const bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    if (up) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  failure_ = "the pymodbus server did not start within 20 s";
}

// Safe to call twice: pid_ and out_ are reset to -1, so a second call only counts output_ again.
int PymodbusServer::stopAndCountWrites() {
  if (pid_ > 0) {
    ::kill(static_cast<pid_t>(pid_), SIGTERM);
    ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
    pid_ = -1;
  }
  if (out_ >= 0) {
    char b[4096];
    // Reads until read returns 0 (end of data) or -1 (nothing more available).
    for (ssize_t n; (n = ::read(out_, b, sizeof b)) > 0;) output_.append(b, static_cast<std::size_t>(n));
    ::close(out_);
    out_ = -1;
  }
  int writes = 0;
  // Every occurrence of "write" in the output counts, wherever it stands in a line.
  for (std::size_t p = output_.find("write"); p != std::string::npos; p = output_.find("write", p + 1)) ++writes;
  return writes;
}

// Stops the child and closes the pipe if the test did not.
PymodbusServer::~PymodbusServer() { stopAndCountWrites(); }

}  // namespace tq520::test
