#include "gui/rules/TFModbus_TCP_Master_Set_Access.hpp"

#include <QHBoxLayout>
#include <algorithm>
#include <QToolButton>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <set>

#include "core/text/Message.hpp"
#include "core/flow/MapText.hpp"
#include "core/params/ParGen.hpp"
#include "core/util/FileUtil.hpp"
#include "gui/widgets/AppLook.hpp"
#include "gui/widgets/DialogPlacement.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/widgets/TitleBand.hpp"
#include "gui/rules/GridModel.hpp"
#include "gui/rules/GridView.hpp"
#include "gui/rules/EditorSupport.hpp"
#include "gui/rules/TableTools.hpp"

namespace tq520 {

namespace {

constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 8;
constexpr int kButtonPanelHeight = 40;
constexpr int kTextDeleteQuestion = 1861;

}  // namespace

TFModbus_TCP_Master_Set_Access::TFModbus_TCP_Master_Set_Access(AppState& app, QWidget* parent)
    : QDialog(parent), app_(app) {
  setObjectName(QStringLiteral("TFModbus_TCP_Master_Set_Access"));
  // Resizable, maximisable and minimisable (only the LoRaWAN editor refuses minimising).
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  applyWindowLook(this);
  centreAtEveryShowing(this);
  resize(kClientWidth, kClientHeight);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  P_Title = new TitleBand(this);
  top->addWidget(P_Title);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  readModel_ = new GridModel(app_.texts, this);
  writeModel_ = new GridModel(app_.texts, this);
  readModel_->bind(&tables_.read);
  writeModel_->bind(&tables_.write);
  const auto makeTab = [this](const char* tabName, const char* gridName, GridModel* model,
                              GridView*& view) {
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QString::fromLatin1(tabName));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    view = new GridView(page);
    view->setObjectName(QString::fromLatin1(gridName));
    view->setGridModel(model);
    view->setRowSelectByNColumn(true);
    view->setAutoSizeOption([this] { return app_.settings.doubleClickAutoSize; });
    l->addWidget(view);
    PageControl1->addTab(page, QString());
    return page;
  };
  TS_Modbus_Read = makeTab("TS_Modbus_Read", "ACG_Modbus_Read", readModel_, ACG_Modbus_Read);
  TS_Modbus_Write = makeTab("TS_Modbus_Write", "ACG_Modbus_Write", writeModel_, ACG_Modbus_Write);
  ACG_Modbus_Write->setEnterJumpOption([this] { return app_.settings.enableJumpFieldTables; });
  top->addWidget(PageControl1, 1);

  P_Button = new QWidget(this);
  P_Button->setObjectName(QStringLiteral("P_Button"));
  P_Button->setFixedHeight(kButtonPanelHeight);
  P_Button->setStyleSheet(QStringLiteral("QPushButton:hover { background-color: yellow; }"
                                         "QPushButton:pressed { background-color: #FF8000; }"));
  auto* buttons = new QHBoxLayout(P_Button);
  buttons->setContentsMargins(kButtonGap, 6, kButtonGap, 6);
  buttons->setSpacing(kButtonGap);
  const auto button = [&](const char* name, void (TFModbus_TCP_Master_Set_Access::*slot)()) {
    auto* b = new QPushButton(P_Button);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(kButtonWidth, kButtonHeight);
    b->setAutoDefault(false);  // Enter belongs to the tables, never to a button
    b->setDefault(false);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  Btn_OK = button("Btn_OK", &TFModbus_TCP_Master_Set_Access::Btn_OKClick);
  Btn_Cancel = button("Btn_Cancel", &QDialog::reject);
  Btn_DelRow = button("Btn_DelRow", &TFModbus_TCP_Master_Set_Access::Btn_DelRowClick);
  Btn_InsRow = button("Btn_InsRow", &TFModbus_TCP_Master_Set_Access::Btn_InsRowClick);
  Btn_CopyRow = button("Btn_CopyRow", &TFModbus_TCP_Master_Set_Access::Btn_CopyRowClick);
  Btn_PasteRow = button("Btn_PasteRow", &TFModbus_TCP_Master_Set_Access::Btn_PasteRowClick);
  buttons->addStretch(1);
  buttons->addWidget(make_table_tools(
      this, {[this](const QString& f, bool append) { importCsv(f, append); },
             [this](const QString& f) { exportCsv(f); }, [this] { checkAll(); },
             [this] { nextProblem(); }, &app_.texts, {}, {}}));
  top->addWidget(P_Button);

  // One undo history for both tables, begun anew at every showing.
  for (GridModel* m : {readModel_, writeModel_}) {
    m->setUndoStack(&undo_);
    connect(m, &GridModel::cellsEdited, this, [this] { refreshProblems(); });
  }

  Set_Lang();
}

TFModbus_TCP_Master_Set_Access::~TFModbus_TCP_Master_Set_Access() {
  // The views go before the tables they show.
  readModel_->bind(nullptr);
  writeModel_->bind(nullptr);
}

void TFModbus_TCP_Master_Set_Access::Set_Lang() {
  const auto t = [this](int i) { return qs(app_.text(i)); };
  setWindowTitle(t(1800));
  P_Title->setDescription(t(1801));
  Btn_OK->setText(t(1802));
  Btn_Cancel->setText(t(1803));
  Btn_DelRow->setText(t(1804));
  Btn_InsRow->setText(t(1805));
  Btn_CopyRow->setText(t(3203));
  Btn_PasteRow->setText(t(3204));
  Btn_OK->setToolTip(t(1863));
  Btn_Cancel->setToolTip(t(1864));
  Btn_DelRow->setToolTip(t(1865));
  Btn_InsRow->setToolTip(t(1866));
  Btn_CopyRow->setToolTip(t(1867));
  Btn_PasteRow->setToolTip(t(1868));
  PageControl1->setTabText(ReadTab, t(1806));
  PageControl1->setTabText(WriteTab, t(1807));
  // Column titles and hints are read from the text table by the models.
  readModel_->retext();
  writeModel_->retext();
}

void TFModbus_TCP_Master_Set_Access::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFModbus_TCP_Master_Set_Access::FormShow() {
  PageControl1->setTabVisible(WriteTab, true);
  const ModbusLoad r = load_modbus_set_access(app_.files.modbusTCPMSetAccess(), tables_);
  damaged_ = !r.ok && !r.missing;
  readModel_->reload();
  writeModel_->reload();
  PageControl1->setCurrentIndex(ReadTab);
  for (GridView* v : {ACG_Modbus_Read, ACG_Modbus_Write}) {
    v->clearSelection();
    v->setCurrentPos({1, 1});
    v->scrollToTop();
  }
  copied_.clear();
  // The keys of the table (paste, undo, find) work at once, without a click first.
  ACG_Modbus_Read->setFocus(Qt::OtherFocusReason);
  undo_.clear();
  problems_.clear();
  conflicts_.clear();
  savedLoRaWAN_.clear();
  marking_ = false;
  nextProblem_ = 0;
  for (GridModel* m : {readModel_, writeModel_}) m->setProblems({});
  // What Cancel compares with: a close asks before dropping anything that differs.
  shown_ = tables_;
  if (damaged_) messageBoxes().error(this, damaged_file_message(app_.texts, r.error, app_.files.modbusTCPMSetAccess()));
}

bool TFModbus_TCP_Master_Set_Access::changed() const {
  return !same_contents(tables_.read, shown_.read) || !same_contents(tables_.write, shown_.write);
}

void TFModbus_TCP_Master_Set_Access::reject() {
  // Cancel, Escape and the close box all come here: edits are not dropped unasked.
  if (!may_drop_edits(this, app_.texts, changed())) return;
  QDialog::reject();
}

rules::CsvTable TFModbus_TCP_Master_Set_Access::csvTable() const {
  return currentTab() == ReadTab ? rules::CsvTable::ModbusRead : rules::CsvTable::ModbusWrite;
}

bool TFModbus_TCP_Master_Set_Access::importCsv(const QString& file, bool append) {
  rules::TableText text;
  if (!read_table_text(this, file, text)) return false;
  GridModel* m = currentModel();
  ModbusTables after = tables_;
  rules::ImportResult r = rules::import_modbus_csv(text.csv, csvTable(), append, after, app_.texts);
  rules::explain_numbers(text, csvTable(), r, app_.texts);
  // A file with problems changes nothing, as on the command line. Otherwise the import is
  // one step: undo puts the whole table back.
  if (r.ok()) {
    m->recordStep({1, m->table()->rows()}, [&] { tables_ = std::move(after); });
  } else {
    r.imported = 0;
  }
  const QString title = qs(app_.text(r.imported == 1 ? 3715 : 3122)).arg(r.imported).arg(file);
  if (r.ok()) messageBoxes().information(this, title);
  else show_problem_report(this, title + QStringLiteral("\n") + qs(app_.text(3123)),
                           import_report_lines(r, app_.texts), &app_.texts);
  return r.ok();
}

bool TFModbus_TCP_Master_Set_Access::exportCsv(const QString& file) {
  return write_table_file(this, file, rules::export_modbus_csv(tables_, csvTable()), csvTable());
}

void TFModbus_TCP_Master_Set_Access::findConflicts() {
  conflicts_.clear();
  const flow::DataMap map = flow::join_data_map(
      savedLoRaWAN_, flow::modbus_footprints(tables_, kModbusTableRows, kModbusTableRows));
  for (const flow::ConflictPart& part : flow::conflict_parts(map)) {
    const flow::Footprint& f = map.footprints[static_cast<std::size_t>(part.footprint)];
    if (f.kind != flow::SourceKind::ModbusRead) continue;
    const QString text = qs(
        flow::finding_text(app_.texts, map, map.findings[static_cast<std::size_t>(part.finding)]));
    // A request in several conflicts is one mark naming them all, one a line.
    auto same = std::find_if(conflicts_.begin(), conflicts_.end(),
                             [&](const ConflictMark& c) { return c.row == f.row; });
    if (same != conflicts_.end()) same->text += QStringLiteral("\n") + text;
    else conflicts_.push_back({f.row, text});
  }
}

void TFModbus_TCP_Master_Set_Access::markProblems() {
  problems_ = Controllo_dati_All(tables_);
  findConflicts();
  std::map<std::pair<int, int>, QString> marks[2];
  for (const ModbusFailure& f : problems_)
    marks[f.table][{f.row, f.column}] = qs(rules::format_line(app_.texts, f.message));
  // A conflict marks the request's Position as a warning, unless the cell is in error.
  std::set<std::pair<int, int>> warnings;
  for (const ConflictMark& c : conflicts_) {
    if (marks[0].count({c.row, modbus_read::Position})) continue;
    marks[0][{c.row, modbus_read::Position}] = c.text;
    warnings.insert({c.row, modbus_read::Position});
  }
  readModel_->setProblems(std::move(marks[0]), std::move(warnings));
  writeModel_->setProblems(std::move(marks[1]));
}

void TFModbus_TCP_Master_Set_Access::refreshProblems() {
  // After a "Check all" the marks follow the data: every change checks again, so a mark
  // moves with its request through inserts and deletes and a fixed cell loses it at once.
  if (marking_) markProblems();
}

int TFModbus_TCP_Master_Set_Access::checkAll() {
  marking_ = true;
  // The other side of the data memory as it is saved: the LoRaWAN editor cannot be open
  // beside this one, so it stays as read until the next "Check all".
  savedLoRaWAN_ = flow::saved_lorawan_footprints(app_.projectDir).footprints;
  markProblems();
  nextProblem_ = 0;
  if (problems_.empty() && conflicts_.empty()) {
    messageBoxes().information(this, qs(app_.text(3125)));
  } else {
    // Conflicts only: warnings, which stop no save; say how many.
    const auto warnings = static_cast<std::int64_t>(conflicts_.size());
    if (problems_.empty())
      messageBoxes().information(
          this, qs(format_message(app_.texts, {warnings == 1 ? 3719 : 3718, {warnings}})));
    nextProblem();
  }
  return static_cast<int>(problems_.size() + conflicts_.size());
}

void TFModbus_TCP_Master_Set_Access::nextProblem() {
  // The failed checks first, then the requests in conflict.
  const std::size_t count = problems_.size() + conflicts_.size();
  if (count == 0) return;
  const std::size_t k = nextProblem_ % count;
  ++nextProblem_;
  if (k < problems_.size()) return goTo(problems_[k]);
  goTo(ModbusFailure{{}, 0, conflicts_[k - problems_.size()].row, modbus_read::Position});
}

void TFModbus_TCP_Master_Set_Access::goTo(const ModbusFailure& f) {
  PageControl1->setCurrentIndex(f.table == 0 ? ReadTab : WriteTab);
  GridView* v = f.table == 0 ? ACG_Modbus_Read : ACG_Modbus_Write;
  v->setFocus();
  v->setCurrentPos({f.row, f.column});
  v->scrollTo(v->currentIndex());
}

GridView* TFModbus_TCP_Master_Set_Access::currentView() const {
  return currentTab() == WriteTab ? ACG_Modbus_Write : ACG_Modbus_Read;
}

int TFModbus_TCP_Master_Set_Access::currentTab() const {
  return PageControl1->currentIndex() == WriteTab ? WriteTab : ReadTab;
}

GridModel* TFModbus_TCP_Master_Set_Access::currentModel() const {
  return currentTab() == WriteTab ? writeModel_ : readModel_;
}

int TFModbus_TCP_Master_Set_Access::currentRow() const {
  const int row = currentView()->currentPos().row;
  return row >= 1 ? row : 1;
}

void TFModbus_TCP_Master_Set_Access::Btn_OKClick() {
  if (const auto failure = Controllo_dati(tables_)) {
    messageBoxes().error(this, qs(rules::format_line(app_.texts, failure->message)));
    // The cell at fault becomes current, so the fix starts where the box pointed.
    goTo(*failure);
    return;
  }
  const std::filesystem::path file = app_.files.modbusTCPMSetAccess();
  save_and_accept(this, file, damaged_, [&](std::string* error) {
    return save_modbus_set_access(tables_, file, error);
  });
}

void TFModbus_TCP_Master_Set_Access::Btn_DelRowClick() {
  const int row = currentRow();
  const rules::MessageLine question = rules::delete_question_with_row(kTextDeleteQuestion, row);
  if (messageBoxes().yesNo(this, qs(rules::format_line(app_.texts, question))))
    currentModel()->deleteRow(row);
  refreshProblems();
  backToTable();
}

void TFModbus_TCP_Master_Set_Access::Btn_InsRowClick() {
  // A full table would lose its last request: refuse instead.
  if (last_row_in_use(*currentModel()->table()))
    messageBoxes().error(this, table_full_message(app_.texts, kModbusTableRows));
  else
    currentModel()->insertRow(currentRow(), true);
  refreshProblems();
  backToTable();
}

void TFModbus_TCP_Master_Set_Access::Btn_CopyRowClick() {
  currentModel()->copyRow(currentRow());
  copied_.setOnly(currentTab());
  backToTable();
}

void TFModbus_TCP_Master_Set_Access::backToTable() {
  // The keys of the table (Ctrl+Z above all) work right after a row button.
  currentView()->setFocus(Qt::OtherFocusReason);
}

void TFModbus_TCP_Master_Set_Access::Btn_PasteRowClick() {
  const int row = currentRow();
  const bool copied = copied_.copied(currentTab());
  rules::PasteResult r = currentModel()->pasteRow(row, copied, false);
  if (!r.error.empty())
    messageBoxes().error(this, qs(format_message(app_.texts, r.error)));
  else if (!r.question.empty() &&
           messageBoxes().yesNo(this, qs(format_message(app_.texts, r.question))))
    currentModel()->pasteRow(row, copied, true);
  refreshProblems();
  backToTable();
}

}  // namespace tq520
