// `tq520 diff sent PROJECT` on the largest projects, as a process: the project compiled in
// memory, both image pairs decoded and compared. Once with sent images equal to what the
// project compiles to, once with changes spread over devices, rules, requests and
// parameters. Then the same steps inside this process, to show where the time goes: the
// whole reports of each side and their comparison, and the brief decoding tq520 diff uses.
//
//   bench_diff [google benchmark options]
//
// Projects: "full" is the image benchmarks' project (1000 devices with 8 + 4 rules and
// test data, 1024 requests, bank 2 near its limit); "maximal" the data-map benchmarks'
// (1000 devices, two with 1024 + 1024 rules, 512 + 512 requests).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FullProject.hpp"
#include "MaximalProject.hpp"
#include "core/image/Changes.hpp"
#include "core/image/ImageSides.hpp"
#include "core/update/SentImages.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tq520;

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void replace_every(std::string& s, const std::string& from, const std::string& to, int limit) {
  std::size_t at = 0;
  for (int n = 0; n < limit && (at = s.find(from, at)) != std::string::npos; ++n) {
    s.replace(at, from.size(), to);
    at += to.size();
  }
}

// The first digit of the first n keys that are set changed.
void change_keys(std::string& s, int n) {
  const std::string attribute = "Key=\"";
  for (std::size_t at = 0; n > 0 && (at = s.find(attribute, at)) != std::string::npos;) {
    at += attribute.size();
    if (s[at] == '"') continue;
    s[at] = s[at] == '0' ? '1' : '0';
    --n;
  }
}

// A project folder with its images kept as sent: those of the project itself (same), or
// those of the project before a few edits (changed): ten devices' keys, ten requests'
// poll times, a Modbus timeout and the server address.
struct Bench {
  fs::path dir;
  Bench(const std::string& name, bool changed, void (*generate)(const fs::path&)) {
    dir = fs::temp_directory_path() / ("tq520-bench-diff-" + name + "-" + std::to_string(getpid()));
    generate(dir);
    const image::CompileResult r = image::Compile_Banks(dir);
    if (!r.ok) {
      std::fprintf(stderr, "%s does not compile: %s\n", name.c_str(), r.error.c_str());
      std::exit(1);
    }
    update::keep_sent_images(dir, r.banks.bank1, r.banks.bank2, {"127.0.0.1", "", "Configuration", ""});
    if (changed) {
      std::string lo = read_text(dir / "LoRaWAN_Gateway.xml");
      change_keys(lo, 10);
      std::string mb = read_text(dir / "ModbusTCPM_SetAccess.xml");
      replace_every(mb, "PollTime=\"1000\"", "PollTime=\"1500\"", 10);
      std::string pg = read_text(dir / "ParGen.xml");
      replace_every(pg, "eu1.cloud", "eu2.cloud", 1);
      bench::write_text(dir / "LoRaWAN_Gateway.xml", lo);
      bench::write_text(dir / "ModbusTCPM_SetAccess.xml", mb);
      bench::write_text(dir / "ParGen.xml", pg);
    }
  }
  ~Bench() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void full_project(const fs::path& d) { bench::generate_project(d); }
void maximal_project(const fs::path& d) {
  fs::create_directories(d);
  fs::copy(bench::maximal().dir, d, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant" / "ParGen.xml", d / "ParGen.xml",
                fs::copy_options::overwrite_existing);
}

Bench& project(int which) {
  static Bench fullSame("full-same", false, full_project), fullChanged("full-changed", true, full_project),
      maxSame("maximal-same", false, maximal_project), maxChanged("maximal-changed", true, maximal_project);
  Bench* all[] = {&fullSame, &fullChanged, &maxSame, &maxChanged};
  return *all[which];
}
const char* kNames[] = {"full, no change", "full, changed", "maximal, no change", "maximal, changed"};

// Runs tq520 diff sent DIR with its output thrown away; its exit code, or -1.
int run_diff(const fs::path& dir, double& cpuMs, long& peakKb) {
  const std::string program = TQ520_CLI, sent = "sent", d = dir.string();
  char* args[] = {const_cast<char*>(program.c_str()), const_cast<char*>("diff"),
                  const_cast<char*>(sent.c_str()), const_cast<char*>(d.c_str()), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status)) return -1;
  cpuMs = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  peakKb = ru.ru_maxrss;
  return WEXITSTATUS(status);
}

void BM_DiffSentProcess(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const fs::path& dir = project(which).dir;
  const int expected = which % 2;  // 0 without changes, 1 with
  std::vector<double> cpu;
  long peak = 0;
  for (auto _ : state) {
    double ms = 0;
    long kb = 0;
    if (run_diff(dir, ms, kb) != expected) {
      state.SkipWithError("tq520 diff did not exit as expected");
      break;
    }
    cpu.push_back(ms);
    peak = std::max(peak, kb);
  }
  state.SetLabel(kNames[which]);
  state.counters["peak_rss_kB"] = static_cast<double>(peak);
  if (!cpu.empty()) {
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_ms"] = cpu[cpu.size() / 2];
  }
}

// The steps of one comparison in this process.
void BM_CompileProjectSide(benchmark::State& state) {
  const fs::path& dir = project(static_cast<int>(state.range(0))).dir;
  for (auto _ : state) benchmark::DoNotOptimize(image::project_side(dir).inspection.report.kind());
  state.SetLabel(kNames[state.range(0)]);
}

void BM_ReadSentSide(benchmark::State& state) {
  const fs::path& dir = project(static_cast<int>(state.range(0))).dir;
  for (auto _ : state)
    benchmark::DoNotOptimize(image::image_folder_side(update::sent_folder(dir)).inspection.report.kind());
  state.SetLabel(kNames[state.range(0)]);
}

void BM_CompareOnly(benchmark::State& state) {
  const fs::path& dir = project(static_cast<int>(state.range(0))).dir;
  const image::ImageSide a = image::image_folder_side(update::sent_folder(dir));
  const image::ImageSide b = image::project_side(dir);
  for (auto _ : state)
    benchmark::DoNotOptimize(image::Compare_Images(a.inspection.report, b.inspection.report, a.facts, b.facts));
  state.SetLabel(kNames[state.range(0)]);
}

// What tq520 diff does once both sides are read: records the same on both sides decoded
// in brief, then compared.
void BM_DecodeInBriefAndCompare(benchmark::State& state) {
  const fs::path& dir = project(static_cast<int>(state.range(0))).dir;
  const image::ImageSide a = image::image_folder_side(update::sent_folder(dir), false);
  const image::ImageSide b = image::project_side(dir, false);
  for (auto _ : state) {
    image::ImageSide before = a, after = b;
    benchmark::DoNotOptimize(image::compare_sides(before, after).empty());
  }
  state.SetLabel(kNames[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_DiffSentProcess)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CompileProjectSide)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSentSide)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareOnly)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeInBriefAndCompare)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
