#include "gui/widgets/MessageBoxes.hpp"

#include <QApplication>
#include <QMessageBox>

namespace tq520 {

namespace {

class QtMessageBoxes final : public MessageBoxes {
 public:
  void error(QWidget* parent, const QString& text) override {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
  }
  void warning(QWidget* parent, const QString& text) override {
    QMessageBox::warning(parent, QApplication::applicationDisplayName(), text);
  }
  void information(QWidget* parent, const QString& text) override {
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
  }
  bool yesNo(QWidget* parent, const QString& text) override {
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  bool yesNoDefaultNo(QWidget* parent, const QString& text) override {
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  }
};

QtMessageBoxes g_qtBoxes;
MessageBoxes* g_boxes = nullptr;

}  // namespace

MessageBoxes& messageBoxes() { return g_boxes ? *g_boxes : g_qtBoxes; }
void setMessageBoxes(MessageBoxes* boxes) { g_boxes = boxes; }

}  // namespace tq520
