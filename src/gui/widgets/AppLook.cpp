/*
 * Gives windows, labels and buttons the shared colours and font, and places them at fixed pixel
 * positions. applyWindowLook and makeLabel set palettes and fonts. setLabelText and its two
 * eliding variants resize a label to its text after setting it, and put the whole text in a
 * tooltip only when they had to cut it. ClickableLabel turns a left-button release inside the
 * label into clicked(), and makeDialogPanels creates the title band and the bottom button panel of
 * a fixed-size dialog.
 */
#include "gui/widgets/AppLook.hpp"

#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>

#include "core/app/AppState.hpp"
#include "gui/widgets/TitleBand.hpp"

namespace tq520 {

QFont appFont(int pixelSize, bool bold) {
  QFont f;
  // The families are tried in order, so a system without Verdana falls back to the next one it
  // has.
  f.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"),
                 QStringLiteral("Bitstream Vera Sans"), QStringLiteral("Sans Serif")});
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

void applyWindowLook(QWidget* window) {
  QPalette p = window->palette();
  p.setColor(QPalette::Window, kWindowBackground);
  window->setPalette(p);
  window->setAutoFillBackground(true);
  window->setFont(appFont());
}

void setFixedClientArea(QWidget* window, int width, int height) {
  window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  window->setFixedSize(width, height);
}

QLabel* makeLabel(QWidget* parent, const char* name, int left, int top, LabelKind kind) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->move(left, top);
  // Both Grey and GreyBold get the grey text colour; only GreyBold is also bold.
  if (kind != LabelKind::Plain) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kLabelGrey);
    l->setPalette(p);
  }
  if (kind == LabelKind::GreyBold) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  return l;
}

void setLabelText(QLabel* label, const QString& text) {
  label->setText(text);
  // The labels sit at fixed positions without a layout, so they must be resized by hand to follow
  // a new text.
  label->adjustSize();
}

void setElidedLabelText(QLabel* label, const QString& text, int maxWidth) {
  const QFontMetrics fm(label->font());
  if (fm.horizontalAdvance(text) <= maxWidth) {
    setLabelText(label, text);
    // The tooltip is cleared so that an earlier, cut text leaves no stale tooltip after the text
    // changes.
    label->setToolTip(QString());
    return;
  }
  setLabelText(label, fm.elidedText(text, Qt::ElideRight, maxWidth));
  label->setToolTip(text);
}

void setFolderLabelText(QLabel* label, const QString& text, const QString& folder, int maxWidth) {
  // Without "%s", the whole text counts as the words before it and the folder is appended at the
  // end. Example: for "Saved in %s." before is "Saved in " and after is ".".
  const qsizetype at = text.indexOf(QStringLiteral("%s"));
  const QString before = at < 0 ? text : text.left(at);
  const QString after = at < 0 ? QString() : text.mid(at + 2);
  const QString whole = before + folder + after;
  const QFontMetrics fm(label->font());
  if (fm.horizontalAdvance(whole) <= maxWidth) {
    setLabelText(label, whole);
    label->setToolTip(QString());
    return;
  }
  // The folder gets whatever width the surrounding words leave, never less than zero. Example:
  // maxWidth 300 with words 120 px wide gives the folder 180 px.
  const int room = std::max(0, maxWidth - fm.horizontalAdvance(before + after));
  setLabelText(label, before + fm.elidedText(folder, Qt::ElideMiddle, room) + after);
  label->setToolTip(whole);
}

QPushButton* makeButton(QWidget* parent, const char* name, int left, int top, int width,
                        int height) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(left, top, width, height);
  // Keeps the button from becoming the dialog's default just by taking focus, so Enter does not
  // press it.
  b->setAutoDefault(false);
  return b;
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  // The release must fall inside the label, so pressing and then dragging off the label does not
  // click.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

DialogPanels makeDialogPanels(QDialog* dialog, int width, int height) {
  DialogPanels p;
  p.titleBand = new TitleBand(dialog);
  p.titleBand->setGeometry(0, 0, width, TitleBand::kHeight);

  p.buttonPanel = new QWidget(dialog);
  p.buttonPanel->setObjectName(QStringLiteral("P_Buttons"));
  // The panel takes the bottom 40 px of the given height.
  p.buttonPanel->setGeometry(0, height - 40, width, 40);
  return p;
}

}  // namespace tq520
