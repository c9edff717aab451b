#include "gui/widgets/DialogPlacement.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace tq520 {

namespace {

QPointer<QWidget> g_mainWindow;

QScreen* screenFor(QWidget* window) {
  if (g_mainWindow && g_mainWindow != window && g_mainWindow->screen())
    return g_mainWindow->screen();
  if (QWidget* parent = window->parentWidget())
    if (parent->window()->screen()) return parent->window()->screen();
  return QGuiApplication::primaryScreen();
}

class CentreOnShow final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !event->spontaneous()) {
      auto* w = static_cast<QWidget*>(watched);
      centreOnMainWindowScreen(w);
      // The frame is known only once the window system has mapped the window; place it
      // again then so that the frame, too, is centred.
      QPointer<QWidget> guard(w);
      QTimer::singleShot(0, w, [guard] {
        if (guard && guard->isVisible()) centreOnMainWindowScreen(guard);
      });
    }
    return false;
  }
};

}  // namespace

QSize fitted_client_size(QSize client, QSize minimum, QSize area, QMargins frame) {
  // Before the window system has mapped the window its frame is unknown: a typical one
  // is assumed, and the second placement corrects it.
  const QMargins assumed = frame.isNull() ? QMargins(8, 32, 8, 8) : frame;
  return client.boundedTo(area.shrunkBy(assumed)).expandedTo(minimum);
}

void setPlacementMainWindow(QWidget* mainWindow) { g_mainWindow = mainWindow; }

void centreOnMainWindowScreen(QWidget* window) {
  QScreen* screen = screenFor(window);
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  QMargins frame;
  if (const QWindow* handle = window->windowHandle(); handle && window->isVisible())
    frame = handle->frameMargins();
  const QSize client = fitted_client_size(
      window->size(), window->minimumSize().expandedTo(window->minimumSizeHint()), area.size(),
      frame);
  const QSize whole = client.grownBy(frame);
  const QPoint frameTopLeft(area.x() + (area.width() - whole.width()) / 2,
                            area.y() + (area.height() - whole.height()) / 2);
  const QRect target(frameTopLeft + QPoint(frame.left(), frame.top()), client);
  if (window->geometry() != target) window->setGeometry(target);
}

void centreAtEveryShowing(QWidget* window) {
  window->installEventFilter(new CentreOnShow(window));
}

}  // namespace tq520
