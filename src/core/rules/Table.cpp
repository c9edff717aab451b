/*
 * Stores cells in blocks of 32 rows. A block is made on the first writable access to one of its
 * rows and is filled from one initial cell per data column, and rows without a block read those
 * initial cells. Copies share the column definitions until changeDef copies them, while blocks are
 * copied cell by cell. clear resets rows up to the last one written.
 */
#include "core/rules/Table.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/util/TextUtil.hpp"

namespace tq520::rules {

bool check_text_on(std::string_view text) { return is_yes(text); }

Table::Table(std::vector<ColumnDef> columns, int rows)
    : defs_(std::make_shared<std::vector<ColumnDef>>(std::move(columns))), rows_(rows) {
  if (defs_->empty() || rows_ < 1) throw std::invalid_argument("a table needs rows and the N column");
  for (int c = 1; c <= this->columns(); ++c) initial_.push_back(Cell{def(c).initial});
  // Enough block slots to cover every row: 100 rows give (100 - 1) / 32 + 1 = 4 slots, covering
  // rows 1 .. 128.
  blocks_.resize(block_of(rows_) + 1);
}

Table::Table(const Table& other)
    : defs_(other.defs_), rows_(other.rows_), initial_(other.initial_), touched_(other.touched_) {
  blocks_.resize(other.blocks_.size());
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    if (!other.blocks_[b]) continue;
    blocks_[b] = std::make_unique<Cell[]>(blockCells());
    std::copy_n(other.blocks_[b].get(), blockCells(), blocks_[b].get());
  }
}

Table& Table::operator=(const Table& other) {
  // Builds the copy first, then move-assigns it.
  if (this != &other) *this = Table(other);
  return *this;
}

ColumnDef& Table::changeDef(int column) {
  // Another table still holds these definitions, so they are copied before the change.
  if (defs_.use_count() > 1) defs_ = std::make_shared<std::vector<ColumnDef>>(*defs_);
  return (*defs_)[static_cast<std::size_t>(column)];
}

std::unique_ptr<Cell[]> Table::new_block() const {
  auto block = std::make_unique<Cell[]>(blockCells());
  // Cells lie row after row, so i modulo the column count gives the column: with 3 columns, cell 7
  // is the block's third row, column 2.
  for (std::size_t i = 0; i < blockCells(); ++i) block[i] = initial_[i % initial_.size()];
  return block;
}

int Table::visibleColumns() const {
  int n = 1;
  for (int c = 1; c <= columns(); ++c) n += def(c).hidden ? 0 : 1;
  return n;
}

void Table::clear() {
  // Texts are set in place: keeping the strings' storage makes this a pass over memory
  // rather than thousands of frees, and cells keep their place.
  for (int row = 1; row <= touched_; ++row) {
    Cell* block = blocks_[block_of(row)].get();
    if (!block) continue;
    for (int column = 1; column <= columns(); ++column) {
      Cell& c = block[offset(row, column)];
      c.text.assign(initial_[static_cast<std::size_t>(column - 1)].text);
      c.checked = false;
      c.readOnly = false;
    }
  }
  touched_ = 0;
}

std::vector<std::string> number_items(int n) {
  std::vector<std::string> v;
  v.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v.push_back(std::to_string(i));
  return v;
}

}  // namespace tq520::rules
