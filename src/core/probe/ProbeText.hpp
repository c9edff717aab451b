#pragma once
// The probe in words, from the text table: the plan as the window announces it before
// starting, each request, its verdict, values and place in the data memory, the counts,
// and the whole run as a text report or as JSON (tq520 probe and Save Report).
#include <string>
#include <vector>

#include "core/probe/Probe.hpp"

namespace tq520 {
class TextTable;
}

namespace tq520::probe {

// "12 requests to 3 slaves, ...", then on a line of its own where a redirect sends them.
std::string plan_text(const TextTable& texts, const ProbePlan& plan, const ProbeOptions& options);
// "Modbus Read, row 4 "Pump"" as the Data Map names it.
std::string request_source_text(const TextTable& texts, const ProbeRequest& r);
// "192.168.1.10:502, Slave ID 1, Holding Register (function 3), Address 100, 4 points",
// and for a write what is read back in its place.
std::string request_text(const TextTable& texts, const ProbeRequest& r);
std::string verdict_text(const TextTable& texts, const ProbeResult& result, const ProbeOptions& options);
// The exception's name ("illegal data address").
std::string exception_name(const TextTable& texts, int code);
// The values: registers as hexadecimal words, statuses as bits; "" without values.
std::string values_text(const TextTable& texts, const ProbeRequest& r, const ProbeResult& result);
// Where the bytes land in (or, for a write, are taken from) the data memory, and the
// Swap and Swap Word flags.
std::string landing_text(const TextTable& texts, const ProbeRequest& r);
// All of the above for one request, one item a line.
std::string request_details(const TextTable& texts, const ProbeRequest& r, const ProbeResult& result,
                            const ProbeOptions& options);
std::string counts_text(const TextTable& texts, const ProbeCounts& counts);

// The report: the plan, each request with its details, the counts.
std::string report_text(const TextTable& texts, const ProbePlan& plan,
                        const std::vector<ProbeResult>& results, const ProbeOptions& options);
// The same as one JSON object: "plan", "requests" (each with its fields, verdict and
// values) and "counts".
std::string report_json(const TextTable& texts, const ProbePlan& plan,
                        const std::vector<ProbeResult>& results, const ProbeOptions& options);
// "answered", "exception", "timeout", ... as JSON names them.
const char* verdict_name(Verdict v);
// "Coil Status", "Input Status", "Holding Register", "Input Register" as the file names them.
const char* read_type_name(ReadFunction f);

}  // namespace tq520::probe
