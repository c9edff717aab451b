#pragma once
// The example project copied for a test, with its Modbus slaves on loopback: every
// IP_Address attribute of its Modbus tables keeps its last number on 127.0.0.x
// (192.168.10.51 becomes 127.0.0.51), so that what a test writes, plants and expects names
// loopback addresses only. Distinct slaves stay distinct; everything else is the example's,
// byte for byte.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

namespace tq520::test {

inline std::filesystem::path example_project_dir() {
  return std::filesystem::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant";
}

// The Modbus tables' text with every IP_Address attribute moved to 127.0.0.<its last number>.
inline std::string with_loopback_slaves(std::string xml) {
  const std::string attribute = "IP_Address=\"";
  std::map<std::string, std::string> moved;  // loopback address -> the address it replaces
  for (std::size_t at = xml.find(attribute); at != std::string::npos; at = xml.find(attribute, at)) {
    at += attribute.size();
    const std::size_t end = xml.find('"', at);
    const std::string address = xml.substr(at, end - at);
    const std::size_t dot = address.rfind('.');
    if (address.empty() || dot == std::string::npos)
      throw std::runtime_error("not an IPv4 address: \"" + address + "\"");
    const std::string loopback = "127.0.0." + address.substr(dot + 1);
    if (const auto [it, fresh] = moved.emplace(loopback, address); !fresh && it->second != address)
      throw std::runtime_error(address + " and " + it->second + " would both be " + loopback);
    xml.replace(at, end - at, loopback);
    at += loopback.size();
  }
  return xml;
}

// Copies the example's files into folder (made when missing; files there are replaced),
// its Modbus tables with loopback slaves.
inline void copy_example_project(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  for (const fs::directory_entry& e : fs::directory_iterator(example_project_dir())) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (e.path().filename() == "ModbusTCPM_SetAccess.xml") text = with_loopback_slaves(std::move(text));
    std::ofstream out(folder / e.path().filename(), std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + (folder / e.path().filename()).string());
  }
}

}  // namespace tq520::test
