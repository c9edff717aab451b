/*
 * Without a window toolkit no window can be shown, so false always.
 */
#include "updater/ReportWindow.hpp"

namespace tq520::updater {
bool show_report_window(int, char**, const std::string&, bool) { return false; }
}  // namespace tq520::updater
