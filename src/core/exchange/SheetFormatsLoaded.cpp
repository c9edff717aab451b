// This build keeps the spreadsheet code in a module of its own, loaded on first use. It
// is looked for beside the program (a build tree or an unpacked folder), then where an
// installed program keeps its parts (<prefix>/libexec/tq520, beside the updater), then,
// in a build that allows it, in the build tree's program folder, where the test programs
// find it.
#include <mutex>
#include <vector>

#include "core/exchange/SheetFormats.hpp"
#include "core/platform/Executable.hpp"
#include "core/platform/Module.hpp"
#include "core/util/FileUtil.hpp"

namespace tq520::rules {

namespace fs = std::filesystem;

namespace {

struct Loaded {
  const SheetFormats* formats = nullptr;
  std::string error;
};

Loaded load() {
  const std::string name = module_file_name(kSheetModuleName);
  std::vector<fs::path> places;
  const fs::path exe = current_executable_path();
  if (!exe.empty()) {
    places.push_back(exe.parent_path() / name);
    places.push_back(exe.parent_path().parent_path() / utf8_path(TQ520_SHEETS_INSTALL_DIR) / name);
  }
  if (const std::string built = TQ520_SHEETS_BUILD_DIR; !built.empty())
    places.push_back(utf8_path(built) / name);
  Loaded out;
  std::error_code ec;
  for (const fs::path& place : places) {
    if (!fs::is_regular_file(place, ec)) continue;
    std::string why;
    using Entry = const SheetFormats* (*)();
    auto entry = reinterpret_cast<Entry>(load_module_function(place, "tq520_sheet_formats", why));
    if (!entry) {
      out.error = "cannot load " + path_utf8(place) + ": " + why;
      return out;
    }
    out.formats = entry();
    return out;
  }
  out.error = "the spreadsheet module " + name + " is missing";
  if (!places.empty()) out.error += " (looked for it at " + path_utf8(places.front()) + ")";
  return out;
}

}  // namespace

const SheetFormats* sheet_formats(std::string& error) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = load(); });
  if (!loaded.formats) error = loaded.error;
  return loaded.formats;
}

}  // namespace tq520::rules
