#pragma once
// "LoRaWAN Gateway Access": the LoRaWAN end devices of the open configuration and the
// uplink and downlink rules of each (LoRaWAN_Gateway.xml).
//
// The tables are the one copy of the data while the dialog is open: the device table
// holds one row per device, and every device row owns its uplink and downlink rule
// tables, which move with the row on deletes and inserts. The two rule views, on two
// tabs, are bound to the rule tables of one device: the device in the device table's
// current row (gateway mode) or record 1 (end-node mode); a device switch rebinds them.
// Device records are made from the tables only where they are needed (the checks, the
// save, CSV import and export, Cancel's question), and a loaded file fills the tables
// once.
#include <QDialog>
#include <memory>
#include <vector>

#include "core/app/AppState.hpp"
#include "core/rules/LoRaWAN.hpp"
#include "core/rules/BlockEdit.hpp"
#include "core/rules/RowOperations.hpp"
#include "core/exchange/NetworkServers.hpp"
#include "core/exchange/TableCsv.hpp"
#include "core/flow/DataMap.hpp"
#include "core/rules/Table.hpp"
#include "gui/widgets/LangWindow.hpp"

class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;
class QWidget;

namespace tq520 {

class GridModel;
class GridView;
class TitleBand;

class TFLoRaWAN_Gateway : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  // The tables, as Last_Grid numbers them.
  enum Grid { kNoGrid = -1, kDevices = 0, kUplink = 1, kDownlink = 2 };

  explicit TFLoRaWAN_Gateway(AppState& app, QWidget* parent = nullptr);
  ~TFLoRaWAN_Gateway() override;
  void Set_Lang() override;

  // The showing sequence; runs every time the dialog is shown.
  void FormShow();
  // Gateway mode unless the configuration's ParGen.xml says "END NODE".
  bool Is_a_Master() const;

  void Load_Configuration();
  // Fills the device table and every device's rule tables from records (one reset of
  // each view) and begins a new undo history; the rule views are bound to the bound
  // device's new tables. Rule tables read their rules through `records` until they are
  // first shown or written; the records are never changed.
  void loadTables(std::shared_ptr<const DeviceList> records);
  // Binds the rule views to the rule tables of the bound device (one reset each).
  void Show_Rules_Data();
  // The device records as the tables hold them. In end-node mode the loaded records
  // (with the device elements the window does not show) with record 1's rules from
  // the tables.
  DeviceList records() const;
  // The OK check; shows the first failure.
  bool Check_Data();
  // Writes the file and closes with OK; false (with a message) when it cannot be written.
  bool Save_Configuration();

  // For tests and benchmarks.
  DeviceList devices() const { return records(); }
  // The device table, or the bound device's rule table.
  rules::Table& table(Grid g);
  GridModel* model(Grid g) const;
  GridView* view(Grid g) const;
  QTabWidget* rulesTabs() const { return PC_LoRaWAN_Device_Rules_List; }
  QWidget* devicePanel() const { return PLoRaWAN_Device_List; }
  QPushButton* button(const char* objectName) const;
  int lastGrid() const { return Last_Grid; }
  bool gatewayMode() const { return ModeMaster; }
  int boundDevice() const { return bound_; }
  // The current data row of a table (1 when none is current).
  int currentRow(Grid g) const;

  // Bulk editing of the table on view (Last_Grid): CSV import (one undoable step, the
  // report shown, nothing written before OK) and export; "Check all" marks every
  // failing cell with its message and goes to the first; nextProblem steps on (F8).
  bool importCsv(const QString& file, bool append);
  bool exportCsv(const QString& file);
  // The device lists of the network servers: an import into the device table (its
  // format found from the content; one undoable step, the report shown) and an export
  // of the device table in one of The Things Stack's two forms.
  bool importServer(const QString& file, const rules::ServerImportOptions& options);
  bool exportServer(const QString& file, rules::ServerFormat format);
  int checkAll();
  void nextProblem();

  void Btn_OKClick();
  void Btn_DelRowClick();
  void Btn_InsRowClick();
  void Btn_CopyRowClick();
  void Btn_PasteRowClick();

 // Cancel, Escape and the close box: asks before dropping edits.
  void reject() override;
  // Whether the tables hold other records than the last showing loaded.
  bool changed() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void goTo(const LoRaWANCheckFailure& f);  // makes the failing cell current
  void backToTable(Grid g);                 // gives the focus back to a table
  void markProblems();                      // checks everything and marks the failures
  void refreshProblems();                   // the same after a change, once marking
  void buildTables();
  void layoutForMode();
  void Grid_Enter(Grid g);
  Grid gridOf(QWidget* w) const;
  void onFocusChanged(QWidget* old, QWidget* now);
  void onDeviceRowChanged(int row);
  // Sets the key cells' read-only flags of device rows from their Activation Method;
  // announces the rows whose flags changed.
  void applyKeyEditability(int first, int last);
  // Sets the key cells' read-only flags of one row from its Activation Method; true
  // when a flag changed.
  static bool set_key_flags(rules::Table& t, int row);
  rules::CsvTable csvTable() const;
  void markRuleProblems();
  void findConflicts(const DeviceList& list);  // the uplink rules in conflict, into conflicts_
  // loadTables without touching the undo history: the caller keeps the replaced rule
  // tables alive for the steps that point into them.
  void fillTables(std::shared_ptr<const DeviceList> records);
  // Shows imported records as one undoable step over the device and rule tables, and
  // checks again when marking.
  void showImported(const std::shared_ptr<DeviceList>& after);

  // The two rule tables of a device row. Until the device is first bound (or its
  // tables are written) its rules are read from the loaded record, so a showing fills
  // only the tables it shows.
  struct DeviceRules {
    rules::Table up;
    rules::Table down;
    std::shared_ptr<const TDeviceLoRa> loaded;  // null once the tables are filled
  };
  // Slot n - 1 holds the rule tables of device row n; a null slot holds no rules yet.
  // Undo steps keep pointers to the tables they changed, so a table object lives as
  // long as its slot or a step holds it, and row operations move the slots, never the
  // tables.
  using RulesSlot = std::shared_ptr<DeviceRules>;
  // The tables of a device row, made and filled when needed.
  DeviceRules& rulesOf(int device);
  RulesSlot newRules() const;
  // A rule list of a device row as the records keep it.
  static std::vector<TRuleLoRa> rule_list(const RulesSlot& slot, RuleKind kind);
  // Rows 1 .. the last row holding data, empty rows in between included (the check and
  // the writer skip empty rules).
  static std::vector<TRuleLoRa> rules_from_table(const rules::Table& t, RuleKind kind);
  static void rules_to_table(const std::vector<TRuleLoRa>& list, RuleKind kind, rules::Table& t);
  // A rule list as a rule table keeps it: at most the table's rows, ending at its last
  // rule holding data.
  static std::vector<TRuleLoRa> as_table_keeps(std::vector<TRuleLoRa> list, RuleKind kind);

  AppState& app_;
  // The records as this showing loaded them.
  std::shared_ptr<const DeviceList> loaded_ = std::make_shared<const DeviceList>();
  std::string loadError_;     // why the file on show could not be read
  bool marking_ = false;      // "Check all" ran in this showing: marks follow every change
  rules::Table devTable_;
  const rules::Table upEmpty_;    // an empty table of each kind: new rule tables are
  const rules::Table downEmpty_;  // copies (sharing the column definitions)
  std::vector<RulesSlot> rules_;  // kDeviceCount slots, one per device row
  rules::CopyFlags copied_{3};  // DoCopy_Dev, DoCopy_Up, DoCopy_Down
  int Last_Grid = kNoGrid;
  bool ModeMaster = true;
  int bound_ = 1;          // device whose rules the rule tables show
  int keptDeviceRow_ = 1;  // the device table's current row, kept between showings
  bool loading_ = false;   // the tables are being filled: no re-check, no switch
  bool damaged_ = false;   // the file shown could not be read: keep a copy before saving

  rules::UndoStack undo_;                      // this showing's edits
  std::vector<LoRaWANCheckFailure> problems_;  // of the last "Check all"
  // Uplink rules that write bytes another source also writes, found by "Check all": the
  // rules on screen against the Modbus requests as saved (read when "Check all" runs).
  struct ConflictMark {
    int device = 0, row = 0;
    QString text;  // the conflict as the Data Map words it
  };
  std::vector<ConflictMark> conflicts_;
  std::vector<flow::Footprint> savedModbus_;
  std::size_t nextProblem_ = 0;

  QMetaObject::Connection focusWatch_;

  TitleBand* P_Title = nullptr;
  QSplitter* splitter_ = nullptr;
  QWidget* PLoRaWAN_Device_List = nullptr;
  QLabel* L_Devices_Title = nullptr;
  QWidget* PLoRaWAN_Rules_List = nullptr;
  QLabel* L_Rules_Title = nullptr;
  QLabel* L_End_Node = nullptr;
  QTabWidget* PC_LoRaWAN_Device_Rules_List = nullptr;
  QWidget* TS_LoRaWAN_Uplink_Rules_List = nullptr;
  QWidget* TS_LoRaWAN_Downlink_Rules_List = nullptr;
  GridModel* devModel_ = nullptr;
  GridModel* upModel_ = nullptr;
  GridModel* downModel_ = nullptr;
  GridView* ASG_LoRaWAN_Device_List = nullptr;
  GridView* ACG_LoRaWAN_Uplink = nullptr;
  GridView* ACG_LoRaWAN_Downlink = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
  QPushButton* Btn_DelRow = nullptr;
  QPushButton* Btn_InsRow = nullptr;
  QPushButton* Btn_CopyRow = nullptr;
  QPushButton* Btn_PasteRow = nullptr;
};

}  // namespace tq520
