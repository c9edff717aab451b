/*
 * Builds the dialog that asks for a new configuration name and passes it to Create_New_Project.
 * The constructor places the label and line edit on the dialog and the two buttons on the button
 * panel from makeDialogPanels, then Set_Lang fills every text from the app's text table. Each real
 * showing empties and focuses the field. OK or Enter in the field runs Btn_OKClick, which accepts
 * only when creation succeeds.
 */
#include "gui/app/TFNew_Project.hpp"

#include <QLineEdit>
#include <QShowEvent>

#include "core/app/Project.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "gui/widgets/DialogPlacement.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/widgets/TitleBand.hpp"

namespace tq520 {

namespace {
constexpr int kWidth = 331, kHeight = 162;
}

TFNew_Project::TFNew_Project(AppState& app, QWidget* parent) : QDialog(parent), app_(app) {
  setObjectName(QStringLiteral("TFNew_Project"));
  applyWindowLook(this);
  setFixedClientArea(this, kWidth, kHeight);
  panels_ = makeDialogPanels(this, kWidth, kHeight);
  centreAtEveryShowing(this);

  Label1 = makeLabel(this, "Label1", 16, 70);
  E_New_Proj = new QLineEdit(this);
  E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
  E_New_Proj->setGeometry(16, 94, 297, 21);
  Btn_OK = makeButton(panels_.buttonPanel, "Btn_OK", 85, 6, 110, 28);
  Btn_Cancel = makeButton(panels_.buttonPanel, "Btn_Cancel", 203, 6, 110, 28);

  connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
  connect(E_New_Proj, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  Set_Lang();
}

void TFNew_Project::Set_Lang() {
  setWindowTitle(qs(app_.text(100)));
  panels_.titleBand->setDescription(qs(app_.text(101)));
  setLabelText(Label1, qs(app_.text(102)));
  E_New_Proj->setToolTip(qs(app_.text(108)));
  Btn_OK->setText(qs(app_.text(103)));
  Btn_OK->setToolTip(qs(app_.text(109)));
  Btn_Cancel->setText(qs(app_.text(104)));
  Btn_Cancel->setToolTip(qs(app_.text(110)));
}

void TFNew_Project::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The window system's own show events (mapping, restoring from minimised) are not a
  // new showing: the name typed so far stays.
  if (e->spontaneous()) return;
  E_New_Proj->clear();
  E_New_Proj->setFocus();
}

void TFNew_Project::Btn_OKClick() {
  // A nonzero result is both the failure and the number of the text that explains it; the message
  // is shown and the dialog stays open so another name can be typed.
  const int error = Create_New_Project(app_, ss(E_New_Proj->text()));
  if (error != 0) {
    messageBoxes().error(this, qs(app_.text(error)));
    return;
  }
  accept();
}

}  // namespace tq520
