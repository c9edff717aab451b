#pragma once
// Shared modules loaded while the program runs: a part of the program that links large
// libraries of its own is kept out of the program's start and loaded on first use.
#include <filesystem>
#include <string>

namespace tq520 {

// The file name of a module called base here: base + ".dll" on Windows, base + ".so"
// elsewhere.
std::string module_file_name(const std::string& base);

// Loads the module file (once; a second call finds it loaded) and returns the address of
// its exported function name, or nullptr with the system's reason in error. A loaded
// module stays loaded until the program ends.
void* load_module_function(const std::filesystem::path& file, const char* name, std::string& error);

}  // namespace tq520
