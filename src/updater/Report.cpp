/*
 * Builds the text and exit code of one updater run without sending anything: it reads the
 * parameter file in folder, prints its device settings, then describes each operation and checks
 * that its image file can be read. A parameter file that cannot be read ends the report at once
 * with kExitParameterFile; otherwise every operation is listed even after a failing one, and any
 * failure gives kExitImageFile.
 */
#include "updater/Report.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/update/UpdaterFile.hpp"

namespace tq520::updater {
namespace {

// u8string yields char8_t text, copied byte for byte into a std::string so it can be streamed.
std::string utf8(const std::filesystem::path& p) {
  const auto s = p.u8string();
  return std::string(s.begin(), s.end());
}

// At least five hex digits, zero-padded: 0x1A00 prints as 0x01A00; 16 bytes hold any 32-bit value.
std::string hex(std::uint32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%05X", static_cast<unsigned>(v));
  return buffer;
}

const char* bank_type_name(int type) {
  switch (type) {
    case 1: return "firmware";
    case 2: return "configuration";
    default: return "unknown";
  }
}

// Size of a readable, non-empty regular file; otherwise why it cannot be used.
bool check_image(const std::filesystem::path& file, std::uintmax_t& size, std::string& why) {
  // The error_code overload keeps a missing or inaccessible path from throwing; either case counts
  // as not existing.
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) {
    why = "does not exist";
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    why = "is not a file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  char probe;
  size = std::filesystem::file_size(file, ec);
  if (ec || !in) {
    why = "cannot be read";
    return false;
  }
  // An empty file is reported as such before the one-byte read, which would also fail on it.
  if (size == 0) {
    why = "is empty";
    return false;
  }
  // Reading one byte shows the content is actually readable, not merely openable.
  if (!in.read(&probe, 1)) {
    why = "cannot be read";
    return false;
  }
  return true;
}

}  // namespace

Report make_report(const std::filesystem::path& folder) {
  Report report;
  std::ostringstream out;
  out << "Ethernet_Update (stand-in)\n"
      << "This stand-in performs no transfer: nothing is sent to the device. A real updater\n"
      << "takes its place by being put into this folder under the same name.\n\n";

  const std::filesystem::path file = update::updater_parameter_file(folder);
  out << "Parameter file: " << utf8(file) << "\n";
  const update::UpdaterParametersResult read = update::read_updater_parameters(file);
  // No operation is looked at when the parameter file cannot be read.
  if (!read.ok) {
    out << "ERROR: " << read.error << "\n" << "Nothing was transferred.\n";
    report.exitCode = kExitParameterFile;
    report.text = out.str();
    return report;
  }

  const update::UpdaterParameters& p = read.parameters;
  out << "Title: " << p.title << " (version " << p.version << ")\n"
      << "Device: " << p.ipAddress << ", application port " << p.applicationPort
      << ", boot ports " << p.bootPort << " and " << p.bootPortSec << "\n"
      << "Protection address " << p.addressProtection << ", protection values:";
  for (const std::string& v : p.protections) out << " " << v;
  out << "\n";

  const std::size_t count = p.operations.size();
  int failures = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const update::UpdaterOperation& o = p.operations[i];
    out << "\nOperation " << i + 1 << " of " << count << ": a real updater would transfer\n"
        << "  file:          " << utf8(o.fileName) << "\n";
    std::uintmax_t size = 0;
    std::string why;
    if (check_image(o.fileName, size, why)) {
      out << "  size:          " << size << " bytes\n";
    } else {
      out << "  ERROR: the file " << why << "\n";
      ++failures;
    }
    out << "  start address: " << hex(o.startAddress) << " (written " << o.startAddressText
        << ")\n"
        << "  bank type:     " << o.bankType << " (" << bank_type_name(o.bankType) << ")\n"
        << "  read back:     " << (o.readBack ? "yes" : "no") << "\n"
        << "  start the application afterwards: " << (o.goToAppAfter ? "yes" : "no") << "\n";
  }

  out << "\n";
  // With no operations failures stays 0, so an empty list reports "All 0 operations checked" with
  // kExitOk.
  if (failures > 0) {
    out << "ERROR: " << failures << " of " << count
        << " operations name a file that cannot be transferred. Nothing was transferred.\n";
    report.exitCode = kExitImageFile;
  } else {
    out << "All " << count << " operations checked. Nothing was transferred (stand-in).\n";
  }
  report.text = out.str();
  return report;
}

}  // namespace tq520::updater
