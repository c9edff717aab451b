#include <QApplication>
#include <QDir>
#include <QOperatingSystemVersion>
#include <QStandardPaths>
#include <iostream>
#include <string_view>

#include "core/app/AppLayout.hpp"
#include "core/app/AppState.hpp"
#include "core/app/Project.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"

int main(int argc, char** argv) {
  // Answered without a display: package tools and scripts ask it.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--version") {
      std::cout << "tq520-configurator " << tq520::kPackageVersion << "\n";
      return 0;
    }
  QApplication a(argc, argv);
  // The software code names the message boxes. It is the application name, not a display
  // name: the window system would append a display name to every window title, and the
  // titles are the product's own texts.
  QApplication::setApplicationName(QString::fromLatin1(tq520::kSoftwareCode));
  // MASTER, PROJECTS, LANGUAGE and Vantor.xml live beside the executable, or, for an
  // installed program, in the user's own folders. Qt names the folder with forward
  // slashes; in the system's own separators every path joined to it (and shown or
  // written, as the updater's file is) has one kind of separator, the backslash on Windows.
  const std::filesystem::path exeDir = tq520::utf8_path(
      tq520::ss(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
  const auto native = [](const QString& folder) {
    return tq520::utf8_path(tq520::ss(QDir::toNativeSeparators(folder)));
  };
  const auto standard = [&](QStandardPaths::StandardLocation where) {
    return native(QStandardPaths::writableLocation(where));
  };
  tq520::UserFolders user;
  if (QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows) {
    // As Windows programs keep them: the settings in the roaming %APPDATA%\TQ520, the
    // configurations and MASTER where the user finds them, in Documents\TQ520; a portable
    // folder that cannot be written keeps everything in %LOCALAPPDATA%\tq520.
    const QString roaming = qEnvironmentVariable("APPDATA");
    user.config = (roaming.isEmpty() ? standard(QStandardPaths::GenericConfigLocation) : native(roaming)) / "TQ520";
    user.data = standard(QStandardPaths::DocumentsLocation) / "TQ520";
    user.moved = standard(QStandardPaths::GenericDataLocation) / "tq520";
  } else {
    user.config = standard(QStandardPaths::GenericConfigLocation) / "tq520";
    user.data = standard(QStandardPaths::GenericDataLocation) / "tq520";
  }
  tq520::TFVantoreFirmWare w(exeDir, tq520::decide_layout(exeDir, user));
  w.show();
  return a.exec();
}
