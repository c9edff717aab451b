#pragma once
// A panel of the scrolling group: a bold grey header that collapses and expands it
// when clicked, and a body whose controls are placed at fixed positions.
#include <QFrame>

class QToolButton;

namespace tq520 {

class CollapsiblePanel : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kHeaderHeight = 24;

  explicit CollapsiblePanel(QWidget* parent = nullptr);

  QWidget* body() const { return body_; }
  QToolButton* header() const { return header_; }
  void setTitle(const QString& title);
  QString title() const;
  // Height of the body when expanded (the panel adds its header).
  void setBodyHeight(int height);
  void setExpanded(bool expanded);
  bool isExpanded() const { return expanded_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 signals:
  void toggled(bool expanded);

 private:
  void updateHeight();

  QToolButton* header_;
  QWidget* body_;
  int bodyHeight_ = 0;
  bool expanded_ = true;
};

}  // namespace tq520
