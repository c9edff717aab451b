#pragma once
// Comparing this program's version with the answer of the maker's version service.
#include <string_view>

namespace tq520 {

// The version number of a text of the form "<word> d.ddd" (or "d.ddd" alone): the digit
// before the dot and the three after it read as one number (1.002 reads 1002), or -1
// when the text is not of that form.
int Conv_Version(std::string_view Ver_str);

// True when the service's answer names a newer version than local. An empty answer,
// "VER. 0.000" (the service knows no version) and answers of another form are not newer.
bool Is_Newer_Version(std::string_view answer, std::string_view local);

}  // namespace tq520
