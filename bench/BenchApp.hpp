#pragma once
// The one QApplication of a window benchmark, made on first use: on Qt's offscreen
// platform unless QT_QPA_PLATFORM names another (to watch a benchmark on a display).
#include <QApplication>

namespace tq520::bench {

inline QApplication& application(const char* program) {
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(program), nullptr};
  static QApplication* a = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *a;
}

}  // namespace tq520::bench
