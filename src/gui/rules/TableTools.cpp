/*
 * Builds the Tables menu button and the dialogs and report boxes around table import and export.
 * The menu items run a file dialog, remember its folder, ask add, replace or cancel and, for a
 * server import, the values dialog, then pass the chosen file to the callbacks held in
 * TableToolActions. Every caption is looked up by text index in the editor's TextTable, or in the
 * built-in English one, and retext() refreshes them. Problem reports list at most 40 lines and end
 * with how many more there were.
 */
#include "gui/rules/TableTools.hpp"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "core/exchange/Spreadsheet.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/TextUtil.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/widgets/FileFolders.hpp"

namespace tq520 {

namespace {

// Texts of the tools (text table indices).
enum : int {
  kTables = 3100,
  kTablesHint = 3101,
  kImportItem = 3102,
  kExportItem = 3103,
  kCheckAll = 3104,
  kNextProblem = 3105,
  kImportTitle = 3106,
  kExportTitle = 3107,
  kCsvOrTextFiles = 3108,
  kAllFiles = 3109,
  kCsvFiles = 3110,
  kImportQuestion = 3111,
  kAdd = 3112,
  kReplace = 3113,
  kCancel = 3114,
  kMore = 3115,
  kTableFiles = 3551,
  kWorkbooks = 3552,
  kProblems = 3123,
  kServerImportItem = 3530,
  kServerExportItem = 3531,
  kServerImportTitle = 3532,
  kServerExportTitle = 3533,
  kDeviceLists = 3534,
  kTtsCsvFiles = 3535,
  kTtsJsonFiles = 3536,
  kDiagTimeOutLabel = 3537,
  kFirstAddressLabel = 3538,
  kBadFirstAddress = 3540,
  kBadDiagTimeOut = 3541,
  kNotes = 3542,
  kOk = 3543,
  kCancelButton = 3544,
};

// The most lines show_report lists across problems and notes together; the rest are only counted
// in the closing kMore line.
constexpr std::size_t kShownLines = 40;

const TextTable& builtin_texts() { return built_in_english_texts(); }

QString caption(const TextTable& texts, int index) { return qs(texts.text(index)); }

}  // namespace

// The switch maps answer 0 to Append and 1 to Replace; any other answer gives Cancel, so an
// unexpected value never starts an import.
ImportMode ask_import_mode(QWidget* parent, const TextTable& texts) {
  const int answer = messageBoxes().choice(
      parent, caption(texts, kImportQuestion),
      {caption(texts, kAdd), caption(texts, kReplace), caption(texts, kCancel)}, 0, 2);
  switch (answer) {
    case 0: return ImportMode::Append;
    case 1: return ImportMode::Replace;
    default: return ImportMode::Cancel;
  }
}

// Two fields in a form: the Diag. TimeOut, empty at first, and the first device address, filled
// with eight digits and limited to eight characters to match the length values() demands.
ServerValuesDialog::ServerValuesDialog(QWidget* parent, const TextTable& texts)
    : QDialog(parent), texts_(texts) {
  setObjectName(QStringLiteral("TFServerValues"));
  setWindowTitle(caption(texts, kServerImportTitle));
  auto* form = new QFormLayout(this);
  diag_ = new QLineEdit(this);
  diag_->setObjectName(QStringLiteral("E_Diag_TimeOut"));
  first_ = new QLineEdit(QStringLiteral("00000001"), this);
  first_->setObjectName(QStringLiteral("E_First_Dev_Addr"));
  first_->setMaxLength(8);
  auto* diagLabel = new QLabel(caption(texts, kDiagTimeOutLabel), this);
  diagLabel->setWordWrap(true);
  auto* firstLabel = new QLabel(caption(texts, kFirstAddressLabel), this);
  firstLabel->setWordWrap(true);
  form->addRow(diagLabel, diag_);
  form->addRow(firstLabel, first_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(caption(texts, kOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(caption(texts, kCancelButton));
  // OK goes through the overridden accept(), which checks the fields first; Cancel rejects at
  // once.
  connect(buttons, &QDialogButtonBox::accepted, this, &ServerValuesDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

// Checks the TimeOut before the address, so when both are wrong only the TimeOut's failure is
// reported. failure may be null; it receives a text index (kBadDiagTimeOut or kBadFirstAddress)
// and is left alone on success.
std::optional<rules::ServerImportOptions> ServerValuesDialog::values(int* failure) const {
  rules::ServerImportOptions o;
  const std::string diag = ss(diag_->text());
  // A TimeOut that is blank after trimming leaves diagTimeOut at the default of
  // ServerImportOptions.
  if (!trim_view(diag).empty()) {
    const auto ms = parse_int64(diag);
    // Accepts 0 through 4294967295, the range of an unsigned 32-bit value; "-5" and "4294967296"
    // fail here.
    if (!ms || *ms < 0 || *ms > 4294967295LL) {
      if (failure) *failure = kBadDiagTimeOut;
      return std::nullopt;
    }
    o.diagTimeOut = *ms;
  }
  // The address must be exactly eight hex digits after trimming, in either case: "1A" fails on its
  // length, "0000001G" on its last digit.
  const std::string first(trim_view(ss(first_->text())));
  if (first.size() != 8 || first.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    if (failure) *failure = kBadFirstAddress;
    return std::nullopt;
  }
  // Eight hex digits fit in 32 bits, so the cast loses nothing: "0000001A" gives 26 and "FFFFFFFF"
  // gives 4294967295.
  o.firstDevAddr = static_cast<std::uint32_t>(std::stoul(first, nullptr, 16));
  return o;
}

// On bad input the dialog stays open: the message is the text whose index values() reported, and
// the focus moves to the field at fault.
void ServerValuesDialog::accept() {
  int failure = 0;
  if (!values(&failure)) {
    messageBoxes().error(this, caption(texts_, failure));
    (failure == kBadDiagTimeOut ? diag_ : first_)->setFocus();
    return;
  }
  QDialog::accept();
}

// Replaces options with the dialog's values but keeps the caller's append flag, which the dialog
// has no field for; false when the dialog is cancelled.
bool ask_server_values(QWidget* parent, const TextTable& texts, rules::ServerImportOptions& options) {
  ServerValuesDialog dialog(parent, texts);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The same check accept() ran before the dialog could close.
  const auto v = dialog.values();
  if (!v) return false;
  const bool append = options.append;
  options = *v;
  options.append = append;
  return true;
}

// The extension decides, in any case: "list.JSON" gives TtsJson and "list.csv" gives TtsCsv even
// under the JSON filter. Any other extension, or none, falls back to the filter, so "list.txt"
// with jsonFilter true gives TtsJson.
rules::ServerFormat server_export_format(const QString& file, bool jsonFilter) {
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix == QStringLiteral("json")) return rules::ServerFormat::TtsJson;
  if (suffix == QStringLiteral("csv")) return rules::ServerFormat::TtsCsv;
  return jsonFilter ? rules::ServerFormat::TtsJson : rules::ServerFormat::TtsCsv;
}

namespace {

// A report of problems, then notes, at most kShownLines of them; a warning when there
// is a problem, otherwise information.
template <typename Format>
void show_report(QWidget* parent, QString report, const std::vector<rules::ImportProblem>& problems,
                 const std::vector<rules::ImportProblem>& notes, const TextTable& texts, Format format) {
  // shown counts lines over both sections, so the notes get only what the problems leave of
  // kShownLines. With 35 problems and 10 notes: all 35 problems, the notes heading and 5 notes,
  // then kMore with 5.
  std::size_t shown = 0, total = problems.size() + notes.size();
  const auto section = [&](int heading, const std::vector<rules::ImportProblem>& items) {
    // A section with no items, or with no room left, adds no heading either.
    if (items.empty() || shown >= kShownLines) return;
    report += QStringLiteral("\n") + caption(texts, heading);
    for (const rules::ImportProblem& p : items) {
      if (shown >= kShownLines) break;
      report += QStringLiteral("\n") + qs(format(p));
      ++shown;
    }
  };
  section(kProblems, problems);
  section(kNotes, notes);
  // total - shown is the count of lines left out, put into the kMore text with QString::arg.
  if (total > shown)
    report += QStringLiteral("\n") + caption(texts, kMore).arg(static_cast<qulonglong>(total - shown));
  // Only problems make the box a warning; notes alone show as information.
  if (problems.empty()) messageBoxes().information(parent, report);
  else messageBoxes().warning(parent, report);
}

}  // namespace

// Problems of a server import are formatted against r.objects; the lambda holds r by reference and
// is only used during this call.
void show_server_report(QWidget* parent, const QString& title, const rules::ServerImportResult& r,
                        const TextTable& texts) {
  show_report(parent, title, r.problems, r.notes, texts,
              [&](const rules::ImportProblem& p) { return rules::format_server_problem(p, r.objects, texts); });
}

void show_server_export_report(QWidget* parent, const QString& title, const rules::ServerExportResult& r,
                               const TextTable& texts) {
  show_report(parent, title, r.problems, r.notes, texts,
              [&](const rules::ImportProblem& p) { return rules::format_export_problem(p, texts); });
}

// Adds ".csv" only when the name has no extension: "rules" gives "rules.csv", "rules." gives
// "rules.csv" without a second dot, and "rules.xlsx" or an empty name comes back unchanged.
QString with_csv_extension(const QString& file) {
  if (file.isEmpty() || !QFileInfo(file).suffix().isEmpty()) return file;
  return file.endsWith(QLatin1Char('.')) ? file + QStringLiteral("csv") : file + QStringLiteral(".csv");
}

// parent must not be null, since the F8 action is added to it. The server items exist only when at
// least one server callback is given, each enabled only when its own callback is; import_ and
// export_ always exist and check their callbacks when triggered.
TableToolsButton::TableToolsButton(QWidget* parent, TableToolActions actions)
    : QToolButton(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("Btn_Tables"));
  setFixedSize(110, 28);  // as the six buttons beside it
  setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(this);
  import_ = menu->addAction(QString());
  export_ = menu->addAction(QString());
  if (actions_.importServer || actions_.exportServer) {
    menu->addSeparator();
    importServer_ = menu->addAction(QString());
    exportServer_ = menu->addAction(QString());
    importServer_->setObjectName(QStringLiteral("Act_Import_Server"));
    exportServer_->setObjectName(QStringLiteral("Act_Export_Server"));
    importServer_->setEnabled(static_cast<bool>(actions_.importServer));
    exportServer_->setEnabled(static_cast<bool>(actions_.exportServer));
    connect(importServer_, &QAction::triggered, this, &TableToolsButton::importServerClicked);
    connect(exportServer_, &QAction::triggered, this, &TableToolsButton::exportServerClicked);
  }
  menu->addSeparator();
  checkAll_ = menu->addAction(QString());
  next_ = menu->addAction(QString());
  next_->setShortcut(QKeySequence(Qt::Key_F8));
  next_->setShortcutContext(Qt::WindowShortcut);
  parent->addAction(next_);  // F8 works without opening the menu
  setMenu(menu);
  // Captions are refreshed each time the menu opens, so a language change in the editor's
  // TextTable shows without an explicit retext().
  connect(menu, &QMenu::aboutToShow, this, &TableToolsButton::retext);
  connect(import_, &QAction::triggered, this, &TableToolsButton::importClicked);
  connect(export_, &QAction::triggered, this, &TableToolsButton::exportClicked);
  // Without a callback, Check all and Next problem stay in the menu but do nothing.
  if (actions_.checkAll) connect(checkAll_, &QAction::triggered, this, actions_.checkAll);
  if (actions_.nextProblem) connect(next_, &QAction::triggered, this, actions_.nextProblem);
  retext();
}

// actions_.texts is held as a pointer, so the table it names must outlive the button.
const TextTable& TableToolsButton::texts() const {
  return actions_.texts ? *actions_.texts : builtin_texts();
}

void TableToolsButton::retext() {
  const TextTable& t = texts();
  setText(caption(t, kTables));
  setToolTip(caption(t, kTablesHint));
  import_->setText(caption(t, kImportItem));
  export_->setText(caption(t, kExportItem));
  // The server items are null when the constructor made none, hence the checks.
  if (importServer_) importServer_->setText(caption(t, kServerImportItem));
  if (exportServer_) exportServer_->setText(caption(t, kServerExportItem));
  checkAll_->setText(caption(t, kCheckAll));
  next_->setText(caption(t, kNextProblem));
}

void TableToolsButton::showEvent(QShowEvent* event) {
  retext();  // the language may have changed since the last showing
  QToolButton::showEvent(event);
}

// Order: choose the file, remember its folder, then ask how to join; the folder is remembered even
// when the question is cancelled. The callback gets append true for Add and false for Replace.
void TableToolsButton::importClicked() {
  QWidget* parent = parentWidget();
  const TextTable& t = texts();
  // Spreadsheets are offered where this build can read them.
  QString filters = caption(t, kCsvOrTextFiles) + QStringLiteral(";;") + caption(t, kAllFiles);
  // Placed first, the table-files filter is the one the dialog starts with.
  if (rules::spreadsheet_reading_available()) filters = caption(t, kTableFiles) + QStringLiteral(";;") + filters;
  const QString file =
      QFileDialog::getOpenFileName(parent, caption(t, kImportTitle), last_folder(FileKind::Table), filters);
  if (file.isEmpty()) return;
  remember_folder(FileKind::Table, file);
  const ImportMode mode = ask_import_mode(parent, t);
  if (mode == ImportMode::Cancel || !actions_.importCsv) return;
  actions_.importCsv(file, mode == ImportMode::Append);
}

void TableToolsButton::exportClicked() {
  const TextTable& t = texts();
  const QString csv = caption(t, kCsvFiles), workbooks = caption(t, kWorkbooks);
  // The workbook filter is offered only where spreadsheets can be written.
  QFileDialog dialog(parentWidget(), caption(t, kExportTitle), last_folder(FileKind::Table),
                     rules::spreadsheet_writing_available() ? csv + QStringLiteral(";;") + workbooks : csv);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The dialog adds the extension itself, so its question before overwriting a file
  // asks about the file that will be written.
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  // Switching filters switches the default suffix, so a bare name gets .xlsx under the workbook
  // filter and .csv under the other.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, workbooks](const QString& f) {
    dialog.setDefaultSuffix(f == workbooks ? QStringLiteral("xlsx") : QStringLiteral("csv"));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // with_csv_extension still covers a name that comes back without an extension.
  const QString file = with_csv_extension(dialog.selectedFiles().constFirst());
  remember_folder(FileKind::Table, file);
  if (!file.isEmpty() && actions_.exportCsv) actions_.exportCsv(file);
}

// Runs file, folder, the add-or-replace question, then the server values dialog with append
// already set; a cancel at any step ends without calling importServer.
void TableToolsButton::importServerClicked() {
  QWidget* parent = parentWidget();
  const TextTable& t = texts();
  const QString file = QFileDialog::getOpenFileName(
      parent, caption(t, kServerImportTitle), last_folder(FileKind::DeviceList),
      caption(t, kDeviceLists) + QStringLiteral(";;") + caption(t, kAllFiles));
  if (file.isEmpty()) return;
  remember_folder(FileKind::DeviceList, file);
  const ImportMode mode = ask_import_mode(parent, t);
  if (mode == ImportMode::Cancel || !actions_.importServer) return;
  rules::ServerImportOptions options;
  options.append = mode == ImportMode::Append;
  if (!ask_server_values(parent, t, options)) return;
  actions_.importServer(file, options);
}

void TableToolsButton::exportServerClicked() {
  const TextTable& t = texts();
  const QString csvFilter = caption(t, kTtsCsvFiles), jsonFilter = caption(t, kTtsJsonFiles);
  QFileDialog dialog(parentWidget(), caption(t, kServerExportTitle), last_folder(FileKind::DeviceList),
                     csvFilter + QStringLiteral(";;") + jsonFilter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  // The extension follows the chosen form, so a name without one gets the right one.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, jsonFilter](const QString& f) {
    dialog.setDefaultSuffix(f == jsonFilter ? QStringLiteral("json") : QStringLiteral("csv"));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // No extension is added here; server_export_format takes the format from the extension and falls
  // back to the chosen filter.
  const QString file = dialog.selectedFiles().constFirst();
  remember_folder(FileKind::DeviceList, file);
  const bool json = dialog.selectedNameFilter() == jsonFilter;
  if (!file.isEmpty() && actions_.exportServer) actions_.exportServer(file, server_export_format(file, json));
}

// The button has parent as its Qt parent, which then owns it.
TableToolsButton* make_table_tools(QWidget* parent, TableToolActions actions) {
  return new TableToolsButton(parent, std::move(actions));
}

// Lists at most 40 lines under the title, then kMore with the count left out: 45 lines show 40 and
// a count of 5. Always a warning; a null texts uses the built-in English captions.
void show_problem_report(QWidget* parent, const QString& title, const std::vector<std::string>& lines,
                         const TextTable* texts) {
  constexpr std::size_t kShown = 40;
  QString report = title;
  for (std::size_t i = 0; i < lines.size() && i < kShown; ++i) report += QStringLiteral("\n") + qs(lines[i]);
  if (lines.size() > kShown)
    report += QStringLiteral("\n") + caption(texts ? *texts : builtin_texts(), kMore)
                                         .arg(static_cast<qulonglong>(lines.size() - kShown));
  messageBoxes().warning(parent, report);
}

// One formatted line for each problem, in order; the result's notes are not listed.
std::vector<std::string> import_report_lines(const rules::ImportResult& r,
                                             const TextTable& texts) {
  std::vector<std::string> lines;
  for (const rules::ImportProblem& p : r.problems) lines.push_back(rules::format_problem(p, texts));
  return lines;
}

bool read_table_text(QWidget* parent, const QString& file, rules::TableText& text) {
  // text is overwritten by the read even when it fails; its error then holds the message shown.
  text = rules::read_table_file(utf8_path(ss(file)));
  if (!text.ok()) {
    messageBoxes().error(parent, qs(text.error));
    return false;
  }
  return true;
}

bool write_table_file(QWidget* parent, const QString& file, const rules::TextRows& rows,
                      rules::CsvTable table) {
  std::string error;
  // The message shown is the error text write_table_file fills in.
  if (!rules::write_table_file(utf8_path(ss(file)), rows, table, &error)) {
    messageBoxes().error(parent, qs(error));
    return false;
  }
  return true;
}

}  // namespace tq520
