#include "gui/rules/TFLoRaWAN_Gateway.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QToolButton>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <set>
#include <algorithm>

#include "core/flow/MapText.hpp"
#include "core/params/ParGen.hpp"
#include "core/rules/LoRaWANColumns.hpp"
#include "core/rules/ListEnd.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/TextUtil.hpp"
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

constexpr int kClientWidth = 1150;
constexpr int kClientHeight = 660;
constexpr int kTitleHeight = TitleBand::kHeight;
constexpr int kDevicePanelHeight = 196;
constexpr int kPanelTitleHeight = 17;
constexpr int kButtonBarHeight = 40;

// Device table columns.
constexpr int kColEnable = lorawan_device::Enable;
constexpr int kColFirstText = lorawan_device::kFirstText;  // DeviceText 0
constexpr int kColActMethod = lorawan_device::ActMethod;
constexpr int kColNetSessKey = lorawan_device::NetSessKey;
constexpr int kColAppSessKey = lorawan_device::AppSessKey;
constexpr int kColAppKey = lorawan_device::AppKey;
constexpr int kColRX2 = lorawan_device::RX2Datarate;

bool is_within(const QWidget* w, const QWidget* ancestor) {
  for (; w; w = w->parentWidget())
    if (w == ancestor) return true;
  return false;
}

QLabel* panel_title(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setFixedHeight(kPanelTitleHeight);
  l->setFont(appFont(11, true));
  return l;
}

}  // namespace

TFLoRaWAN_Gateway::TFLoRaWAN_Gateway(AppState& app, QWidget* parent)
    : QDialog(parent),
      app_(app),
      devTable_(lorawan_device_columns(), kDeviceCount),
      upEmpty_(lorawan_uplink_columns(), static_cast<int>(kMaxRulesPerKind)),
      downEmpty_(lorawan_downlink_columns(), static_cast<int>(kMaxRulesPerKind)),
      rules_(static_cast<std::size_t>(kDeviceCount)) {
  setObjectName(QStringLiteral("TFLoRaWAN_Gateway"));
  applyWindowLook(this);
  // Resizable and maximisable, but not minimisable.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  resize(kClientWidth, kClientHeight);
  centreAtEveryShowing(this);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);

  P_Title = new TitleBand(this);
  top->addWidget(P_Title);

  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setHandleWidth(3);
  splitter_->setChildrenCollapsible(false);

  PLoRaWAN_Device_List = new QWidget(splitter_);
  PLoRaWAN_Device_List->setObjectName(QStringLiteral("PLoRaWAN_Device_List"));
  auto* devLayout = new QVBoxLayout(PLoRaWAN_Device_List);
  devLayout->setContentsMargins(8, 0, 8, 12);
  devLayout->setSpacing(0);
  L_Devices_Title = panel_title(PLoRaWAN_Device_List, "L_Devices_Title");
  devLayout->addWidget(L_Devices_Title);
  ASG_LoRaWAN_Device_List = new GridView(PLoRaWAN_Device_List);
  ASG_LoRaWAN_Device_List->setObjectName(QStringLiteral("ASG_LoRaWAN_Device_List"));
  devLayout->addWidget(ASG_LoRaWAN_Device_List, 1);

  PLoRaWAN_Rules_List = new QWidget(splitter_);
  PLoRaWAN_Rules_List->setObjectName(QStringLiteral("PLoRaWAN_Rules_List"));
  auto* rulesLayout = new QVBoxLayout(PLoRaWAN_Rules_List);
  rulesLayout->setContentsMargins(8, 0, 8, 0);
  rulesLayout->setSpacing(0);
  L_Rules_Title = panel_title(PLoRaWAN_Rules_List, "L_Rules_Title");
  rulesLayout->addWidget(L_Rules_Title);
  // In end-node mode one line says why there is no device table.
  L_End_Node = new QLabel(PLoRaWAN_Rules_List);
  L_End_Node->setObjectName(QStringLiteral("L_End_Node"));
  L_End_Node->setWordWrap(true);
  L_End_Node->setVisible(false);
  rulesLayout->addWidget(L_End_Node);
  PC_LoRaWAN_Device_Rules_List = new QTabWidget(PLoRaWAN_Rules_List);
  PC_LoRaWAN_Device_Rules_List->setObjectName(QStringLiteral("PC_LoRaWAN_Device_Rules_List"));
  rulesLayout->addWidget(PC_LoRaWAN_Device_Rules_List, 1);
  auto page = [this](const char* name, GridView*& view, const char* viewName) {
    auto* p = new QWidget;
    p->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    view = new GridView(p);
    view->setObjectName(QString::fromLatin1(viewName));
    l->addWidget(view);
    return p;
  };
  TS_LoRaWAN_Uplink_Rules_List =
      page("TS_LoRaWAN_Uplink_Rules_List", ACG_LoRaWAN_Uplink, "ACG_LoRaWAN_Uplink");
  TS_LoRaWAN_Downlink_Rules_List =
      page("TS_LoRaWAN_Downlink_Rules_List", ACG_LoRaWAN_Downlink, "ACG_LoRaWAN_Downlink");
  PC_LoRaWAN_Device_Rules_List->addTab(TS_LoRaWAN_Uplink_Rules_List, QString());
  PC_LoRaWAN_Device_Rules_List->addTab(TS_LoRaWAN_Downlink_Rules_List, QString());

  splitter_->addWidget(PLoRaWAN_Device_List);
  splitter_->addWidget(PLoRaWAN_Rules_List);
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({kDevicePanelHeight,
                       kClientHeight - kTitleHeight - kDevicePanelHeight - kButtonBarHeight});
  top->addWidget(splitter_, 1);

  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("P_Button"));
  bar->setFixedHeight(kButtonBarHeight);
  auto* buttons = new QHBoxLayout(bar);
  buttons->setContentsMargins(8, 6, 8, 6);
  buttons->setSpacing(8);
  auto button = [&](const char* name, void (TFLoRaWAN_Gateway::*slot)()) {
    auto* b = new QPushButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(110, 28);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    if (slot) connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  Btn_OK = button("Btn_OK", &TFLoRaWAN_Gateway::Btn_OKClick);
  Btn_Cancel = button("Btn_Cancel", nullptr);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  Btn_DelRow = button("Btn_DelRow", &TFLoRaWAN_Gateway::Btn_DelRowClick);
  Btn_InsRow = button("Btn_InsRow", &TFLoRaWAN_Gateway::Btn_InsRowClick);
  Btn_CopyRow = button("Btn_CopyRow", &TFLoRaWAN_Gateway::Btn_CopyRowClick);
  Btn_PasteRow = button("Btn_PasteRow", &TFLoRaWAN_Gateway::Btn_PasteRowClick);
  buttons->addStretch(1);
  buttons->addWidget(make_table_tools(
      this, {[this](const QString& f, bool append) { importCsv(f, append); },
             [this](const QString& f) { exportCsv(f); }, [this] { checkAll(); },
             [this] { nextProblem(); }, &app_.texts,
             [this](const QString& f, const rules::ServerImportOptions& o) { importServer(f, o); },
             [this](const QString& f, rules::ServerFormat format) { exportServer(f, format); }}));
  top->addWidget(bar);

  buildTables();
  Set_Lang();

  focusWatch_ =
      connect(qApp, &QApplication::focusChanged, this, &TFLoRaWAN_Gateway::onFocusChanged);
}

TFLoRaWAN_Gateway::~TFLoRaWAN_Gateway() {
  // Hiding the window while it is destroyed moves the focus: nothing may react to it.
  disconnect(focusWatch_);
  // The views would go after the tables they show (they are the window's children, the
  // tables its members), and hiding the window makes them ask for their titles: they go
  // first.
  delete ASG_LoRaWAN_Device_List;
  delete ACG_LoRaWAN_Uplink;
  delete ACG_LoRaWAN_Downlink;
}

void TFLoRaWAN_Gateway::buildTables() {
  devModel_ = new GridModel(app_.texts, this);
  upModel_ = new GridModel(app_.texts, this);
  downModel_ = new GridModel(app_.texts, this);
  devModel_->bind(&devTable_);
  upModel_->bind(&rulesOf(bound_).up);
  downModel_->bind(&rulesOf(bound_).down);
  ASG_LoRaWAN_Device_List->setGridModel(devModel_);
  ACG_LoRaWAN_Uplink->setGridModel(upModel_);
  ACG_LoRaWAN_Downlink->setGridModel(downModel_);
  for (GridView* v : {ASG_LoRaWAN_Device_List, ACG_LoRaWAN_Uplink, ACG_LoRaWAN_Downlink})
    v->horizontalHeader()->setFont(appFont(11, true));

  // A new item in an Activation Method cell (picked, or pasted with its row) sets the
  // editability of the row's key cells.
  connect(devModel_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& tl, const QModelIndex& br) {
            if (tl.column() <= kColActMethod && br.column() >= kColActMethod)
              applyKeyEditability(tl.row() + 1, br.row() + 1);
          });
  // A pasted Activation Method sets the row's key flags before the keys to its right are
  // pasted, so a paste never writes into a key cell the method makes read-only.
  devModel_->setCellHook([](rules::Table& t, int row, int column) {
    if (column == kColActMethod) set_key_flags(t, row);
  });
  // One undo history for the three tables, begun anew at every showing. The rule views
  // show the bound device's tables: a step of another device's rules makes that device
  // current (which binds its tables) before it is undone or redone.
  for (GridModel* m : {devModel_, upModel_, downModel_}) m->setUndoStack(&undo_);
  for (GridModel* m : {upModel_, downModel_})
    m->setUndoContext([this] { return bound_; },
                      [this](int device) {
                        if (ModeMaster) ASG_LoRaWAN_Device_List->setCurrentPos({device, kColFirstText});
                        if (bound_ != device) {  // not shown by the device table's row
                          bound_ = device;
                          Show_Rules_Data();
                        }
                      });
  // After "Check all", every change is checked again.
  for (GridModel* m : {devModel_, upModel_, downModel_})
    connect(m, &GridModel::cellsEdited, this, [this] { refreshProblems(); });
  connect(ASG_LoRaWAN_Device_List->selectionModel(), &QItemSelectionModel::currentRowChanged,
          this, [this](const QModelIndex& now) {
            if (now.isValid()) onDeviceRowChanged(now.row() + 1);
          });
}

void TFLoRaWAN_Gateway::Set_Lang() {
  setWindowTitle(qs(app_.text(5400)));
  P_Title->setDescription(qs(app_.text(5401)));
  const struct {
    QPushButton* button;
    int caption, hint;
  } buttons[] = {{Btn_OK, 5402, 5408},     {Btn_Cancel, 5403, 5409}, {Btn_DelRow, 5404, 5410},
                 {Btn_InsRow, 5405, 5411}, {Btn_CopyRow, 5406, 5412}, {Btn_PasteRow, 5407, 5413}};
  for (const auto& b : buttons) {
    b.button->setText(qs(app_.text(b.caption)));
    b.button->setToolTip(qs(app_.text(b.hint)));
  }
  L_Devices_Title->setText(qs(app_.text(5414)));
  L_Rules_Title->setText(qs(app_.text(5415)));
  L_End_Node->setText(qs(app_.text(3201)));
  // The first tab is captioned "Uplink Rules" in both modes: in end-node mode it holds
  // the downlink table, whose frames the node sends.
  const int upTab = PC_LoRaWAN_Device_Rules_List->indexOf(TS_LoRaWAN_Uplink_Rules_List);
  const int downTab = PC_LoRaWAN_Device_Rules_List->indexOf(TS_LoRaWAN_Downlink_Rules_List);
  PC_LoRaWAN_Device_Rules_List->setTabText(upTab, qs(app_.text(upTab == 0 ? 5416 : 5417)));
  PC_LoRaWAN_Device_Rules_List->setTabText(downTab, qs(app_.text(downTab == 0 ? 5416 : 5417)));
  for (GridModel* m : {devModel_, upModel_, downModel_}) m->retext();
}

// ---- showing ---------------------------------------------------------------------------

void TFLoRaWAN_Gateway::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  FormShow();
}

bool TFLoRaWAN_Gateway::Is_a_Master() const { return tq520::Is_a_Master(app_.files.parGen()); }

void TFLoRaWAN_Gateway::FormShow() {
  loading_ = true;
  // What the last showing held goes before the file is read again.
  undo_.clear();
  upModel_->bind(nullptr);
  downModel_->bind(nullptr);
  rules_.assign(rules_.size(), nullptr);
  loaded_ = std::make_shared<const DeviceList>();
  ModeMaster = Is_a_Master();
  layoutForMode();
  Load_Configuration();
  // The device table keeps its current row from one showing to the next.
  bound_ = ModeMaster ? keptDeviceRow_ : 1;
  loadTables(loaded_);  // a new undo history too
  Last_Grid = ModeMaster ? kDevices : kNoGrid;
  copied_.clear();
  problems_.clear();
  conflicts_.clear();
  savedModbus_.clear();
  marking_ = false;
  nextProblem_ = 0;
  for (GridModel* m : {devModel_, upModel_, downModel_}) m->setProblems({});
  if (ModeMaster) ASG_LoRaWAN_Device_List->setCurrentPos({keptDeviceRow_, kColFirstText});
  loading_ = false;
  if (ModeMaster) ASG_LoRaWAN_Device_List->setFocus(Qt::OtherFocusReason);
  if (damaged_) messageBoxes().error(this, damaged_file_message(app_.texts, loadError_, app_.files.loRaWANGateway()));
}

bool TFLoRaWAN_Gateway::changed() const {
  // What the showing loaded, as the tables held it: a rule list ends at its last rule
  // holding data and at the table's capacity.
  const DeviceList now = records();
  // Only record 1 is on show in end-node mode; the others are kept as loaded.
  const int shown = ModeMaster ? kDeviceCount : 1;
  for (int n = 1; n <= shown; ++n) {
    TDeviceLoRa was = (*loaded_)[n];
    for (const RuleKind kind : {RuleKind::Uplink, RuleKind::Downlink})
      was.rules(kind) = as_table_keeps(std::move(was.rules(kind)), kind);
    if (!(now[n] == was)) return true;
  }
  return false;
}

void TFLoRaWAN_Gateway::reject() {
  // Cancel, Escape and the close box all come here: edits are not dropped unasked.
  if (!may_drop_edits(this, app_.texts, changed())) return;
  QDialog::reject();
}

void TFLoRaWAN_Gateway::layoutForMode() {
  PLoRaWAN_Device_List->setVisible(ModeMaster);
  L_End_Node->setVisible(!ModeMaster);
  QTabWidget* tabs = PC_LoRaWAN_Device_Rules_List;
  QWidget* first = ModeMaster ? TS_LoRaWAN_Uplink_Rules_List : TS_LoRaWAN_Downlink_Rules_List;
  if (tabs->indexOf(first) != 0) {
    QWidget* second = tabs->widget(0);
    tabs->removeTab(0);
    tabs->addTab(second, QString());
  }
  tabs->setCurrentIndex(0);
  Set_Lang();
}

void TFLoRaWAN_Gateway::Load_Configuration() {
  const LoRaWANSettings settings = read_lorawan_settings(app_.files.parGen());
  devTable_.changeDef(kColRX2).items = RX2_SL(settings.band);
  auto list = std::make_shared<DeviceList>();
  const LoRaWANLoad r = load_lorawan_gateway(app_.files.loRaWANGateway(), ModeMaster, *list);
  loaded_ = std::move(list);
  damaged_ = !r.ok && !r.missing;
  // Told once the tables are on show.
  loadError_ = r.error;
}

void TFLoRaWAN_Gateway::loadTables(std::shared_ptr<const DeviceList> records) {
  // The steps point into the tables that go now.
  undo_.clear();
  fillTables(std::move(records));
}

void TFLoRaWAN_Gateway::fillTables(std::shared_ptr<const DeviceList> list) {
  const DeviceList& records = *list;
  // The rule views show one of these until they are bound to the new tables.
  const std::vector<RulesSlot> old = rules_;
  for (int n = 1; n <= kDeviceCount; ++n) {
    const TDeviceLoRa& d = records[n];
    rules::Cell& enable = devTable_.cell(n, kColEnable);
    enable.checked = d.Enable();
    enable.text.clear();
    enable.readOnly = false;
    for (std::size_t i = 0; i < kDeviceTextCount; ++i) {
      rules::Cell& c = devTable_.cell(n, kColFirstText + static_cast<int>(i));
      c.text = d.text(static_cast<DeviceText>(i));
      c.readOnly = false;
    }
    const KeyEditability k = key_editability(d.ActMethod());
    devTable_.cell(n, kColNetSessKey).readOnly = k.netSessKeyReadOnly;
    devTable_.cell(n, kColAppSessKey).readOnly = k.appSessKeyReadOnly;
    devTable_.cell(n, kColAppKey).readOnly = k.appKeyReadOnly;
    // New tables: an undo step may still hold the ones they replace.
    RulesSlot& slot = rules_[static_cast<std::size_t>(n - 1)];
    slot.reset();
    if (!d.UpLinkRules().empty() || !d.DownLinkRules().empty()) {
      slot = newRules();
      slot->loaded = std::shared_ptr<const TDeviceLoRa>(list, &d);
    }
  }
  devModel_->reload();
  Show_Rules_Data();
}

TFLoRaWAN_Gateway::RulesSlot TFLoRaWAN_Gateway::newRules() const {
  // Copies of the empty tables share their column definitions; rows are made when
  // written.
  return std::make_shared<DeviceRules>(DeviceRules{upEmpty_, downEmpty_, nullptr});
}

TFLoRaWAN_Gateway::DeviceRules& TFLoRaWAN_Gateway::rulesOf(int device) {
  RulesSlot& slot = rules_[static_cast<std::size_t>(std::clamp(device, 1, kDeviceCount) - 1)];
  if (!slot) slot = newRules();
  if (slot->loaded) {
    rules_to_table(slot->loaded->UpLinkRules(), RuleKind::Uplink, slot->up);
    rules_to_table(slot->loaded->DownLinkRules(), RuleKind::Downlink, slot->down);
    slot->loaded.reset();
  }
  return *slot;
}

std::vector<TRuleLoRa> TFLoRaWAN_Gateway::as_table_keeps(std::vector<TRuleLoRa> list, RuleKind kind) {
  if (list.size() > kMaxRulesPerKind) list.resize(kMaxRulesPerKind);
  while (!list.empty() && rule_content(list.back(), kind) == RowContent::Empty) list.pop_back();
  return list;
}

std::vector<TRuleLoRa> TFLoRaWAN_Gateway::rule_list(const RulesSlot& slot, RuleKind kind) {
  if (!slot) return {};
  const bool up = kind == RuleKind::Uplink;
  if (slot->loaded) return as_table_keeps(slot->loaded->rules(kind), kind);
  return rules_from_table(up ? slot->up : slot->down, kind);
}

void TFLoRaWAN_Gateway::rules_to_table(const std::vector<TRuleLoRa>& list, RuleKind kind,
                                       rules::Table& t) {
  const RuleColumns& columns = rule_columns(kind);
  int row = 0;
  for (const TRuleLoRa& rule : list) {
    if (++row > t.rows()) break;
    for (int c = 1; c <= static_cast<int>(columns.size()); ++c)
      t.cell(row, c).text = rule_cell(rule, columns[static_cast<std::size_t>(c - 1)]);
  }
}

std::vector<TRuleLoRa> TFLoRaWAN_Gateway::rules_from_table(const rules::Table& t, RuleKind kind) {
  const RuleColumns& columns = rule_columns(kind);
  // Every row up to the last one holding data becomes a rule, empty rows in between
  // included, so rule numbers stay the table's row numbers; an empty rule is skipped by
  // the check and by the writer, and a rule without its key is refused by the check,
  // so nothing typed below an empty row is lost.
  int last = t.rows();
  while (last >= 1 && !rules::row_holds_data(t, last)) --last;
  std::vector<TRuleLoRa> list;
  list.reserve(static_cast<std::size_t>(last));
  for (int r = 1; r <= last; ++r) {
    TRuleLoRa rule;
    for (int c = 1; c <= static_cast<int>(columns.size()); ++c)
      set_rule_cell(rule, columns[static_cast<std::size_t>(c - 1)], t.text(r, c));
    list.push_back(std::move(rule));
  }
  return list;
}

DeviceList TFLoRaWAN_Gateway::records() const {
  DeviceList out;
  if (!ModeMaster) {
    // Only the node's rules are on show; the rest stays as loaded, kept elements included.
    out = *loaded_;
    out[1].UpLinkRules() = rule_list(rules_[0], RuleKind::Uplink);
    out[1].DownLinkRules() = rule_list(rules_[0], RuleKind::Downlink);
    return out;
  }
  for (int n = 1; n <= kDeviceCount; ++n) {
    const RulesSlot& slot = rules_[static_cast<std::size_t>(n - 1)];
    std::vector<TRuleLoRa> up = rule_list(slot, RuleKind::Uplink);
    std::vector<TRuleLoRa> down = rule_list(slot, RuleKind::Downlink);
    const bool enable = devTable_.cell(n, kColEnable).checked;
    bool texts = false;
    for (std::size_t i = 0; i < kDeviceTextCount && !texts; ++i)
      texts = !devTable_.text(n, kColFirstText + static_cast<int>(i)).empty();
    // A row as a new device leaves its record unmade.
    if (enable && !texts && up.empty() && down.empty()) continue;
    TDeviceLoRa& d = out[n];
    d.setEnable(enable);
    for (std::size_t i = 0; i < kDeviceTextCount; ++i)
      d.setText(static_cast<DeviceText>(i), devTable_.text(n, kColFirstText + static_cast<int>(i)));
    d.UpLinkRules() = std::move(up);
    d.DownLinkRules() = std::move(down);
  }
  return out;
}

bool TFLoRaWAN_Gateway::set_key_flags(rules::Table& t, int n) {
  const KeyEditability k = key_editability(t.text(n, kColActMethod));
  bool changed = false;
  auto set = [&](int column, bool readOnly) {
    bool& flag = t.cell(n, column).readOnly;
    if (flag != readOnly) flag = readOnly, changed = true;
  };
  set(kColNetSessKey, k.netSessKeyReadOnly);
  set(kColAppSessKey, k.appSessKeyReadOnly);
  set(kColAppKey, k.appKeyReadOnly);
  return changed;
}

void TFLoRaWAN_Gateway::applyKeyEditability(int first, int last) {
  for (int n = std::max(first, 1); n <= std::min(last, kDeviceCount); ++n)
    if (set_key_flags(devTable_, n)) devModel_->rowsChanged({n, n});
}

void TFLoRaWAN_Gateway::Show_Rules_Data() {
  DeviceRules& r = rulesOf(bound_);
  // One reset each, however many rules the device has.
  if (upModel_->table() != &r.up) upModel_->bind(&r.up);
  else upModel_->reload();
  if (downModel_->table() != &r.down) downModel_->bind(&r.down);
  else downModel_->reload();
  markRuleProblems();
  ACG_LoRaWAN_Uplink->setCurrentPos({1, 1});
  ACG_LoRaWAN_Downlink->setCurrentPos({1, 1});
}

TFLoRaWAN_Gateway::Grid TFLoRaWAN_Gateway::gridOf(QWidget* w) const {
  if (is_within(w, ASG_LoRaWAN_Device_List)) return kDevices;
  if (is_within(w, ACG_LoRaWAN_Uplink)) return kUplink;
  if (is_within(w, ACG_LoRaWAN_Downlink)) return kDownlink;
  return kNoGrid;
}

void TFLoRaWAN_Gateway::onFocusChanged(QWidget* old, QWidget* now) {
  if (!isVisible() || loading_) return;
  const Grid from = gridOf(old), to = gridOf(now);
  if (from == to) return;  // within one table (its cell editor and back)
  if (to != kNoGrid) Grid_Enter(to);
}

void TFLoRaWAN_Gateway::Grid_Enter(Grid g) { Last_Grid = g; }

void TFLoRaWAN_Gateway::onDeviceRowChanged(int row) {
  if (loading_ || !ModeMaster) return;
  keptDeviceRow_ = row;
  if (row == bound_) return;
  bound_ = row;
  Show_Rules_Data();
}

// ---- buttons -------------------------------------------------------------------------------

rules::Table& TFLoRaWAN_Gateway::table(Grid g) {
  if (g == kDevices) return devTable_;
  DeviceRules& r = rulesOf(bound_);
  return g == kUplink ? r.up : r.down;
}

GridModel* TFLoRaWAN_Gateway::model(Grid g) const {
  return g == kDevices ? devModel_ : g == kUplink ? upModel_ : downModel_;
}

GridView* TFLoRaWAN_Gateway::view(Grid g) const {
  return g == kDevices ? ASG_LoRaWAN_Device_List
         : g == kUplink ? ACG_LoRaWAN_Uplink
                        : ACG_LoRaWAN_Downlink;
}

QPushButton* TFLoRaWAN_Gateway::button(const char* objectName) const {
  return findChild<QPushButton*>(QString::fromLatin1(objectName));
}

int TFLoRaWAN_Gateway::currentRow(Grid g) const {
  const int row = view(g)->currentPos().row;
  return row >= 1 ? row : 1;
}

void TFLoRaWAN_Gateway::Btn_DelRowClick() {
  if (Last_Grid == kNoGrid) return;
  const Grid g = static_cast<Grid>(Last_Grid);
  const int r = currentRow(g);
  const int question = g == kDevices ? 3346 : g == kUplink ? 3347 : 3348;
  if (!messageBoxes().yesNo(this, qs(format_message(app_.texts, Message{question, {r}})))) {
    backToTable(g);
    return;
  }
  if (g == kDevices) {
    // One step: the table's row and the row's rule tables; the freed last row is a new
    // device (its Enable box on) without rules. Undo puts the same tables back, so the
    // steps made on them before still find them; the last slot's tables go and come
    // back the same way.
    const auto index = static_cast<std::ptrdiff_t>(r - 1);
    const RulesSlot gone = rules_[static_cast<std::size_t>(index)];
    auto tail = std::make_shared<RulesSlot>();
    auto moveUp = [this, index, tail] {
      rules_.erase(rules_.begin() + index);
      rules_.push_back(*tail);
    };
    moveUp();
    devModel_->deleteRow(
        r, true, true,
        [this, index, gone, tail] {
          *tail = rules_.back();
          rules_.pop_back();
          rules_.insert(rules_.begin() + index, gone);
          Show_Rules_Data();
        },
        [this, moveUp] {
          moveUp();
          Show_Rules_Data();
        });
    bound_ = currentRow(kDevices);
    Show_Rules_Data();
  } else {
    model(g)->deleteRow(r);
  }
  refreshProblems();
  backToTable(g);
}

void TFLoRaWAN_Gateway::Btn_InsRowClick() {
  if (Last_Grid == kNoGrid) return;
  const Grid g = static_cast<Grid>(Last_Grid);
  const int r = currentRow(g);
  // A full table would lose its last row (a device with its rules, or a rule): refuse.
  const RulesSlot& lastRules = rules_.back();
  const bool full = g == kDevices ? last_row_in_use(devTable_) ||
                                        !rule_list(lastRules, RuleKind::Uplink).empty() ||
                                        !rule_list(lastRules, RuleKind::Downlink).empty()
                                  : last_row_in_use(table(g));
  if (full) {
    messageBoxes().error(this, table_full_message(app_.texts, table(g).rows()));
    backToTable(g);
    return;
  }
  if (g == kDevices) {
    // One step: the new row gets no rules, the last row's rule tables fall off the end;
    // undo and redo move the same tables back and forth.
    const auto index = static_cast<std::ptrdiff_t>(r - 1);
    const RulesSlot lost = rules_.back();
    auto inserted = std::make_shared<RulesSlot>();
    auto moveDown = [this, index, inserted] {
      rules_.pop_back();
      rules_.insert(rules_.begin() + index, *inserted);
    };
    moveDown();
    devModel_->insertRow(
        r, true, true,
        [this, index, lost, inserted] {
          *inserted = rules_[static_cast<std::size_t>(index)];
          rules_.erase(rules_.begin() + index);
          rules_.push_back(lost);
          Show_Rules_Data();
        },
        [this, moveDown] {
          moveDown();
          Show_Rules_Data();
        });
    bound_ = currentRow(kDevices);
    Show_Rules_Data();
  } else {
    model(g)->insertRow(r, true);
  }
  refreshProblems();
  backToTable(g);
}

void TFLoRaWAN_Gateway::Btn_CopyRowClick() {
  if (Last_Grid == kNoGrid) return;
  const Grid g = static_cast<Grid>(Last_Grid);
  model(g)->copyRow(currentRow(g), g == kDevices);
  copied_.setOnly(g);
  backToTable(g);
}

void TFLoRaWAN_Gateway::backToTable(Grid g) {
  // The keys of the table (Ctrl+Z above all) work right after a row button.
  view(g)->setFocus(Qt::OtherFocusReason);
}

void TFLoRaWAN_Gateway::Btn_PasteRowClick() {
  if (Last_Grid == kNoGrid) return;
  const Grid g = static_cast<Grid>(Last_Grid);
  const int r = currentRow(g);
  const bool chk = g == kDevices;
  rules::PasteResult p = model(g)->pasteRow(r, copied_.copied(g), false, chk);
  if (!p.error.empty()) {
    messageBoxes().error(this, qs(format_message(app_.texts, p.error)));
  } else if (p.question.empty() ||
             messageBoxes().yesNo(this, qs(format_message(app_.texts, p.question)))) {
    if (!p.question.empty()) p = model(g)->pasteRow(r, copied_.copied(g), true, chk);
    // The device row keeps its own rules; only its 13 cells were replaced.
    refreshProblems();
  }
  backToTable(g);
}

bool TFLoRaWAN_Gateway::Check_Data() {
  const auto failure = tq520::Check_Data(records(), ModeMaster);
  if (!failure) return true;
  messageBoxes().error(this, qs(format_message(app_.texts, failure->message)));
  // The cell at fault becomes current (its device, tab, row and column).
  goTo(*failure);
  return false;
}

void TFLoRaWAN_Gateway::Btn_OKClick() {
  if (!Check_Data()) return;
  Save_Configuration();
}

bool TFLoRaWAN_Gateway::Save_Configuration() {
  const std::filesystem::path file = app_.files.loRaWANGateway();
  const DeviceList list = records();
  return save_and_accept(this, file, damaged_, [&](std::string* error) {
    return save_lorawan_gateway(list, ModeMaster, file, error);
  });
}

// ---- bulk editing ---------------------------------------------------------------------------

rules::CsvTable TFLoRaWAN_Gateway::csvTable() const {
  if (Last_Grid == kUplink) return rules::CsvTable::Uplink;
  if (Last_Grid == kDownlink) return rules::CsvTable::Downlink;
  return ModeMaster ? rules::CsvTable::Devices : rules::CsvTable::Uplink;
}

void TFLoRaWAN_Gateway::showImported(const std::shared_ptr<DeviceList>& after) {
  // One step over the device table and the rule tables: the import fills new rule
  // tables, and undo and redo swap the sets of tables.
  const auto before = std::make_shared<const std::vector<RulesSlot>>(rules_);
  auto imported = std::make_shared<std::vector<RulesSlot>>();
  loading_ = true;
  devModel_->recordStep(
      {1, kDeviceCount},
      [&] {
        fillTables(after);
        *imported = rules_;
      },
      [this, before] {
        rules_ = *before;
        Show_Rules_Data();
      },
      [this, imported] {
        rules_ = *imported;
        Show_Rules_Data();
      });
  loading_ = false;
  refreshProblems();
}

bool TFLoRaWAN_Gateway::importCsv(const QString& file, bool append) {
  rules::TableText text;
  if (!read_table_text(this, file, text)) return false;
  const std::string band = read_lorawan_settings(app_.files.parGen()).band;
  auto after = std::make_shared<DeviceList>(records());
  rules::ImportResult r =
      rules::import_lorawan_csv(text.csv, csvTable(), append, *after, ModeMaster, band, app_.texts);
  rules::explain_numbers(text, csvTable(), r, app_.texts);
  // A file with problems changes nothing, as on the command line: it is corrected where
  // it came from and imported again.
  if (r.ok()) showImported(after);
  else r.imported = 0;
  const QString title = qs(app_.text(r.imported == 1 ? 3715 : 3122)).arg(r.imported).arg(file);
  if (r.ok()) messageBoxes().information(this, title);
  else show_problem_report(this, title + QStringLiteral("\n") + qs(app_.text(3123)),
                           import_report_lines(r, app_.texts), &app_.texts);
  return r.ok();
}

bool TFLoRaWAN_Gateway::exportCsv(const QString& file) {
  return write_table_file(this, file, rules::export_lorawan_csv(records(), ModeMaster, csvTable()),
                          csvTable());
}

bool TFLoRaWAN_Gateway::importServer(const QString& file, const rules::ServerImportOptions& options) {
  if (!ModeMaster) {
    messageBoxes().error(this, qs(app_.text(3074)));
    return false;
  }
  rules::TableText text;
  if (!read_table_text(this, file, text)) return false;
  const std::string& bytes = text.csv;
  const auto format = rules::detect_server_format(bytes);
  if (!format) {
    messageBoxes().error(this, qs(app_.text(3502)));
    return false;
  }
  const std::string band = read_lorawan_settings(app_.files.parGen()).band;
  auto after = std::make_shared<DeviceList>(records());
  rules::ServerImportResult r =
      rules::import_server_devices(bytes, *format, options, *after, band, app_.texts);
  // A list with problems changes nothing, as on the command line.
  if (r.ok()) showImported(after);
  else r.imported = 0;
  show_server_report(this, qs(app_.text(r.imported == 1 ? 3724 : 3539)).arg(r.imported).arg(file), r, app_.texts);
  return r.ok();
}

bool TFLoRaWAN_Gateway::exportServer(const QString& file, rules::ServerFormat format) {
  if (!ModeMaster) {  // the node's identity is in ParGen.xml, not in the device table
    messageBoxes().error(this, qs(app_.text(3074)));
    return false;
  }
  const std::string band = read_lorawan_settings(app_.files.parGen()).band;
  rules::ServerExportResult r =
      rules::export_server_devices(records(), format, band, rules::ExportActivation::All, app_.texts);
  if (r.mixedActivation) {
    // A CSV takes one method: the user picks it, or goes back for the JSON.
    const int method = messageBoxes().choice(this, qs(app_.text(3655)),
                                             {qs(app_.text(3660)), qs(app_.text(3661)), qs(app_.text(3114))}, 0, 2);
    if (method != 0 && method != 1) return false;
    r = rules::export_server_devices(records(), format, band,
                                     method == 0 ? rules::ExportActivation::OTAA : rules::ExportActivation::ABP,
                                     app_.texts);
  }
  if (!r.ok()) {
    show_server_export_report(this, qs(app_.text(3533)), r, app_.texts);
    return false;
  }
  std::string error;
  if (!write_file_atomic(utf8_path(ss(file)), r.text, &error)) {
    messageBoxes().error(this, qs(error));
    return false;
  }
  if (!r.notes.empty()) show_server_export_report(this, qs(app_.text(3533)), r, app_.texts);
  return true;
}

static int rule_position_column(RuleKind kind) {
  const RuleColumns& columns = rule_columns(kind);
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (std::string_view(columns[i].attribute) == "PositionBit") return static_cast<int>(i) + 1;
  return 0;
}

void TFLoRaWAN_Gateway::markRuleProblems() {
  std::map<std::pair<int, int>, QString> up, down;
  for (const LoRaWANCheckFailure& f : problems_) {
    if (f.grid == LoRaWANGrid::Devices || f.device != bound_) continue;
    (f.grid == LoRaWANGrid::Uplink ? up : down)[{f.row, f.column}] =
        qs(format_message(app_.texts, f.message));
  }
  // A conflict marks the rule's Position Byte as a warning, unless the cell is in error.
  std::set<std::pair<int, int>> warnings;
  const int position = rule_position_column(RuleKind::Uplink);
  for (const ConflictMark& c : conflicts_) {
    if (c.device != bound_ || up.count({c.row, position})) continue;
    up[{c.row, position}] = c.text;
    warnings.insert({c.row, position});
  }
  upModel_->setProblems(std::move(up), std::move(warnings));
  downModel_->setProblems(std::move(down));
}

void TFLoRaWAN_Gateway::findConflicts(const DeviceList& list) {
  conflicts_.clear();
  const flow::DataMap map = flow::join_data_map(
      flow::lorawan_footprints(list, ModeMaster, DeviceList::size()), savedModbus_);
  for (const flow::ConflictPart& part : flow::conflict_parts(map)) {
    const flow::Footprint& f = map.footprints[static_cast<std::size_t>(part.footprint)];
    if (f.kind != flow::SourceKind::Uplink) continue;
    const QString text = qs(
        flow::finding_text(app_.texts, map, map.findings[static_cast<std::size_t>(part.finding)]));
    // A rule in several conflicts is one mark naming them all, one a line.
    auto same = std::find_if(conflicts_.begin(), conflicts_.end(), [&](const ConflictMark& c) {
      return c.device == f.device && c.row == f.row;
    });
    if (same != conflicts_.end()) same->text += QStringLiteral("\n") + text;
    else conflicts_.push_back({f.device, f.row, text});
  }
}

void TFLoRaWAN_Gateway::markProblems() {
  const DeviceList list = records();
  problems_ = Check_Data_All(list, ModeMaster);
  findConflicts(list);
  std::map<std::pair<int, int>, QString> dev;
  std::set<std::pair<int, int>> warnings;
  for (const LoRaWANCheckFailure& f : problems_) {
    if (f.grid != LoRaWANGrid::Devices) continue;
    // A cell with an error and a warning (a repeated EUI that is also malformed) is an error.
    const bool marked = dev.count({f.row, f.column}) > 0;
    if (f.warning && !marked) warnings.insert({f.row, f.column});
    if (!f.warning) warnings.erase({f.row, f.column});
    if (!f.warning || !marked) dev[{f.row, f.column}] = qs(format_message(app_.texts, f.message));
  }
  devModel_->setProblems(std::move(dev), std::move(warnings));
  markRuleProblems();
}

void TFLoRaWAN_Gateway::refreshProblems() {
  // After a "Check all" the marks follow the data: every change checks again, so a mark
  // goes with its device or rule through inserts, deletes and device switches, and a
  // fixed cell loses its mark at once.
  if (!marking_ || loading_) return;
  markProblems();
}

int TFLoRaWAN_Gateway::checkAll() {
  marking_ = true;
  // The other side of the data memory as it is saved: the Modbus editor cannot be open
  // beside this one, so it stays as read until the next "Check all".
  savedModbus_ = flow::saved_modbus_footprints(app_.projectDir).footprints;
  markProblems();
  nextProblem_ = 0;
  if (problems_.empty() && conflicts_.empty()) {
    messageBoxes().information(this, qs(app_.text(3124)));
  } else {
    // Warnings only: they stop no save, so say how many rather than leave the engineer
    // looking for a fault.
    const auto warnings = static_cast<std::int64_t>(
        conflicts_.size() + static_cast<std::size_t>(std::count_if(
                                problems_.begin(), problems_.end(),
                                [](const LoRaWANCheckFailure& f) { return f.warning; })));
    if (static_cast<std::size_t>(warnings) == problems_.size() + conflicts_.size())
      messageBoxes().information(
          this, qs(format_message(app_.texts, {warnings == 1 ? 3717 : 3716, {warnings}})));
    nextProblem();
  }
  return static_cast<int>(problems_.size() + conflicts_.size());
}

void TFLoRaWAN_Gateway::nextProblem() {
  // The failed checks first, then the rules in conflict.
  const std::size_t count = problems_.size() + conflicts_.size();
  if (count == 0) return;
  const std::size_t k = nextProblem_ % count;
  ++nextProblem_;
  if (k < problems_.size()) return goTo(problems_[k]);
  const ConflictMark& c = conflicts_[k - problems_.size()];
  LoRaWANCheckFailure at;
  at.grid = LoRaWANGrid::Uplink;
  at.device = c.device;
  at.row = c.row;
  at.column = rule_position_column(RuleKind::Uplink);
  at.warning = true;
  goTo(at);
}

void TFLoRaWAN_Gateway::goTo(const LoRaWANCheckFailure& f) {
  // In end-node mode only record 1 is on show: a problem of another device element is
  // named by its message alone.
  if (!ModeMaster && f.device != 1) return;
  if (ModeMaster) ASG_LoRaWAN_Device_List->setCurrentPos({f.device, kColFirstText});
  const Grid g = f.grid == LoRaWANGrid::Devices ? kDevices
                 : f.grid == LoRaWANGrid::Uplink ? kUplink
                                                 : kDownlink;
  if (g != kDevices) PC_LoRaWAN_Device_Rules_List->setCurrentWidget(
      g == kUplink ? TS_LoRaWAN_Uplink_Rules_List : TS_LoRaWAN_Downlink_Rules_List);
  GridView* v = view(g);
  v->setFocus();
  v->setCurrentPos({f.row, f.column});
  v->scrollTo(v->currentIndex());
}

}  // namespace tq520
