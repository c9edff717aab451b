#include "core/image/Compiler.hpp"

// Placeholder until the compiler lands.
namespace tq520::image {

CompileResult Compile_Banks(const std::filesystem::path&) {
  CompileResult r;
  r.error = "the image compiler is not built yet";
  return r;
}

bool Save_Banks(const Banks&, const std::filesystem::path&, std::string* error) {
  if (error) *error = "the image compiler is not built yet";
  return false;
}

}  // namespace tq520::image
