#pragma once
#include <QDialog>

#include "gui/widgets/AppLook.hpp"

namespace tq520 {

// The about box: product, code, version and the maker's address, always in English.
class TFAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TFAbout(QWidget* parent = nullptr);

  void Label4Click();

 protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace tq520
