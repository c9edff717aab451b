#pragma once
// Project folders holding one ModbusTCPM_SetAccess.xml, written from rows of attributes.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.hpp"

namespace tq520::test {

// Sets (or with an empty value clears) an environment variable of the test program.
inline void set_environment(const char* name, const char* value) {
#ifdef _WIN32
  ::_putenv_s(name, value);
#else
  if (*value)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
#endif
}

// Sets TQ520_LOOPBACK_ONLY=1 for the test program: nothing it runs may leave loopback.
inline void guard_loopback() { set_environment("TQ520_LOOPBACK_ONLY", "1"); }

// A read row: the defaults below, with attrs (XML attribute text) put in front; a
// repeated attribute keeps its first value, so attrs override the defaults.
inline std::string probe_read_row(const std::string& attrs) {
  return "<row " + attrs +
         " Enable=\"Y\" IP_Address=\"127.0.0.1\" Port=\"502\" Slave_ID=\"1\" Type=\"Holding Register\""
         " Address=\"0\" NPoint=\"1\" PollTime=\"1000\" MaxError=\"0\" Position=\"0\" Bit=\"\" Swap=\"N\""
         " SwapWord=\"N\" Index_Topic=\"-1\" Mnemonic=\"\"/>";
}
inline std::string probe_write_row(const std::string& attrs) {
  return "<row " + attrs +
         " Enable=\"Y\" IP_Address=\"127.0.0.1\" Port=\"502\" Slave_ID=\"1\" Type=\"Holding Register\""
         " Address=\"0\" NPoint=\"1\" PollTime=\"0\" OnChange=\"N\" OnCMD=\"N\" MaxError=\"0\" Position=\"0\""
         " Bit=\"\" Swap=\"N\" SwapWord=\"N\" Mnemonic=\"\"/>";
}

// Writes the Modbus file of a project folder made in dir and returns the folder.
inline std::filesystem::path probe_project(const TempDir& dir, const std::string& reads,
                                           const std::string& writes) {
  const std::filesystem::path project = dir.path() / "Plant";
  std::filesystem::create_directories(project);
  write_file(project / "ModbusTCPM_SetAccess.xml",
             "<PROFINET_Master_to_Modbus_TCP_Master><!--SW_VERSION = 1.000--><Modbus_Read>" + reads +
                 "</Modbus_Read><Modbus_Write>" + writes +
                 "</Modbus_Write></PROFINET_Master_to_Modbus_TCP_Master>");
  return project;
}

}  // namespace tq520::test
