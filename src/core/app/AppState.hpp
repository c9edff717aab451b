#pragma once
// The process-wide state that the main window sets up and every window reads:
// folders, settings, the active configuration and its file paths, the text table.
#include <array>
#include <filesystem>
#include <string>

#include "core/app/AppLayout.hpp"
#include "core/app/BuildVersion.hpp"
#include "core/text/TextTable.hpp"

namespace tq520 {

inline constexpr const char* kSoftwareCode = "SWTQ520";
inline constexpr const char* kSoftwareDescription =
    "Modbus TCP Master / LoRaWAN Gateway - Converter";
inline constexpr const char* kMainWindowTitle =
    "Norvane - Configurator SWTQ520 Modbus TCP Master / LoRaWAN Gateway ";
inline constexpr const char* kDefaultIpAddress = "192.168.2.205";

struct AppSettings {
  std::string projectName;
  std::string lastIpAddress = kDefaultIpAddress;
  std::string languageName = "English";
  bool enableInternet = false;
  bool enableUpdate = false;
  bool enableJumpFieldTables = false;
  bool doubleClickAutoSize = false;
  // Kept for one run only, never saved.
  int updateOptionIndex = 0;
  bool updateReadBack = true;
};

// Full paths of a configuration's files, in the fixed order of the product.
struct ProjectFilePaths {
  static constexpr std::size_t kCount = 29;
  std::array<std::filesystem::path, kCount> paths;
  // The three files this device uses.
  const std::filesystem::path& parGen() const { return paths[0]; }
  const std::filesystem::path& loRaWANGateway() const { return paths[1]; }
  const std::filesystem::path& modbusTCPMSetAccess() const { return paths[3]; }
};

struct AppState {
  std::filesystem::path exeDir, masterDir, projectsDir, languageDir;
  AppLayout layout;  // where the settings, the languages and the updater are
  std::filesystem::path projectDir;  // empty: no configuration open
  AppSettings settings;              // settings.projectName is ProjectName
  ProjectFilePaths files;
  TextTable texts;
  // The language whose texts the table holds now. It differs from settings.languageName
  // after a language was chosen in the options dialog and the dialog was cancelled.
  std::string textsLanguage = "English";

  bool projectOpen() const { return !projectDir.empty(); }
  const std::string& text(int index) const { return texts.text(index); }
};

}  // namespace tq520
