// tq520 probe PROJECT_DIR [--timeout MS] [--only IP] [--redirect HOST:PORT] [--format text|json]:
// asks each Modbus slave of the project once with the requests the gateway will send
// (write requests only read back), one at a time and at most 10 a second, and prints
// what came back and where it lands in the data memory.
//   --only IP           only the requests to the slave at that address;
//   --redirect A:PORT   every request to that address instead of the slaves' own (a
//                       simulator on the bench).
// With TQ520_LOOPBACK_ONLY=1 every address outside 127.0.0.0/8 is refused unsent.
// Exit code: 0 when every request answered with its values, 1 when some did not, 2 when
// the project cannot be read (or the arguments are wrong).
#include <iostream>
#include <memory>
#include <string>

#include "cli/Commands.hpp"
#include "core/probe/Probe.hpp"
#include "core/probe/ProbeText.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"

namespace tq520::cli {

namespace {

struct ProbeArgs {
  std::string dir;
  int timeout = static_cast<int>(probe::kDefaultTimeout.count());
  std::string only;
  std::string redirect;
  std::string format = "text";
};

int run_probe(const ProbeArgs& a) {
  probe::ProbeOptions options;
  options.timeout = std::chrono::milliseconds(a.timeout);
  if (!a.redirect.empty()) {
    options.redirect = probe::parse_endpoint(a.redirect);
    if (!options.redirect) {
      std::cerr << "error: --redirect " << a.redirect << ": " << english().text(3854) << "\n";
      return kCannotRead;
    }
  }
  std::optional<std::uint32_t> only;
  if (!a.only.empty()) {
    only = probe::parse_ipv4(a.only);
    if (!only) {
      std::cerr << "error: --only " << a.only << ": not an IPv4 address\n";
      return kCannotRead;
    }
  }
  if (!probe::have_modbus_client()) {
    std::cerr << "error: " << english().text(3898) << "\n";
    return kCannotRead;
  }
  probe::ProbePlan plan = probe::plan_project_probe(utf8_path(a.dir));
  if (!plan.ok()) {
    std::cout << "error: " << plan.error << "\n";
    return kCannotRead;
  }
  if (only) probe::keep_slave(plan, *only);
  // The text report is printed as it grows: the plan before anything is sent, then each
  // request once it is done (the same bytes as the report the window saves).
  const bool text = a.format == "text";
  if (text) std::cout << probe::plan_text(english(), plan, options) << "\n" << std::flush;
  probe::ProbeRun run(plan, options, [] { return probe::make_modbus_link(); });
  run.run([&](std::size_t i, const probe::ProbeResult& result) {
    if (text)
      std::cout << "\n" << probe::request_details(english(), run.plan().requests[i], result, options) << "\n"
                << std::flush;
  });
  if (text)
    std::cout << "\n" << probe::counts_text(english(), probe::count_results(run.results())) << "\n";
  else
    std::cout << probe::report_json(english(), run.plan(), run.results(), options);
  return probe::count_results(run.results()).allAnswered() ? kSound : kProblemsFound;
}

}  // namespace

void register_probe(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "probe", "Ask each Modbus slave of a configuration once with its requests (write requests only read back)");
  auto a = std::make_shared<ProbeArgs>();
  cmd->add_option("PROJECT_DIR", a->dir, "The configuration's folder")->required();
  cmd->add_option("--timeout", a->timeout, "Milliseconds to wait for each connection and answer")
      ->check(CLI::Range(1, 60000));
  cmd->add_option("--only", a->only, "Only the requests to the slave at this IPv4 address");
  cmd->add_option("--redirect", a->redirect,
                  "Send every request to HOST:PORT (an IPv4 address) instead of its slave");
  cmd->add_option("--format", a->format, "Output: a text report or JSON")
      ->check(CLI::IsMember({"text", "json"}));
  cmd->callback([a] { exit_code() = run_probe(*a); });
}

}  // namespace tq520::cli
