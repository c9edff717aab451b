#pragma once
// The language files offered in the options dialog.
#include <filesystem>
#include <string>
#include <vector>

namespace tq520 {

inline constexpr int kLanguagesPerPage = 6;

// File names (with their ".lng" extension) of the language files in languageDir,
// sorted without regard to letter case. Only regular files that can be read are
// listed: folders, links and files that cannot be opened are left out.
std::vector<std::string> List_Language_Files(const std::filesystem::path& languageDir);

// Number of language pages for count files (0 files: 0 pages).
constexpr int language_page_count(int count) {
  return (count + kLanguagesPerPage - 1) / kLanguagesPerPage;
}

// The language's name: the file name without its last four characters.
std::string language_name_of(const std::string& fileName);

}  // namespace tq520
