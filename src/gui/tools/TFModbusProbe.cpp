/*
 * Runs a Modbus probe, built from the open configuration's saved files, on a worker thread and
 * shows a verdict for each request. Load_Project builds plan_ and the data map. Start_Probe checks
 * the options, creates a ProbeRun shared with the worker thread, and records the options in
 * runOptions_. The worker posts each result and its end back to this thread through queued calls
 * tagged with generation_. Cancel_Probe and any later run raise generation_, so reports from an
 * abandoned run are dropped. showResults rebuilds the list and summary from plan_ and results_,
 * and requestChosen outlines the chosen request's bits in the picture.
 */
#include "gui/tools/TFModbusProbe.hpp"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/app/AppState.hpp"
#include "core/text/Message.hpp"
#include "core/probe/ProbeText.hpp"
#include "core/util/FileUtil.hpp"
#include "gui/widgets/AppLook.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/tools/DataMapView.hpp"
#include "gui/tools/ToolParts.hpp"
#include "gui/widgets/DialogPlacement.hpp"
#include "gui/widgets/MessageBoxes.hpp"

namespace tq520 {

namespace {

// Message numbers given to app_.text and fill_text for this window's words.
constexpr int kTitle = 3850, kSubtitle = 3851, kBadRedirect = 3854, kStart = 3855, kCancel = 3856,
              kSaveReport = 3857, kClose = 3858, kTimeout = 3859, kRedirect = 3860,
              kMemoryCaption = 3863, kNotSaved = 3896, kCannotRun = 3897, kNoClient = 3898,
              kTextReports = 3899, kAllFiles = 3453, kFromSavedFiles = 3284;

// Each item's data holds its index into plan_.requests.
constexpr int kIndexRole = Qt::UserRole;

// Each verdict colour gets a pen, and Grey falls through to grey.
QColor verdict_pen(probe::Verdict v) {
  switch (probe::verdict_colour(v)) {
    case probe::VerdictColour::Green: return {0, 110, 40};
    case probe::VerdictColour::Amber: return {176, 112, 0};
    case probe::VerdictColour::Red: return {190, 20, 20};
    case probe::VerdictColour::Grey: break;
  }
  return {96, 96, 96};
}

}  // namespace

TFModbusProbe::TFModbusProbe(AppState& app, QWidget* parent)
    : QDialog(parent), app_(app), links_([] { return probe::make_modbus_link(); }) {
  setObjectName(QStringLiteral("TFModbusProbe"));
  applyWindowLook(this);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  centreAtEveryShowing(this);

  L_Plan = new QLabel(this);
  L_Plan->setObjectName(QStringLiteral("L_Plan"));
  L_Plan->setWordWrap(true);
  L_Plan->setFont(appFont(11, true));
  L_Timeout = new QLabel(this);
  L_Timeout->setObjectName(QStringLiteral("L_Timeout"));
  E_Timeout = new QSpinBox(this);
  E_Timeout->setObjectName(QStringLiteral("E_Timeout"));
  // The timeout is in milliseconds. options() turns it into std::chrono::milliseconds.
  E_Timeout->setRange(1, 60000);
  E_Timeout->setValue(static_cast<int>(probe::kDefaultTimeout.count()));
  L_Redirect = new QLabel(this);
  L_Redirect->setObjectName(QStringLiteral("L_Redirect"));
  L_Redirect->setWordWrap(true);  // a long caption takes two lines on a small screen
  E_Redirect = new QLineEdit(this);
  E_Redirect->setObjectName(QStringLiteral("E_Redirect"));
  E_Redirect->setPlaceholderText(QStringLiteral("127.0.0.1:1502"));
  E_Redirect->setMaxLength(21);
  Btn_Start = new QPushButton(this);
  Btn_Start->setObjectName(QStringLiteral("Btn_Start"));
  Btn_Start->setDefault(true);
  Btn_Cancel = new QPushButton(this);
  Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  L_Summary = new QLabel(this);
  L_Summary->setObjectName(QStringLiteral("L_Summary"));
  L_Summary->setWordWrap(true);
  LB_Requests = makeVerdictList(this, QStringLiteral("LB_Requests"));
  LB_Requests->setMinimumWidth(320);
  E_Details = makeDetailsBox(this);
  L_Memory = makeMemoryCaption(this);
  view_ = new DataMapView(this);
  L_Source = makeSourceLabel(this);
  Btn_Save = new QPushButton(this);
  Btn_Save->setObjectName(QStringLiteral("Btn_Save"));
  Btn_Close = new QPushButton(this);
  Btn_Close->setObjectName(QStringLiteral("Btn_Close"));

  E_Redirect->setMinimumWidth(170);
  auto* controls = new QHBoxLayout;
  controls->addWidget(L_Timeout);
  controls->addWidget(E_Timeout);
  controls->addSpacing(12);
  controls->addWidget(L_Redirect);
  controls->addWidget(E_Redirect);
  controls->addStretch(1);
  auto* run = new QHBoxLayout;
  run->addWidget(Btn_Start);
  run->addWidget(Btn_Cancel);
  run->addSpacing(12);
  run->addWidget(L_Summary, 1);
  auto* left = new QVBoxLayout;
  left->addWidget(L_Plan);
  left->addLayout(controls);
  left->addLayout(run);
  left->addWidget(LB_Requests, 2);
  left->addWidget(E_Details, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(L_Memory);
  memoryArea_ = new DataMapArea(view_, this);
  right->addWidget(memoryArea_, 1);
  auto* middle = new QHBoxLayout;
  middle->addLayout(left, 1);
  middle->addLayout(right, 0);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(L_Source, 1);
  bottom->addWidget(Btn_Save);
  bottom->addWidget(Btn_Close);
  auto* all = new QVBoxLayout(this);
  all->addLayout(middle, 1);
  all->addLayout(bottom);

  connect(Btn_Start, &QPushButton::clicked, this, [this] { Start_Probe(); });
  connect(Btn_Cancel, &QPushButton::clicked, this, &TFModbusProbe::Cancel_Probe);
  connect(Btn_Save, &QPushButton::clicked, this, &TFModbusProbe::saveClicked);
  connect(Btn_Close, &QPushButton::clicked, this, &QDialog::close);
  connect(LB_Requests, &QListWidget::currentRowChanged, this, &TFModbusProbe::requestChosen);
  // The announcement follows the address every request would go to.
  connect(E_Redirect, &QLineEdit::textChanged, this, [this] { showPlan(); });
  // This only redraws when no run is going. During a run, each arriving result redraws the list.
  connect(E_Timeout, &QSpinBox::valueChanged, this, [this] {
    if (!running_) showResults();
  });
  // Start stays disabled until Load_Project gives a plan with requests.
  setRunning(false);
  Set_Lang();
  // The width is the picture's width plus 600, and the height is at least 680.
  resize(view_->sizeHint().width() + 600, std::max(view_->sizeHint().height() + 200, 680));
}

// The run is cancelled before the join so the join does not wait for every request. After a close,
// run_ is already empty and only the join remains.
TFModbusProbe::~TFModbusProbe() {
  if (run_) run_->cancel();
  joinWorker();
}

// The join happens only when a thread was started and not yet joined; it is safe to call
// repeatedly.
void TFModbusProbe::joinWorker() {
  if (worker_.joinable()) worker_.join();
}

void TFModbusProbe::Set_Lang() {
  setWindowTitle(app_.projectOpen() ? qs(app_.text(kTitle)) + QStringLiteral(" - ") + qs(app_.settings.projectName)
                                    : qs(app_.text(kTitle)));
  L_Plan->setToolTip(qs(app_.text(kSubtitle)));
  L_Timeout->setText(qs(app_.text(kTimeout)));
  L_Redirect->setText(qs(app_.text(kRedirect)));
  Btn_Start->setText(qs(app_.text(kStart)));
  Btn_Cancel->setText(qs(app_.text(kCancel)));
  Btn_Save->setText(qs(app_.text(kSaveReport)));
  Btn_Close->setText(qs(app_.text(kClose)));
  L_Memory->setText(qs(app_.text(kMemoryCaption)));
  L_Source->setText(qs(app_.text(kFromSavedFiles)));
  showPlan();
  showResults();
}

probe::ProbeOptions TFModbusProbe::options(bool* redirectOk) const {
  probe::ProbeOptions o;
  o.timeout = std::chrono::milliseconds(E_Timeout->value());
  const QString target = E_Redirect->text().trimmed();
  // Only non-empty text is parsed. Empty text leaves o.redirect unset.
  if (!target.isEmpty()) o.redirect = probe::parse_endpoint(ss(target));
  // This is true for empty text or text that parsed. Text that gives no endpoint, such as "abc",
  // makes it false.
  if (redirectOk) *redirectOk = target.isEmpty() || o.redirect.has_value();
  return o;
}

void TFModbusProbe::showPlan() {
  // A plan error replaces the whole announcement.
  if (!planError_.isEmpty()) {
    L_Plan->setText(planError_);
    return;
  }
  bool redirectOk = true;
  const probe::ProbeOptions o = options(&redirectOk);
  QString text = qs(probe::plan_text(app_.texts, plan_, o));
  if (!redirectOk) text += QStringLiteral("\n") + qs(app_.text(kBadRedirect));
  L_Plan->setText(text);
}

void TFModbusProbe::Load_Project() {
  // A running probe is stopped first so its reports cannot land in the new plan's results.
  if (run_) Cancel_Probe();
  plan_ = {};
  planError_.clear();
  map_ = {};
  if (app_.projectOpen()) {
    plan_ = probe::plan_project_probe(app_.projectDir);
    if (!plan_.ok()) planError_ = qs(fill_text(app_.text(kCannotRun), {plan_.error}));
    flow::ProjectMap map = flow::map_project(app_.projectDir);
    if (map.error.empty()) map_ = std::move(map.map);
  }
  // There is one result slot for each request, so showResults and requestChosen can index by row.
  results_.assign(plan_.requests.size(), {});
  view_->setMap(&map_, &app_.texts);
  Set_Lang();
  setRunning(false);
}

// The options are locked while running, so runOptions_ keeps matching what the run uses.
void TFModbusProbe::setRunning(bool running) {
  running_ = running;
  Btn_Start->setEnabled(!running && !plan_.requests.empty());
  Btn_Cancel->setEnabled(running);
  E_Timeout->setEnabled(!running);
  E_Redirect->setEnabled(!running);
}

bool TFModbusProbe::Start_Probe() {
  // The checks run in a fixed order: a run already going, a plan error, a bad redirect, no Modbus
  // client, then an empty plan. Only the middle three show a message.
  if (running_) return false;
  bool redirectOk = true;
  const probe::ProbeOptions o = options(&redirectOk);
  if (!planError_.isEmpty()) {
    messageBoxes().error(this, planError_);
    return false;
  }
  if (!redirectOk) {
    messageBoxes().error(this, qs(app_.text(kBadRedirect)));
    return false;
  }
  if (!probe::have_modbus_client()) {
    messageBoxes().error(this, qs(fill_text(app_.text(kCannotRun), {app_.text(kNoClient)})));
    return false;
  }
  if (plan_.requests.empty()) return false;
  // The last run may still be ending a connection attempt (at most its timeout).
  joinWorker();
  // Verdict texts and the report use these options, not whatever the inputs hold later.
  runOptions_ = o;
  results_.assign(plan_.requests.size(), {});
  const unsigned generation = ++generation_;
  // The worker captures its own copy of the pointer, so resetting run_ in Cancel_Probe does not
  // destroy a run still in progress.
  run_ = std::make_shared<probe::ProbeRun>(plan_, o, links_);
  setRunning(true);
  showResults();
  worker_ = std::thread([this, run = run_, generation] {
    // This callback runs on the worker thread. Each result is copied into a queued call and
    // handled on this object's thread.
    run->run([this, generation](std::size_t i, const probe::ProbeResult& r) {
      QMetaObject::invokeMethod(this, [this, generation, i, r] { resultArrived(generation, i, r); },
                                Qt::QueuedConnection);
    });
    // This is the worker's last report, posted after the run has returned.
    QMetaObject::invokeMethod(this, [this, generation] { runEnded(generation); }, Qt::QueuedConnection);
  });
  return true;
}

void TFModbusProbe::Cancel_Probe() {
  // The method returns at once when idle, so closing an idle window emits no probeFinished.
  if (!run_) return;
  run_->cancel();
  // The window is done with the run at once; what the worker still reports is dropped.
  ++generation_;
  run_.reset();
  // Requests the run never reached are shown as Cancelled.
  for (probe::ProbeResult& r : results_)
    if (r.verdict == probe::Verdict::NotRun) r.verdict = probe::Verdict::Cancelled;
  setRunning(false);
  showResults();
  emit probeFinished();
}

void TFModbusProbe::resultArrived(unsigned generation, std::size_t index, const probe::ProbeResult& result) {
  // Stale or out-of-range reports are dropped. For example, cancelling at generation 3 makes
  // generation_ 4, and late reports tagged 3 are ignored.
  if (generation != generation_ || index >= results_.size()) return;
  results_[index] = result;
  showResults();
}

void TFModbusProbe::runEnded(unsigned generation) {
  if (generation != generation_) return;
  run_.reset();
  // The worker's last act was posting this call, so the join waits only for the thread to return.
  joinWorker();
  setRunning(false);
  showResults();
  emit probeFinished();
}

void TFModbusProbe::showResults() {
  const int chosen = LB_Requests->currentRow();
  const QSignalBlocker quiet(LB_Requests);
  LB_Requests->clear();
  for (std::size_t i = 0; i < plan_.requests.size(); ++i) {
    const probe::ProbeRequest& r = plan_.requests[i];
    // When results_ is shorter, a default result is used. The const reference keeps that temporary
    // alive for the loop body.
    const probe::ProbeResult& result = i < results_.size() ? results_[i] : probe::ProbeResult{};
    QString text = qs(probe::request_source_text(app_.texts, r));
    // A request not yet run shows only its source.
    if (result.verdict != probe::Verdict::NotRun)
      text += QStringLiteral(" - ") + qs(probe::verdict_text(app_.texts, result, runOptions_));
    auto* item = new QListWidgetItem(text, LB_Requests);
    item->setToolTip(text);
    item->setForeground(verdict_pen(result.verdict));
    item->setData(kIndexRole, static_cast<int>(i));
  }
  const probe::ProbeCounts counts = probe::count_results(results_);
  // With no requests the summary stays blank.
  L_Summary->setText(plan_.requests.empty() ? QString() : qs(probe::counts_text(app_.texts, counts)));
  // The earlier row is kept if it still exists. Otherwise the first row is chosen, or -1 when the
  // list is empty.
  const int row = chosen >= 0 && chosen < LB_Requests->count() ? chosen : (LB_Requests->count() ? 0 : -1);
  LB_Requests->setCurrentRow(row);
  requestChosen(row);
}

void TFModbusProbe::requestChosen(int row) {
  if (row < 0 || row >= static_cast<int>(plan_.requests.size())) {
    E_Details->clear();
    view_->clearSelection();
    return;
  }
  const probe::ProbeRequest& r = plan_.requests[static_cast<std::size_t>(row)];
  // results_ always has one slot per request after Load_Project and Start_Probe, so a valid row is
  // also a valid index here.
  const probe::ProbeResult& result = results_[static_cast<std::size_t>(row)];
  E_Details->setPlainText(qs(probe::request_details(app_.texts, r, result, runOptions_)));
  view_->select(r.firstBit, r.lastBit);
  // The view scrolls to the byte that holds the first bit; bit 21 gives byte 2. A negative
  // firstBit scrolls nothing.
  if (r.firstBit >= 0) memoryArea_->showByte(static_cast<int>(r.firstBit / 8));
}

bool TFModbusProbe::saveReport(const QString& file, std::string* error) const {
  // The report uses runOptions_, the options of the last run.
  const std::string report = probe::report_text(app_.texts, plan_, results_, runOptions_);
  // On failure the reason is left in *error, and the method gives false.
  return write_file_atomic(utf8_path(ss(file)), report, error);
}

void TFModbusProbe::saveClicked() {
  const QString file = QFileDialog::getSaveFileName(
      this, qs(app_.text(kSaveReport)), {},
      qs(app_.text(kTextReports)) + QStringLiteral(";;") + qs(app_.text(kAllFiles)));
  // An empty name means the save dialog was cancelled.
  if (file.isEmpty()) return;
  std::string error;
  if (!saveReport(file, &error)) messageBoxes().error(this, qs(fill_text(app_.text(kNotSaved), {error})));
}

void TFModbusProbe::closeEvent(QCloseEvent* event) {
  // A closed window sends nothing further.
  Cancel_Probe();
  QDialog::closeEvent(event);
}

}  // namespace tq520
