#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "core/app/AppState.hpp"
#include "gui/widgets/AppLook.hpp"
#include "gui/widgets/LangWindow.hpp"

class QListWidget;

namespace tq520 {

// "Open Configuration": lists the configuration folders below PROJECTS; on OK the
// main window opens the one named by Name_Conf.
class TFOpenConf : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  explicit TFOpenConf(AppState& app, QWidget* parent = nullptr);
  void Set_Lang() override;

  std::string Name_Conf;             // the configuration to open, empty for none
  std::vector<std::string> names;    // the names found at the last showing

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ListBox1Click();
  void placeElements();
  void showFolder();

  AppState& app_;
  DialogPanels panels_;
  QLabel* Label1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QLabel* L_Folder = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
};

}  // namespace tq520
