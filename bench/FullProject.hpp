/*
 * Writes a project folder of three text files: a flat parameter file, a LoRaWAN gateway device
 * list and a Modbus read/write table. Each ends in the same version comment. Each file's text is
 * built whole in one string and then written in one step. A single generator, seeded once in
 * generate_project, feeds every hexadecimal value in call order, so adding, removing or moving any
 * hex_digits call changes every random value after it. The counts come from the constants below.
 */
#pragma once
// The full project of the image benchmarks: 1000 enabled LoRaWAN devices with 8 uplink
// rules (12 bytes of test data each) and 4 downlink rules, and 1024 Modbus requests, so
// that bank 2 comes close to its limit. The same every time (a fixed seed).
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace tq520::bench {

namespace fs = std::filesystem;

constexpr int kDevices = 1000;
constexpr int kUplinksPerDevice = 8;
constexpr int kDownlinksPerDevice = 4;
constexpr int kTestBytes = 12;        // 24 hexadecimal digits per uplink rule
constexpr int kModbusRequests = 1024;  // 512 reads + 512 writes

// Returns n uppercase hex digits and draws n values from rng, one per digit. Because 2^32 is a
// multiple of 16, rng() % 16 picks each digit with equal chance. n = 0 gives an empty string and
// draws nothing.
inline std::string hex_digits(std::mt19937& rng, int n) {
  static const char* d = "0123456789ABCDEF";
  std::string s(static_cast<std::size_t>(n), '0');
  for (char& c : s) c = d[rng() % 16];
  return s;
}

// The temporary stream truncates any existing file and closes at the end of the statement. Binary
// mode writes each "\n" as is on every platform.
inline void write_text(const fs::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

// The three files as the editors write them.
inline void generate_project(const fs::path& dir) {
  fs::create_directories(dir);
  std::mt19937 rng(520);

  std::string pg = "<Par_Gen>\n";
  // Appends one tab-indented element; name and value go in verbatim, so callers pass values
  // without markup characters.
  auto el = [&](const std::string& n, const std::string& v) { pg += "\t<" + n + ">" + v + "</" + n + ">\n"; };
  el("Select_Device", "1");
  el("Eth_Conn_Device_Name", "TQ520-Bench");
  el("Eth_Conn_DHCP_Cable", "0");
  el("Eth_Conn_DHCP_WiFi", "0");
  el("Eth_Conn_Enable_DNS", "1");
  // Each of the four primary and four secondary DNS octets is "8".
  for (int i = 1; i <= 4; ++i) el("Eth_Conn_Primary_DNS" + std::to_string(i), "8");
  for (int i = 1; i <= 4; ++i) el("Eth_Conn_Secondary_DNS" + std::to_string(i), "8");
  el("LoRaWAN_Mode", "Gateway");
  el("LoRaWAN_RF_Band", "EU868");
  el("LoRaWAN_Server_Address", "eu1.cloud.thethings.network");
  el("LoRaWAN_Server_Port_Up", "1780");
  el("LoRaWAN_Server_Port_Down", "1780");
  el("LoRaWAN_KeepAlive_Interval", "10");
  el("LoRaWAN_Network_Type", "Public");
  el("LoRaWAN_Adaptive_DataRate", "0");
  el("LoRaWAN_DataRate", "0 -\tLoRa: SF12/125kHz 250 [bit/s]");
  el("LoRaWAN_Transmission_Type", "Unconfirmed");
  // These five key and address elements are written empty.
  for (const char* n : {"LoRaWAN_Join_EUI", "LoRaWAN_Device_Address", "LoRaWAN_Network_Session_Key",
                        "LoRaWAN_Application_Session_Key", "LoRaWAN_Application_Key"})
    el(n, "");
  el("LoRaWAN_Activation_Method", "Activation by Personalization [ABP]");
  el("LoRaWAN_Class", "A");
  el("LoRaWAN_Diagostic_Position", "0");
  el("LoRaWAN_RX2_Datarate", "SF12BW125");
  el("LoRaWAN_Frequency_Sub_Band", "1");
  // The four octets go to Modbus_TCP_Master_IP1 to IP4 in order.
  const char* ip[] = {"192", "168", "0", "5"};
  for (int i = 1; i <= 4; ++i) el("Modbus_TCP_Master_IP" + std::to_string(i), ip[i - 1]);
  pg += "</Par_Gen>\n<!--SW_VERSION = 1.000-->\n";
  write_text(dir / "ParGen.xml", pg);

  std::string lo = "<LoRaWAN_Gateway>\n\t<LoRaWAN_Devices_List>\n";
  // 8u << 20 is 8,388,608 bytes, reserved up front so that appending a thousand devices does not
  // keep reallocating.
  lo.reserve(8u << 20);
  for (int d = 0; d < kDevices; ++d) {
    // Odd d (1, 3, …) is OTAA, with an application key and empty session keys; even d is ABP, with
    // two session keys. ABP devices draw 104 digits and OTAA devices 72.
    const bool otaa = d % 2 == 1;
    lo += "\t\t<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"" + hex_digits(rng, 16) + "\" JoinEUI=\"" +
          hex_digits(rng, 16) + "\" DeviceName=\"Device-" + std::to_string(d + 1) +
          "\" ActivationMethod=\"" +
          (otaa ? "Over-the-Air Activation [OTAA]" : "Activation by Personalization [ABP]") +
          "\" NetworkSessionKey=\"" + (otaa ? "" : hex_digits(rng, 32)) +
          "\" ApplicationSessionKey=\"" + (otaa ? "" : hex_digits(rng, 32)) +
          "\" ApplicationKey=\"" + (otaa ? hex_digits(rng, 32) : "") + "\" DeviceAddress=\"" +
          hex_digits(rng, 8) + "\" Class=\"" + (d % 3 ? "A" : "C") +
          "\" DiagTimeOut=\"600000\" RX2_Datarate=\"SF9BW125\" Mnemonic=\"Sensor " +
          std::to_string(d + 1) + " in hall " + std::to_string(d % 7) + "\">\n";
    // Class is "C" when d % 3 is 0, so d = 0 gives C and d = 1 gives A.
    lo += "\t\t\t<LoRaWAN_Rules>\n\t\t\t\t<LoRaWAN_UpLink_Rules>\n";
    // Ports run 1 to 8, and ValueTest holds 2 * kTestBytes = 24 digits. PositionBit is (d * 8 + u)
    // % 1528, so d = 200, u = 3 gives 1603 % 1528 = 75.
    for (int u = 0; u < kUplinksPerDevice; ++u)
      lo += "\t\t\t\t\t<Rule Enable=\"Y\" Port=\"" + std::to_string(u + 1) +
            "\" StartTest=\"0\" LenTest=\"" + std::to_string(kTestBytes) +
            "\" HexTest=\"Y\" ValueTest=\"" + hex_digits(rng, 2 * kTestBytes) +
            "\" StartBit=\"12\" NumberBits=\"8\" PositionBit=\"" + std::to_string((d * 8 + u) % 1528) +
            "\" Mnemonic=\"Uplink rule " + std::to_string(u + 1) + "\" />\n";
    lo += "\t\t\t\t</LoRaWAN_UpLink_Rules>\n\t\t\t\t<LoRaWAN_DownLink_Rules>\n";
    // Downlink ports are 100 to 103. PositionBit is (d * 4 + w) % 1532, so d = 999, w = 3 gives
    // 3999 − 3064 = 935.
    for (int w = 0; w < kDownlinksPerDevice; ++w)
      lo += "\t\t\t\t\t<Rule Enable=\"Y\" Port=\"" + std::to_string(100 + w) +
            "\" StartBit=\"0\" NumberBits=\"4\" OnChange=\"Y\" OnCommand=\"N\" OnTimer=\"Y\" Time=\"60000\" "
            "PositionBit=\"" + std::to_string((d * 4 + w) % 1532) +
            "\" Mnemonic=\"Downlink rule " + std::to_string(w + 1) + "\" />\n";
    lo += "\t\t\t\t</LoRaWAN_DownLink_Rules>\n\t\t\t</LoRaWAN_Rules>\n\t\t</LoRaWAN_Device>\n";
  }
  lo += "\t</LoRaWAN_Devices_List>\n</LoRaWAN_Gateway>\n<!--SW_VERSION = 1.000-->\n";
  write_text(dir / "LoRaWAN_Gateway.xml", lo);

  std::string mb = "<PROFINET_Master_to_Modbus_TCP_Master>\n\t<Modbus_Read>\n";
  for (int i = 0; i < kModbusRequests / 2; ++i)
    mb += "\t\t<row Enable=\"Y\" IP_Address=\"10.0." + std::to_string(i / 250) + "." +
          std::to_string(i % 250 + 1) + "\" Port=\"502\" Slave_ID=\"" + std::to_string(i % 247 + 1) +
          "\" Type=\"" + (i % 2 ? "Holding Register" : "Coil Status") + "\" Address=\"" +
          std::to_string(i * 10) + "\" NPoint=\"" + (i % 2 ? "2" : "16") +
          "\" PollTime=\"1000\" MaxError=\"0\" Position=\"" + std::to_string(i % 1400) +
          "\" Bit=\"0\" Swap=\"N\" SwapWord=\"N\" Index_Topic=\"-1\" Mnemonic=\"Read " +
          std::to_string(i + 1) + "\" />\n";
  mb += "\t</Modbus_Read>\n\t<Modbus_Write>\n";
  // Writes use 10.1.x.y the same way, poll time 0 with OnChange, an empty Bit, and 1 point for odd
  // i or 4 for even.
  for (int i = 0; i < kModbusRequests / 2; ++i)
    mb += "\t\t<row Enable=\"Y\" IP_Address=\"10.1." + std::to_string(i / 250) + "." +
          std::to_string(i % 250 + 1) + "\" Port=\"502\" Slave_ID=\"1\" Type=\"Holding Register\" "
          "Address=\"" + std::to_string(i) + "\" NPoint=\"" + (i % 2 ? "1" : "4") +
          "\" PollTime=\"0\" OnChange=\"Y\" OnCMD=\"N\" MaxError=\"0\" Position=\"" +
          std::to_string(i % 1400) + "\" Bit=\"\" Swap=\"N\" SwapWord=\"N\" Mnemonic=\"Write " +
          std::to_string(i + 1) + "\" />\n";
  mb += "\t</Modbus_Write>\n</PROFINET_Master_to_Modbus_TCP_Master>\n<!--SW_VERSION = 1.000-->\n";
  write_text(dir / "ModbusTCPM_SetAccess.xml", mb);
}

}  // namespace tq520::bench
