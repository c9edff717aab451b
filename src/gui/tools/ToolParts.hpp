#pragma once
// Pieces the tool windows (Data Map, Frame Tester, Modbus Probe) build alike.
#include <QString>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QWidget;

namespace tq520 {

// The grey line at the bottom that says where the window's data comes from.
QLabel* makeSourceLabel(QWidget* parent);
// The list of items with their verdicts: one line each, elided, its text as tooltip.
QListWidget* makeVerdictList(QWidget* parent, const QString& name);
// The read-only box of the chosen item's details, in the fixed-width font.
QPlainTextEdit* makeDetailsBox(QWidget* parent);
// The bold caption above the picture of the data memory.
QLabel* makeMemoryCaption(QWidget* parent);

}  // namespace tq520
