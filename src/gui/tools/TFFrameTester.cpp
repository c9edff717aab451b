/*
 * Tests captured frames against the open configuration and shows the result of each. Load_Project
 * reads the tester project and the data map. Test_Frames parses the input box and traces every
 * frame through a FrameRun built from project_, the FCnt high value and memory_; showResults then
 * fills the list and the summary, and frameChosen shows one result's details and outlines the
 * bytes it wrote. A log file goes through openLog, which checks the file, and runLog, which traces
 * on a worker thread while this thread polls a progress dialog. While the input still holds
 * logNote_, testing again reads the file named by logFile_ rather than the box.
 */
#include "gui/tools/TFFrameTester.hpp"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QEventLoop>
#include <QFileDialog>
#include <QProgressDialog>
#include <QTimer>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/app/AppState.hpp"
#include "core/text/Message.hpp"
#include "core/frames/FrameText.hpp"
#include "core/util/FileUtil.hpp"
#include "gui/widgets/AppLook.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/tools/DataMapView.hpp"
#include "gui/tools/ToolParts.hpp"
#include "gui/widgets/DialogPlacement.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "gui/widgets/FileFolders.hpp"

namespace tq520 {

namespace fs = std::filesystem;

namespace {

// Message numbers given to app_.text and fill_text for this window's words.
constexpr int kTitle = 3400, kSubtitle = 3401, kPaste = 3442, kOpenLog = 3443, kTest = 3444,
              kMemoryFile = 3445, kClose = 3446, kFCntHigh = 3447, kLogUnreadable = 3450,
              kMemoryUnreadable = 3451, kLogFiles = 3452, kAllFiles = 3453, kEndNode = 3454,
              kMemoryCaption = 3457, kProjectUnreadable = 3458, kMemoryFiles = 3460,
              kFrameWord = 3469, kFromSavedFiles = 3470, kNotText = 3672, kTooLarge = 3674, kReading = 3675,
              kListed = 3676, kCancelButton = 3544;

// The largest log whose text goes into the input box.
constexpr std::uint64_t kShownLogBytes = 1 << 20;

// Each item's data holds its index into results_. The list is filled in order, so the index
// matches the row.
constexpr int kResultRole = Qt::UserRole;

// Green for a good frame, red otherwise. The red is the same as the summary's error colour.
QColor verdict_colour(const frames::FrameResult& r) {
  return r.good() ? QColor(0, 110, 40) : QColor(190, 20, 20);
}

}  // namespace

TFFrameTester::TFFrameTester(AppState& app, QWidget* parent) : QDialog(parent), app_(app) {
  setObjectName(QStringLiteral("TFFrameTester"));
  applyWindowLook(this);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  centreAtEveryShowing(this);
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

  L_Input = new QLabel(this);
  L_Input->setObjectName(QStringLiteral("L_Input"));
  E_Frames = new QPlainTextEdit(this);
  E_Frames->setObjectName(QStringLiteral("E_Frames"));
  E_Frames->setFont(fixed);
  E_Frames->setLineWrapMode(QPlainTextEdit::NoWrap);
  Btn_Open_Log = new QPushButton(this);
  Btn_Open_Log->setObjectName(QStringLiteral("Btn_Open_Log"));
  Btn_Memory = new QPushButton(this);
  Btn_Memory->setObjectName(QStringLiteral("Btn_Memory"));
  L_FCnt_High = new QLabel(this);
  L_FCnt_High->setObjectName(QStringLiteral("L_FCnt_High"));
  E_FCnt_High = new QSpinBox(this);
  E_FCnt_High->setObjectName(QStringLiteral("E_FCnt_High"));
  // The value goes to FrameRun as a std::uint32_t. This range keeps it within 16 bits.
  E_FCnt_High->setRange(0, 65535);
  Btn_Test = new QPushButton(this);
  Btn_Test->setObjectName(QStringLiteral("Btn_Test"));
  Btn_Test->setDefault(true);
  L_Summary = new QLabel(this);
  L_Summary->setObjectName(QStringLiteral("L_Summary"));
  L_Summary->setWordWrap(true);
  LB_Frames = makeVerdictList(this, QStringLiteral("LB_Frames"));
  LB_Frames->setMinimumWidth(300);
  E_Details = makeDetailsBox(this);
  L_Memory = makeMemoryCaption(this);
  view_ = new DataMapView(this);
  L_Source = makeSourceLabel(this);
  Btn_Close = new QPushButton(this);
  Btn_Close->setObjectName(QStringLiteral("Btn_Close"));

  auto* controls = new QHBoxLayout;
  controls->addWidget(Btn_Open_Log);
  controls->addWidget(Btn_Memory);
  controls->addStretch(1);
  controls->addWidget(L_FCnt_High);
  controls->addWidget(E_FCnt_High);
  controls->addWidget(Btn_Test);
  auto* left = new QVBoxLayout;
  left->addWidget(L_Input);
  left->addWidget(E_Frames, 1);
  left->addLayout(controls);
  left->addWidget(L_Summary);
  left->addWidget(LB_Frames, 1);
  left->addWidget(E_Details, 2);
  memoryArea_ = new DataMapArea(view_, this);
  auto* right = new QVBoxLayout;
  right->addWidget(L_Memory);
  right->addWidget(memoryArea_, 1);
  auto* middle = new QHBoxLayout;
  middle->addLayout(left, 1);
  middle->addLayout(right, 0);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(L_Source, 1);
  bottom->addWidget(Btn_Close);
  auto* all = new QVBoxLayout(this);
  all->addLayout(middle, 1);
  all->addLayout(bottom);

  connect(Btn_Test, &QPushButton::clicked, this, &TFFrameTester::Test_Frames);
  connect(Btn_Open_Log, &QPushButton::clicked, this, &TFFrameTester::openLogClicked);
  connect(Btn_Memory, &QPushButton::clicked, this, &TFFrameTester::openMemoryClicked);
  connect(Btn_Close, &QPushButton::clicked, this, &QDialog::close);
  connect(LB_Frames, &QListWidget::currentRowChanged, this, &TFFrameTester::frameChosen);
  // The window is not visible yet, so Set_Lang only sets the words and runs no test.
  Set_Lang();
  // The width is the picture's width plus 560 for the left column, and the height is at least 720.
  // A hint of 400x300 gives 960x720, because 300+260=560 is under 720.
  resize(view_->sizeHint().width() + 560, std::max(view_->sizeHint().height() + 260, 720));
}

void TFFrameTester::Set_Lang() {
  setWindowTitle(app_.projectOpen() ? qs(app_.text(kTitle)) + QStringLiteral(" - ") +
                                          qs(app_.settings.projectName)
                                    : qs(app_.text(kTitle)));
  setToolTip({});
  L_Input->setText(qs(app_.text(kPaste)));
  L_Input->setToolTip(qs(app_.text(kSubtitle)));
  Btn_Open_Log->setText(qs(app_.text(kOpenLog)));
  Btn_Memory->setText(qs(app_.text(kMemoryFile)));
  L_FCnt_High->setText(qs(app_.text(kFCntHigh)));
  Btn_Test->setText(qs(app_.text(kTest)));
  L_Memory->setText(qs(app_.text(kMemoryCaption)));
  L_Source->setText(qs(app_.text(kFromSavedFiles)));
  Btn_Close->setText(qs(app_.text(kClose)));
  // The verdicts and details are words of the language too.
  if (isVisible()) Test_Frames();
}

// All three are reset first. With no open configuration, or when reading fails, the tester
// therefore runs with an empty project and an empty map.
void TFFrameTester::Load_Project() {
  project_ = {};
  projectError_.clear();
  map_ = {};
  if (app_.projectOpen()) {
    const frames::LoadedTesterProject loaded = frames::load_tester_project(app_.projectDir);
    // An end-node project takes precedence over a read error. In both cases project_ stays empty,
    // and projectError_ replaces the summary text.
    if (loaded.endNode)
      projectError_ = qs(app_.text(kEndNode));
    else if (!loaded.error.empty())
      projectError_ = qs(fill_text(app_.text(kProjectUnreadable), {loaded.error}));
    else
      project_ = loaded.project;
    // The map is read on its own, whatever happened to the tester project. On a map error the
    // picture stays empty.
    flow::ProjectMap map = flow::map_project(app_.projectDir);
    if (map.error.empty()) map_ = std::move(map.map);
  }
  Set_Lang();
  // The view keeps pointers to map_ and app_.texts. map_ is assigned in place, so the pointer
  // stays valid across later loads.
  view_->setMap(&map_, &app_.texts);
  Test_Frames();
}

void TFFrameTester::Test_Frames() {
  // Only while the box holds exactly the note is the named log traced again. Any edit to the note
  // falls back to parsing the box as frames.
  if (!logFile_.isEmpty() && E_Frames->toPlainText() == logNote_) {
    std::error_code ec;
    // The size only drives the progress bar. On an error it is 0, and the bar stays at 0.
    const std::uintmax_t size = fs::file_size(utf8_path(ss(logFile_)), ec);
    runLog(logFile_, ec ? 0 : size);
    return;
  }
  // From here on the box itself is the input, so a later note-like text does not reread a file.
  logFile_.clear();
  const std::vector<frames::InputFrame> input = frames::read_frame_input(ss(E_Frames->toPlainText()));
  frames::FrameRun run(project_, static_cast<std::uint32_t>(E_FCnt_High->value()), memory_);
  results_ = run.traceAll(input);
  std::size_t good = 0;
  for (const frames::FrameResult& r : results_) good += r.good() ? 1 : 0;
  showResults(results_.size(), good);
}

bool TFFrameTester::runLog(const QString& file, std::uint64_t size) {
  std::ifstream in(utf8_path(ss(file)), std::ios::binary);
  // Nothing has been traced yet, so results_ and the list keep their earlier contents.
  if (!in) {
    messageBoxes().error(this, qs(fill_text(app_.text(kLogUnreadable), {ss(file)})));
    return false;
  }
  // The worker reads and traces; this thread shows its progress and takes Cancel. The
  // list keeps the first kListedFrames results, the counts take every frame.
  std::vector<frames::FrameResult> kept;
  std::size_t total = 0, good = 0;
  // Only done, cancel and finished are read across threads while the worker runs. kept, total and
  // good are read only after the join.
  std::atomic<std::uint64_t> done{0};
  std::atomic<bool> cancel{false}, finished{false};
  // The worker's own copy: the main window may load the project again meanwhile.
  const frames::TesterProject project = project_;
  frames::FrameRun run(project, static_cast<std::uint32_t>(E_FCnt_High->value()), memory_);
  // The lambda captures locals by reference. That is why the join below must come before any
  // return.
  std::thread worker([&] {
    frames::FrameLogReader reader(in);
    std::vector<frames::InputFrame> input;
    // Cancel is checked between the reader's chunks, so stopping waits for the chunk in hand.
    while (!cancel && reader.next(input)) {
      for (const frames::InputFrame& f : input) {
        frames::FrameResult r = run.trace(f);
        ++total;
        good += r.good() ? 1 : 0;
        if (kept.size() < kListedFrames) kept.push_back(std::move(r));
      }
      input.clear();
      // done feeds the progress label and bar on the main thread.
      done = reader.bytesRead();
    }
    finished = true;
  });
  {
    // Rounds bytes to the nearest MiB. For example, 1,572,864 bytes gives (1572864+524288)>>20 =
    // 2.
    const auto mb = [](std::uint64_t bytes) { return std::to_string((bytes + (1 << 19)) >> 20); };
    // The bar counts per mille of the file's size, from 0 to 1000.
    QProgressDialog progress(qs(fill_text(app_.text(kReading), {"0", mb(size)})), qs(app_.text(kCancelButton)), 0,
                             1000, this);
    progress.setObjectName(QStringLiteral("Progress_Log"));
    progress.setWindowModality(Qt::WindowModal);
    // A log traced in under 400 ms never shows the dialog.
    progress.setMinimumDuration(400);
    QEventLoop wait;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, &wait, [&] {
      if (progress.wasCanceled()) cancel = true;  // Cancel, Escape or the close box
      if (finished) return wait.quit();
      const std::uint64_t at = done;
      // Per mille of bytes read, capped at 999 so the bar never reaches its maximum while reading.
      // Reaching the maximum would make QProgressDialog reset or close itself. For example, 3 MiB
      // read of 4 MiB gives 750.
      progress.setValue(size ? static_cast<int>(std::min<std::uint64_t>(at * 1000 / size, 999)) : 0);
      progress.setLabelText(qs(fill_text(app_.text(kReading), {mb(at), mb(size)})));
    });
    // The canceled signal sets the flag at once, without waiting for the next 50 ms poll.
    connect(&progress, &QProgressDialog::canceled, &wait, [&] { cancel = true; });
    poll.start();
    // When the worker has already finished, the loop is not entered at all.
    if (!finished) wait.exec();
  }
  // The join also happens after Cancel, because the worker refers to this function's locals.
  worker.join();
  // A cancelled run leaves results_ and the list as they were, even if the worker had already read
  // everything.
  if (cancel) return false;
  results_ = std::move(kept);
  showResults(total, good);
  return true;
}

void TFFrameTester::showResults(std::size_t frames, std::size_t good) {
  // The chosen row is remembered so it survives the rebuild.
  const int chosen = LB_Frames->currentRow();
  // No currentRowChanged signals fire while the list is cleared and refilled; frameChosen is
  // called once at the end instead.
  const QSignalBlocker quiet(LB_Frames);
  LB_Frames->clear();
  for (std::size_t i = 0; i < results_.size(); ++i) {
    const frames::FrameResult& r = results_[i];
    // Frames are numbered from 1.
    QString text = qs(app_.text(kFrameWord)) + QStringLiteral(" %1").arg(i + 1);
    // The message type and device are added only for a frame that was read and traced without a
    // fault.
    if (r.inputFault == frames::InputFault::None && r.fault == frames::FrameFault::None) {
      text += QStringLiteral(": ") + qs(frames::mtype_text(app_.texts, r.frame.mtype));
      if (r.device) text += QStringLiteral(", ") + qs(frames::device_text(app_.texts, project_, r.device));
    }
    text += QStringLiteral(" - ") + qs(frames::verdict_text(app_.texts, project_, r));
    auto* item = new QListWidgetItem(text, LB_Frames);
    item->setToolTip(text);
    item->setForeground(verdict_colour(r));
    item->setData(kResultRole, static_cast<int>(i));
  }
  {
    QPalette p = L_Summary->palette();
    p.setColor(QPalette::WindowText, projectError_.isEmpty() ? QColor(32, 32, 32) : QColor(190, 20, 20));
    L_Summary->setPalette(p);
  }
  std::string summary = frames::run_summary(app_.texts, frames, good);
  // For example, 250000 frames with 100000 kept adds the note that 100000 are listed.
  if (frames > results_.size())
    summary += " " + fill_text(app_.text(kListed), {std::to_string(results_.size())});
  L_Summary->setText(projectError_.isEmpty() ? qs(summary) : projectError_);
  // The earlier row is kept if it still exists. Otherwise the first row is chosen, or -1 when the
  // list is empty.
  const int row = chosen >= 0 && chosen < LB_Frames->count() ? chosen : (LB_Frames->count() ? 0 : -1);
  LB_Frames->setCurrentRow(row);
  frameChosen(row);
}

void TFFrameTester::frameChosen(int row) {
  // Row -1 (an empty list) and any row past results_ clear the details and the outline.
  if (row < 0 || row >= static_cast<int>(results_.size())) {
    E_Details->clear();
    view_->clearSelection();
    return;
  }
  const frames::FrameResult& r = results_[static_cast<std::size_t>(row)];
  E_Details->setPlainText(qs(frames::frame_details(app_.texts, project_, r)));
  std::vector<std::pair<int, int>> ranges;
  for (const frames::Write& w : r.writes)
    ranges.emplace_back(w.position, w.position + static_cast<int>(w.bytes.size()) - 1);
  view_->selectBytes(ranges);
  // The first bytes written are brought into view when the picture scrolls.
  if (!ranges.empty()) memoryArea_->showByte(ranges.front().first);
}

bool TFFrameTester::openLog(const QString& file) {
  const fs::path path = utf8_path(ss(file));
  // Shows the unreadable-log message, with the reason after a colon when there is one, and gives
  // false.
  const auto refuse = [&](const std::string& why) {
    messageBoxes().error(this, qs(fill_text(app_.text(kLogUnreadable), {ss(file) + (why.empty() ? "" : ": " + why)})));
    return false;
  };
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  // A failed file_size supplies its own message. A file that merely failed to open gives no
  // reason.
  if (ec || !in) return refuse(ec ? ec.message() : std::string());
  // The size is checked before any byte is read.
  if (size > kMaxLogBytes) return refuse(app_.text(kTooLarge));
  std::string head(frames::kLogTextProbe, '\0');
  // The head is cut to the bytes actually read, so a file shorter than the probe is judged on what
  // it has.
  head.resize(static_cast<std::size_t>(in.read(head.data(), static_cast<std::streamsize>(head.size())).gcount()));
  if (!frames::looks_like_text(head)) return refuse(app_.text(kNotText));
  // The whole log is traced before the input changes. On cancel or failure the input stays as it
  // was.
  if (!runLog(file, size)) return false;
  // A small log goes into the input as it is, to be edited and tested again; a larger
  // one is named there, and testing again reads the file again.
  if (size <= kShownLogBytes) {
    // If the whole-file read fails, the code falls through to naming the file in the note.
    if (const auto bytes = read_whole_file(path)) {
      logFile_.clear();
      // The new text is set without emitting the editor's signals.
      const QSignalBlocker quiet(E_Frames);
      E_Frames->setPlainText(qs(*bytes));
      return true;
    }
  }
  // The note is the path after "# ". Test_Frames compares the whole box with it.
  logNote_ = QStringLiteral("# ") + file;
  logFile_ = file;
  const QSignalBlocker quiet(E_Frames);
  E_Frames->setPlainText(logNote_);
  return true;
}

bool TFFrameTester::openMemory(const QString& file) {
  std::optional<frames::Memory> memory;
  // The optional stays empty when either the read or the parse fails.
  if (const auto bytes = read_whole_file(utf8_path(ss(file)))) memory = frames::parse_memory_text(*bytes);
  if (!memory) {
    messageBoxes().error(this, qs(fill_text(app_.text(kMemoryUnreadable), {ss(file)})));
    return false;
  }
  // On failure memory_ was left unchanged; on success the new memory takes effect in a retest at
  // once.
  memory_ = memory;
  Test_Frames();
  return true;
}

void TFFrameTester::openLogClicked() {
  const QString file = QFileDialog::getOpenFileName(
      this, qs(app_.text(kOpenLog)), last_folder(FileKind::FrameLog),
      qs(app_.text(kLogFiles)) + QStringLiteral(";;") + qs(app_.text(kAllFiles)));
  remember_folder(FileKind::FrameLog, file);
  // A cancelled file dialog gives an empty name, and then nothing is opened.
  if (!file.isEmpty()) openLog(file);
}

void TFFrameTester::openMemoryClicked() {
  const QString file = QFileDialog::getOpenFileName(
      this, qs(app_.text(kMemoryFile)), last_folder(FileKind::MemoryFile),
      qs(app_.text(kMemoryFiles)) + QStringLiteral(";;") + qs(app_.text(kAllFiles)));
  remember_folder(FileKind::MemoryFile, file);
  if (!file.isEmpty()) openMemory(file);
}

}  // namespace tq520
