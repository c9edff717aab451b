#pragma once
// The look shared by the application's windows: colours, the default font, labels
// placed at fixed positions, the title and button panels of the dialogs.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>

class QDialog;

namespace tq520 {

class TitleBand;

inline const QColor kWindowBackground(248, 247, 237);
inline const QColor kLabelGrey(96, 96, 96);
inline const QColor kPanelWhite(255, 255, 255);

// Verdana 11 px, or the closest font the system has (DejaVu Sans on Debian).
QFont appFont(int pixelSize = 11, bool bold = false);

// Background colour and default font of a window.
void applyWindowLook(QWidget* window);

// A fixed-size window with only the close box.
void setFixedClientArea(QWidget* window, int width, int height);

enum class LabelKind { Plain, Grey, GreyBold };

// A label at left, top that sizes itself to its text.
QLabel* makeLabel(QWidget* parent, const char* name, int left, int top,
                  LabelKind kind = LabelKind::Grey);
// Sets the text and resizes the label to it, as an auto-sized label does.
void setLabelText(QLabel* label, const QString& text);
// The same, but a text wider than maxWidth is cut with an ellipsis and the whole text
// becomes the label's tooltip (no tooltip when it fits).
void setElidedLabelText(QLabel* label, const QString& text, int maxWidth);

// Sets a text that names a folder (its "%s") and resizes the label to it. A line wider
// than maxWidth has the folder cut in its middle, where a path tells least, never the
// words around it; the whole line is then the label's tooltip.
void setFolderLabelText(QLabel* label, const QString& text, const QString& folder, int maxWidth);

QPushButton* makeButton(QWidget* parent, const char* name, int left, int top, int width,
                        int height);

// A label that reports clicks (hand cursor), for web addresses and language entries.
class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// The title band (TitleBand.hpp) and the button panel (40 px at the bottom) of the
// dialogs placed at fixed positions.
struct DialogPanels {
  TitleBand* titleBand = nullptr;
  QWidget* buttonPanel = nullptr;
};
DialogPanels makeDialogPanels(QDialog* dialog, int width, int height);

}  // namespace tq520
