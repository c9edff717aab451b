// Echo client for Linux and other POSIX systems. It prefers the unprivileged ICMP
// datagram socket (allowed by net.ipv4.ping_group_range) and falls back to a raw
// socket, which needs CAP_NET_RAW, when the datagram kind is not permitted.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include "core/platform/Icmp.hpp"

namespace tq520 {
namespace {

constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kEchoRequest = 8;
constexpr std::size_t kIcmpHeaderSize = 8;

std::uint16_t internet_checksum(const std::uint8_t* p, std::size_t n) {
  std::uint32_t sum = 0;
  for (; n > 1; p += 2, n -= 2) sum += static_cast<std::uint32_t>(p[0] << 8 | p[1]);
  if (n == 1) sum += static_cast<std::uint32_t>(p[0] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

std::uint16_t get_u16_be(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::string errno_text(const char* what, int err) {
  return std::string(what) + ": " + std::strerror(err);
}

class LinuxIcmpEchoClient final : public IcmpEchoClient {
 public:
  ~LinuxIcmpEchoClient() override { close_socket(); }

  bool send(const Ipv4Address& address, std::uint16_t sequence, std::string_view data,
            std::string& error) override {
    close_socket();  // a fresh socket per request: replies to older ones cannot reach us
    if (!open_socket(error)) return false;

    target_ = address;
    sequence_ = sequence;
    data_.assign(data);
    identifier_ = raw_ ? static_cast<std::uint16_t>(random_()) : 0;  // the kernel sets it

    std::vector<std::uint8_t> packet(kIcmpHeaderSize + data.size());
    packet[0] = kEchoRequest;
    packet[1] = 0;
    packet[4] = static_cast<std::uint8_t>(identifier_ >> 8);
    packet[5] = static_cast<std::uint8_t>(identifier_);
    packet[6] = static_cast<std::uint8_t>(sequence >> 8);
    packet[7] = static_cast<std::uint8_t>(sequence);
    std::copy(data.begin(), data.end(), packet.begin() + kIcmpHeaderSize);
    const std::uint16_t sum = internet_checksum(packet.data(), packet.size());
    packet[2] = static_cast<std::uint8_t>(sum >> 8);
    packet[3] = static_cast<std::uint8_t>(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    std::memcpy(&to.sin_addr, address.data(), 4);
    if (::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to) < 0) {
      error = errno_text("sending the echo request failed", errno);
      close_socket();
      return false;
    }
    if (!raw_) {
      // The kernel chose the identifier: it is the socket's local "port".
      sockaddr_in local{};
      socklen_t len = sizeof local;
      if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len) == 0)
        identifier_ = ntohs(local.sin_port);
    }
    pending_ = true;
    return true;
  }

  std::size_t poll(std::chrono::milliseconds wait) override {
    if (!pending_ || fd_ < 0) return 0;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      if (const std::size_t n = read_replies()) {
        pending_ = false;
        return n;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return 0;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return 0;
    }
  }

 private:
  bool open_socket(std::string& error) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw_ = false;
    if (fd_ >= 0) return true;
    const int dgramError = errno;
    fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw_ = true;
    if (fd_ >= 0) return true;
    error = errno_text("no ICMP socket could be opened (datagram", dgramError) + "; " +
            errno_text("raw", errno) + ")";
    return false;
  }

  void close_socket() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_ = false;
  }

  // Reads every datagram waiting on the socket; returns the size of the echo reply
  // that answers the pending request, or 0 when none of them did.
  std::size_t read_replies() {
    std::uint8_t buffer[65536];
    for (;;) {
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t got = ::recvfrom(fd_, buffer, sizeof buffer, 0,
                                     reinterpret_cast<sockaddr*>(&from), &len);
      if (got < 0) return 0;  // EAGAIN: nothing more waiting (or a real error)
      if (std::memcmp(&from.sin_addr, target_.data(), 4) != 0) continue;
      const std::uint8_t* icmp = buffer;
      std::size_t size = static_cast<std::size_t>(got);
      if (raw_) {  // a raw socket hands over the IP header too
        if (size < 20) continue;
        const std::size_t ipHeader = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
        if (ipHeader < 20 || size < ipHeader) continue;
        icmp += ipHeader;
        size -= ipHeader;
      }
      if (size < kIcmpHeaderSize || icmp[0] != kEchoReply || icmp[1] != 0) continue;
      if (get_u16_be(icmp + 4) != identifier_ || get_u16_be(icmp + 6) != sequence_) continue;
      const std::string_view payload(reinterpret_cast<const char*>(icmp + kIcmpHeaderSize),
                                     size - kIcmpHeaderSize);
      if (payload != data_) continue;
      return size;
    }
  }

  int fd_ = -1;
  bool raw_ = false;
  bool pending_ = false;
  Ipv4Address target_{};
  std::uint16_t identifier_ = 0;
  std::uint16_t sequence_ = 0;
  std::string data_;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace

std::unique_ptr<IcmpEchoClient> make_system_icmp_echo_client() {
  return std::make_unique<LinuxIcmpEchoClient>();
}

}  // namespace tq520
