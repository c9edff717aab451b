/*
 * Lists the configuration folders found under the app's projects folder so one can be picked,
 * leaving the pick in Name_Conf for the caller after accept. Each real showing reloads names and
 * refills the list with its signals blocked. It then preselects the active configuration, or else
 * the first entry, and calls ListBox1Click once so Name_Conf matches the selection. placeElements
 * lays everything out from the current size, so on a resize the list stretches while the folder
 * line and the buttons stay anchored to the bottom and right.
 */
#include "gui/app/TFOpenConf.hpp"

#include <QListWidget>
#include <QShowEvent>

#include "core/app/Project.hpp"
#include "core/util/FileUtil.hpp"
#include "gui/widgets/DialogPlacement.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/widgets/TitleBand.hpp"

namespace tq520 {

namespace {
constexpr int kWidth = 377, kHeight = 351;
}

TFOpenConf::TFOpenConf(AppState& app, QWidget* parent) : QDialog(parent), app_(app) {
  setObjectName(QStringLiteral("TFOpenConf"));
  applyWindowLook(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setMinimumSize(260, 220);
  resize(kWidth, kHeight);
  panels_ = makeDialogPanels(this, kWidth, kHeight);
  centreAtEveryShowing(this);

  Label1 = makeLabel(this, "Label1", 16, 70);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Where the configurations are: the folder the list shows (beside the program, or the
  // user's folder of an installed or moved program), selectable for copying.
  L_Folder = makeLabel(this, "L_Folder", 16, 0);
  L_Folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Both buttons start at x 0; placeElements moves them to the right edge, Cancel outermost and OK
  // 8 pixels to its left.
  Btn_OK = makeButton(panels_.buttonPanel, "Btn_OK", 0, 6, 110, 28);
  Btn_Cancel = makeButton(panels_.buttonPanel, "Btn_Cancel", 0, 6, 110, 28);
  placeElements();

  connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  // Enter anywhere in the dialog and a double click on an entry act as OK.
  Btn_OK->setDefault(true);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (item) accept();
  });
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  Set_Lang();
}

void TFOpenConf::Set_Lang() {
  setWindowTitle(qs(app_.text(200)));
  panels_.titleBand->setDescription(qs(app_.text(201)));
  setLabelText(Label1, qs(app_.text(202)));
  ListBox1->setToolTip(qs(app_.text(205)));
  Btn_OK->setText(qs(app_.text(203)));
  Btn_OK->setToolTip(qs(app_.text(206)));
  Btn_Cancel->setText(qs(app_.text(204)));
  Btn_Cancel->setToolTip(qs(app_.text(207)));
  showFolder();
}

void TFOpenConf::showFolder() {
  // The folder text may use the dialog's width less a 16-pixel margin on each side, so
  // placeElements calls this again after every resize.
  setFolderLabelText(L_Folder, qs(app_.text(kTextProjectsKeptIn)), qs(path_utf8(app_.projectsDir)),
                     width() - 32);
}

void TFOpenConf::placeElements() {
  const int w = width(), h = height();
  panels_.titleBand->setGeometry(0, 0, w, TitleBand::kHeight);
  panels_.buttonPanel->setGeometry(0, h - 40, w, 40);
  const int folderHeight = L_Folder->fontMetrics().height();
  // The list fills from y 94 down to the folder line; e.g. at the first size of 377 x 351 with a
  // 16-pixel font line, its height is 351 - 40 - 8 - 16 - 6 - 94 = 187.
  ListBox1->setGeometry(16, 94, w - 32, h - 40 - 8 - folderHeight - 6 - 94);
  L_Folder->move(16, h - 40 - 6 - folderHeight);
  Btn_Cancel->move(w - 16 - 110, 6);
  Btn_OK->move(w - 16 - 110 - 8 - 110, 6);
  showFolder();
}

void TFOpenConf::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  placeElements();
}

void TFOpenConf::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The window system's own show events are not a new showing: the selection stays.
  if (e->spontaneous()) return;
  showFolder();
  names = Load_Existing_Configuration(app_.projectsDir);
  {
    // Blocked so that clearing and filling the list do not run ListBox1Click for each change; the
    // call after the selection sets Name_Conf once.
    const QSignalBlocker block(ListBox1);
    ListBox1->clear();
    for (const std::string& n : names) ListBox1->addItem(qs(n));
  }
  const int found = Search_Open_Conf(names, active_configuration_name(app_));
  if (found >= 0) {
    ListBox1->setCurrentRow(found);
  } else if (!names.empty()) {
    ListBox1->setCurrentRow(0);
  }
  ListBox1Click();
}

void TFOpenConf::ListBox1Click() {
  const int row = ListBox1->currentRow();
  // A row of -1, as after an empty folder leaves nothing selected, gives an empty Name_Conf,
  // meaning no configuration.
  Name_Conf = row >= 0 && row < static_cast<int>(names.size()) ? names[row] : std::string();
}

}  // namespace tq520
