#pragma once
// The bulk-editing tools both table editors offer beside their six buttons: a "Tables"
// menu button with CSV import and export of the table on view, "Check all" and "Next
// problem", plus the report box they share. Every text comes from the text table.
#include <QDialog>
#include <QString>
#include <QToolButton>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/exchange/NetworkServers.hpp"
#include "core/exchange/TableCsv.hpp"
#include "core/exchange/TableFiles.hpp"

class QAction;
class QLineEdit;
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
  // The device lists of the network servers (the LoRaWAN editor only): the menu offers
  // "Import from a network server..." and "Export for a network server..." when set.
  std::function<void(const QString& file, const rules::ServerImportOptions& options)> importServer;
  std::function<void(const QString& file, rules::ServerFormat format)> exportServer;
};

// How the rows of an import join the table: after its last row, instead of its rows, or
// not at all.
enum class ImportMode { Append, Replace, Cancel };

// The question before an import: Add, Replace and Cancel buttons; Add is the default and
// Escape (or closing the box) cancels.
ImportMode ask_import_mode(QWidget* parent, const TextTable& texts);

// The values an import from a network server needs beside the file: the Diag. TimeOut of
// the imported devices (empty: a device already in the table keeps its own, a new one
// gets 0) and the first Device Address for devices that have not joined yet. OK checks
// both and says what is wrong; Cancel and Escape give up.
class ServerValuesDialog : public QDialog {
  Q_OBJECT
 public:
  ServerValuesDialog(QWidget* parent, const TextTable& texts);
  // The values when they are sound; otherwise nothing, with the message's text index.
  std::optional<rules::ServerImportOptions> values(int* failure = nullptr) const;
  void accept() override;

 private:
  const TextTable& texts_;
  QLineEdit* diag_ = nullptr;
  QLineEdit* first_ = nullptr;
};

// Asks ServerValuesDialog; false when the user gave up.
bool ask_server_values(QWidget* parent, const TextTable& texts, rules::ServerImportOptions& options);

// The format an export for a network server writes: by the file's extension (.json or
// .csv), else by the chosen filter.
rules::ServerFormat server_export_format(const QString& file, bool jsonFilter);

// The report of an import from a network server: the title, the problems, then the
// notes (at most 40 lines, then how many more); a warning when there are problems.
void show_server_report(QWidget* parent, const QString& title, const rules::ServerImportResult& r,
                        const TextTable& texts);
// The report of an export for a network server that refused the table or left
// something out: its problems, then its notes, after the title.
void show_server_export_report(QWidget* parent, const QString& title, const rules::ServerExportResult& r,
                               const TextTable& texts);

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
  QAction* importServerAction() const { return importServer_; }
  QAction* exportServerAction() const { return exportServer_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const TextTable& texts() const;
  void importClicked();
  void exportClicked();
  void importServerClicked();
  void exportServerClicked();

  TableToolActions actions_;
  QAction* import_ = nullptr;
  QAction* export_ = nullptr;
  QAction* importServer_ = nullptr;
  QAction* exportServer_ = nullptr;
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
