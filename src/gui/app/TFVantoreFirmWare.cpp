#include "gui/app/TFVantoreFirmWare.hpp"

#include "gui/params/TFParGen.hpp"
#include "gui/update/TFBoot.hpp"

namespace tq520 {

TFVantoreFirmWare::TFVantoreFirmWare(const std::filesystem::path& exeDir, QWidget* parent)
    : QWidget(parent) {
  app_.exeDir = exeDir;
  Fill_English_Texts(app_.texts);
  parGen_ = std::make_unique<TFParGen>(app_, this);
  boot_ = std::make_unique<TFBoot>(app_, this);
  Set_Lang();
}

TFVantoreFirmWare::~TFVantoreFirmWare() = default;

void TFVantoreFirmWare::Set_Lang() {}

}  // namespace tq520
