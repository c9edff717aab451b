#include "gui/update/UpdateDevice.hpp"

#include "gui/update/TFBoot.hpp"

namespace tq520 {

void Update_Device(AppState&, TFBoot& boot, QWidget*) {
  boot.Form_Type = 1;
  boot.exec();
}

}  // namespace tq520
