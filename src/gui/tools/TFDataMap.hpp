#pragma once
// The Data Map window: who writes and who reads each byte of the device's data memory,
// drawn from the configuration's saved files, with the findings beside the picture. It
// stays open beside the main window and is drawn again after an editor saves.
#include <QDialog>

#include "core/flow/DataMap.hpp"
#include "gui/widgets/LangWindow.hpp"

class QLabel;
class QListWidget;
class QPushButton;

namespace tq520 {

struct AppState;
class DataMapArea;
class DataMapView;

class TFDataMap : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  TFDataMap(AppState& app, QWidget* parent = nullptr);

  void Set_Lang() override;
  // Reads the open configuration's saved files and draws their map.
  void Load_Map();
  // Writes the picture: PNG, or SVG when the file's name ends in .svg. False with the
  // reason when it cannot be written.
  bool savePicture(const QString& file, std::string* error);

  const flow::DataMap& map() const { return map_; }
  DataMapView* view() const { return view_; }
  QListWidget* findings() const { return LB_Findings; }

 private:
  void findingChosen(int row);
  void saveClicked();

  AppState& app_;
  flow::DataMap map_;
  QString error_;
  DataMapView* view_ = nullptr;
  DataMapArea* memoryArea_ = nullptr;  // holds view_
  QLabel* L_Summary = nullptr;
  QLabel* L_Findings = nullptr;
  QListWidget* LB_Findings = nullptr;
  QLabel* L_Source = nullptr;
  QPushButton* Btn_Save = nullptr;
  QPushButton* Btn_Reload = nullptr;
  QPushButton* Btn_Close = nullptr;
};

}  // namespace tq520
