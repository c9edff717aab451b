// Echo client for Windows, over the system's ICMP API (no raw socket, no privilege).
// Each request is started with IcmpSendEcho2 and completes by signalling an event,
// so the caller can wait for it in short slices.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/Icmp.hpp"

namespace tq520 {
namespace {

// Long enough for any reply the caller still waits for; the caller gives up earlier.
constexpr DWORD kRequestTimeoutMs = 4000;

struct Request {
  HANDLE event = nullptr;
  std::vector<unsigned char> reply;  // written by the system until the event is set
  std::vector<char> data;            // must outlive the request as well
  IPAddr target = 0;
};

class WindowsIcmpEchoClient final : public IcmpEchoClient {
 public:
  WindowsIcmpEchoClient() : handle_(IcmpCreateFile()) {}

  ~WindowsIcmpEchoClient() override {
    // Buffers of requests still in flight must stay valid until the system is done.
    if (current_) retire(std::move(*current_));
    for (Request& r : retired_) {
      WaitForSingleObject(r.event, kRequestTimeoutMs + 1000);
      CloseHandle(r.event);
    }
    if (handle_ != INVALID_HANDLE_VALUE) IcmpCloseHandle(handle_);
  }

  bool send(const Ipv4Address& address, std::uint16_t /*sequence*/, std::string_view data,
            std::string& error) override {
    // The system API numbers requests itself; the sequence number is not settable.
    if (handle_ == INVALID_HANDLE_VALUE) {
      error = "the system's ICMP service could not be opened (error " +
              std::to_string(GetLastError()) + ")";
      return false;
    }
    if (current_) {
      retire(std::move(*current_));
      current_.reset();
    }
    release_finished();

    Request r;
    r.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!r.event) {
      error = "no event object (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
    r.data.assign(data.begin(), data.end());
    // Reply record, the echoed data, room for an ICMP error and the status block that
    // IcmpSendEcho2 keeps at the end (two pointers), with a margin.
    r.reply.resize(sizeof(ICMP_ECHO_REPLY) + r.data.size() + 8 + 2 * sizeof(void*) + 64);
    std::memcpy(&r.target, address.data(), 4);  // network byte order, as the API wants

    const DWORD started =
        IcmpSendEcho2(handle_, r.event, nullptr, nullptr, r.target, r.data.data(),
                      static_cast<WORD>(r.data.size()), nullptr, r.reply.data(),
                      static_cast<DWORD>(r.reply.size()), kRequestTimeoutMs);
    if (started == 0 && GetLastError() != ERROR_IO_PENDING) {
      error = "sending the echo request failed (error " + std::to_string(GetLastError()) + ")";
      CloseHandle(r.event);
      return false;
    }
    current_ = std::move(r);
    return true;
  }

  std::size_t poll(std::chrono::milliseconds wait) override {
    if (!current_) return 0;
    if (WaitForSingleObject(current_->event, static_cast<DWORD>(wait.count())) != WAIT_OBJECT_0)
      return 0;
    Request r = std::move(*current_);
    current_.reset();
    std::size_t size = 0;
    if (IcmpParseReplies(r.reply.data(), static_cast<DWORD>(r.reply.size())) > 0) {
      const auto* reply = reinterpret_cast<const ICMP_ECHO_REPLY*>(r.reply.data());
      if (reply->Status == IP_SUCCESS && reply->Address == r.target)
        size = 8 + static_cast<std::size_t>(reply->DataSize);  // ICMP header + data
    }
    CloseHandle(r.event);
    return size;
  }

 private:
  void retire(Request&& r) { retired_.push_back(std::move(r)); }

  void release_finished() {
    for (auto it = retired_.begin(); it != retired_.end();) {
      if (WaitForSingleObject(it->event, 0) == WAIT_OBJECT_0) {
        CloseHandle(it->event);
        it = retired_.erase(it);
      } else {
        ++it;
      }
    }
  }

  HANDLE handle_;
  std::optional<Request> current_;
  std::vector<Request> retired_;
};

}  // namespace

std::unique_ptr<IcmpEchoClient> make_system_icmp_echo_client() {
  return std::make_unique<WindowsIcmpEchoClient>();
}

}  // namespace tq520
