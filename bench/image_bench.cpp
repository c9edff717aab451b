// Compiles a full project (1000 enabled LoRaWAN devices with rules and test data that
// fill bank 2 close to its limit, 1024 Modbus requests) and, in the same run, lets
// xmllint merely parse the same three files. Reports median times, the peak memory of
// each as a process of its own, and the ratio of the two medians.
//
// Then the maximal project of the other benchmarks (1000 devices, two of them with 1024
// uplink and 1024 downlink rules, 512 + 512 requests): `tq520 compile` as a process,
// against a process that only parses the same three files with pugixml.
//
//   bench_image [google benchmark options]
//   TQ520_BASELINE_CLI=OTHER/tq520[:MORE/tq520...] bench_image
//                     also those builds' tq520 on the same project; BM_PairedMaximal runs
//                     the parse, this tq520 and each of those in turn, once per iteration,
//                     so that a change in the machine's load falls on all of them alike
//
// The compiler's own process is this program started again with --child-compile DIR;
// the parse alone is bench_pugixml_parse. --write-maximal DIR saves the maximal project
// into DIR, to profile the programs on it.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "FullProject.hpp"
#include "MaximalProject.hpp"
#include "core/image/Compiler.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tq520::image::Compile_Banks;
using tq520::image::Save_Banks;

using tq520::bench::generate_project;

const fs::path& project() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("tq520-bench-image-" + std::to_string(getpid()));
    generate_project(d);
    const auto r = Compile_Banks(d);
    if (!r.ok) {
      std::fprintf(stderr, "the generated project does not compile: %s\n", r.error.c_str());
      std::exit(1);
    }
    std::fprintf(stderr, "maximal project: %zu bytes of XML, bank 2 %zu of 524288 bytes\n",
                 static_cast<std::size_t>(fs::file_size(d / "ParGen.xml") +
                                          fs::file_size(d / "LoRaWAN_Gateway.xml") +
                                          fs::file_size(d / "ModbusTCPM_SetAccess.xml")),
                 r.banks.bank2.size());
    return d;
  }();
  return dir;
}

std::string self_path;

// Runs a program to its end; returns its peak resident memory in kB, or -1.
long run_process(const std::vector<std::string>& argv, double* cpuMs = nullptr) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  if (cpuMs)
    *cpuMs = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  return ru.ru_maxrss;
}

void BM_CompileBanks(benchmark::State& state) {
  const fs::path& dir = project();
  for (auto _ : state) {
    auto r = Compile_Banks(dir);
    benchmark::DoNotOptimize(r.banks.bank2.data());
  }
}

void BM_CompileAndSaveBanks(benchmark::State& state) {
  const fs::path& dir = project();
  for (auto _ : state) {
    auto r = Compile_Banks(dir);
    Save_Banks(r.banks, dir);
  }
}

void BM_CompileProcess(benchmark::State& state) {
  const fs::path& dir = project();
  long peak = 0;
  for (auto _ : state) {
    const long kb = run_process({self_path, "--child-compile", dir.string()});
    if (kb < 0) {
      state.SkipWithError("the compiler process failed");
      break;
    }
    peak = std::max(peak, kb);
  }
  state.counters["peak_rss_kB"] = static_cast<double>(peak);
}

void BM_XmllintParse(benchmark::State& state) {
  const fs::path& dir = project();
  long peak = 0;
  for (auto _ : state) {
    const long kb = run_process({"xmllint", "--noout", (dir / "ParGen.xml").string(),
                                 (dir / "LoRaWAN_Gateway.xml").string(),
                                 (dir / "ModbusTCPM_SetAccess.xml").string()});
    if (kb < 0) {
      state.SkipWithError("xmllint did not run (package libxml2-utils)");
      break;
    }
    peak = std::max(peak, kb);
  }
  state.counters["peak_rss_kB"] = static_cast<double>(peak);
}

// The maximal project with the example's general settings.
const fs::path& maximal_project() {
  static const fs::path dir = [] {
    const fs::path d = tq520::bench::maximal().dir;
    fs::copy_file(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant" / "ParGen.xml", d / "ParGen.xml",
                  fs::copy_options::overwrite_existing);
    const auto r = Compile_Banks(d);
    if (!r.ok) {
      std::fprintf(stderr, "the maximal project does not compile: %s\n", r.error.c_str());
      std::exit(1);
    }
    return d;
  }();
  return dir;
}

void process_bench(benchmark::State& state, const std::vector<std::string>& argv) {
  long peak = 0;
  std::vector<double> cpu;
  for (auto _ : state) {
    double ms = 0;
    const long kb = run_process(argv, &ms);
    if (kb < 0) {
      state.SkipWithError("the process failed");
      break;
    }
    peak = std::max(peak, kb);
    cpu.push_back(ms);
  }
  state.counters["peak_rss_kB"] = static_cast<double>(peak);
  // The processor time of the process (user and system): steadier than the wall clock on
  // a machine that runs other work.
  if (!cpu.empty()) {
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_ms"] = cpu[cpu.size() / 2];
  }
}

void BM_Tq520CompileMaximal(benchmark::State& state) {
  process_bench(state, {TQ520_CLI, "compile", maximal_project().string()});
}

// Another build's tq520 (TQ520_BASELINE_CLI), for figures before and after a change
// measured side by side in one run.
void BM_BaselineCompileMaximal(benchmark::State& state) {
  const char* baseline = std::getenv("TQ520_BASELINE_CLI");
  if (!baseline) {
    state.SkipWithError("TQ520_BASELINE_CLI names no other tq520");
    for (auto _ : state) {
    }
    return;
  }
  process_bench(state, {baseline, "compile", maximal_project().string()});
}

// The medians of BM_PairedMaximal, per program, for the closing table.
struct PairedFigure {
  std::string name;
  double wallMs = 0, cpuMs = 0;
};
std::vector<PairedFigure> paired_figures;

double median_of(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_PairedMaximal(benchmark::State& state) {
  const std::string dir = maximal_project().string();
  std::vector<std::pair<std::string, std::vector<std::string>>> programs = {
      {"pugixml parse alone", {PUGIXML_PARSE, dir}},
      {"tq520 compile (this build)", {TQ520_CLI, "compile", dir}},
  };
  if (const char* baselines = std::getenv("TQ520_BASELINE_CLI")) {
    std::string list = baselines;
    for (std::size_t start = 0; start <= list.size();) {
      const std::size_t end = std::min(list.find(':', start), list.size());
      if (end > start) {
        const std::string path = list.substr(start, end - start);
        programs.push_back({"tq520 compile (" + path + ")", {path, "compile", dir}});
      }
      start = end + 1;
    }
  }
  std::vector<std::vector<double>> wall(programs.size()), cpu(programs.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      double ms = 0;
      const auto t0 = std::chrono::steady_clock::now();
      if (run_process(programs[i].second, &ms) < 0) {
        state.SkipWithError(("the process failed: " + programs[i].first).c_str());
        return;
      }
      wall[i].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      cpu[i].push_back(ms);
    }
  }
  paired_figures.clear();
  for (std::size_t i = 0; i < programs.size(); ++i)
    paired_figures.push_back({programs[i].first, median_of(wall[i]), median_of(cpu[i])});
}

void BM_PugixmlParseMaximal(benchmark::State& state) {
  process_bench(state, {PUGIXML_PARSE, maximal_project().string()});
}

constexpr int kRepetitions = 9;
BENCHMARK(BM_CompileBanks)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_CompileAndSaveBanks)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_CompileProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_XmllintParse)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Tq520CompileMaximal)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_BaselineCompileMaximal)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_PugixmlParseMaximal)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_PairedMaximal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(31);

// Keeps the median of every benchmark for the closing comparison.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        const auto it = r.counters.find("peak_rss_kB");
        if (it != r.counters.end()) peaks[r.run_name.function_name] = it->second.value;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians, peaks;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--child-compile") {
    const auto r = Compile_Banks(argv[2]);
    return r.ok ? 0 : 1;
  }
  if (argc == 3 && std::string(argv[1]) == "--write-maximal") {
    // The maximal project into a folder, to profile the programs on it.
    fs::copy(maximal_project(), argv[2], fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return 0;
  }
  self_path = fs::canonical("/proc/self/exe").string();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  project();
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  auto& m = reporter.medians;
  if (m.count("BM_CompileBanks") && m.count("BM_XmllintParse") && m["BM_XmllintParse"] > 0) {
    const double lint = m["BM_XmllintParse"];
    std::printf("\nmedian times (ms): compile in process %.2f, compile and save %.2f, "
                "compile as its own process %.2f, xmllint --noout %.2f\n",
                m["BM_CompileBanks"], m["BM_CompileAndSaveBanks"], m["BM_CompileProcess"], lint);
    std::printf("ratio compile / xmllint: in process %.3f, process to process %.3f (goal: at most 0.5)\n",
                m["BM_CompileBanks"] / lint, m["BM_CompileProcess"] / lint);
    std::printf("peak memory (kB, whole process): compiler %.0f, xmllint %.0f\n",
                reporter.peaks["BM_CompileProcess"], reporter.peaks["BM_XmllintParse"]);
  }
  if (m.count("BM_Tq520CompileMaximal") && m.count("BM_PugixmlParseMaximal") && m["BM_PugixmlParseMaximal"] > 0)
    std::printf("maximal project: tq520 compile %.2f ms, pugixml parse alone %.2f ms, ratio %.2f (goal: at most 2)\n",
                m["BM_Tq520CompileMaximal"], m["BM_PugixmlParseMaximal"],
                m["BM_Tq520CompileMaximal"] / m["BM_PugixmlParseMaximal"]);
  if (m.count("BM_BaselineCompileMaximal") && m.count("BM_PugixmlParseMaximal") && m["BM_PugixmlParseMaximal"] > 0)
    std::printf("maximal project: baseline tq520 compile %.2f ms, ratio %.2f\n", m["BM_BaselineCompileMaximal"],
                m["BM_BaselineCompileMaximal"] / m["BM_PugixmlParseMaximal"]);
  if (!paired_figures.empty()) {
    const double parse = paired_figures.front().wallMs;
    std::printf("\nmaximal project, paired runs, medians of wall and processor time:\n");
    for (const PairedFigure& f : paired_figures)
      std::printf("  %-60s %7.2f ms wall (%.2f x the parse), %7.2f ms processor\n", f.name.c_str(), f.wallMs,
                  parse > 0 ? f.wallMs / parse : 0.0, f.cpuMs);
  }
  std::error_code ec;
  fs::remove_all(project(), ec);
  return 0;
}
