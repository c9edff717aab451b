#include <dlfcn.h>

#include "core/platform/Module.hpp"

namespace tq520 {

std::string module_file_name(const std::string& base) { return base + ".so"; }

void* load_module_function(const std::filesystem::path& file, const char* name, std::string& error) {
  // Its own symbols stay its own (RTLD_LOCAL), and every reference is resolved now, so a
  // module that cannot work fails here and not half way through a call.
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    error = why ? why : "cannot load " + file.string();
    return nullptr;
  }
  dlerror();
  void* function = dlsym(module, name);
  if (!function) {
    const char* why = dlerror();
    error = why ? why : std::string(name) + " is missing from " + file.string();
    return nullptr;
  }
  return function;
}

}  // namespace tq520
