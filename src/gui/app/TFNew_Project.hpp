#pragma once
#include <QDialog>

#include "core/app/AppState.hpp"
#include "gui/widgets/AppLook.hpp"
#include "gui/widgets/LangWindow.hpp"

class QLineEdit;

namespace tq520 {

// "Create New Configuration": creates an empty configuration folder below PROJECTS
// and makes it the active configuration.
class TFNew_Project : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  explicit TFNew_Project(AppState& app, QWidget* parent = nullptr);
  void Set_Lang() override;

  void Btn_OKClick();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  AppState& app_;
  DialogPanels panels_;
  QLabel* Label1 = nullptr;
  QLineEdit* E_New_Proj = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
};

}  // namespace tq520
