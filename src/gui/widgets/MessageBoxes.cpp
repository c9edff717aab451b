#include "gui/widgets/MessageBoxes.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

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
  int choice(QWidget* parent, const QString& text, const QStringList& buttons, int defaultIndex,
             int escapeIndex) override {
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                    QMessageBox::NoButton, parent);
    std::vector<QPushButton*> pushed;
    for (const QString& caption : buttons)
      pushed.push_back(box.addButton(caption, QMessageBox::ActionRole));
    const auto at = [&](int i) {
      return i >= 0 && i < static_cast<int>(pushed.size()) ? pushed[static_cast<std::size_t>(i)]
                                                            : nullptr;
    };
    if (QPushButton* b = at(defaultIndex)) box.setDefaultButton(b);
    // Escape "clicks" the escape button, and closing the box by its frame does too.
    if (QPushButton* b = at(escapeIndex)) box.setEscapeButton(b);
    box.exec();
    for (std::size_t i = 0; i < pushed.size(); ++i)
      if (box.clickedButton() == pushed[i]) return static_cast<int>(i);
    return escapeIndex;
  }
};

QtMessageBoxes g_qtBoxes;
MessageBoxes* g_boxes = nullptr;

}  // namespace

MessageBoxes& messageBoxes() { return g_boxes ? *g_boxes : g_qtBoxes; }
void setMessageBoxes(MessageBoxes* boxes) { g_boxes = boxes; }

}  // namespace tq520
