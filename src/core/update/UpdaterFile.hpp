#pragma once
// The parameter file of the updater program: ExeDir/Ethernet_Update.xml, written by
// the update dialog before it runs the updater, read by the updater.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace tq520::update {

// Index of the update option list.
enum UpdateOption : int {
  kFirmwareAndConfiguration = 0,
  kFirmwareOnly = 1,
  kConfigurationOnly = 2,
};

inline constexpr const char* kUpdaterName = "Ethernet_Update";
inline constexpr const char* kFirmwareFileName = "SimTQ520.sim";

// ExeDir/Ethernet_Update.xml.
std::filesystem::path updater_parameter_file(const std::filesystem::path& exeDir);
// ExeDir/Ethernet_Update (Ethernet_Update.exe on Windows).
std::filesystem::path updater_program(const std::filesystem::path& exeDir);

// MasterDir holds the firmware file as a regular file (or a link to one).
bool firmware_present(const std::filesystem::path& masterDir);
// The option the update dialog starts with: the one chosen earlier in this run, except
// that without a firmware file an option that sends the firmware gives way to
// "Configuration" (the update would fail on the missing file).
int preselected_option(int remembered, bool firmwarePresent);

struct UpdateRequest {
  std::string ipAddress;  // the four octet texts joined with "."
  int option = kFirmwareAndConfiguration;
  bool readBack = true;
  std::filesystem::path masterDir;   // holds the firmware file
  std::filesystem::path projectDir;  // holds bin/bank1.bin and bin/bank2.bin
};

// Empties doc and builds the whole parameter file for request in it.
void build_updater_parameters(pugi::xml_document& doc, const UpdateRequest& request);

// Builds the parameter file and saves it as ExeDir/Ethernet_Update.xml, replacing the
// old one atomically. On failure returns false with the reason in error.
bool Compile_XML_Parameter_New_Boot(const UpdateRequest& request,
                                    const std::filesystem::path& exeDir,
                                    std::string* error = nullptr);

// ---- Reading, for the updater -------------------------------------------------------

struct UpdaterOperation {
  std::filesystem::path fileName;
  std::string startAddressText;  // as written, e.g. "0x07000"
  std::uint32_t startAddress = 0;
  int memoryType = 0;
  int bankType = 0;
  bool readBack = false;
  bool goToAppAfter = false;
};

struct UpdaterParameters {
  std::string version, title, ipAddress;
  int applicationPort = 0, bootPort = 0, bootPortSec = 0;
  std::string addressProtection;
  std::vector<std::string> protections;
  std::vector<UpdaterOperation> operations;
};

struct UpdaterParametersResult {
  bool ok = false;
  std::string error;  // what is missing or malformed, and where
  UpdaterParameters parameters;
};

// Reads and checks a parameter file: the root element, every element of the header
// and of each operation, numbers where numbers belong, at least one operation.
UpdaterParametersResult read_updater_parameters(const std::filesystem::path& file);

}  // namespace tq520::update
