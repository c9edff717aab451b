#pragma once
// The bulk-editing tools both table editors offer beside their six buttons: a "Tables"
// menu button with CSV import and export of the table on view, "Check all" and "Next
// problem", plus the report box they share.
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/exchange/TableCsv.hpp"

class QToolButton;
class QWidget;

namespace tq520 {

struct TableToolActions {
  std::function<void(const QString& file, bool append)> importCsv;
  std::function<void(const QString& file)> exportCsv;
  std::function<void()> checkAll;
  std::function<void()> nextProblem;
};

// The menu button; the file dialogs and the replace-or-append question run here, the
// actions get the chosen file.
QToolButton* make_table_tools(QWidget* parent, TableToolActions actions);

// One box listing problems (at most 40 lines, then how many more); the title line first.
void show_problem_report(QWidget* parent, const QString& title, const std::vector<std::string>& lines);

// The lines of an import report.
std::vector<std::string> import_report_lines(const rules::ImportResult& r);

// Reads a file for an import; false (with a message shown) when it cannot be read.
bool read_csv_file(QWidget* parent, const QString& file, std::string& bytes);
// Writes an export with a byte-order mark, atomically; false with a message shown.
bool write_csv_file(QWidget* parent, const QString& file, const rules::TextRows& rows);

}  // namespace tq520
