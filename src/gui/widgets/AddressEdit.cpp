/*
 * Lays out four line edits at fixed positions with dot labels between them, and filters their key
 * presses. The constructor installs the widget as event filter on each box, so eventFilter sees a
 * key before the box does. A "." press is swallowed and moves focus to the next box, or to box 0
 * of next_. text() joins the four texts as they stand, unchecked.
 */
#include "gui/widgets/AddressEdit.hpp"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "gui/widgets/QtText.hpp"

namespace tq520 {

AddressEdit::AddressEdit(QWidget* parent, const QString& namePrefix, Geometry g)
    : QWidget(parent) {
  setObjectName(namePrefix);
  for (int i = 0; i < 4; ++i) {
    auto* box = new QLineEdit(this);
    box->setObjectName(namePrefix + QString::number(i + 1));
    box->setGeometry(i * g.pitch, 0, g.boxWidth, g.height);
    box->installEventFilter(this);
    boxes_[static_cast<std::size_t>(i)] = box;
    if (i < 3) {
      auto* dot = new QLabel(QStringLiteral("."), this);
      dot->setAlignment(Qt::AlignCenter);
      dot->setGeometry(i * g.pitch + g.boxWidth, 0, g.pitch - g.boxWidth, g.height);
    }
  }
  // Example: boxWidth 30 and pitch 40 give a width of 150, which is three pitches to the last box
  // plus that box's width.
  setFixedSize(3 * g.pitch + g.boxWidth, g.height);
}

std::string AddressEdit::text() const {
  return ss(boxes_[0]->text()) + "." + ss(boxes_[1]->text()) + "." + ss(boxes_[2]->text()) + "." +
         ss(boxes_[3]->text());
}

bool AddressEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress ||
      static_cast<QKeyEvent*>(event)->text() != QStringLiteral("."))
    return QWidget::eventFilter(watched, event);
  QLineEdit* next = nullptr;
  for (int i = 0; i < 4; ++i)
    if (watched == boxes_[static_cast<std::size_t>(i)])
      next = i < 3 ? boxes_[static_cast<std::size_t>(i + 1)] : (next_ ? next_->box(0) : nullptr);
  if (next && next->isEnabled() && next->isVisibleTo(window())) {
    next->setFocus(Qt::TabFocusReason);
    next->selectAll();
  }
  // Returns true in every case, so the dot never reaches the box, even when no box takes focus.
  return true;
}

}  // namespace tq520
