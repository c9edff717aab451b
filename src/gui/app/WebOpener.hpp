#pragma once
// Web pages are handed to the system's default browser through this interface, so
// tests can see which address would open instead of starting a browser.
#include <QUrl>

namespace tq520 {

class WebOpener {
 public:
  virtual ~WebOpener() = default;
  virtual void open(const QUrl& url) = 0;
};

// The opener in use: the system's default browser unless a test installed its own.
WebOpener& webOpener();
// Installs an opener (nullptr restores the system's). The caller keeps ownership.
void setWebOpener(WebOpener* opener);

}  // namespace tq520
