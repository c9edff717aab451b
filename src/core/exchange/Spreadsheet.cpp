#include "core/exchange/Spreadsheet.hpp"

#include <cmath>
#include <cstdio>
#include <random>

#include "core/util/FileUtil.hpp"

#if TQ520_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif
#if TQ520_HAVE_ORCUS
#include <ixion/address.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>
#include <orcus/format_detection.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#endif

namespace tq520::rules {

namespace fs = std::filesystem;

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

#if TQ520_HAVE_ORCUS

bool spreadsheet_reading_available() { return true; }

SheetRows read_spreadsheet(const fs::path& file) {
  SheetRows out;
  std::string error;
  const std::optional<std::string> bytes = read_whole_file(file, &error);
  if (!bytes) {
    out.error = error;
    return out;
  }
  try {
    const orcus::format_t format = orcus::detect(
        reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
    if (format != orcus::format_t::xlsx && format != orcus::format_t::ods) {
      out.error = "not an .xlsx or .ods spreadsheet";
      return out;
    }
    orcus::spreadsheet::document doc{orcus::spreadsheet::range_size_t{1048576, 16384}};
    orcus::spreadsheet::import_factory factory{doc};
    if (format == orcus::format_t::xlsx) {
      orcus::orcus_xlsx reader(&factory);
      reader.read_stream(*bytes);
    } else {
      orcus::orcus_ods reader(&factory);
      reader.read_stream(*bytes);
    }
    if (doc.get_sheet_count() == 0) return out;
    const ixion::model_context& cells = doc.get_model_context();
    const ixion::abs_range_t range = cells.get_data_range(0);
    if (!range.valid()) return out;
    // Rows above the data are empty rows too: row numbers stay the sheet's.
    for (ixion::row_t r = 0; r <= range.last.row; ++r) {
      std::vector<SheetCell> row;
      if (r >= range.first.row)
        for (ixion::col_t c = 0; c <= range.last.column; ++c) {
          const ixion::abs_address_t at(0, r, c);
          SheetCell cell;
          switch (cells.get_celltype(at)) {
            case ixion::celltype_t::string: cell.text = std::string(cells.get_string_value(at)); break;
            case ixion::celltype_t::numeric:
              cell.text = number_text(cells.get_numeric_value(at));
              cell.number = true;
              break;
            case ixion::celltype_t::boolean: cell.text = cells.get_boolean_value(at) ? "true" : "false"; break;
            case ixion::celltype_t::formula: {
              const ixion::formula_result result = cells.get_formula_result(at);
              if (result.get_type() == ixion::formula_result::result_type::value) {
                cell.text = number_text(result.get_value());
                cell.number = true;
              } else if (result.get_type() == ixion::formula_result::result_type::string) {
                cell.text = result.get_string();
              }
              break;
            }
            default: break;
          }
          row.push_back(std::move(cell));
        }
      // Trailing empty cells are no fields.
      while (!row.empty() && row.back().text.empty() && !row.back().number) row.pop_back();
      out.rows.push_back(std::move(row));
    }
  } catch (const std::exception& e) {
    out.rows.clear();
    out.error = std::string("not a readable spreadsheet: ") + e.what();
  }
  return out;
}

#else

bool spreadsheet_reading_available() { return false; }

SheetRows read_spreadsheet(const fs::path&) {
  SheetRows out;
  out.error = "this build reads no spreadsheet files; save the sheet as CSV";
  return out;
}

#endif

#if TQ520_HAVE_XLSXWRITER

bool spreadsheet_writing_available() { return true; }

bool write_xlsx(const fs::path& file, const TextRows& rows, const std::string& sheetName,
                const std::vector<int>& widths, std::string* error) {
  // libxlsxwriter writes to a named file: a temporary one beside the target, whose bytes
  // then replace the target in one durable step.
  std::random_device seed;
  const fs::path temp = file.parent_path() / (file.filename().string() + ".xlsx-" +
                                              std::to_string(seed() % 1000000000u) + ".tmp");
  const std::string tempName = path_utf8(temp);
  lxw_workbook_options options{};
  lxw_workbook* book = workbook_new_opt(tempName.c_str(), &options);
  if (!book) {
    if (error) *error = "cannot write " + path_utf8(file);
    return false;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.c_str());
  lxw_format* text = workbook_add_format(book);
  format_set_num_format(text, "@");
  lxw_format* header = workbook_add_format(book);
  format_set_num_format(header, "@");
  format_set_bold(header);
  for (std::size_t c = 0; c < widths.size(); ++c)
    // Excel counts a column's width in characters of its default font, 7 pixels each
    // plus 5 of padding.
    worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                         std::max(1.0, (widths[c] - 5) / 7.0), text);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                             rows[r][c].c_str(), r == 0 ? header : text);
  worksheet_freeze_panes(sheet, 1, 0);
  const lxw_error closed = workbook_close(book);
  std::string why;
  std::optional<std::string> bytes;
  if (closed == LXW_NO_ERROR) bytes = read_whole_file(temp, &why);
  else why = lxw_strerror(closed);
  std::error_code ec;
  fs::remove(temp, ec);
  if (!bytes) {
    if (error) *error = "cannot write " + path_utf8(file) + ": " + why;
    return false;
  }
  return write_file_atomic(file, *bytes, error);
}

#else

bool spreadsheet_writing_available() { return false; }

bool write_xlsx(const fs::path& file, const TextRows&, const std::string&, const std::vector<int>&,
                std::string* error) {
  if (error) *error = "this build writes no .xlsx files: " + path_utf8(file) + " was not written";
  return false;
}

#endif

}  // namespace tq520::rules
