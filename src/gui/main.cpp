#include <QApplication>
#include <QDir>

#include "gui/app/TFVantoreFirmWare.hpp"

int main(int argc, char** argv) {
  QApplication a(argc, argv);
  const std::filesystem::path exeDir = QCoreApplication::applicationDirPath().toStdString();
  tq520::TFVantoreFirmWare w(exeDir);
  w.show();
  return a.exec();
}
