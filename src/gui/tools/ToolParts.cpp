/*
 * Builds the widgets the tool windows share, each named with setObjectName and created as a child
 * of the given widget, which then owns and deletes it.
 */
#include "gui/tools/ToolParts.hpp"

#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

#include "gui/widgets/AppLook.hpp"

namespace tq520 {

QLabel* makeSourceLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("L_Source"));
  label->setWordWrap(true);
  // Only the text colour changes; the label's other palette roles stay as they would otherwise be.
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, kLabelGrey);
  label->setPalette(p);
  return label;
}

QListWidget* makeVerdictList(QWidget* parent, const QString& name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  // All rows are one line, so the list can size every row from one row instead of measuring each.
  list->setUniformItemSizes(true);
  list->setTextElideMode(Qt::ElideRight);
  return list;
}

QPlainTextEdit* makeDetailsBox(QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(QStringLiteral("E_Details"));
  box->setReadOnly(true);
  box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  return box;
}

QLabel* makeMemoryCaption(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("L_Memory"));
  label->setFont(appFont(11, true));
  // Wrapped where the picture beside it is scrolled narrow (a small screen).
  label->setWordWrap(true);
  return label;
}

}  // namespace tq520
