/*
 * Returns the installed opener when one is set, otherwise a static opener that passes addresses to
 * QDesktopServices.
 */
#include "gui/app/WebOpener.hpp"

#include <QDesktopServices>

namespace tq520 {

namespace {

class DesktopWebOpener final : public WebOpener {
 public:
  void open(const QUrl& url) override { QDesktopServices::openUrl(url); }
};

DesktopWebOpener g_desktop;
WebOpener* g_opener = nullptr;

}  // namespace

WebOpener& webOpener() { return g_opener ? *g_opener : g_desktop; }
void setWebOpener(WebOpener* opener) { g_opener = opener; }

}  // namespace tq520
