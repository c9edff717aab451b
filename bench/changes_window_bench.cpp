// Opening the "Changes since the last update" window (offscreen Qt): the time from the
// window's construction to the first paint of its tree, for a small change list and for a
// large one (1000 devices added, each with 8 uplink and 8 downlink rules, every field
// listed: about 170,000 lines in the tree).
//
// Every iteration is one whole showing as Update Device asks for it: the window built
// (summary line, tree model, expand state), shown, and the events processed until the
// tree's viewport has painted its lines; the window is then cancelled, and what its
// closing leaves to do is outside the timing. The first showing is reported apart
// (first_showing_ms). On a shared machine the CPU column is the steadier figure.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <string>

#include "BenchApp.hpp"
#include "core/app/AppState.hpp"
#include "core/image/Changes.hpp"
#include "core/text/TextTable.hpp"
#include "core/update/SentImages.hpp"
#include "gui/update/TFChanges.hpp"

using namespace tq520;

namespace {

QApplication& app() { return bench::application("bench_changes_window"); }

image::FieldChange added(const std::string& name, const std::string& value, bool secret = false) {
  return {name, std::nullopt, value, secret};
}

// `devices` devices added, each with the fields an added device lists (its keys among them,
// which are not shown) and `rulesPerDirection` uplink and as many downlink rules.
update::SinceLastUpdate devices_added(int devices, int rulesPerDirection) {
  update::SinceLastUpdate s;
  s.state = update::SinceLastUpdate::State::Compared;
  for (int n = 1; n <= devices; ++n) {
    image::DeviceChange d;
    char eui[17];
    std::snprintf(eui, sizeof eui, "70B3D57E%08X", n);
    d.devEui = eui;
    d.name = "Device " + std::to_string(n);
    d.kind = image::ChangeKind::Added;
    d.fields = {added("join_eui", "0000000000000000"),
                added("name", d.name),
                added("device_address", "26011BDA"),
                added("network_session_key", "2B7E151628AED2A6ABF7158809CF4F3C", true),
                added("application_session_key", "000102030405060708090A0B0C0D0E0F", true),
                added("application_key", "8A4F1C2D3E5B6A7980A1B2C3D4E5F607", true),
                added("class", "A"),
                added("activation", "ABP"),
                added("diag_timeout_ms", "600000"),
                added("rx2_datarate", "3 (SF9BW125)")};
    for (bool downlink : {false, true})
      for (int i = 1; i <= rulesPerDirection; ++i) {
        image::RuleChange r;
        r.downlink = downlink;
        r.position = static_cast<std::size_t>(i);
        r.kind = image::ChangeKind::Added;
        r.fields = {added("port", std::to_string(i)),
                    added("start_test", "none (65535)"),
                    added("len_test", "none (65535)"),
                    added("time_poll_ms", "0"),
                    added("frame_offset", "0"),
                    added("memory_position", std::to_string((n * 7 + i * 2) % 1534)),
                    added("num_bytes", "2"),
                    added("options", downlink ? "on command" : "")};
        d.rules.push_back(std::move(r));
      }
    s.changes.devices.push_back(std::move(d));
  }
  return s;
}

// Notes the time of the first paint of the changes tree, after the view has painted it,
// and closes its window (Cancel) as soon as the window's modal loop runs again.
class FirstTreePaint final : public QObject {
 public:
  explicit FirstTreePaint(const QElapsedTimer& clock) : clock_(clock) {}
  qint64 nanoseconds = -1;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || nanoseconds >= 0 || painting_ || !watched->parent() ||
        watched->parent()->objectName() != QLatin1String("TV_Changes"))
      return false;
    painting_ = true;
    QCoreApplication::sendEvent(watched, event);
    painting_ = false;
    nanoseconds = clock_.nsecsElapsed();
    QPointer<QDialog> window = qobject_cast<QDialog*>(static_cast<QWidget*>(watched)->window());
    QTimer::singleShot(0, [window] {
      if (window) window->done(QDialog::Rejected);
    });
    return true;
  }

 private:
  const QElapsedTimer& clock_;
  bool painting_ = false;
};

// The window as Update Device opens it: through the change review, which returns when the
// window has closed.
void open_window(benchmark::State& state, const update::SinceLastUpdate& changes) {
  app();
  static AppState* appState = [] {
    auto* a = new AppState;
    Fill_English_Texts(a->texts);
    return a;
  }();
  const auto once = [&] {
    QElapsedTimer clock;
    FirstTreePaint probe(clock);
    QCoreApplication::instance()->installEventFilter(&probe);
    clock.start();
    changeReview().review(*appState, changes, nullptr);
    QCoreApplication::instance()->removeEventFilter(&probe);
    QCoreApplication::processEvents();  // what the closing left to do, outside the timing
    return probe.nanoseconds;
  };
  bench::time_showings(state, once, "the tree was never painted");
}

void BM_OpenChanges_10Devices(benchmark::State& state) {
  static const update::SinceLastUpdate changes = devices_added(10, 8);
  open_window(state, changes);
}
void BM_OpenChanges_1000Devices16Rules(benchmark::State& state) {
  static const update::SinceLastUpdate changes = devices_added(1000, 8);
  open_window(state, changes);
}

BENCHMARK(BM_OpenChanges_10Devices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_OpenChanges_1000Devices16Rules)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
