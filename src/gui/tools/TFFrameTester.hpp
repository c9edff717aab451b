#pragma once
// The Frame Tester window: captured LoRaWAN frames (pasted, or a packet forwarder's log)
// tried with the keys and uplink rules of the open configuration's saved devices. A list
// of the frames with their verdicts; the chosen frame's fields, decrypted payload and
// rule results; the Data Map's picture of the data memory with the bytes it wrote
// outlined. It stays open beside the main window.
#include <cstdint>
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
class QSpinBox;

namespace tq520 {

struct AppState;
class DataMapArea;
class DataMapView;

class TFFrameTester : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  TFFrameTester(AppState& app, QWidget* parent = nullptr);

  void Set_Lang() override;
  // Reads the open configuration's saved devices and data map, and tests the frames of
  // the input again.
  void Load_Project();
  // Reads and tests a log file in the background, a line at a time, with progress and
  // Cancel; a small log's text goes into the input, a larger one is named there. False
  // (with a message box) when the file cannot be read, is no text (NUL bytes in its first
  // 4 KiB) or is larger than kMaxLogBytes, and when the user cancels.
  bool openLog(const QString& file);
  static constexpr std::uint64_t kMaxLogBytes = std::uint64_t{256} << 20;
  // The frames the list holds of a long log; the summary counts them all.
  static constexpr std::size_t kListedFrames = 100000;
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
  // Traces the frames of the log file, showing progress from its size; false when the
  // user cancelled (the results are then left as they were).
  bool runLog(const QString& file, std::uint64_t size);
  // Fills the list and the summary from results_ and the run's counts.
  void showResults(std::size_t frames, std::size_t good);
  void openLogClicked();
  void openMemoryClicked();

  AppState& app_;
  frames::TesterProject project_;
  QString projectError_;
  flow::DataMap map_;
  std::optional<frames::Memory> memory_;
  std::vector<frames::FrameResult> results_;
  // The log whose frames the list shows while the input holds logNote_ (a large log
  // is never copied into the input box).
  QString logFile_, logNote_;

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
  DataMapArea* memoryArea_ = nullptr;  // holds view_
  QLabel* L_Source = nullptr;
  QPushButton* Btn_Close = nullptr;
};

}  // namespace tq520
