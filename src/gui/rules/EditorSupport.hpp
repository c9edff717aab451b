#pragma once
// What the editor dialogs (communication parameters, LoRaWAN, Modbus) share around
// closing: the question before edits are dropped, OK's save sequence once the check has
// passed, and the note shown when the file on show could not be read.
#include <filesystem>
#include <functional>
#include <string>

#include <QString>

class QDialog;
class QWidget;

namespace tq520 {

class TextTable;

namespace rules {
class Table;
}

// Text 1336 "Do you want to exit without saving changes?" with No as the default button
// when something changed. True when the dialog may close: nothing changed, or Yes.
bool may_drop_edits(QWidget* dialog, const TextTable& texts, bool changed);

// OK once the check has passed: a file that could not be read when the dialog was shown
// is kept as a .bak copy first, then `save` writes the new file, then the dialog is
// accepted. Any failure shows its reason and leaves the dialog open with every edit;
// false then. `damaged` is cleared by a successful save.
bool save_and_accept(QDialog* dialog, const std::filesystem::path& file, bool& damaged,
                     const std::function<bool(std::string* error)>& save);

// The reason a file could not be read, followed by the note that OK replaces it and keeps
// the damaged file, naming the copy (text 3093).
QString damaged_file_message(const TextTable& texts, const std::string& reason,
                             const std::filesystem::path& file);

// Whether the last data row holds data (rules::row_holds_data): inserting a row would
// push it out of the table.
bool last_row_in_use(const rules::Table& table);
// Whether two tables of the same shape hold the same texts and check states.
bool same_contents(const rules::Table& a, const rules::Table& b);
// Text 3200: the table is full, named with its capacity.
QString table_full_message(const TextTable& texts, int capacity);

}  // namespace tq520
