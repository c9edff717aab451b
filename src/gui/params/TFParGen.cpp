#include "gui/params/TFParGen.hpp"

namespace tq520 {

TFParGen::TFParGen(AppState& app, QWidget* parent) : QDialog(parent), app_(app) { Set_Lang(); }

void TFParGen::Set_Lang() {}

}  // namespace tq520
