#pragma once
// Symbolic links in tests. Not every system makes them: MinGW's C++ library does not
// implement them, and Windows grants them only to some accounts. A test that needs one
// is skipped there, with the reason:
//
//   if (const std::string why = test::make_symlink(target, link); !why.empty())
//     GTEST_SKIP() << why;
#include <filesystem>
#include <string>
#include <system_error>

namespace tq520::test {

// Creates link as a symbolic link to target; returns why it cannot ("" when it was made).
inline std::string make_symlink(const std::filesystem::path& target,
                                const std::filesystem::path& link) {
  std::error_code ec;
  std::filesystem::create_symlink(target, link, ec);
  if (!ec) return {};
  return "no symbolic link can be made on this system (" + ec.message() + ")";
}

}  // namespace tq520::test
