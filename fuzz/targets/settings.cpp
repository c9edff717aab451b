// Vantor.xml: the settings reader, then the writer and a second read, which must give
// the same settings back.
#include <cstdint>

#include "FuzzSupport.hpp"
#include "core/app/Settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto file = tq520::fuzz::scratch_dir() / "Vantor.xml";
  tq520::fuzz::put_file(file, {reinterpret_cast<const char*>(data), size});
  tq520::AppSettings s;
  if (tq520::Read_Settings(file, s) != tq520::SettingsSource::File) return 0;
  tq520::fuzz::put_file(file, tq520::settings_xml(s));
  tq520::AppSettings again;
  tq520::Read_Settings(file, again);
  if (again.projectName != s.projectName || again.lastIpAddress != s.lastIpAddress ||
      again.languageName != s.languageName)
    __builtin_trap();
  return 0;
}
