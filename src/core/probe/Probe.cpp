/*
 * Turns the compiler's Modbus request records into a probe plan, runs the plan one request at a
 * time, and tallies the verdicts. plan_probe maps each record's function to a read or a read-back
 * and marks the requests that cannot be sent. ProbeRun::run calls probeOne for each request in
 * order; probeOne finds or creates the Slave for the destination, waits out the spacing, connects
 * once per slave and reads. cancel() may come from another thread. It sets cancelled_, wakes the
 * clock, and interrupts the link held in current_ under linkMutex_, which probeOne sets before
 * connecting and clears afterwards.
 */
#include "core/probe/Probe.hpp"

#include <algorithm>
#include <set>

#include "core/image/Compiler.hpp"
#include "core/rules/Modbus.hpp"

namespace tq520::probe {

// ---- The plan -----------------------------------------------------------------------

int ProbePlan::slaveCount() const {
  // Address and port both count, so one host on two ports is two slaves.
  std::set<Endpoint> slaves;
  for (const ProbeRequest& r : requests) slaves.insert(r.slave);
  return static_cast<int>(slaves.size());
}

ProbePlan plan_probe(const std::vector<image::ModbusRequestRecord>& records,
                     const std::vector<image::ModbusRequestSource>& sources) {
  ProbePlan plan;
  plan.requests.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const image::ModbusRequestRecord& m = records[i];
    ProbeRequest r;
    // sources may be shorter than records; a record without a source keeps the defaults of the
    // read list, row 0 and an empty mnemonic.
    if (i < sources.size()) {
      r.write = sources[i].write;
      r.row = sources[i].row;
      r.mnemonic = sources[i].mnemonic;
    }
    r.slave = {m.ip_address, m.port};
    r.slaveId = m.slave_id;
    r.function = m.function;
    r.address = m.address;
    r.points = m.points;
    r.position = m.position;
    r.bit = m.bit;
    r.swap = (m.flags & image::modbus::kFlagSwapBytes) != 0;
    r.swapWord = (m.flags & image::modbus::kFlagSwapWords) != 0;
    // A write of coils (5, 15) is read back as Coil Status, one of registers (6, 16) as
    // Holding Register; a read is sent as it is.
    switch (m.function) {
      case 1: case 5: case 15: r.read = ReadFunction::CoilStatus; break;
      case 2: r.read = ReadFunction::InputStatus; break;
      case 3: case 6: case 16: r.read = ReadFunction::HoldingRegister; break;
      case 4: r.read = ReadFunction::InputRegister; break;
      default: break;
    }
    // A read function in the write list, or a write function in the read list, loses its type:
    // function 3 among the writes becomes NoType.
    if (r.read && r.write != (m.function >= 5)) r.read.reset();  // a read type in the write list
    // The first failing check wins. A Holding Register read of 126 points is PointsOutOfRange,
    // because 125 is the most allowed.
    if (!r.read)
      r.unsendable = Unsendable::NoType;
    else if (r.points < 1 || r.points > max_points(*r.read))
      r.unsendable = Unsendable::PointsOutOfRange;
    else if (r.slaveId < 1 || r.slaveId > 247)
      r.unsendable = Unsendable::SlaveIdOutOfRange;
    // This is computed for every request, unsendable ones included, with bits() false when there
    // is no read type.
    const ModbusBits b = modbus_request_bits(r.position, r.points, r.bit, r.bits());
    r.firstBit = b.firstBit;
    r.lastBit = b.lastBit;
    plan.requests.push_back(std::move(r));
  }
  return plan;
}

ProbePlan plan_project_probe(const std::filesystem::path& projectDir) {
  const image::CompileParts parts = image::Read_Compile_Parts(projectDir);
  ProbePlan plan;
  // A compile failure takes precedence over a Modbus file failure; both leave the requests empty.
  if (parts.failure) {
    plan.error = *parts.failure;
  } else if (parts.modbusFailure) {
    plan.error = *parts.modbusFailure;
  } else {
    plan = plan_probe(parts.requests, parts.requestSources);
  }
  return plan;
}

void keep_slave(ProbePlan& plan, std::uint32_t address) {
  // The port is ignored, so every port of that address is kept.
  std::erase_if(plan.requests, [&](const ProbeRequest& r) { return r.slave.address != address; });
}

// ---- Verdicts -------------------------------------------------------------------------

VerdictColour verdict_colour(Verdict v) {
  // NotRun and Cancelled are grey; every other verdict without values is red.
  switch (v) {
    case Verdict::Answered: return VerdictColour::Green;
    case Verdict::Exception: return VerdictColour::Amber;
    case Verdict::NotRun:
    case Verdict::Cancelled: return VerdictColour::Grey;
    default: return VerdictColour::Red;
  }
}

// NotAllowed counts as not sent and NotRun as cancelled. Timeout, Refused, ConnectFailed, Closed
// and Malformed count as no answer.
ProbeCounts count_results(const std::vector<ProbeResult>& results) {
  ProbeCounts c;
  for (const ProbeResult& r : results) {
    switch (r.verdict) {
      case Verdict::Answered: ++c.answered; break;
      case Verdict::Exception: ++c.exceptions; break;
      case Verdict::NotAllowed:
      case Verdict::NotSent: ++c.notSent; break;
      case Verdict::NotRun:
      case Verdict::Cancelled: ++c.cancelled; break;
      default: ++c.noAnswer; break;
    }
  }
  return c;
}

// ---- The clock ------------------------------------------------------------------------

namespace {

class SteadyClock final : public ProbeClock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  // True only when t passed without a wake. wake_ is never reset, so once woken, every wait
  // returns false at once.
  bool wait_until(time_point t) override {
    std::unique_lock lock(mutex_);
    return !woken_.wait_until(lock, t, [&] { return wake_; });
  }
  void wake() override {
    {
      // The flag is set under the mutex before notifying, so a waiter between its predicate check
      // and its sleep cannot miss it.
      std::lock_guard lock(mutex_);
      wake_ = true;
    }
    woken_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wake_ = false;
};

}  // namespace

std::unique_ptr<ProbeClock> steady_probe_clock() { return std::make_unique<SteadyClock>(); }

// ---- The run --------------------------------------------------------------------------

namespace {

ProbeResult cancelled_result() {
  ProbeResult r;
  r.verdict = Verdict::Cancelled;
  return r;
}

}  // namespace

// One slave's connection, opened at its first request and kept for the next ones, as
// the gateway keeps it.
struct ProbeRun::Slave {
  Endpoint endpoint;
  std::unique_ptr<ModbusLink> link;
  bool connected = false;
  std::optional<ProbeResult> failed;  // the failure to connect, given to later requests
};

// results_ is sized from plan_ after the move; this works because plan_ is declared before
// results_. Every result starts as NotRun.
ProbeRun::ProbeRun(ProbePlan plan, ProbeOptions options, LinkFactory links,
                   std::unique_ptr<ProbeClock> clock)
    : plan_(std::move(plan)),
      options_(options),
      links_(std::move(links)),
      clock_(clock ? std::move(clock) : steady_probe_clock()),
      results_(plan_.requests.size()) {}

ProbeRun::~ProbeRun() = default;

// The flag is set first so probeOne's checks see it, and wake ends any spacing wait. If current_
// is not set yet, probeOne sees cancelled_ under the same lock and interrupts the link itself.
void ProbeRun::cancel() {
  cancelled_ = true;
  clock_->wake();
  std::lock_guard lock(linkMutex_);
  if (current_) current_->interrupt();
}

void ProbeRun::run(const std::function<void(std::size_t, const ProbeResult&)>& done) {
  for (std::size_t i = 0; i < plan_.requests.size(); ++i) {
    // Once cancelled, the remaining requests become Cancelled without touching the network, but
    // done is still called for each one.
    results_[i] = cancelled_ ? cancelled_result() : probeOne(plan_.requests[i]);
    if (done) done(i, results_[i]);
  }
  for (const auto& s : slaves_)
    if (s->link) s->link->close();
}

ProbeResult ProbeRun::probeOne(const ProbeRequest& request) {
  ProbeResult result;
  // A redirect replaces every destination, and slaves are keyed by sentTo, so with a redirect all
  // requests share one connection.
  result.sentTo = options_.redirect.value_or(request.slave);
  if (request.unsendable != Unsendable::None) {
    result.verdict = Verdict::NotSent;
    return result;
  }
  // Checked before anything else touches the network; the link checks it again.
  if (!destination_allowed(result.sentTo.address)) {
    result.verdict = Verdict::NotAllowed;
    return result;
  }
  auto found = std::find_if(slaves_.begin(), slaves_.end(),
                            [&](const auto& s) { return s->endpoint == result.sentTo; });
  if (found == slaves_.end()) {
    auto s = std::make_unique<Slave>();
    s->endpoint = result.sentTo;
    found = slaves_.insert(slaves_.end(), std::move(s));
  }
  Slave& slave = **found;
  // A cached connect failure is returned with notRetried, without waiting for the spacing or
  // touching the network.
  if (slave.failed) {
    ProbeResult again = *slave.failed;
    again.notRetried = true;
    return again;
  }
  // At most one request every `spacing`, counted from the start of the last one.
  if (lastSent_ && !clock_->wait_until(*lastSent_ + options_.spacing)) return cancelled_result();
  // This catches a cancel that came before the first request, when there was no wait.
  if (cancelled_) return cancelled_result();
  // The time is stamped before connecting, so the spacing counts from the start of this request.
  lastSent_ = clock_->now();

  if (!slave.link) {
    // A missing factory or a null link is ConnectFailed but is not cached, so the next request to
    // this slave calls the factory again.
    slave.link = links_ ? links_() : nullptr;
    if (!slave.link) {
      result.verdict = Verdict::ConnectFailed;
      return result;
    }
  }
  {
    std::lock_guard lock(linkMutex_);
    current_ = slave.link.get();
    // This closes the window between the cancel check above and the publishing of current_.
    if (cancelled_) current_->interrupt();
  }
  const auto fault = [&](const LinkAnswer& a) {
    switch (a.fault) {
      case LinkFault::None: return Verdict::Answered;
      case LinkFault::NotAllowed: return Verdict::NotAllowed;
      case LinkFault::Refused: return Verdict::Refused;
      case LinkFault::ConnectTimeout:
      case LinkFault::ConnectFailed: return Verdict::ConnectFailed;
      case LinkFault::Timeout: return Verdict::Timeout;
      case LinkFault::Closed: return Verdict::Closed;
      case LinkFault::Malformed: return Verdict::Malformed;
      case LinkFault::Exception: return Verdict::Exception;
      case LinkFault::Interrupted: return Verdict::Cancelled;
    }
    // A fallback for values outside the enumerators.
    return Verdict::Malformed;
  };
  if (!slave.connected) {
    const LinkAnswer c = slave.link->connect(result.sentTo, options_.timeout);
    if (c.fault != LinkFault::None) {
      result.verdict = fault(c);
      result.detail = c.detail;
      // A cancelled connect is not cached, so later requests are not reported as a failure of the
      // slave.
      if (result.verdict != Verdict::Cancelled) slave.failed = result;
    } else {
      slave.connected = true;
    }
  }
  if (slave.connected) {
    // request.read is set here, because a request without one was marked NoType and returned
    // NotSent above.
    LinkAnswer a = slave.link->read(*request.read, request.slaveId, request.address, request.points);
    result.verdict = fault(a);
    result.detail = std::move(a.detail);
    result.exception = a.exception;
    result.values = std::move(a.values);
    // After a fault the connection's state is unknown (a late answer may still come):
    // the next request to the slave opens a new one.
    if (a.fault != LinkFault::None && a.fault != LinkFault::Exception) {
      slave.link->close();
      slave.connected = false;
    }
  }
  // Cleared under the lock, so a later cancel() does not interrupt an idle slave's link.
  std::lock_guard lock(linkMutex_);
  current_ = nullptr;
  return result;
}

}  // namespace tq520::probe
