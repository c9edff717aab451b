#pragma once
// The one QApplication of a window benchmark, made on first use: on Qt's offscreen
// platform unless QT_QPA_PLATFORM names another (to watch a benchmark on a display).
#include <benchmark/benchmark.h>

#include <QApplication>

namespace tq520::bench {

inline QApplication& application(const char* program) {
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(program), nullptr};
  static QApplication* a = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *a;
}

// Times a window's showings: once() opens the window, waits until it has closed and
// returns the nanoseconds from the start to its first painting, negative when it was
// never painted (the run is then skipped with never as its reason). The first showing,
// which pays for what Qt prepares once, is the counter first_showing_ms; every further
// one is an iteration.
template <typename Once>
void time_showings(benchmark::State& state, Once once, const char* never) {
  const qint64 first = once();
  if (first < 0) {
    state.SkipWithError(never);
    return;
  }
  state.counters["first_showing_ms"] = static_cast<double>(first) * 1e-6;
  for (auto _ : state) state.SetIterationTime(static_cast<double>(once()) * 1e-9);
}

}  // namespace tq520::bench
