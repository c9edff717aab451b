#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <string>

#include "core/platform/Executable.hpp"
#include "updater/ReportWindow.hpp"

namespace tq520::updater {
namespace {

// Without an explicit choice, try the display servers the session names and fall back
// to a platform that draws nowhere: a display that has gone away (a stale DISPLAY) must
// not abort the program after its report, with an exit code that contradicts the log.
// Where windows go to the system's own desktop (Windows) none is named, and Qt's default
// platform is the only one there is.
void choose_platform_with_fallback() {
  if (const char* chosen = std::getenv("QT_QPA_PLATFORM"); chosen && *chosen) return;
  std::string platforms;
  for (const std::string& server : display_servers_named())
    platforms += (server == "x11" ? std::string("xcb") : server) + ";";
  if (platforms.empty()) return;
  platforms += "minimal";
  qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platforms));
}

}  // namespace

bool show_report_window(int argc, char** argv, const std::string& text, bool failed) {
  choose_platform_with_fallback();
  QApplication app(argc, argv);
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("minimal") || platform == QLatin1String("offscreen"))
    return false;  // nobody could see the window, nor close it

  QDialog window;
  window.setWindowTitle(failed ? QStringLiteral("Ethernet_Update (stand-in) - error")
                               : QStringLiteral("Ethernet_Update (stand-in)"));
  auto* layout = new QVBoxLayout(&window);
  auto* view = new QPlainTextEdit(&window);
  view->setReadOnly(true);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  layout->addWidget(view);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
  layout->addWidget(buttons);
  window.resize(640, 420);
  // Unattended runs (the window tests) have it close by itself after that many ms.
  if (const int ms = qEnvironmentVariableIntValue("TQ520_UPDATER_WINDOW_MS"); ms > 0)
    QTimer::singleShot(ms, &window, &QDialog::accept);
  window.exec();
  return true;
}

}  // namespace tq520::updater
