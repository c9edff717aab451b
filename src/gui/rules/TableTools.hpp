#pragma once
// The bulk-editing tools both table editors offer beside their six buttons: a "Tables"
// menu button with CSV import and export of the table on view, "Check all" and "Next
// problem", plus the report box they share. Every text comes from the text table.
#include <QString>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "core/exchange/TableCsv.hpp"
#include "core/exchange/TableFiles.hpp"

class QAction;
class QWidget;

namespace tq520 {

class TextTable;

struct TableToolActions {
  std::function<void(const QString& file, bool append)> importCsv;
  std::function<void(const QString& file)> exportCsv;
  std::function<void()> checkAll;
  std::function<void()> nextProblem;
  // The texts of the captions, questions and reports (the editor's table, which follows
  // a language change); the built-in English texts when none is given.
  const TextTable* texts = nullptr;
};

// How the rows of an import join the table: after its last row, instead of its rows, or
// not at all.
enum class ImportMode { Append, Replace, Cancel };

// The question before an import: Add, Replace and Cancel buttons; Add is the default and
// Escape (or closing the box) cancels.
ImportMode ask_import_mode(QWidget* parent, const TextTable& texts);

// The name an export writes: the chosen one, with ".csv" added when it has no extension.
QString with_csv_extension(const QString& file);

// The menu button; the file dialogs and the add-replace-cancel question run here, the
// actions get the chosen file. Its captions follow the text table on retext(), and
// whenever it is shown or its menu opens.
class TableToolsButton : public QToolButton {
  Q_OBJECT
 public:
  TableToolsButton(QWidget* parent, TableToolActions actions);
  void retext();
  QAction* importAction() const { return import_; }
  QAction* exportAction() const { return export_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const TextTable& texts() const;
  void importClicked();
  void exportClicked();

  TableToolActions actions_;
  QAction* import_ = nullptr;
  QAction* export_ = nullptr;
  QAction* checkAll_ = nullptr;
  QAction* next_ = nullptr;
};

TableToolsButton* make_table_tools(QWidget* parent, TableToolActions actions);

// One box listing problems (at most 40 lines, then how many more); the title line first.
void show_problem_report(QWidget* parent, const QString& title, const std::vector<std::string>& lines,
                         const TextTable* texts = nullptr);

// The lines of an import report.
std::vector<std::string> import_report_lines(const rules::ImportResult& r,
                                             const TextTable& texts);

// Reads a file for an import (CSV, or a spreadsheet's first sheet as CSV); false (with a
// message shown) when it cannot be read.
bool read_table_text(QWidget* parent, const QString& file, rules::TableText& text);
// Writes an export atomically, as .xlsx when the file's name ends so, else as CSV with a
// byte-order mark; false with a message shown.
bool write_table_file(QWidget* parent, const QString& file, const rules::TextRows& rows,
                      rules::CsvTable table);

}  // namespace tq520
