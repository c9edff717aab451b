#include "gui/update/TFBoot.hpp"

namespace tq520 {

TFBoot::TFBoot(AppState& app, QWidget* parent) : QDialog(parent), app_(app) { Set_Lang(); }

void TFBoot::Set_Lang() {}

}  // namespace tq520
