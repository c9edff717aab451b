// This build links the spreadsheet code into the program.
#include "core/exchange/SheetFormats.hpp"

namespace tq520::rules {

const SheetFormats* sheet_formats(std::string&) { return tq520_sheet_formats(); }

}  // namespace tq520::rules
