#pragma once
// The maximal project of the data-map benchmarks: 1000 devices, devices 1 and 2 with 1024
// uplink and 1024 downlink rules each, every other device with 4 of each, and 512 Modbus
// reads and 512 writes, in memory and saved in a temporary folder. Uplink rules of one
// device use different Ports (so they may share bytes); devices and requests are spread
// over the memory so that conflicts, unwritten and unread bits all occur.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/rules/LoRaWANFile.hpp"
#include "core/rules/Modbus.hpp"

namespace tq520::bench {

namespace fs = std::filesystem;

inline TRuleLoRa rule(int port, int pos, int count, const std::string& mnemonic) {
  TRuleLoRa r;
  r.setText(RuleText::Port, std::to_string(port));
  r.setText(RuleText::StartBit, "0");
  r.setText(RuleText::NumBits, std::to_string(count));
  r.setText(RuleText::PosBit, std::to_string(pos));
  r.setText(RuleText::Mnemonic, mnemonic);
  return r;
}

// Every text of device n but its Device EUI, as a real table holds them.
inline void fill_device_texts(TDeviceLoRa& d, int n) {
  d.setText(DeviceText::JoinEUI, "0000000000000000");
  d.setText(DeviceText::DeviceName, "Device " + std::to_string(n));
  d.setText(DeviceText::ActMethod, n % 2 ? kActMethodABP : kActMethodOTAA);
  d.setText(DeviceText::NetSessKey, "2B7E151628AED2A6ABF7158809CF4F3C");
  d.setText(DeviceText::AppSessKey, "000102030405060708090A0B0C0D0E0F");
  d.setText(DeviceText::AppKey, "8A4F1C2D3E5B6A7980A1B2C3D4E5F607");
  d.setText(DeviceText::DevAdd, "26011BDA");
  d.setText(DeviceText::DiagTimeOut, "600000");
  d.setText(DeviceText::Mnemonic, "Meter on line " + std::to_string(n));
}

inline void fill_devices(DeviceList& list) {
  for (int n = 1; n <= DeviceList::size(); ++n) {
    TDeviceLoRa& d = list[n];
    char eui[17];
    std::snprintf(eui, sizeof eui, "70B3D57E%08X", n);
    d.setText(DeviceText::DeviceEUI, eui);
    const int rules = n <= 2 ? 1024 : 4;
    for (int i = 0; i < rules; ++i) {
      const int pos = n <= 2 ? (i * 3 + n) % 1534 : (n * 7 + i * 2) % 1534;
      d.UpLinkRules().push_back(rule(1 + i, pos, 2, "up " + std::to_string(i + 1)));
      d.DownLinkRules().push_back(rule(1 + i, (pos + 5) % 1534, 2, "down " + std::to_string(i + 1)));
    }
  }
}

inline void fill_modbus(ModbusTables& m) {
  for (int r = 1; r <= kModbusTableRows; ++r) {
    const std::vector<std::pair<int, std::string>> read = {
        {modbus_read::IP_Address, "127.0.0.1"}, {modbus_read::Port, "502"},
        {modbus_read::Slave_ID, "1"}, {modbus_read::Type, "Holding Register"},
        {modbus_read::Address, std::to_string(r)}, {modbus_read::NPoint, "1"},
        {modbus_read::PollTime, "1000"}, {modbus_read::MaxError, "0"},
        {modbus_read::Position, std::to_string((r * 5) % 1498)}, {modbus_read::Swap, "N"},
        {modbus_read::SwapWord, "N"}, {modbus_read::Mnemonic, "request " + std::to_string(r)}};
    for (const auto& [c, v] : read) m.read.setText(r, c, v);
    const std::vector<std::pair<int, std::string>> write = {
        {modbus_write::IP_Address, "127.0.0.1"}, {modbus_write::Port, "502"},
        {modbus_write::Slave_ID, "1"}, {modbus_write::Type, "Coil Status"},
        {modbus_write::Address, std::to_string(r)}, {modbus_write::NPoint, "8"},
        {modbus_write::PollTime, "0"}, {modbus_write::OnChange, "Y"}, {modbus_write::OnCMD, "N"},
        {modbus_write::MaxError, "0"}, {modbus_write::Position, std::to_string((r * 3) % 1499)},
        {modbus_write::Bit, "0"}, {modbus_write::Swap, "N"}, {modbus_write::SwapWord, "N"},
        {modbus_write::Mnemonic, "command " + std::to_string(r)}};
    for (const auto& [c, v] : write) m.write.setText(r, c, v);
  }
}

struct Maximal {
  DeviceList devices;
  ModbusTables modbus;
  fs::path dir;
  Maximal() {
    fill_devices(devices);
    fill_modbus(modbus);
    dir = fs::temp_directory_path() / ("tq520_map_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    save_lorawan_gateway(devices, true, dir / kLoRaWANFileName);
    save_modbus_set_access(modbus, dir / kModbusFileName);
  }
  ~Maximal() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

inline Maximal& maximal() {
  static Maximal m;
  return m;
}

}  // namespace tq520::bench
