#pragma once
// "Set Modbus TCP Master Access": the read and write requests of the Modbus TCP master
// (ModbusTCPM_SetAccess.xml) in two tables on tabs. Every showing starts from the file;
// OK checks, writes and closes; Cancel drops the edits.
#include <QDialog>

#include "core/app/AppState.hpp"
#include "core/rules/Modbus.hpp"
#include "core/rules/BlockEdit.hpp"
#include "core/rules/RowOperations.hpp"
#include "core/exchange/TableCsv.hpp"
#include "core/flow/DataMap.hpp"
#include "gui/widgets/LangWindow.hpp"

class QPushButton;
class QTabWidget;

namespace tq520 {

class GridModel;
class GridView;
class TitleBand;

class TFModbus_TCP_Master_Set_Access : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 1150;
  static constexpr int kClientHeight = 337;
  enum Tab { ReadTab = 0, WriteTab = 1 };

  explicit TFModbus_TCP_Master_Set_Access(AppState& app, QWidget* parent = nullptr);
  ~TFModbus_TCP_Master_Set_Access() override;
  void Set_Lang() override;

  // The showing sequence: empty tables, the file read into them, the read tab active,
  // the copied-from flags cleared. A file that cannot be read is reported and the
  // tables stay empty; it is kept as a .bak copy before an OK replaces it.
  void FormShow();

  ModbusTables& tables() { return tables_; }
  GridView* readView() const { return ACG_Modbus_Read; }
  GridView* writeView() const { return ACG_Modbus_Write; }
  QTabWidget* pageControl() const { return PageControl1; }
  // The table of the active tab, the target of the row buttons.
  GridView* currentView() const;

  // Bulk editing of the table on view: CSV import (one undoable step; the report
  // shown; nothing written before OK) and export; "Check all" marks every failing cell
  // with its message and goes to the first; nextProblem steps on (F8). Returns the
  // import's success, the export's, and the number of problems.
  bool importCsv(const QString& file, bool append);
  bool exportCsv(const QString& file);
  int checkAll();
  void nextProblem();

  void Btn_OKClick();
  void Btn_DelRowClick();
  void Btn_InsRowClick();
  void Btn_CopyRowClick();
  void Btn_PasteRowClick();

 // Cancel, Escape and the close box: asks before dropping edits.
  void reject() override;
  // Whether the tables differ from what the last showing loaded.
  bool changed() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void goTo(const ModbusFailure& f);  // makes the failing cell current, on its tab
  void backToTable();                 // gives the focus back to the table on view
  void markProblems();                // checks both tables and marks the failures
  void refreshProblems();             // the same after a change, once marking
  void findConflicts();               // the read requests in conflict, into conflicts_
  int currentTab() const;
  int currentRow() const;  // data row of the current cell, 1 when there is none
  GridModel* currentModel() const;
  rules::CsvTable csvTable() const;

  AppState& app_;
  ModbusTables tables_;
  ModbusTables shown_;          // the tables as this showing loaded them
  rules::CopyFlags copied_{2};  // Do_Copy_In_Read, Do_Copy_In_Write
  bool damaged_ = false;        // the file shown could not be read: keep a copy before saving
  rules::UndoStack undo_;       // this showing's edits
  std::vector<ModbusFailure> problems_;  // of the last "Check all"
  // Read requests that write bytes another source also writes, found by "Check all":
  // the requests on screen against the LoRaWAN rules as saved (read when "Check all" runs).
  struct ConflictMark {
    int row = 0;
    QString text;  // the conflict as the Data Map words it
  };
  std::vector<ConflictMark> conflicts_;
  std::vector<flow::Footprint> savedLoRaWAN_;
  std::size_t nextProblem_ = 0;
  bool marking_ = false;  // "Check all" ran in this showing: marks follow every change

  TitleBand* P_Title = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* TS_Modbus_Read = nullptr;
  QWidget* TS_Modbus_Write = nullptr;
  GridModel* readModel_ = nullptr;
  GridModel* writeModel_ = nullptr;
  GridView* ACG_Modbus_Read = nullptr;
  GridView* ACG_Modbus_Write = nullptr;
  QWidget* P_Button = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
  QPushButton* Btn_DelRow = nullptr;
  QPushButton* Btn_InsRow = nullptr;
  QPushButton* Btn_CopyRow = nullptr;
  QPushButton* Btn_PasteRow = nullptr;
};

}  // namespace tq520
