#pragma once
#include <QDialog>

#include "core/app/AppState.hpp"
#include "gui/app/LangWindow.hpp"

namespace tq520 {

// The device update dialog.
class TFBoot : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  explicit TFBoot(AppState& app, QWidget* parent = nullptr);
  void Set_Lang() override;

  int Form_Type = 1;  // 1 = update over Ethernet

 private:
  AppState& app_;
};

}  // namespace tq520
