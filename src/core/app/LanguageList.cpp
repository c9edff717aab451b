/*
 * Lists the readable .lng files of one language folder, sorted without regard to case, and turns
 * such a file name back into a language name.
 */
#include "core/app/LanguageList.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "core/util/FileUtil.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520 {

namespace fs = std::filesystem;

std::vector<std::string> List_Language_Files(const fs::path& languageDir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(languageDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (!fs::is_regular_file(it->symlink_status(sec))) continue;
    const std::string name = path_utf8(it->path().filename());
    // The size test excludes a bare ".lng". The suffix test is case-sensitive, so "German.LNG" is
    // left out.
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".lng") != 0) continue;
    if (!std::ifstream(it->path(), std::ios::binary)) continue;
    names.push_back(name);
  }
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return to_upper_ascii(a) < to_upper_ascii(b);
  });
  return names;
}

std::string language_name_of(const std::string& fileName) {
  return fileName.size() >= 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
}

}  // namespace tq520
