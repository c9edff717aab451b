#include "gui/rules/TableTools.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

#include "core/exchange/Spreadsheet.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "gui/app/QtText.hpp"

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
};

const TextTable& builtin_texts() { return built_in_english_texts(); }

QString caption(const TextTable& texts, int index) { return qs(texts.text(index)); }

}  // namespace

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

QString with_csv_extension(const QString& file) {
  if (file.isEmpty() || !QFileInfo(file).suffix().isEmpty()) return file;
  return file.endsWith(QLatin1Char('.')) ? file + QStringLiteral("csv") : file + QStringLiteral(".csv");
}

TableToolsButton::TableToolsButton(QWidget* parent, TableToolActions actions)
    : QToolButton(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("Btn_Tables"));
  setFixedSize(110, 28);  // as the six buttons beside it
  setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(this);
  import_ = menu->addAction(QString());
  export_ = menu->addAction(QString());
  menu->addSeparator();
  checkAll_ = menu->addAction(QString());
  next_ = menu->addAction(QString());
  next_->setShortcut(QKeySequence(Qt::Key_F8));
  next_->setShortcutContext(Qt::WindowShortcut);
  parent->addAction(next_);  // F8 works without opening the menu
  setMenu(menu);
  connect(menu, &QMenu::aboutToShow, this, &TableToolsButton::retext);
  connect(import_, &QAction::triggered, this, &TableToolsButton::importClicked);
  connect(export_, &QAction::triggered, this, &TableToolsButton::exportClicked);
  if (actions_.checkAll) connect(checkAll_, &QAction::triggered, this, actions_.checkAll);
  if (actions_.nextProblem) connect(next_, &QAction::triggered, this, actions_.nextProblem);
  retext();
}

const TextTable& TableToolsButton::texts() const {
  return actions_.texts ? *actions_.texts : builtin_texts();
}

void TableToolsButton::retext() {
  const TextTable& t = texts();
  setText(caption(t, kTables));
  setToolTip(caption(t, kTablesHint));
  import_->setText(caption(t, kImportItem));
  export_->setText(caption(t, kExportItem));
  checkAll_->setText(caption(t, kCheckAll));
  next_->setText(caption(t, kNextProblem));
}

void TableToolsButton::showEvent(QShowEvent* event) {
  retext();  // the language may have changed since the last showing
  QToolButton::showEvent(event);
}

void TableToolsButton::importClicked() {
  QWidget* parent = parentWidget();
  const TextTable& t = texts();
  // Spreadsheets are offered where this build can read them.
  QString filters = caption(t, kCsvOrTextFiles) + QStringLiteral(";;") + caption(t, kAllFiles);
  if (rules::spreadsheet_reading_available()) filters = caption(t, kTableFiles) + QStringLiteral(";;") + filters;
  const QString file = QFileDialog::getOpenFileName(parent, caption(t, kImportTitle), {}, filters);
  if (file.isEmpty()) return;
  const ImportMode mode = ask_import_mode(parent, t);
  if (mode == ImportMode::Cancel || !actions_.importCsv) return;
  actions_.importCsv(file, mode == ImportMode::Append);
}

void TableToolsButton::exportClicked() {
  const TextTable& t = texts();
  const QString csv = caption(t, kCsvFiles), workbooks = caption(t, kWorkbooks);
  QFileDialog dialog(parentWidget(), caption(t, kExportTitle), {},
                     rules::spreadsheet_writing_available() ? csv + QStringLiteral(";;") + workbooks : csv);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The dialog adds the extension itself, so its question before overwriting a file
  // asks about the file that will be written.
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, workbooks](const QString& f) {
    dialog.setDefaultSuffix(f == workbooks ? QStringLiteral("xlsx") : QStringLiteral("csv"));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString file = with_csv_extension(dialog.selectedFiles().constFirst());
  if (!file.isEmpty() && actions_.exportCsv) actions_.exportCsv(file);
}

TableToolsButton* make_table_tools(QWidget* parent, TableToolActions actions) {
  return new TableToolsButton(parent, std::move(actions));
}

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

std::vector<std::string> import_report_lines(const rules::ImportResult& r,
                                             const TextTable& texts) {
  std::vector<std::string> lines;
  for (const rules::ImportProblem& p : r.problems) lines.push_back(rules::format_problem(p, texts));
  return lines;
}

bool read_table_text(QWidget* parent, const QString& file, rules::TableText& text) {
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
  if (!rules::write_table_file(utf8_path(ss(file)), rows, table, &error)) {
    messageBoxes().error(parent, qs(error));
    return false;
  }
  return true;
}

}  // namespace tq520
