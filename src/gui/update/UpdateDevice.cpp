#include "gui/update/UpdateDevice.hpp"

#include <string>
#include <vector>

#include "core/app/AppState.hpp"
#include "core/text/Message.hpp"
#include "core/app/ProjectCheck.hpp"
#include "core/image/Compiler.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/update/TFBoot.hpp"
#include "gui/update/TFChanges.hpp"

namespace tq520 {

namespace {

constexpr std::size_t kProblemsShown = 8;

// What the three editors' OK checks would refuse in the files the compiler reads, one
// line each as `tq520 check --all` prints it. Warnings stop nothing, and a file that
// cannot be read is left to the compiler, which names it.
std::vector<std::string> project_problems(const AppState& app) {
  std::vector<std::string> lines;
  for (const CheckLine& l : check_project_all(app.projectDir, app.texts))
    if (l.code == 1 && !l.warning) lines.push_back(l.line);
  return lines;
}

// Shows the first problems and asks whether to compile all the same (No by default).
bool compile_despite(const AppState& app, const std::vector<std::string>& problems,
                     QWidget* parent) {
  QString text = qs(app.text(3205));
  for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i)
    text += QStringLiteral("\n- ") + qs(problems[i]);
  if (problems.size() > kProblemsShown)
    text += QStringLiteral("\n") +
            qs(format_message(app.texts,
                              Message{3086, {static_cast<std::int64_t>(problems.size() -
                                                                       kProblemsShown)}}));
  text += QStringLiteral("\n\n") + qs(app.text(3207));
  return messageBoxes().yesNoDefaultNo(parent, text);
}

}  // namespace

void Update_Device(AppState& app, TFBoot& boot, QWidget* parent) {
  if (!app.projectOpen()) {  // the main window refuses this step before; kept as a guard
    messageBoxes().error(parent, qs(app.text(18)));
    return;
  }
  // The images are built from what the files hold, checked or not: what the editors
  // would refuse is said first, and the engineer decides.
  const std::vector<std::string> problems = project_problems(app);
  if (!problems.empty() && !compile_despite(app, problems, parent)) return;
  // A failed compilation or bank file stops here with its reason: the dialog would
  // otherwise send the images of an earlier compilation to the device.
  image::CompileResult compiled = image::Compile_Banks(app.projectDir);
  if (!compiled.ok) {
    messageBoxes().error(parent, qs(compiled.error));
    return;
  }
  // What this update changes on the device, against the images last sent from the
  // project; Cancel leaves the bank files as they were.
  if (!changeReview().review(app, update::changes_since_last_update(app.projectDir, compiled.banks),
                             parent))
    return;
  std::string error;
  if (!image::Save_Banks(compiled.banks, app.projectDir, &error)) {
    messageBoxes().error(parent, qs(error));
    return;
  }
  boot.Form_Type = 1;
  boot.exec();
}

}  // namespace tq520
