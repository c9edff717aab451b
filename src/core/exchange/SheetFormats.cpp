// Reading .xlsx and .ods with liborcus, writing .xlsx with libxlsxwriter. A cross build
// may lack either library; the functions it lacks are left out.
#include "core/exchange/SheetFormats.hpp"

#include <algorithm>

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

namespace {

#if TQ520_HAVE_ORCUS

// Only the first sheet (index 0) is read: the bytes are checked for a .xlsx or .ods signature,
// then imported into a document as large as the biggest .xlsx grid (1048576 rows by 16384
// columns). An exception thrown anywhere while reading clears the rows, so a caller gets either a
// whole sheet or an error text, never part of one.
SheetRows read_sheet(std::string_view bytes) {
  SheetRows out;
  try {
    const orcus::format_t format =
        orcus::detect(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (format != orcus::format_t::xlsx && format != orcus::format_t::ods) {
      out.error = "not an .xlsx or .ods spreadsheet";
      return out;
    }
    orcus::spreadsheet::document doc{orcus::spreadsheet::range_size_t{1048576, 16384}};
    orcus::spreadsheet::import_factory factory{doc};
    if (format == orcus::format_t::xlsx) {
      orcus::orcus_xlsx reader(&factory);
      reader.read_stream(bytes);
    } else {
      orcus::orcus_ods reader(&factory);
      reader.read_stream(bytes);
    }
    // A workbook without sheets, or a first sheet without data, gives no rows and no error.
    if (doc.get_sheet_count() == 0) return out;
    const ixion::model_context& cells = doc.get_model_context();
    const ixion::abs_range_t range = cells.get_data_range(0);
    if (!range.valid()) return out;
    // Rows above the data are empty rows too: row numbers stay the sheet's.
    for (ixion::row_t r = 0; r <= range.last.row; ++r) {
      std::vector<SheetCell> row;
      // Rows above the data stay empty vectors, and columns are filled from 0 rather than from
      // range.first.column. Data starting at C3, for example, gives rows 0 and 1 empty and row 2
      // with two empty cells before the one from C, so field positions match the sheet's.
      if (r >= range.first.row)
        for (ixion::col_t c = 0; c <= range.last.column; ++c) {
          const ixion::abs_address_t at(0, r, c);
          SheetCell cell;
          // Numbers go through number_text and are flagged, so a numeric cell is told apart from a
          // text that reads the same. A formula gives its cached result, a number or a string.
          // Error results, empty cells and other types leave the text empty.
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

#endif

#if TQ520_HAVE_XLSXWRITER

// Every cell is written as a string. The "@" format marks columns and cells as text, so a hex key
// such as 0123E4 stays text and is not read as a number. Only row 0 takes the bold header format.
bool write_sheet(const std::string& file, const TextRows& rows, const std::string& sheetName,
                 const std::vector<int>& widths, std::string& why) {
  lxw_workbook_options options{};
  lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
  if (!book) {
    why = "cannot create the file";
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
  // Freezing the first row keeps the header visible while the rows scroll.
  worksheet_freeze_panes(sheet, 1, 0);
  // libxlsxwriter builds the file when the workbook is closed, so a failure to write the file
  // surfaces here as the close error.
  const lxw_error closed = workbook_close(book);
  if (closed != LXW_NO_ERROR) {
    why = lxw_strerror(closed);
    return false;
  }
  return true;
}

#endif

// A missing library leaves its pointer null, and callers read a null pointer as "this build cannot
// do that".
SheetFormats make_formats() {
  SheetFormats f;
#if TQ520_HAVE_ORCUS
  f.read = read_sheet;
#endif
#if TQ520_HAVE_XLSXWRITER
  f.write = write_sheet;
#endif
  return f;
}

}  // namespace

}  // namespace tq520::rules

// The table is built once, on the first call, and lives until the program ends. The returned
// pointer therefore stays valid for the loader and for linked builds alike.
extern "C" const tq520::rules::SheetFormats* tq520_sheet_formats() {
  static const tq520::rules::SheetFormats formats = tq520::rules::make_formats();
  return &formats;
}
