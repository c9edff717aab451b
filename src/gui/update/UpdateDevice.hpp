#pragma once
class QWidget;

namespace tq520 {
struct AppState;
class TFBoot;

// Step 5 of the main window: compile the open configuration, write its bank files
// and show the update dialog. What the editors' checks would refuse is shown first, with
// the question whether to compile anyway (No by default). A failed compilation shows
// its error and stops. Then the changes since the last update are shown; Cancel there
// stops before anything is written.
void Update_Device(AppState& app, TFBoot& boot, QWidget* parent);
}  // namespace tq520
