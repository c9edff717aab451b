/*
 * Draws a fixed-height white band holding two labels; the description line is laid out again on
 * every text change and resize, since whether it fits depends on the current width.
 */
#include "gui/widgets/TitleBand.hpp"

#include <QFontMetrics>
#include <QPainter>

#include "core/app/AppState.hpp"
#include "gui/widgets/AppLook.hpp"

namespace tq520 {

namespace {
constexpr int kLeft = 16;
constexpr int kCodeTop = 8;
constexpr int kDescTop = 42;
constexpr int kRightMargin = 8;
}  // namespace

TitleBand::TitleBand(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("P_Title"));
  setFixedHeight(kHeight);
  setMinimumWidth(0);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QPalette white = palette();
  white.setColor(QPalette::Window, kPanelWhite);
  setPalette(white);
  // Without auto-fill the white Window colour set above would not be painted behind the labels.
  setAutoFillBackground(true);

  L_SW_Code = makeLabel(this, "L_SW_Code", kLeft, kCodeTop);
  L_SW_Code->setFont(appFont(32));
  setLabelText(L_SW_Code, QString::fromLatin1(kSoftwareCode));

  L_SW_Desc = makeLabel(this, "L_SW_Desc", kLeft, kDescTop, LabelKind::GreyBold);
  L_SW_Desc->setFont(appFont(11, true));
}

void TitleBand::setDescription(const QString& text) {
  description_ = text;
  layoutDescription();
}

void TitleBand::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  layoutDescription();
}

void TitleBand::layoutDescription() {
  // Room is the width between the left offset and the right margin, never below zero: a 300 px
  // band leaves 276 px.
  const int room = std::max(0, width() - kLeft - kRightMargin);
  const QFontMetrics fm(L_SW_Desc->font());
  const int need = fm.horizontalAdvance(description_);
  // Room 0, as before the band has a width, shows the whole text instead of eliding it to nothing.
  if (need <= room || room == 0) {
    setLabelText(L_SW_Desc, description_);
    L_SW_Desc->setToolTip(QString());
  } else {
    L_SW_Desc->setText(fm.elidedText(description_, Qt::ElideRight, room));
    L_SW_Desc->resize(room, L_SW_Desc->sizeHint().height());
    L_SW_Desc->setToolTip(description_);
  }
}

}  // namespace tq520
