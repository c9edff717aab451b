#pragma once
#include <QDialog>

#include "core/app/AppState.hpp"
#include "gui/app/LangWindow.hpp"

namespace tq520 {

// "Set Communication": the communication parameters of the open configuration.
class TFParGen : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  explicit TFParGen(AppState& app, QWidget* parent = nullptr);
  void Set_Lang() override;

 private:
  AppState& app_;
};

}  // namespace tq520
