/*
 * Sets up the program's folders from a layout and reads and writes its settings document, a
 * "Conf_Settings" root with groups for the last configuration, IP address, language and four
 * on/off flags. Read_Settings resets the settings to their defaults, then loads the file and reads
 * each value on its own, so anything missing keeps its default. settings_xml builds the same
 * structure that Read_Settings reads, and Save_Setting writes it through write_file_atomic.
 * Set_Files joins a configuration folder with the fixed file names.
 */
#include "core/app/Settings.hpp"

#include <system_error>

#include "core/util/XmlFile.hpp"

namespace tq520 {

namespace fs = std::filesystem;

// Uses portable_layout, so every folder lies beside the executable.
void Set_Folders(AppState& app, const fs::path& exeDir) {
  Set_Folders(app, exeDir, portable_layout(exeDir));
}

// The whole layout is kept as well as the three copied folders, because Create_Folders takes its
// folder list from app.layout.
void Set_Folders(AppState& app, const fs::path& exeDir, const AppLayout& layout) {
  app.exeDir = exeDir;
  app.layout = layout;
  app.masterDir = layout.masterDir;
  app.projectsDir = layout.projectsDir;
  app.languageDir = layout.languageDir;
}

void Create_Folders(const AppState& app) {
  for (const fs::path& dir : app.layout.ownFolders()) {
    // Errors land in ec and are dropped; create_directories also makes any missing parent folders.
    std::error_code ec;
    // The per-user folders may not exist yet at all.
    if (!fs::is_directory(dir, ec)) fs::create_directories(dir, ec);
  }
}

namespace {

// The root of the settings document is its first node. An XML declaration written by
// another tool is not taken for it, so such a file still reads as intended.
pugi::xml_node settings_root(const pugi::xml_document& doc) {
  pugi::xml_node n = first_node(doc);
  if (n.type() == pugi::node_declaration) n = n.next_sibling();
  return n;
}

// A missing group or element leaves value as it was (the default set by Read_Settings); a present
// but empty element sets it to "".
void read_text(pugi::xml_node root, const char* group, const char* name, std::string& value) {
  const pugi::xml_node e = root.child(group).child(name);
  if (e) value = e.text().get();
}

// Always assigns: a missing group or element, or any text but exactly "1" (such as "true" or "
// 1"), turns the flag off.
void read_flag(pugi::xml_node group, const char* name, bool& value) {
  const pugi::xml_node e = group.child(name);
  value = e && std::string_view(e.text().get()) == "1";
}

}  // namespace

SettingsSource Read_Settings(const fs::path& file, AppSettings& settings) {
  // Reset before loading, so the Defaults and Malformed results also leave defaults behind; the
  // four flags go off whatever AppSettings defaults them to.
  const AppSettings defaults;
  settings.projectName = defaults.projectName;
  settings.lastIpAddress = defaults.lastIpAddress;
  settings.languageName = defaults.languageName;
  settings.enableInternet = settings.enableUpdate = false;
  settings.enableJumpFieldTables = settings.doubleClickAutoSize = false;

  pugi::xml_document doc;
  // A value made only of blanks (a configuration named " ") is kept as written, so it
  // reads back as it was saved.
  const XmlLoadResult loaded =
      load_xml_file(doc, file, kXmlParseOptions | pugi::parse_ws_pcdata_single);
  // Tested before !loaded, so only an absent file gives Defaults; one that exists but cannot be
  // opened or parsed gives Malformed.
  if (loaded.missing) return SettingsSource::Defaults;
  if (!loaded) return SettingsSource::Malformed;

  const pugi::xml_node root = settings_root(doc);
  read_text(root, "lastproj", "projectname", settings.projectName);
  read_text(root, "lastipadd", "ipaddress", settings.lastIpAddress);
  read_text(root, "lastlang", "language", settings.languageName);
  // When lastinternet is absent, every read_flag call below finds nothing and sets its flag off.
  const pugi::xml_node internet = root.child("lastinternet");
  read_flag(internet, "enable_internet", settings.enableInternet);
  read_flag(internet, "enable_update", settings.enableUpdate);
  read_flag(internet, "enable_jump_field_tables", settings.enableJumpFieldTables);
  read_flag(internet, "Double_Click_Auto_Size", settings.doubleClickAutoSize);
  return SettingsSource::File;
}

namespace {

void build_settings(pugi::xml_document& doc, const AppSettings& s) {
  // The root's name is not checked when reading; only the group and element names must match
  // Read_Settings.
  pugi::xml_node root = doc.append_child("Conf_Settings");
  root.append_child("lastproj").append_child("projectname").text().set(s.projectName.c_str());
  root.append_child("lastipadd").append_child("ipaddress").text().set(s.lastIpAddress.c_str());
  root.append_child("lastlang").append_child("language").text().set(s.languageName.c_str());
  pugi::xml_node internet = root.append_child("lastinternet");
  const auto flag = [&](const char* name, bool on) {
    // Writes "1" or "0", the only on value read_flag accepts, so a saved flag reads back
    // unchanged.
    internet.append_child(name).text().set(on ? "1" : "0");
  };
  flag("enable_internet", s.enableInternet);
  flag("enable_update", s.enableUpdate);
  flag("enable_jump_field_tables", s.enableJumpFieldTables);
  flag("Double_Click_Auto_Size", s.doubleClickAutoSize);
}

}  // namespace

std::string settings_xml(const AppSettings& settings) {
  pugi::xml_document doc;
  build_settings(doc, settings);
  return xml_to_string(doc);
}

bool Save_Setting(const AppSettings& settings, const fs::path& file, std::string* error) {
  // error is passed through unchanged and may be nullptr.
  return write_file_atomic(file, settings_xml(settings), error);
}

// The position of each name is the index of its path in ProjectFilePaths::paths.
const std::array<const char*, ProjectFilePaths::kCount> kProjectFileNames = {
    "ParGen.xml",
    "LoRaWAN_Gateway.xml",
    "ModbusM_SetAccess.xml",
    "ModbusTCPM_SetAccess.xml",
    "BACnet_Master_Access.xml",
    "BACnet_Slave.xml",
    "CAN_Rec_Frames.xml",
    "CAN_Send_Frames.xml",
    "SDO_Server_CANopen.xml",
    "SDO_Client_CANopen.xml",
    "PDO_CANopen.xml",
    "DNETM_Net.xml",
    "DNETM_DefOff.xml",
    "DMX_Default_Values.xml",
    "IEC_61850_Client.xml",
    "TLS_Known_Cert.xml",
    "IEC61850_Variables.xml",
    "J1939_Rec_Frames.xml",
    "J1939_Send_Frames.xml",
    "MQTT_Set_Topic.xml",
    "NMEA_Rec_Frames.xml",
    "NMEA_Send_Frames.xml",
    "OPC_UA_Client.xml",
    "OPC_UA_Server.xml",
    "SNMP_Manager.xml",
    "SNMP_Trap.xml",
    "EtherNetIP_Master_Rules.xml",
    "S7_Protocol.xml",
    "KNX_SetAccess.xml",
};

void Set_Files(ProjectFilePaths& files, const fs::path& projectDir) {
  // With an empty projectDir, each path is just the bare file name.
  for (std::size_t i = 0; i < files.paths.size(); ++i)
    files.paths[i] = projectDir / kProjectFileNames[i];
}

}  // namespace tq520
