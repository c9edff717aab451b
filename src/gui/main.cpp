#include <QApplication>

#include "core/app/AppState.hpp"
#include "core/app/Project.hpp"
#include "gui/app/QtText.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"

int main(int argc, char** argv) {
  QApplication a(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tq520-configurator"));
  // No application display name: the window system would append it to every title, and
  // the titles are the product's own texts.
  // MASTER, PROJECTS, LANGUAGE and Vantor.xml live beside the executable.
  const std::filesystem::path exeDir =
      tq520::utf8_path(tq520::ss(QCoreApplication::applicationDirPath()));
  tq520::TFVantoreFirmWare w(exeDir);
  w.show();
  return a.exec();
}
