#pragma once
// The Modbus Probe window: the saved configuration's Modbus requests, sent once each to
// their slaves (write requests only read back) in a thread of their own, with their
// verdicts (green: values; amber: an exception; red: no answer), the chosen request's
// values and details, and its bytes outlined in the Data Map's picture of the data
// memory. Before Start it says how many requests go to how many slaves; Cancel stops at
// once; Save Report writes what the window shows. It stays open beside the main window.
#include <memory>
#include <thread>
#include <vector>

#include <QDialog>

#include "core/flow/DataMap.hpp"
#include "core/probe/Probe.hpp"
#include "gui/widgets/LangWindow.hpp"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace tq520 {

struct AppState;
class DataMapArea;
class DataMapView;

class TFModbusProbe : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  TFModbusProbe(AppState& app, QWidget* parent = nullptr);
  ~TFModbusProbe() override;

  void Set_Lang() override;
  // Reads the open configuration's saved requests and data map; a run in progress is
  // cancelled.
  void Load_Project();
  // Starts the run (false, with a message box, when it cannot start); Cancel_Probe ends it.
  bool Start_Probe();
  void Cancel_Probe();
  bool running() const { return running_; }
  // Writes the report of what the window shows; false with error set when it cannot.
  bool saveReport(const QString& file, std::string* error = nullptr) const;

  // The run's connections; by default libmodbus's (tests put fakes in).
  void setLinkFactory(probe::LinkFactory links) { links_ = std::move(links); }

  const probe::ProbePlan& plan() const { return plan_; }
  const std::vector<probe::ProbeResult>& results() const { return results_; }
  QListWidget* requestList() const { return LB_Requests; }
  QPlainTextEdit* details() const { return E_Details; }
  QLabel* planLabel() const { return L_Plan; }
  QLabel* summary() const { return L_Summary; }
  QSpinBox* timeout() const { return E_Timeout; }
  QLineEdit* redirect() const { return E_Redirect; }
  DataMapView* view() const { return view_; }

 signals:
  // The run has ended (all answered, or cancelled).
  void probeFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void requestChosen(int row);
  void resultArrived(unsigned generation, std::size_t index, const probe::ProbeResult& result);
  void runEnded(unsigned generation);
  void showPlan();
  void showResults();
  void setRunning(bool running);
  void saveClicked();
  probe::ProbeOptions options(bool* redirectOk = nullptr) const;
  void joinWorker();

  AppState& app_;
  probe::ProbePlan plan_;
  QString planError_;
  flow::DataMap map_;
  std::vector<probe::ProbeResult> results_;
  probe::ProbeOptions runOptions_;
  probe::LinkFactory links_;
  std::shared_ptr<probe::ProbeRun> run_;
  std::thread worker_;
  unsigned generation_ = 0;
  bool running_ = false;

  QLabel* L_Plan = nullptr;
  QLabel* L_Timeout = nullptr;
  QSpinBox* E_Timeout = nullptr;
  QLabel* L_Redirect = nullptr;
  QLineEdit* E_Redirect = nullptr;
  QPushButton* Btn_Start = nullptr;
  QPushButton* Btn_Cancel = nullptr;
  QLabel* L_Summary = nullptr;
  QListWidget* LB_Requests = nullptr;
  QPlainTextEdit* E_Details = nullptr;
  QLabel* L_Memory = nullptr;
  DataMapView* view_ = nullptr;
  DataMapArea* memoryArea_ = nullptr;  // holds view_
  QLabel* L_Source = nullptr;
  QPushButton* Btn_Save = nullptr;
  QPushButton* Btn_Close = nullptr;
};

}  // namespace tq520
