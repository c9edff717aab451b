#pragma once
// The Modbus probe: each enabled request of a project's saved Modbus file, as the
// compiler takes it (the same rows, addresses, functions and counts the gateway will
// use), sent once to its slave, and what came back. Read requests are sent as they are;
// write requests are never sent: the registers or coils each would write are read back
// (function 3 or 1, same address and count) instead.
//
// The run is gentle on live plants: one request at a time (so never two at once to one
// slave), at least 100 ms between two requests (at most 10 a second), a timeout for each
// answer, and a cancel that ends the wait in progress and sends nothing more. A slave
// whose connection failed is not tried again in the same run. With TQ520_LOOPBACK_ONLY
// set, every address outside 127.0.0.0/8 is refused before connecting.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/image/Records.hpp"
#include "core/probe/ModbusLink.hpp"

namespace tq520::probe {

// Why a request of the file is not sent at all.
enum class Unsendable {
  None,
  NoType,             // its Type is none of the read (or, for a write, write) types
  PointsOutOfRange,   // more points than one read may carry, or none
  SlaveIdOutOfRange,  // outside 1 .. 247
};

struct ProbeRequest {
  bool write = false;    // a write request: read back, never written
  int row = 0;           // its row in its list (from 1)
  std::string mnemonic;
  Endpoint slave;        // the slave's address and port as the file gives them
  std::uint8_t slaveId = 0;
  std::uint8_t function = 0;  // the function the gateway sends (1 .. 4, or 5, 6, 15, 16)
  std::optional<ReadFunction> read;  // what the probe sends: the read, or the read-back
  std::uint16_t address = 0;
  std::uint16_t points = 0;
  std::uint16_t position = 0;
  std::uint16_t bit = 0;
  bool swap = false, swapWord = false;
  Unsendable unsendable = Unsendable::None;
  // The bits of the data memory the request fills (a read) or takes (a write), from
  // position 0 bit 0.
  std::int64_t firstBit = 0, lastBit = 0;
  bool bits() const { return read && reads_bits(*read); }
};

struct ProbePlan {
  std::string error;  // the project's Modbus file cannot be read (the requests are empty)
  std::vector<ProbeRequest> requests;
  bool ok() const { return error.empty(); }
  // The slaves (address and port) the requests go to, without a redirect.
  int slaveCount() const;
};

// The plan of the compiler's records and the rows they come from.
ProbePlan plan_probe(const std::vector<image::ModbusRequestRecord>& records,
                     const std::vector<image::ModbusRequestSource>& sources);
// The plan of a project folder's saved ModbusTCPM_SetAccess.xml, read as the compiler
// reads it (a project that would not compile cannot be probed: error says why).
ProbePlan plan_project_probe(const std::filesystem::path& projectDir);
// Keeps the requests to the slave at that address (any port).
void keep_slave(ProbePlan& plan, std::uint32_t address);

// ---- A run ----------------------------------------------------------------------------

enum class Verdict {
  NotRun,         // not reached yet
  Answered,       // the values came back
  Exception,      // the slave answered with a Modbus exception
  Timeout,        // no answer within the timeout
  Refused,        // the connection was refused
  ConnectFailed,  // no connection (timeout or another failure)
  Closed,         // the connection ended before the whole answer
  Malformed,      // an answer that does not fit the request
  NotAllowed,     // refused by the loopback guard: not sent
  NotSent,        // the request cannot be sent (Unsendable)
  Cancelled,      // the run was cancelled before (or while) it was sent
};
// Green: values; amber: an answer without values (an exception); red: no answer.
enum class VerdictColour { Green, Amber, Red, Grey };
VerdictColour verdict_colour(Verdict v);

struct ProbeResult {
  Verdict verdict = Verdict::NotRun;
  int exception = 0;                  // Exception: its code
  std::string detail;                 // the system's words for a failed connection or answer
  std::vector<std::uint16_t> values;  // Answered: registers, or 0/1 per status
  bool notRetried = false;            // the slave's connection failed for an earlier request
  Endpoint sentTo;                    // where it went (after a redirect)
};

struct ProbeOptions {
  std::chrono::milliseconds timeout{1000};
  std::optional<Endpoint> redirect;           // every request to this address instead
  std::chrono::milliseconds spacing{100};     // the least time between two requests
};
inline constexpr std::chrono::milliseconds kDefaultTimeout{1000};

// Counts of a run's verdicts by colour; exit 0 of tq520 probe when every request answered.
struct ProbeCounts {
  int answered = 0, exceptions = 0, noAnswer = 0, notSent = 0, cancelled = 0;
  bool allAnswered() const { return exceptions == 0 && noAnswer == 0 && notSent == 0 && cancelled == 0; }
};
ProbeCounts count_results(const std::vector<ProbeResult>& results);

// The time of a run: the real clock, or a test's.
class ProbeClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~ProbeClock() = default;
  virtual time_point now() = 0;
  // Waits until t, or less when wake() is called; true when t has come.
  virtual bool wait_until(time_point t) = 0;
  // From any thread: ends the wait in progress and every later one at once.
  virtual void wake() = 0;
};
std::unique_ptr<ProbeClock> steady_probe_clock();

using LinkFactory = std::function<std::unique_ptr<ModbusLink>()>;

class ProbeRun {
 public:
  // links makes one connection for each slave; clock defaults to the real time.
  ProbeRun(ProbePlan plan, ProbeOptions options, LinkFactory links,
           std::unique_ptr<ProbeClock> clock = nullptr);
  ~ProbeRun();
  ProbeRun(const ProbeRun&) = delete;
  ProbeRun& operator=(const ProbeRun&) = delete;

  // Sends the requests in order, calling done(index, result) after each (on the calling
  // thread). Requests left when the run is cancelled are reported Cancelled.
  void run(const std::function<void(std::size_t, const ProbeResult&)>& done = {});
  // From any thread: ends the wait in progress at once and sends nothing more.
  void cancel();
  bool cancelled() const { return cancelled_; }

  const ProbePlan& plan() const { return plan_; }
  const std::vector<ProbeResult>& results() const { return results_; }

 private:
  struct Slave;
  ProbeResult probeOne(const ProbeRequest& request);

  ProbePlan plan_;
  ProbeOptions options_;
  LinkFactory links_;
  std::unique_ptr<ProbeClock> clock_;
  std::vector<ProbeResult> results_;
  std::vector<std::unique_ptr<Slave>> slaves_;
  std::optional<ProbeClock::time_point> lastSent_;
  std::atomic<bool> cancelled_{false};
  std::mutex linkMutex_;
  ModbusLink* current_ = nullptr;  // the link waiting for an answer, for cancel()
};

}  // namespace tq520::probe
