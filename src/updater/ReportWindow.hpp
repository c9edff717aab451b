#pragma once
#include <string>

namespace tq520::updater {
// Shows the report in a small window until the engineer closes it. Returns false
// when no window could be shown (built without a window toolkit).
bool show_report_window(int argc, char** argv, const std::string& text, bool failed);
}  // namespace tq520::updater
