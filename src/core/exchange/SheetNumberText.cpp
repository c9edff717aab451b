// The text a spreadsheet shows for a number: the core and the spreadsheet module both
// need it.
#include <cmath>
#include <cstdio>

#include "core/exchange/Spreadsheet.hpp"

namespace tq520::rules {

std::string number_text(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    char s[32];
    std::snprintf(s, sizeof s, "%.0f", value);
    return s;
  }
  char s[40];
  std::snprintf(s, sizeof s, "%.15G", value);
  std::string t = s;
  // 1.02000000000000E+15 is shown as 1.02E+15: no trailing zeros in the mantissa.
  const std::size_t e = t.find('E');
  std::string mantissa = t.substr(0, e), exponent = e == std::string::npos ? "" : t.substr(e);
  if (mantissa.find('.') != std::string::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  }
  if (!exponent.empty()) {
    // E+015 on some C libraries: two digits at least, as spreadsheets show it.
    std::string digits = exponent.substr(2);
    while (digits.size() > 2 && digits.front() == '0') digits.erase(digits.begin());
    exponent = exponent.substr(0, 2) + digits;
  }
  return mantissa + exponent;
}

}  // namespace tq520::rules
