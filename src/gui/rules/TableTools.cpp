#include "gui/rules/TableTools.hpp"

#include <QFileDialog>
#include <QMenu>
#include <QToolButton>

#include "core/util/FileUtil.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "gui/app/QtText.hpp"

namespace tq520 {

QToolButton* make_table_tools(QWidget* parent, TableToolActions actions) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QStringLiteral("Btn_Tables"));
  button->setText(QObject::tr("Tables"));
  button->setToolTip(QObject::tr("CSV import and export of the table on view, and every problem at once"));
  button->setFixedSize(110, 28);  // as the six buttons beside it
  button->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(button);
  QAction* imp = menu->addAction(QObject::tr("Import CSV..."));
  QAction* exp = menu->addAction(QObject::tr("Export CSV..."));
  menu->addSeparator();
  QAction* all = menu->addAction(QObject::tr("Check all"));
  QAction* next = menu->addAction(QObject::tr("Next problem"));
  next->setShortcut(QKeySequence(Qt::Key_F8));
  next->setShortcutContext(Qt::WindowShortcut);
  parent->addAction(next);  // F8 works without opening the menu
  button->setMenu(menu);
  QObject::connect(imp, &QAction::triggered, parent, [parent, f = actions.importCsv] {
    const QString file = QFileDialog::getOpenFileName(parent, QObject::tr("Import CSV"), {},
                                                      QObject::tr("CSV files (*.csv *.txt);;All files (*)"));
    if (file.isEmpty()) return;
    const bool append = messageBoxes().yesNo(
        parent, QObject::tr("Add the rows after the last row of the table?\n"
                            "Yes: add them. No: replace the table."));
    f(file, append);
  });
  QObject::connect(exp, &QAction::triggered, parent, [parent, f = actions.exportCsv] {
    const QString file = QFileDialog::getSaveFileName(parent, QObject::tr("Export CSV"), {},
                                                      QObject::tr("CSV files (*.csv)"));
    if (!file.isEmpty()) f(file);
  });
  QObject::connect(all, &QAction::triggered, parent, actions.checkAll);
  QObject::connect(next, &QAction::triggered, parent, actions.nextProblem);
  return button;
}

void show_problem_report(QWidget* parent, const QString& title, const std::vector<std::string>& lines) {
  constexpr std::size_t kShown = 40;
  QString text = title;
  for (std::size_t i = 0; i < lines.size() && i < kShown; ++i) text += QStringLiteral("\n") + qs(lines[i]);
  if (lines.size() > kShown)
    text += QStringLiteral("\n") + QObject::tr("... and %1 more.").arg(lines.size() - kShown);
  messageBoxes().warning(parent, text);
}

std::vector<std::string> import_report_lines(const rules::ImportResult& r) {
  std::vector<std::string> lines;
  for (const rules::ImportProblem& p : r.problems) lines.push_back(rules::format_problem(p));
  return lines;
}

bool read_csv_file(QWidget* parent, const QString& file, std::string& bytes) {
  std::string error;
  auto data = read_whole_file(utf8_path(ss(file)), &error);
  if (!data) {
    messageBoxes().error(parent, qs(error));
    return false;
  }
  bytes = std::move(*data);
  return true;
}

bool write_csv_file(QWidget* parent, const QString& file, const rules::TextRows& rows) {
  std::string error;
  if (!write_file_atomic(utf8_path(ss(file)), rules::write_csv(rows, ',', true), &error)) {
    messageBoxes().error(parent, qs(error));
    return false;
  }
  return true;
}

}  // namespace tq520
