#pragma once
// The Frame Tester window: captured LoRaWAN frames (pasted, or a packet forwarder's log)
// tried with the keys and uplink rules of the open configuration's saved devices. A list
// of the frames with their verdicts; the chosen frame's fields, decrypted payload and
// rule results; the Data Map's picture of the data memory with the bytes it wrote
// outlined. It stays open beside the main window.
#include <optional>
#include <vector>

#include <QDialog>

#include "core/flow/DataMap.hpp"
#include "core/frames/FrameTester.hpp"
#include "gui/widgets/LangWindow.hpp"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace tq520 {

struct AppState;
class DataMapView;

class TFFrameTester : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  TFFrameTester(AppState& app, QWidget* parent = nullptr);

  void Set_Lang() override;
  // Reads the open configuration's saved devices and data map, and tests the frames of
  // the input again.
  void Load_Project();
  // Puts a log file's text into the input and tests it; false (with a message box) when
  // the file cannot be read.
  bool openLog(const QString& file);
  // Takes the data memory the downlink rules read from a file of hexadecimal digits.
  bool openMemory(const QString& file);
  // Tests every frame of the input.
  void Test_Frames();

  const std::vector<frames::FrameResult>& results() const { return results_; }
  QPlainTextEdit* input() const { return E_Frames; }
  QListWidget* frameList() const { return LB_Frames; }
  QPlainTextEdit* details() const { return E_Details; }
  DataMapView* view() const { return view_; }
  QSpinBox* fcntHigh() const { return E_FCnt_High; }

 private:
  void frameChosen(int row);
  void openLogClicked();
  void openMemoryClicked();

  AppState& app_;
  frames::TesterProject project_;
  QString projectError_;
  flow::DataMap map_;
  std::optional<frames::Memory> memory_;
  std::vector<frames::FrameResult> results_;

  QLabel* L_Input = nullptr;
  QPlainTextEdit* E_Frames = nullptr;
  QPushButton* Btn_Open_Log = nullptr;
  QPushButton* Btn_Memory = nullptr;
  QLabel* L_FCnt_High = nullptr;
  QSpinBox* E_FCnt_High = nullptr;
  QPushButton* Btn_Test = nullptr;
  QLabel* L_Summary = nullptr;
  QListWidget* LB_Frames = nullptr;
  QPlainTextEdit* E_Details = nullptr;
  QLabel* L_Memory = nullptr;
  DataMapView* view_ = nullptr;
  QScrollArea* memoryArea_ = nullptr;  // holds view_
  QLabel* L_Source = nullptr;
  QPushButton* Btn_Close = nullptr;
};

}  // namespace tq520
