/*
 * Shows a header button above a body widget, both placed by hand rather than by a layout, and
 * keeps the panel's fixed height equal to the header alone or the header plus the body. Changing
 * the body height or the expanded state recomputes that height. A header click flips the state and
 * then emits toggled.
 */
#include "gui/params/CollapsiblePanel.hpp"

#include <QResizeEvent>
#include <QToolButton>

namespace tq520 {

CollapsiblePanel::CollapsiblePanel(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::NoFrame);
  header_ = new QToolButton(this);
  header_->setObjectName("header");
  header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  header_->setAutoRaise(true);
  header_->setArrowType(Qt::DownArrow);
  header_->setGeometry(0, 0, 440, kHeaderHeight);
  QFont font("Verdana");
  font.setBold(true);
  header_->setFont(font);
  header_->setStyleSheet("QToolButton { color: grey; text-align: left; }");
  body_ = new QWidget(this);
  body_->setObjectName("body");
  body_->move(0, kHeaderHeight);
  connect(header_, &QToolButton::clicked, this, [this] {
    // The new state and height are in place before toggled fires, so a receiver that re-lays out
    // the parent sees them.
    setExpanded(!expanded_);
    emit toggled(expanded_);
  });
  updateHeight();
}

void CollapsiblePanel::setTitle(const QString& title) { header_->setText(title); }
QString CollapsiblePanel::title() const { return header_->text(); }

void CollapsiblePanel::setBodyHeight(int height) {
  bodyHeight_ = height;
  updateHeight();
}

void CollapsiblePanel::setExpanded(bool expanded) {
  expanded_ = expanded;
  header_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
  updateHeight();
}

void CollapsiblePanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  header_->resize(width(), kHeaderHeight);
  body_->resize(width(), bodyHeight_);
}

void CollapsiblePanel::updateHeight() {
  body_->resize(width(), bodyHeight_);
  body_->setVisible(expanded_);
  setFixedHeight(kHeaderHeight + (expanded_ ? bodyHeight_ : 0));
}

}  // namespace tq520
