/*
 * Renders a probe plan and its results as text from a TextTable and as JSON. Message ids are
 * passed to fill_text together with positional values. request_details builds one request's block
 * from its source row, its request line, its verdict or not-sent reason, its values and where its
 * data lands. report_text places those blocks between the plan header and the counts. report_json
 * writes the same facts field by field, quoting strings with json_quote.
 */
#include "core/probe/ProbeText.hpp"

#include <cstdio>

#include "core/text/Message.hpp"
#include "core/util/Json.hpp"
#include "core/flow/DataMap.hpp"
#include "core/flow/MapText.hpp"
#include "core/text/TextTable.hpp"

namespace tq520::probe {

namespace {

// Message ids in the TextTable. kFirstExceptionName starts a run of exception names that
// exception_name indexes into.
constexpr int kPlan = 3852, kRedirected = 3853, kRequest = 3861, kReadBack = 3862, kAnswered = 3864,
              kException = 3865, kFirstExceptionName = 3866, kUnknownException = 3876,
              kTimeout = 3877, kRefused = 3878, kNoConnection = 3879, kClosed = 3880,
              kMalformed = 3881, kNotAllowed = 3882, kNoType = 3883, kPoints = 3884,
              kSlaveId = 3885, kCancelled = 3886, kNotRetried = 3887, kRegisters = 3888,
              kStatuses = 3889, kLandsAt = 3890, kTakenFrom = 3891, kSwaps = 3892, kYes = 3893,
              kNo = 3894, kCounts = 3895;

std::string n(std::int64_t v) { return std::to_string(v); }

// Four uppercase hex digits, zero-padded: 10 gives "000A". The buffer holds the four digits and
// the terminator.
std::string hex4(std::uint16_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v);
  return b;
}

}  // namespace

// An empty name for a value outside the enumerators.
const char* read_type_name(ReadFunction f) {
  switch (f) {
    case ReadFunction::CoilStatus: return "Coil Status";
    case ReadFunction::InputStatus: return "Input Status";
    case ReadFunction::HoldingRegister: return "Holding Register";
    case ReadFunction::InputRegister: return "Input Register";
  }
  return "";
}

// These names are the verdict values of the JSON report.
const char* verdict_name(Verdict v) {
  switch (v) {
    case Verdict::NotRun: return "not-run";
    case Verdict::Answered: return "answered";
    case Verdict::Exception: return "exception";
    case Verdict::Timeout: return "timeout";
    case Verdict::Refused: return "refused";
    case Verdict::ConnectFailed: return "connect-failed";
    case Verdict::Closed: return "closed";
    case Verdict::Malformed: return "malformed";
    case Verdict::NotAllowed: return "not-allowed";
    case Verdict::NotSent: return "not-sent";
    case Verdict::Cancelled: return "cancelled";
  }
  return "";
}

std::string plan_text(const TextTable& texts, const ProbePlan& plan, const ProbeOptions& options) {
  // The slave count is taken before any redirect; a redirect adds its own line.
  std::string s = fill_text(texts.text(kPlan), {n(static_cast<std::int64_t>(plan.requests.size())),
                                                n(plan.slaveCount())});
  if (options.redirect) s += "\n" + fill_text(texts.text(kRedirected), {endpoint_text(*options.redirect)});
  return s;
}

std::string request_source_text(const TextTable& texts, const ProbeRequest& r) {
  // A footprint is built so that the request's source is worded by flow::source_text, like other
  // sources.
  flow::Footprint f;
  f.kind = r.write ? flow::SourceKind::ModbusWrite : flow::SourceKind::ModbusRead;
  f.row = r.row;
  f.mnemonic = r.mnemonic;
  return flow::source_text(texts, f);
}

std::string request_text(const TextTable& texts, const ProbeRequest& r) {
  // The Type is shown only for reads; a write shows "-" and gets its read-back appended.
  const std::string type = r.read && !r.write ? read_type_name(*r.read) : "";
  std::string s = fill_text(texts.text(kRequest),
                            {endpoint_text(r.slave), n(r.slaveId),
                             type.empty() ? std::string("-") : type, n(r.function), n(r.address), n(r.points)});
  if (r.write && r.read)
    s += "; " + fill_text(texts.text(kReadBack), {n(static_cast<int>(*r.read)), n(r.function)});
  return s;
}

std::string exception_name(const TextTable& texts, int code) {
  // Codes 1 to 11 except 9 map to ten consecutive texts, with codes above 9 shifted down by one.
  // Code 10 takes kFirstExceptionName + 8 and code 11 takes + 9. Code 9 and anything else take the
  // unknown text.
  if (code >= 1 && code <= 11 && code != 9) return texts.text(kFirstExceptionName + code - 1 - (code > 9 ? 1 : 0));
  return texts.text(kUnknownException);
}

std::string verdict_text(const TextTable& texts, const ProbeResult& result, const ProbeOptions& options) {
  std::string s;
  switch (result.verdict) {
    case Verdict::NotRun: return "";
    case Verdict::Answered: s = texts.text(kAnswered); break;
    case Verdict::Exception:
      s = fill_text(texts.text(kException), {n(result.exception), exception_name(texts, result.exception)});
      break;
    // The configured timeout in milliseconds is shown, not a measured time.
    case Verdict::Timeout: s = fill_text(texts.text(kTimeout), {n(options.timeout.count())}); break;
    case Verdict::Refused: s = texts.text(kRefused); break;
    case Verdict::ConnectFailed: s = fill_text(texts.text(kNoConnection), {result.detail}); break;
    case Verdict::Closed: s = texts.text(kClosed); break;
    case Verdict::Malformed: s = fill_text(texts.text(kMalformed), {result.detail}); break;
    case Verdict::NotAllowed:
      // The text names the variable as "TQ520_LOOPBACK_ONLY=1".
      s = fill_text(texts.text(kNotAllowed), {std::string(kLoopbackOnlyVariable) + "=1"});
      break;
    // The generic reason; result_text supplies the specific one from the request.
    case Verdict::NotSent: s = texts.text(kNoType); break;
    case Verdict::Cancelled: s = texts.text(kCancelled); break;
  }
  // Appended with no separator, so the text itself must carry one.
  if (result.notRetried) s += texts.text(kNotRetried);
  return s;
}

namespace {

// The reason of a request that cannot be sent, which the verdict alone does not know.
std::string not_sent_text(const TextTable& texts, const ProbeRequest& r) {
  switch (r.unsendable) {
    case Unsendable::PointsOutOfRange:
      // The maximum is shown as 0 when there is no read type.
      return fill_text(texts.text(kPoints), {n(r.points), n(r.read ? max_points(*r.read) : 0)});
    case Unsendable::SlaveIdOutOfRange: return fill_text(texts.text(kSlaveId), {n(r.slaveId)});
    default: return texts.text(kNoType);
  }
}

std::string result_text(const TextTable& texts, const ProbeRequest& r, const ProbeResult& result,
                        const ProbeOptions& options) {
  // Only NotSent needs the request to know its reason.
  return result.verdict == Verdict::NotSent ? not_sent_text(texts, r) : verdict_text(texts, result, options);
}

}  // namespace

std::string values_text(const TextTable& texts, const ProbeRequest& r, const ProbeResult& result) {
  // Values appear only for Answered results that carry some.
  if (result.verdict != Verdict::Answered || result.values.empty()) return "";
  std::string v;
  if (r.bits()) {
    // Statuses in groups of eight, first point first.
    for (std::size_t i = 0; i < result.values.size(); ++i) {
      // Ten statuses 1,0,1,1,0,0,1,0,1,1 read as "10110010 11".
      if (i && i % 8 == 0) v += ' ';
      v += result.values[i] ? '1' : '0';
    }
    return fill_text(texts.text(kStatuses), {v});
  }
  // Registers are shown in hex, separated by blanks: 10 and 300 read as "000A 012C".
  for (std::size_t i = 0; i < result.values.size(); ++i) v += (i ? " " : "") + hex4(result.values[i]);
  return fill_text(texts.text(kRegisters), {v});
}

std::string landing_text(const TextTable& texts, const ProbeRequest& r) {
  // A write takes its data from the range and a read lands in it; position and start bit follow.
  std::string s = fill_text(texts.text(r.write ? kTakenFrom : kLandsAt),
                            {flow::range_text(texts, r.firstBit, r.lastBit), n(r.position), n(r.bit)});
  s += "\n" + fill_text(texts.text(kSwaps), {texts.text(r.swap ? kYes : kNo), texts.text(r.swapWord ? kYes : kNo)});
  return s;
}

std::string request_details(const TextTable& texts, const ProbeRequest& r, const ProbeResult& result,
                            const ProbeOptions& options) {
  std::string s = request_source_text(texts, r) + "\n" + request_text(texts, r);
  // A NotRun result has no verdict line, but its request and landing are still shown.
  if (result.verdict != Verdict::NotRun) s += "\n" + result_text(texts, r, result, options);
  if (const std::string v = values_text(texts, r, result); !v.empty()) s += "\n" + v;
  return s + "\n" + landing_text(texts, r);
}

std::string counts_text(const TextTable& texts, const ProbeCounts& c) {
  return fill_text(texts.text(kCounts),
                   {n(c.answered), n(c.exceptions), n(c.noAnswer), n(c.notSent), n(c.cancelled)});
}

std::string report_text(const TextTable& texts, const ProbePlan& plan,
                        const std::vector<ProbeResult>& results, const ProbeOptions& options) {
  std::string s = plan_text(texts, plan, options) + "\n";
  for (std::size_t i = 0; i < plan.requests.size(); ++i) {
    // Results shorter than the plan, empty ones included, are filled with the NotRun default.
    const ProbeResult none;
    const ProbeResult& result = i < results.size() ? results[i] : none;
    s += "\n" + request_details(texts, plan.requests[i], result, options) + "\n";
  }
  // The counts cover results only, so requests without a result are not counted.
  return s + "\n" + counts_text(texts, count_results(results)) + "\n";
}

std::string report_json(const TextTable& texts, const ProbePlan& plan,
                        const std::vector<ProbeResult>& results, const ProbeOptions& options) {
  std::string s = "{\n  \"plan\": {\"requests\": " + n(static_cast<std::int64_t>(plan.requests.size())) +
                  ", \"slaves\": " + n(plan.slaveCount()) +
                  ", \"timeout_ms\": " + n(options.timeout.count()) + ", \"redirect\": " +
                  (options.redirect ? json_quote(endpoint_text(*options.redirect)) : std::string("null")) +
                  "},\n  \"requests\": [";
  for (std::size_t i = 0; i < plan.requests.size(); ++i) {
    const ProbeRequest& r = plan.requests[i];
    const ProbeResult none;
    const ProbeResult& result = i < results.size() ? results[i] : none;
    s += i ? ",\n    " : "\n    ";
    s += "{\"list\": " + json_quote(r.write ? "write" : "read") + ", \"row\": " + n(r.row) +
         ", \"mnemonic\": " + json_quote(r.mnemonic) + ", \"slave\": " + json_quote(endpoint_text(r.slave)) +
         ", \"slave_id\": " + n(r.slaveId) + ", \"function\": " + n(r.function) +
         ", \"sent_function\": " + (r.read ? n(static_cast<int>(*r.read)) : std::string("null")) +
         ", \"address\": " + n(r.address) + ", \"points\": " + n(r.points) +
         ", \"position\": " + n(r.position) + ", \"start_bit\": " + n(r.bit) +
         ", \"first_bit\": " + n(r.firstBit) + ", \"last_bit\": " + n(r.lastBit) +
         ", \"swap\": " + (r.swap ? "true" : "false") + ", \"swap_word\": " + (r.swapWord ? "true" : "false") +
         ", \"verdict\": " + json_quote(verdict_name(result.verdict));
    if (result.verdict == Verdict::Exception) s += ", \"exception\": " + n(result.exception);
    // sent_to is omitted for NotRun, NotSent and Cancelled; NotAllowed still shows where it would
    // have gone.
    if (result.verdict != Verdict::NotRun && result.verdict != Verdict::NotSent &&
        result.verdict != Verdict::Cancelled)
      s += ", \"sent_to\": " + json_quote(endpoint_text(result.sentTo));
    s += ", \"values\": [";
    // Values are written in decimal here, unlike the hex of the text report.
    for (std::size_t k = 0; k < result.values.size(); ++k) s += (k ? ", " : "") + n(result.values[k]);
    s += "], \"text\": " + json_quote(result_text(texts, r, result, options)) + "}";
  }
  const ProbeCounts c = count_results(results);
  // An empty list closes on the same line as "[]".
  s += plan.requests.empty() ? "]" : "\n  ]";
  s += ",\n  \"counts\": {\"answered\": " + n(c.answered) + ", \"exceptions\": " + n(c.exceptions) +
       ", \"no_answer\": " + n(c.noAnswer) + ", \"not_sent\": " + n(c.notSent) +
       ", \"cancelled\": " + n(c.cancelled) + "}\n}\n";
  return s;
}

}  // namespace tq520::probe
