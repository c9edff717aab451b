// The shared table model and view: what they show, what can be edited, and which
// signals an edit, a row operation and a switch of the bound table send.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include "../app/GuiTestSupport.hpp"
#include "core/text/TextTable.hpp"
#include "gui/rules/GridDelegates.hpp"
#include "gui/rules/GridModel.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/rules/GridView.hpp"
#include "support/Programs.hpp"

namespace tq520 {
namespace {

using rules::CellKind;

// Builds a table of the given number of rows with five columns: the "N" row-number column, a check
// column, a text column, a list column and a column the view hides. Within each brace, the seventh
// field is the width the view starts from and the eighth is the background colour, as the tests
// below read them back.
rules::Table sample(int rows) {
  std::vector<rules::ColumnDef> c(5);
  c[0] = {1808, -1, CellKind::Text, false, {}, false, 40, 0xFFFFFF, {}};
  c[1] = {1809, 1869, CellKind::Check, false, {}, false, 50, 0xFFD8B0, {}};
  c[2] = {1810, 1870, CellKind::Text, false, {}, false, 101, 0xE0FAFE, {}};
  // The two strings are the only values a cell of this list column accepts, and the only items its
  // drop-down offers.
  c[3] = {1813, 1873, CellKind::List, false, {"Coil Status", "Holding Register"}, false, 100, 0xE0FAFE, {}};
  // The true in this column's definition is what makes the view hide column 4; Enter skips it when
  // moving on.
  c[4] = {1862, 1881, CellKind::Text, false, {}, true, 120, 0xD5D5FF, {}};
  return rules::Table(c, rows);
}

class GridTest : public test::GuiTest {
 protected:
  // The headers and hints come from this texts table, so it must be filled before any model is
  // built.
  GridTest() { Fill_English_Texts(texts); }
  TextTable texts;
};

TEST_F(GridTest, ShowsCellsChecksTitlesAndHints) {
  rules::Table t = sample(3);
  // Table rows are 1-based while model rows are 0-based, so this cell appears at model row 1. The
  // padded lower-case " y " still counts as checked.
  t.setText(2, 1, " y ");
  t.setText(2, 2, "10.0.0.1");
  t.cell(3, 2).readOnly = true;
  GridModel m(texts);
  m.bind(&t);
  EXPECT_EQ(m.rowCount(), 3);
  EXPECT_EQ(m.columnCount(), 5);
  // The "N" column shows the 1-based table row number, so model row 1 shows 2.
  EXPECT_EQ(m.index(1, 0).data().toInt(), 2);  // row number
  EXPECT_EQ(m.index(1, 2).data().toString(), "10.0.0.1");
  EXPECT_EQ(m.index(1, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(m.index(0, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_FALSE(m.index(1, 1).data(Qt::DisplayRole).isValid());  // no "Y" text drawn
  EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "Slave IP Address");
  EXPECT_EQ(m.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
            "Insert the IP Address of Modbus TCP Slave");
  EXPECT_EQ(m.index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(0xE0, 0xFA, 0xFE));

  EXPECT_TRUE(m.flags(m.index(0, 2)) & Qt::ItemIsEditable);
  // Table cell (3,2), made read-only above, is model index (2,2). It loses only the editable flag.
  EXPECT_FALSE(m.flags(m.index(2, 2)) & Qt::ItemIsEditable);  // read-only cell
  EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);  // "N" column
  EXPECT_TRUE(m.flags(m.index(0, 1)) & Qt::ItemIsUserCheckable);
  // A refused edit returns false and leaves the table text untouched.
  EXPECT_FALSE(m.setData(m.index(2, 2), "x"));
  EXPECT_EQ(t.text(3, 2), "");
}

TEST_F(GridTest, ListCellsTakeOnlyTheirItemsAndChecksWriteYN) {
  rules::Table t = sample(2);
  GridModel m(texts);
  m.bind(&t);
  // "Input Status" is not among column 3's items, so the edit is refused.
  EXPECT_FALSE(m.setData(m.index(0, 3), "Input Status"));
  EXPECT_TRUE(m.setData(m.index(0, 3), "Holding Register"));
  EXPECT_EQ(t.text(1, 3), "Holding Register");
  // A check state is stored as the text "Y" or "N", not as a flag.
  EXPECT_TRUE(m.setData(m.index(0, 1), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(t.text(1, 1), "Y");
  EXPECT_TRUE(m.setData(m.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(t.text(1, 1), "N");
}

TEST_F(GridTest, SignalsOfEditsRowOperationsAndSwitches) {
  rules::Table a = sample(1024), b = sample(1024);
  GridModel m(texts);
  m.bind(&a);
  QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&m, &QAbstractItemModel::modelReset);

  // A single-cell edit sends one dataChanged whose two corners are that same cell.
  m.setData(m.index(4, 2), "x");
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex(), m.index(4, 2));
  EXPECT_EQ(changed[0][1].toModelIndex(), m.index(4, 2));

  // Table row 10 is model row 9. Every row below it shifts up, so one dataChanged spans from row
  // 9, column 0, to the last model row, 1023 (1024 rows minus one), column 4.
  m.deleteRow(10);
  ASSERT_EQ(changed.size(), 2);
  EXPECT_EQ(changed[1][0].toModelIndex(), m.index(9, 0));
  EXPECT_EQ(changed[1][1].toModelIndex(), m.index(1023, 4));

  // The true argument leaves the new row's check cell as "Y". The insert sends a single
  // dataChanged.
  m.insertRow(3, true);
  EXPECT_EQ(changed.size(), 3);
  EXPECT_EQ(a.text(3, 1), "Y");

  // Each bind sends modelReset, even when binding back to a table bound before.
  m.bind(&b);
  m.bind(&a);
  EXPECT_EQ(reset.size(), 2);
  EXPECT_EQ(changed.size(), 3);  // a switch is a reset, never a cell-by-cell change
}

TEST_F(GridTest, ViewTakesWidthsHiddenColumnsAndDropDownItems) {
  // Column widths depend on font metrics, so the test is skipped where those differ from the
  // expected ones.
  if (const std::string why = tq520::test::text_metrics_differ(); !why.empty()) GTEST_SKIP() << why;
  rules::Table t = sample(5);
  GridModel m(texts);
  m.bind(&t);
  GridView v;
  v.setGridModel(&m);
  EXPECT_EQ(v.columnWidth(0), 40);
  // The defined width, or the title's where it is wider.
  EXPECT_EQ(v.columnWidth(2), std::max(101, v.horizontalHeader()->sectionSizeHint(2)));
  EXPECT_TRUE(v.isColumnHidden(4));
  EXPECT_FALSE(v.isColumnHidden(3));
  // The view's list delegate keeps one string model for each List column. Column 3's holds that
  // column's items.
  ASSERT_NE(v.listDelegate()->items(3), nullptr);
  EXPECT_EQ(v.listDelegate()->items(3)->stringList(),
            (QStringList{"Coil Status", "Holding Register"}));

  // A user-sized column keeps its width when the same table is reloaded.
  v.setColumnWidth(2, 150);
  // A reload of the same table must not reapply the defined widths over the user's 150.
  m.reload();
  EXPECT_EQ(v.columnWidth(2), 150);
}

TEST_F(GridTest, DropDownEditorOffersOnlyTheItems) {
  rules::Table t = sample(2);
  t.setText(1, 3, "Holding Register");
  GridModel m(texts);
  m.bind(&t);
  GridView v;
  v.setGridModel(&m);
  v.resize(600, 200);
  v.show();
  // The index is made current first so that edit() opens the editor on that cell.
  v.setCurrentIndex(m.index(0, 3));
  v.edit(m.index(0, 3));
  auto* box = v.findChild<QComboBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->count(), 2);
  EXPECT_EQ(box->currentText(), "Holding Register");

  // A key that moves the choice does not end the edit; a pick in the open list does.
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(box->currentText(), "Coil Status");
  EXPECT_EQ(t.text(1, 3), "Holding Register");
  EXPECT_EQ(v.findChild<QComboBox*>(), box);
  box->showPopup();
  QAbstractItemView* list = box->view();
  ASSERT_TRUE(test::waitFor([&] { return list->isVisible(); }));
  QTest::keyClick(list, Qt::Key_Return);  // the item current in the list: Coil Status
  EXPECT_EQ(t.text(1, 3), "Coil Status");
  // The closed editor is removed by deferred deletion, so the posted deletes are run before
  // looking for it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(v.findChild<QComboBox*>(), nullptr) << "the pick ended the edit";
}

TEST_F(GridTest, ClickOnNColumnSelectsTheRowOnlyWhereSwitchedOn) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    rules::Table t = sample(5);
    GridModel m(texts);
    m.bind(&t);
    GridView v;
    v.setGridModel(&m);
    v.setRowSelectByNColumn(on);
    v.resize(600, 200);
    v.show();
    const QRect cell = v.visualRect(m.index(2, 0));
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, cell.center());
    // currentPos is 1-based: a click on model row 2 makes row 3 current.
    EXPECT_EQ(v.currentPos().row, 3);
    EXPECT_EQ(v.selectionModel()->isRowSelected(2, {}), on);
  }
}

TEST_F(GridTest, TitleDoubleClickFitsTheColumnOnlyWithTheOption) {
  bool option = false;
  rules::Table t = sample(5);
  t.setText(4, 2, "a rather long text in one cell of the column");
  GridModel m(texts);
  m.bind(&t);
  GridView v;
  v.setGridModel(&m);
  // The lambda reads option by reference, so each double click sees its value at that moment.
  v.setAutoSizeOption([&] { return option; });
  v.resize(600, 200);
  v.show();
  const int defined = v.columnWidth(2);
  emit v.horizontalHeader()->sectionDoubleClicked(2);
  EXPECT_EQ(v.columnWidth(2), defined);
  option = true;
  emit v.horizontalHeader()->sectionDoubleClicked(2);
  const int fitted = v.fontMetrics().horizontalAdvance(qs(t.text(4, 2)));
  EXPECT_GE(v.columnWidth(2), fitted);
  // The fitted width is the text's advance plus some margin; 30 pixels bounds that margin.
  EXPECT_LT(v.columnWidth(2), fitted + 30);
}

TEST_F(GridTest, EnterMovesToTheNextCellOnlyWithTheOption) {
  bool option = false;
  rules::Table t = sample(3);
  GridModel m(texts);
  m.bind(&t);
  GridView v;
  v.setGridModel(&m);
  v.setEnterJumpOption([&] { return option; });
  v.resize(600, 200);
  v.show();
  // GridPos is {row, column}, with the row 1-based like the table.
  v.setCurrentPos({1, 2});
  QTest::keyClick(&v, Qt::Key_Return);
  // With the option off, Enter neither moves nor edits.
  EXPECT_EQ(v.currentPos(), (rules::GridPos{1, 2}));
  option = true;
  QTest::keyClick(&v, Qt::Key_Return);
  EXPECT_EQ(v.currentPos(), (rules::GridPos{1, 3}));
  QTest::keyClick(&v, Qt::Key_Return);  // column 4 is hidden: next row, first column
  EXPECT_EQ(v.currentPos(), (rules::GridPos{2, 1}));

  // Typing into a cell and pressing Enter keeps the text and moves on.
  v.setCurrentPos({3, 2});
  QTest::keyClick(&v, Qt::Key_A);  // typing opens the cell editor
  QWidget* editor = v.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "bc");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(t.text(3, 2), "abc");  // the typed text is kept
  EXPECT_EQ(v.currentPos(), (rules::GridPos{3, 3}));
}

}  // namespace
}  // namespace tq520

namespace tq520 {

// The block's three texts fill columns 1 to 3 from table row 2, so its 1000 rows end at table row
// 1001.
TEST_F(GridTest, ABlockPasteUndoAndRedoAreOneSignalEach) {
  rules::Table t = sample(1024);
  GridModel m(texts);
  m.bind(&t);
  rules::UndoStack undo;
  m.setUndoStack(&undo);
  QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
  QSignalSpy edited(&m, &GridModel::cellsEdited);
  // The lower-case "holding register" is stored as the list item's own spelling, as the check of
  // row 1001 shows.
  const rules::TextRows block(1000, {"N", "10.0.0.1", "holding register"});
  EXPECT_TRUE(m.pasteBlock(2, 1, block).problems.empty());
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(edited.size(), 1);
  // The one signal covers whole rows: model rows 1 to 1000 (table rows 2 to 1001), from column 0
  // to column 4.
  EXPECT_EQ(changed[0][0].toModelIndex(), m.index(1, 0));
  EXPECT_EQ(changed[0][1].toModelIndex(), m.index(1000, 4));
  EXPECT_EQ(t.text(1001, 3), "Holding Register");
  // Paste, undo and redo each act as a single step with a single dataChanged.
  EXPECT_TRUE(m.undo());
  EXPECT_EQ(changed.size(), 2);
  EXPECT_EQ(t.text(1001, 3), "");
  EXPECT_TRUE(m.redo());
  EXPECT_EQ(changed.size(), 3);
  EXPECT_EQ(t.text(1001, 3), "Holding Register");
  // An edit that changes nothing is no step.
  m.setData(m.index(0, 2), QString());
  EXPECT_TRUE(m.undo());
  EXPECT_EQ(t.text(1001, 3), "");
}

}  // namespace tq520
