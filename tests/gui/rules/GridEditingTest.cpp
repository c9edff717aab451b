// Editing in the shared grid as a user does it: row steps and their undo, typing where
// no edit is allowed, control characters, check boxes, row selection, Find, titles and
// the row buttons beside a grid.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "../app/GuiTestSupport.hpp"
#include "core/text/TextTable.hpp"
#include "core/exchange/Delimited.hpp"
#include "core/rules/BlockEdit.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/rules/GridModel.hpp"
#include "gui/rules/GridView.hpp"

namespace tq520 {
namespace {

using rules::CellKind;

// N, a check column (Y/N text, or a kept state), two text columns, a list, a hidden text.
rules::Table sample(int rows, bool checkState = false) {
  std::vector<rules::ColumnDef> c(6);
  c[0] = {1808, -1, CellKind::Text, false, {}, false, 40, 0xFFFFFF, {}};
  c[1] = {1809, 1869, CellKind::Check, checkState, {}, false, 50, 0xFFD8B0, {}};
  c[2] = {1810, 1870, CellKind::Text, false, {}, false, 101, 0xE0FAFE, {}};
  c[3] = {1811, 1871, CellKind::Text, false, {}, false, 60, 0xE0FAFE, {}};
  c[4] = {1813, 1873, CellKind::List, false, {"Coil Status", "Holding Register"}, false, 100, 0xE0FAFE, {}};
  c[5] = {1862, 1881, CellKind::Text, false, {}, true, 120, 0xD5D5FF, {}};
  return rules::Table(c, rows);
}

std::vector<rules::Cell> all_cells(const rules::Table& t) {
  std::vector<rules::Cell> v;
  for (int r = 1; r <= t.rows(); ++r)
    for (int c = 1; c <= t.columns(); ++c) v.push_back(t.cell(r, c));
  return v;
}

// Every row holds data, some cells read-only, check texts and states mixed.
void fill(rules::Table& t) {
  for (int r = 1; r <= t.rows(); ++r) {
    t.setText(r, 1, r % 3 ? "Y" : "N");
    t.cell(r, 1).checked = r % 2;
    t.setText(r, 2, "10.0.0." + std::to_string(r));
    t.setText(r, 3, std::to_string(r * 7));
    t.cell(r, 3).readOnly = r % 5 == 0;
    t.setText(r, 5, "hidden " + std::to_string(r));
  }
}

class GridEditingTest : public test::GuiTest {
 protected:
  GridEditingTest() { Fill_English_Texts(texts); }
  TextTable texts;
};

TEST_F(GridEditingTest, RowStepsKeepOneRowAndUndoToTheExactTable) {
  for (const bool chk : {false, true}) {
    SCOPED_TRACE(chk);
    rules::Table t = sample(1000, chk);
    fill(t);
    const std::vector<rules::Cell> original = all_cells(t);
    GridModel m(texts);
    m.bind(&t);
    rules::UndoStack undo;
    m.setUndoStack(&undo);

    for (int i = 0; i < 100; ++i) m.deleteRow(1, true, chk);
    EXPECT_EQ(t.text(1, 2), "10.0.0.101");
    // One row per step, not the rows below it: 100 deletes at row 1 of 1000 rows keep
    // 100 rows, where copies of the rows below would keep about 200 000.
    EXPECT_LE(m.undoCellsRecorded(), 100u * static_cast<std::size_t>(t.columns()));
    const std::vector<rules::Cell> deleted = all_cells(t);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(m.undo());
    EXPECT_EQ(all_cells(t), original);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(m.redo());
    EXPECT_EQ(all_cells(t), deleted);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(m.undo());

    // Inserts on a full table: the last rows fall off and come back on undo.
    const std::size_t before = m.undoCellsRecorded();
    for (const int row : {5, 1000, 1, 999}) m.insertRow(row, true, chk);
    EXPECT_EQ(t.text(999, 2), "");
    EXPECT_EQ(t.text(5, 2), "10.0.0.4");  // one row was inserted above it
    EXPECT_EQ(t.text(6, 2), "");          // and one at its old place
    EXPECT_LE(m.undoCellsRecorded() - before, 4u * static_cast<std::size_t>(t.columns()));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(m.undo());
    EXPECT_EQ(all_cells(t), original);
  }
}

TEST_F(GridEditingTest, RowStepsMoveTheEditorsRecordsBackAndForth) {
  rules::Table t = sample(10, true);
  fill(t);
  GridModel m(texts);
  m.bind(&t);
  rules::UndoStack undo;
  m.setUndoStack(&undo);
  std::vector<std::string> records;  // what an editor keeps beside the table
  for (int r = 1; r <= 10; ++r) records.push_back("device " + std::to_string(r));
  const std::vector<std::string> original = records;

  const std::string removed = records[2];
  records.erase(records.begin() + 2);
  records.push_back("new");
  m.deleteRow(3, true, true,
              [&] {
                records.pop_back();
                records.insert(records.begin() + 2, removed);
              },
              [&] {
                records.erase(records.begin() + 2);
                records.push_back("new");
              });
  ASSERT_TRUE(m.undo());
  EXPECT_EQ(records, original);
  EXPECT_EQ(t.text(3, 2), "10.0.0.3");
  ASSERT_TRUE(m.redo());
  EXPECT_EQ(records[2], "device 4");
  EXPECT_EQ(t.text(3, 2), "10.0.0.4");
}

TEST_F(GridEditingTest, TypingInAReadOnlyCellNeitherMovesNorEdits) {
  rules::Table t = sample(6);
  t.setText(2, 2, "");
  t.cell(2, 2).readOnly = true;  // a key cell an activation method does not use
  t.setText(5, 2, "8A4F00112233");
  GridModel m(texts);
  m.bind(&t);
  GridView v;
  v.setGridModel(&m);
  v.resize(700, 250);
  v.show();
  QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, v.visualRect(m.index(1, 2)).center());
  ASSERT_EQ(v.currentPos(), (rules::GridPos{2, 2}));
  QTest::keyClicks(&v, "8A4F");
  EXPECT_EQ(v.currentPos(), (rules::GridPos{2, 2}));
  EXPECT_EQ(v.viewport()->findChild<QLineEdit*>(), nullptr);
  EXPECT_EQ(t.text(2, 2), "");
  EXPECT_EQ(t.text(5, 2), "8A4F00112233");
}

TEST_F(GridEditingTest, ATypedControlCharacterIsRefusedWithAReport) {
  rules::Table t = sample(3);
  t.setText(1, 2, "kept");
  GridModel m(texts);
  m.bind(&t);
  GridView v;
  v.setGridModel(&m);
  v.resize(700, 250);
  v.show();

  // Through the cell editor, as a paste into it would bring the character.
  v.setCurrentPos({1, 2});
  v.edit(m.index(0, 2));
  auto* editor = v.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("a\x01" "b"));
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(test::waitFor([&] { return !boxes.errors().empty(); }));
  EXPECT_EQ(t.text(1, 2), "kept");
  EXPECT_EQ(boxes.errors().front(),
            "Row 1, Slave IP Address: the text holds a control character (code 1) at position 2, "
            "which a cell cannot keep; the cell is unchanged.");

  // A NUL is refused too; a tab is an ordinary character of a cell.
  EXPECT_FALSE(m.setData(m.index(1, 3), QString::fromUtf8("x\0y", 3)));
  EXPECT_EQ(t.text(2, 3), "");
  EXPECT_TRUE(m.setData(m.index(1, 3), QStringLiteral("x\ty")));
  EXPECT_EQ(t.text(2, 3), "x\ty");
}

TEST_F(GridEditingTest, ReadOnlyCellsHaveTheirOwnBackground) {
  rules::Table t = sample(2);
  t.cell(2, 2).readOnly = true;
  t.cell(2, 1).readOnly = true;
  GridModel m(texts);
  m.bind(&t);
  for (const int column : {1, 2}) {
    SCOPED_TRACE(column);
    const QColor editable = m.index(0, column).data(Qt::BackgroundRole).value<QColor>();
    const QColor greyed = m.index(1, column).data(Qt::BackgroundRole).value<QColor>();
    EXPECT_EQ(editable, QColor::fromRgb(t.def(column).colour));
    EXPECT_NE(greyed, editable);
    EXPECT_LT(greyed.lightness(), editable.lightness());
  }
}

TEST_F(GridEditingTest, CheckBoxSwitchesOnlyOnTheBoxItself) {
  rules::Table t = sample(4);
  GridModel m(texts);
  m.bind(&t);
  GridView v;
  v.setGridModel(&m);
  v.setColumnWidth(1, 120);  // room beside the box
  v.resize(700, 250);
  v.show();
  const auto box = [&](int row) { return v.visualRect(m.index(row, 1)).center(); };

  QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, box(0) + QPoint(45, 0));
  EXPECT_EQ(t.text(1, 1), "");  // beside the box: nothing switched
  QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, box(0));
  EXPECT_EQ(t.text(1, 1), "Y");

  // A range selection that starts on a box and ends on another switches nothing.
  QTest::mousePress(v.viewport(), Qt::LeftButton, {}, box(1));
  QMouseEvent move(QEvent::MouseMove, QPointF(box(3)), v.viewport()->mapToGlobal(QPointF(box(3))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(v.viewport(), &move);
  QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, box(3));
  EXPECT_EQ(t.text(2, 1), "");
  EXPECT_EQ(t.text(4, 1), "");
  EXPECT_EQ(v.selectedCells().size(), 3u);

  // Space switches the current check cell.
  v.setCurrentPos({3, 1});
  QTest::keyClick(&v, Qt::Key_Space);
  EXPECT_EQ(t.text(3, 1), "Y");
}

// A dialog holding a grid and something else that can have the focus.
struct GridDialog {
  explicit GridDialog(GridModel& m) {
    auto* layout = new QVBoxLayout(&dialog);
    other = new QLineEdit(&dialog);
    view = new GridView(&dialog);
    view->setGridModel(&m);
    button = new QPushButton(QStringLiteral("Insert Row"), &dialog);
    layout->addWidget(other);
    layout->addWidget(view);
    layout->addWidget(button);
    dialog.resize(700, 300);
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
  }
  QDialog dialog;
  QLineEdit* other;
  GridView* view;
  QPushButton* button;
};

TEST_F(GridEditingTest, RowsSelectedByTheNColumnAreWhatCtrlCCopies) {
  // Whether or not the grid selects whole rows by a click on the "N" column.
  for (const bool rowSelect : {true, false}) {
    SCOPED_TRACE(rowSelect);
    rules::Table t = sample(5);
    fill(t);
    GridModel m(texts);
    m.bind(&t);
    GridDialog d(m);
    d.view->setRowSelectByNColumn(rowSelect);
    d.other->setFocus();
    QTest::mouseClick(d.view->viewport(), Qt::LeftButton, {}, d.view->visualRect(m.index(1, 0)).center());
    QTest::mouseClick(d.view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      d.view->visualRect(m.index(2, 0)).center());
    QApplication::clipboard()->clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    // Rows 2 and 3, every shown column.
    EXPECT_EQ(QApplication::clipboard()->text(),
              qs(rules::clipboard_text(rules::copy_block(t, 2, 3, {1, 2, 3, 4}))));
    EXPECT_TRUE(QApplication::clipboard()->text().contains("10.0.0.3"));
  }
}

TEST_F(GridEditingTest, FindSaysNotFoundAndEscapeLeavesTheMatchCurrent) {
  rules::Table t = sample(6);
  t.setText(4, 3, "tank level");
  GridModel m(texts);
  m.bind(&t);
  GridDialog d(m);
  d.view->setFocus();
  d.view->setCurrentPos({1, 2});
  QTest::keyClick(d.view, Qt::Key_F, Qt::ControlModifier);
  QLineEdit* find = d.view->findLine();
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(find->hasFocus());
  EXPECT_EQ(find->placeholderText(), "Find");

  QTest::keyClicks(find, "nothing like it");
  QTest::keyClick(find, Qt::Key_Return);
  EXPECT_TRUE(d.view->notFoundLabel()->isVisible());
  EXPECT_EQ(d.view->notFoundLabel()->text(), "Not found");
  EXPECT_EQ(d.view->currentPos(), (rules::GridPos{1, 2}));
  EXPECT_TRUE(d.dialog.isVisible());  // Enter searched and went no further

  find->selectAll();
  QTest::keyClicks(find, "LEVEL");
  EXPECT_FALSE(d.view->notFoundLabel()->isVisible());
  QTest::keyClick(find, Qt::Key_Return);
  EXPECT_FALSE(d.view->notFoundLabel()->isVisible());
  EXPECT_EQ(d.view->currentPos(), (rules::GridPos{4, 3}));
  QTest::keyClick(find, Qt::Key_Escape);
  EXPECT_TRUE(d.dialog.isVisible());
  EXPECT_FALSE(find->isVisible());
  EXPECT_TRUE(d.view->hasFocus());
  EXPECT_EQ(d.view->currentPos(), (rules::GridPos{4, 3}));
}

TEST_F(GridEditingTest, TitlesFitInEveryLanguageAndTheLastColumnStretches) {
  rules::Table t = sample(1000);
  GridModel m(texts);
  m.bind(&t);
  GridView v;
  v.setGridModel(&m);
  v.resize(900, 300);
  v.show();
  const auto fits = [&](int column) {
    return v.columnWidth(column) >=
           v.horizontalHeader()->fontMetrics().horizontalAdvance(m.title(column));
  };
  EXPECT_EQ(v.columnWidth(3), std::max(60, v.horizontalHeader()->sectionSizeHint(3)));
  // A longer title after a language change widens its column; the rows are not read.
  texts.set(1811, "Porta del dispositivo slave Modbus TCP");
  ASSERT_FALSE(fits(3));
  m.retext();
  EXPECT_TRUE(fits(3));
  // The same on binding a table, where the column would otherwise take its defined width.
  rules::Table other = sample(3);
  m.bind(&other);
  v.applyColumnDefs(true);
  EXPECT_TRUE(fits(3));
  // The last shown column reaches the right edge of the view.
  const int last = 4;  // column 5 is hidden
  EXPECT_EQ(v.columnViewportPosition(last) + v.columnWidth(last), v.viewport()->width());
}

}  // namespace
}  // namespace tq520
