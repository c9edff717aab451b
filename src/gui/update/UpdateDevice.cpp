#include "gui/update/UpdateDevice.hpp"

#include "core/app/AppState.hpp"
#include "core/image/Compiler.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "gui/app/QtText.hpp"
#include "gui/update/TFBoot.hpp"

namespace tq520 {

void Update_Device(AppState& app, TFBoot& boot, QWidget* parent) {
  if (!app.projectOpen()) {  // the main window refuses this step before; kept as a guard
    messageBoxes().error(parent, qs(app.text(18)));
    return;
  }
  // A failed compilation or bank file stops here with its reason: the dialog would
  // otherwise send the images of an earlier compilation to the device.
  image::CompileResult compiled = image::Compile_Banks(app.projectDir);
  if (!compiled.ok) {
    messageBoxes().error(parent, qs(compiled.error));
    return;
  }
  std::string error;
  if (!image::Save_Banks(compiled.banks, app.projectDir, &error)) {
    messageBoxes().error(parent, qs(error));
    return;
  }
  boot.Form_Type = 1;
  boot.exec();
}

}  // namespace tq520
