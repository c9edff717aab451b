/*
 * Carries out what the editor dialogs share around closing and table edits: the question before
 * edits are dropped, OK's save sequence, the texts for a damaged file or a full table, and
 * cell-by-cell table comparisons. The functions keep no state of their own; save_and_accept
 * changes only the caller's damaged flag and the dialog.
 */
#include "gui/rules/EditorSupport.hpp"

#include <QDialog>

#include "core/text/Message.hpp"
#include "core/rules/ListEnd.hpp"
#include "core/rules/Table.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "gui/widgets/QtText.hpp"

namespace tq520 {

namespace {
constexpr int kTextDropEdits = 1336;
constexpr int kTextTableFull = 3200;
constexpr int kTextDamagedNote = 3093;
}  // namespace

bool may_drop_edits(QWidget* dialog, const TextTable& texts, bool changed) {
  // Short-circuits: with nothing changed no question is shown and the answer is true.
  return !changed || messageBoxes().yesNoDefaultNo(dialog, qs(texts.text(kTextDropEdits)));
}

bool save_and_accept(QDialog* dialog, const std::filesystem::path& file, bool& damaged,
                     const std::function<bool(std::string* error)>& save) {
  std::string error;
  // The copy comes before save, so a failed copy stops before the damaged file is written over;
  // damaged stays set for the next OK.
  if (damaged && !keep_damaged_copy(file, &error)) {
    messageBoxes().error(dialog, qs(error));
    return false;
  }
  if (!save(&error)) {
    messageBoxes().error(dialog, qs(error));
    return false;
  }
  damaged = false;
  dialog->accept();
  return true;
}

QString damaged_file_message(const TextTable& texts, const std::string& reason,
                             const std::filesystem::path& file) {
  // The copy's bare file name, read as UTF-8 bytes so that a non-ASCII name shows as it is.
  const std::u8string name = damaged_copy_name(file).filename().u8string();
  const QString copy = QString::fromUtf8(reinterpret_cast<const char*>(name.data()),
                                         static_cast<qsizetype>(name.size()));
  return qs(reason) + QStringLiteral("\n\n") +
         qs(texts.text(kTextDamagedNote)).replace(QStringLiteral("%s"), copy);
}

bool last_row_in_use(const rules::Table& table) {
  return rules::row_holds_data(table, table.rows());
}

bool same_contents(const rules::Table& a, const rules::Table& b) {
  if (a.rows() != b.rows() || a.columns() != b.columns()) return false;
  for (int r = 1; r <= a.rows(); ++r)
    for (int c = 1; c <= a.columns(); ++c) {
      const rules::Cell& x = a.cell(r, c);
      const rules::Cell& y = b.cell(r, c);
      if (x.text != y.text || x.checked != y.checked) return false;
    }
  return true;
}

QString table_full_message(const TextTable& texts, int capacity) {
  return qs(format_message(texts, Message{kTextTableFull, {capacity}}));
}

}  // namespace tq520
