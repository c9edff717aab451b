// Where a command's report goes: the standard output, or a file named with -o.
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/Commands.hpp"
#include "core/util/FileUtil.hpp"

namespace tq520::cli {

bool is_standard_output(const std::string& file) { return file.empty() || file == "-"; }

int with_output(const std::string& file, const std::function<int()>& body) {
  if (is_standard_output(file)) return body();
  std::ostringstream captured;
  int code = kCannotRead;
  {
    // Put back on every way out, so that nothing later writes into a finished capture.
    struct Restore {
      std::streambuf* old;
      ~Restore() { std::cout.rdbuf(old); }
    } restore{std::cout.rdbuf(captured.rdbuf())};
    code = body();
  }
  const std::string text = captured.str();
  // A command that stopped at an error (it could not read what it was given) printed
  // the error alone: that goes to the standard error, and no file is written.
  if (code == kCannotRead && text.substr(0, text.find('\n')).find("error: ") != std::string::npos) {
    std::cerr << text;
    return code;
  }
  std::string error;
  if (!write_file_atomic(utf8_path(file), text, &error)) {
    std::cerr << "error: " << file << ": " << error << "\n";
    return kCannotRead;
  }
  return code;
}

}  // namespace tq520::cli
