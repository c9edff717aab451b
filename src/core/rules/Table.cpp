#include "core/rules/Table.hpp"

#include <stdexcept>

#include "core/util/TextUtil.hpp"

namespace tq520::rules {

bool check_text_on(std::string_view text) { return to_upper_ascii(trim_view(text)) == "Y"; }

Table::Table(std::vector<ColumnDef> columns, int rows) : defs_(std::move(columns)), rows_(rows) {
  if (defs_.empty() || rows_ < 1) throw std::invalid_argument("a table needs rows and the N column");
  cells_.resize(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(this->columns()));
}

int Table::visibleColumns() const {
  int n = 1;
  for (int c = 1; c <= columns(); ++c) n += def(c).hidden ? 0 : 1;
  return n;
}

void Table::clear() {
  // Texts are emptied in place: every showing clears the whole table, and keeping the
  // strings' storage makes that a pass over memory rather than thousands of frees.
  for (Cell& c : cells_) {
    c.text.clear();
    c.checked = false;
    c.readOnly = false;
  }
}

std::vector<std::string> number_items(int n) {
  std::vector<std::string> v;
  v.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v.push_back(std::to_string(i));
  return v;
}

}  // namespace tq520::rules
