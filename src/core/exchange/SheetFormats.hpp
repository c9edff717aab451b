#pragma once
// The code that reads and writes spreadsheet files through liborcus and libxlsxwriter,
// behind two functions. A native Linux build keeps it in a module of its own,
// loaded on the first spreadsheet read or write, so that the programs do not load those
// libraries (and the dozen they pull in) at every start; other builds link it in.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/Spreadsheet.hpp"

namespace tq520::rules {

struct SheetFormats {
  // The first sheet of the .xlsx or .ods file whose bytes are given; nullptr when this
  // build reads no spreadsheet files.
  SheetRows (*read)(std::string_view bytes) = nullptr;
  // Writes an .xlsx file at file (a UTF-8 path, created or replaced as libxlsxwriter
  // writes it); false with the reason in why. nullptr when this build writes none.
  bool (*write)(const std::string& file, const TextRows& rows, const std::string& sheetName,
                const std::vector<int>& widths, std::string& why) = nullptr;
};

// The spreadsheet code of this build, or nullptr with the reason in error when its module
// cannot be loaded.
const SheetFormats* sheet_formats(std::string& error);

// The module's file name, without the system's suffix.
inline constexpr const char* kSheetModuleName = "tq520-sheets";

}  // namespace tq520::rules

// The module's one entry point (also present where the code is linked in).
extern "C" const tq520::rules::SheetFormats* tq520_sheet_formats();
