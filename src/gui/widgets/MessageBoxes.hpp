#pragma once
// Every message box of the product goes through this interface, so tests can
// answer boxes instead of blocking on a real modal one.
#include <QString>
#include <QStringList>

class QWidget;

namespace tq520 {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual void error(QWidget* parent, const QString& text) = 0;
  virtual void warning(QWidget* parent, const QString& text) = 0;
  virtual void information(QWidget* parent, const QString& text) = 0;
  // Yes and No buttons; true for Yes.
  virtual bool yesNo(QWidget* parent, const QString& text) = 0;
  // The same with No as the default button, for questions whose Yes throws work away,
  // so that a stray Enter keeps it.
  virtual bool yesNoDefaultNo(QWidget* parent, const QString& text) { return yesNo(parent, text); }
  // A question with one button per caption, left to right; returns the index of the
  // button pressed. Enter presses defaultIndex; Escape and the close box give
  // escapeIndex, so a box closed without a choice does what that button does.
  virtual int choice(QWidget* parent, const QString& text, const QStringList& buttons,
                     int defaultIndex, int escapeIndex) = 0;
};

// The boxes in use: real Qt boxes unless a test installed its own.
MessageBoxes& messageBoxes();
// Installs boxes (nullptr restores the real ones). The caller keeps ownership.
void setMessageBoxes(MessageBoxes* boxes);

}  // namespace tq520
