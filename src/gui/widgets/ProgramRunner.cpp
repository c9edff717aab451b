/*
 * Runs an external program from a Qt application: an application-wide event filter swallows input
 * for exactly the length of the wait, while a callback given to Start_Program keeps painting and
 * timers going.
 */
#include "gui/widgets/ProgramRunner.hpp"

#include <QCoreApplication>
#include <QEvent>

namespace tq520 {

namespace {

// Swallows user input and close requests for the lifetime of the wait; everything
// else (paint, timers, network) is processed as usual.
class InputBlocker final : public QObject {
 public:
  // Filtering on the application object catches events for every object; the destructor removes
  // the filter, so input returns as soon as the blocker leaves scope.
  InputBlocker() { QCoreApplication::instance()->installEventFilter(this); }
  ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::ContextMenu:
      case QEvent::Close:
        e->ignore();
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

StartProgramResult Start_Program_Waiting(const std::filesystem::path& program,
                                         const std::string& parameter, bool hidden,
                                         std::chrono::milliseconds limit) {
  if (!QCoreApplication::instance()) return Start_Program(program, parameter, hidden, limit);
  InputBlocker blocker;
  // Each call of the callback processes pending events for at most 5 ms; the blocker is destroyed
  // only after Start_Program returns.
  return Start_Program(program, parameter, hidden, limit,
                       [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
}

}  // namespace tq520
