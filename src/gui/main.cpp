#include <QApplication>
#include <QDir>

#include "core/app/AppState.hpp"
#include "core/app/Project.hpp"
#include "gui/app/QtText.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"

int main(int argc, char** argv) {
  QApplication a(argc, argv);
  // The software code names the message boxes. It is the application name, not a display
  // name: the window system would append a display name to every window title, and the
  // titles are the product's own texts.
  QApplication::setApplicationName(QString::fromLatin1(tq520::kSoftwareCode));
  // MASTER, PROJECTS, LANGUAGE and Vantor.xml live beside the executable. Qt names the
  // folder with forward slashes; in the system's own separators every path joined to it
  // (and shown or written, as the updater's file is) has one kind of separator, the
  // backslash on Windows.
  const std::filesystem::path exeDir = tq520::utf8_path(
      tq520::ss(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
  tq520::TFVantoreFirmWare w(exeDir);
  w.show();
  return a.exec();
}
