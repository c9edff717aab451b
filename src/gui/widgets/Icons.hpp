#pragma once
// Pictures drawn by the program itself: the icon buttons of the main window and the
// maker's logo of the about box.
#include <QIcon>
#include <QPixmap>

namespace tq520 {

enum class IconKind { Info, Options, Close, DataMap };

QIcon drawIcon(IconKind kind, int size = 40);
QPixmap drawLogo(int size = 81);
// The product icon of every window (title bar, task bar, Alt+Tab): the logo at the sizes
// the Windows programs carry in their icon resource.
QIcon productIcon();

}  // namespace tq520
