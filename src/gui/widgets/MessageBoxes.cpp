#include "gui/widgets/MessageBoxes.hpp"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "gui/widgets/DialogPlacement.hpp"

namespace tq520 {

namespace {

// A text of more lines than this (a list of problems) is shown in a box of its own
// whose text scrolls, so that the box and its buttons fit the screen.
constexpr int kLongTextLines = 15;

bool is_long(const QString& text) { return text.count(QLatin1Char('\n')) >= kLongTextLines; }

// The message box for a long text: the icon, the text in a scrolling area, the buttons.
// It asks for the room the text needs and is fitted into the screen's free area like
// every dialog, the text then scrolling inside it.
QMessageBox::StandardButton long_text_box(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton) {
  QDialog box(parent);
  box.setObjectName(QStringLiteral("LongMessageBox"));
  box.setWindowTitle(QApplication::applicationDisplayName());
  auto* grid = new QGridLayout(&box);
  auto* picture = new QLabel(&box);
  picture->setPixmap(QMessageBox::standardIcon(icon));
  grid->addWidget(picture, 0, 0, Qt::AlignTop);
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setContentsMargins(4, 4, 4, 4);
  auto* scroll = new QScrollArea(&box);
  scroll->setObjectName(QStringLiteral("LongMessageText"));
  scroll->setWidget(label);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  grid->addWidget(scroll, 0, 1);
  auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::StandardButtons(QFlag(buttons.toInt())), &box);
  grid->addWidget(buttonBox, 1, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);
  QMessageBox::StandardButton pressed = QMessageBox::NoButton;
  QObject::connect(buttonBox, &QDialogButtonBox::clicked, &box, [&](QAbstractButton* b) {
    pressed = static_cast<QMessageBox::StandardButton>(buttonBox->standardButton(b));
    box.accept();
  });
  if (QPushButton* b = buttonBox->button(QDialogButtonBox::StandardButton(static_cast<int>(defaultButton)))) {
    b->setDefault(true);
    b->setFocus();
  }
  // What the text would take unscrolled; the placement cuts it to the screen.
  const QSize textSize = label->sizeHint();
  const int scrollBar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QSize chrome = box.sizeHint() - scroll->sizeHint();
  box.resize(std::max(chrome.width() + textSize.width() + scrollBar, 320),
             chrome.height() + textSize.height() + 2);
  centreAtEveryShowing(&box);
  box.exec();
  // Escape or the close box: the answer of a box without a choice (No, or OK).
  if (pressed == QMessageBox::NoButton)
    pressed = buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
  return pressed;
}

class QtMessageBoxes final : public MessageBoxes {
 public:
  void error(QWidget* parent, const QString& text) override {
    if (is_long(text)) long_text_box(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
    else QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
  }
  void warning(QWidget* parent, const QString& text) override {
    if (is_long(text)) long_text_box(parent, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
    else QMessageBox::warning(parent, QApplication::applicationDisplayName(), text);
  }
  void information(QWidget* parent, const QString& text) override {
    if (is_long(text))
      long_text_box(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
    else QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
  }
  bool yesNo(QWidget* parent, const QString& text) override {
    if (is_long(text))
      return long_text_box(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::Yes) == QMessageBox::Yes;
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  bool yesNoDefaultNo(QWidget* parent, const QString& text) override {
    if (is_long(text))
      return long_text_box(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::No) == QMessageBox::Yes;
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
