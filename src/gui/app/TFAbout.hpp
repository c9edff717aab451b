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
  // A last line under the button: where the configurations are kept; text names the
  // folder by its "%s" (an empty text: no line).
  void setProjectsFolder(const QString& text, const QString& folder);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // Sizes the box to its texts in the font they are drawn with now: 425 x 148 at least,
  // wider where a text needs it (another font, a longer folder) so none is clipped.
  void fitContents();

  QString projectsText_, projectsFolder_;
  QLabel* L_Projects = nullptr;
  QLabel* Label4 = nullptr;
};

}  // namespace tq520
