/*
 * Reading and writing go through the SheetFormats table from sheet_formats. A module that cannot
 * load, or a function the build lacks, turns into an error text instead of a call. Reading loads
 * the whole file and hands its bytes to the module. Writing goes through a temporary file, because
 * the module writes only to a path.
 */
#include "core/exchange/Spreadsheet.hpp"

#include <random>

#include "core/exchange/SheetFormats.hpp"
#include "core/util/FileUtil.hpp"

namespace tq520::rules {

namespace fs = std::filesystem;

bool spreadsheet_reading_available() {
  std::string error;
  const SheetFormats* formats = sheet_formats(error);
  return formats && formats->read;
}

bool spreadsheet_writing_available() {
  std::string error;
  const SheetFormats* formats = sheet_formats(error);
  return formats && formats->write;
}

SheetRows read_spreadsheet(const fs::path& file) {
  SheetRows out;
  // The loader's reason is written straight into out.error, and the advice to use CSV is added
  // after it.
  const SheetFormats* formats = sheet_formats(out.error);
  if (!formats) {
    out.error += "; save the sheet as CSV";
    return out;
  }
  if (!formats->read) {
    out.error = "this build reads no spreadsheet files; save the sheet as CSV";
    return out;
  }
  std::string error;
  const std::optional<std::string> bytes = read_whole_file(file, &error);
  if (!bytes) {
    out.error = error;
    return out;
  }
  return formats->read(*bytes);
}

bool write_xlsx(const fs::path& file, const TextRows& rows, const std::string& sheetName,
                const std::vector<int>& widths, std::string* error) {
  std::string why;
  const SheetFormats* formats = sheet_formats(why);
  if (!formats) {
    if (error) *error = path_utf8(file) + " was not written: " + why;
    return false;
  }
  if (!formats->write) {
    if (error) *error = "this build writes no .xlsx files: " + path_utf8(file) + " was not written";
    return false;
  }
  // libxlsxwriter writes to a named file: a temporary one beside the target, whose bytes
  // then replace the target in one durable step.
  std::random_device seed;
  // For a target devices.xlsx, the temporary file is named like devices.xlsx.xlsx-123456789.tmp,
  // in the same folder as the target.
  const fs::path temp = file.parent_path() / (file.filename().string() + ".xlsx-" +
                                              std::to_string(seed() % 1000000000u) + ".tmp");
  std::optional<std::string> bytes;
  if (formats->write(path_utf8(temp), rows, sheetName, widths, why)) bytes = read_whole_file(temp, &why);
  std::error_code ec;
  // The temporary file is removed whether writing it succeeded or failed. Its bytes were already
  // read, and write_file_atomic then replaces the target with them.
  fs::remove(temp, ec);
  if (!bytes) {
    if (error) *error = "cannot write " + path_utf8(file) + ": " + why;
    return false;
  }
  return write_file_atomic(file, *bytes, error);
}

}  // namespace tq520::rules
