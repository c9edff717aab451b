#pragma once
// Where the dialogs open: centred on the screen of the main window, at every showing.
//
// How a dialog uses it: call centreAtEveryShowing(this) once in its constructor. From
// then on each showing (show(), exec(), open()) puts the dialog in the middle of the
// main window's screen, wherever it was moved to or left the last time. A window that
// places itself by hand calls centreOnMainWindowScreen(this) after it is shown.
//
// The dialog's client area is placed (not the frame position, which the window system
// reports late and differently for a hidden window; mixing the two made dialogs creep
// down by the height of the title bar at each showing). The frame margins are taken
// into account once they are known, so the whole window, frame included, is centred.
#include <QMargins>
#include <QSize>

class QWidget;

namespace tq520 {

// A window larger than the screen's free area (a small laptop screen, a large scale
// factor) is made to fit, frame included, so that its buttons stay reachable; its layout
// then shrinks or scrolls the tables. Never below the window's minimum size. A null frame
// (not known yet) counts as a typical one.
QSize fitted_client_size(QSize client, QSize minimum, QSize area, QMargins frame);

// The main window that dialogs are centred on; the main window registers itself. Without
// one, a dialog is centred on its parent's screen, or on the primary screen.
void setPlacementMainWindow(QWidget* mainWindow);

// Centres window on the screen of the main window now, made to fit its free area.
void centreOnMainWindowScreen(QWidget* window);

// Centres window on the main window's screen each time it is shown.
void centreAtEveryShowing(QWidget* window);

}  // namespace tq520
