/*
 * Turns a version text into a number and compares the service's answer with the local version.
 */
#include "core/app/Version.hpp"

#include <algorithm>
#include <string>

#include "core/util/TextUtil.hpp"

namespace tq520 {

int Conv_Version(std::string_view Ver_str) {
  const auto blank = std::find_if(Ver_str.begin(), Ver_str.end(), is_blank);
  // Takes the text after the first blank when there is one, e.g. "Ver. 1.002" becomes "1.002",
  // whose characters 0, 2, 3 and 4 give 1002.
  const std::string_view t = trim_view(
      blank == Ver_str.end() ? Ver_str : Ver_str.substr(blank - Ver_str.begin() + 1));
  if (t.size() < 5) return -1;
  const char digits[4] = {t[0], t[2], t[3], t[4]};
  for (char c : digits)
    if (c < '0' || c > '9') return -1;
  return (digits[0] - '0') * 1000 + (digits[1] - '0') * 100 + (digits[2] - '0') * 10 +
         (digits[3] - '0');
}

bool Is_Newer_Version(std::string_view answer, std::string_view local) {
  const std::string_view trimmed = trim_view(answer);
  const std::string upper = to_upper_ascii(trimmed);
  // The answer is upper-cased only for this test, so "ver. 0.000" also counts as no version.
  if (upper.empty() || upper == "VER. 0.000") return false;
  const int vLocal = Conv_Version(local);
  const int vRemote = Conv_Version(trimmed);
  // An unreadable local version never reports a newer one.
  return vLocal != -1 && vRemote != -1 && vLocal < vRemote;
}

}  // namespace tq520
