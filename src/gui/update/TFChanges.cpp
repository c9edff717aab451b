/*
 * Builds the "changes since the last update" dialog and the hook that Update Device calls to show
 * it. Both constructors bind changes_ before build() runs: the first to the window's own optional
 * copy, the second to the caller's object. build() creates the summary label, a ChangeTreeModel,
 * the tree and three buttons, then calls Set_Lang(), which fills every text and decides how far
 * the tree opens; Set_Lang needs model_ and the buttons to exist already. changeReview() hands out
 * the ChangeReview installed by setChangeReview, or else a static WindowReview that runs the
 * dialog modally and answers true only when it is accepted.
 */
#include "gui/update/TFChanges.hpp"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/text/Message.hpp"
#include "core/image/ChangesText.hpp"
#include "core/util/FileUtil.hpp"
#include "gui/update/ChangeTreeModel.hpp"
#include "gui/widgets/AppLook.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/widgets/DialogPlacement.hpp"
#include "gui/widgets/MessageBoxes.hpp"

namespace tq520 {

namespace {

using State = update::SinceLastUpdate::State;

// Threshold for Set_Lang: when the model's outline counts no more than this many lines, every node
// opens; above it only the top-level rows do.
constexpr int kLinesOpen = 200;

}  // namespace

// owned_ is declared before changes_, so it is initialised first, and *owned_ already holds the
// moved value when changes_ binds to it.
TFChanges::TFChanges(AppState& app, update::SinceLastUpdate changes, QWidget* parent)
    : QDialog(parent), app_(app), owned_(std::move(changes)), changes_(*owned_) {
  build();
}

// owned_ stays empty here; changes_ refers to the caller's object, which must outlive the window.
TFChanges::TFChanges(AppState& app, std::reference_wrapper<const update::SinceLastUpdate> changes,
                     QWidget* parent)
    : QDialog(parent), app_(app), changes_(changes.get()) {
  build();
}

void TFChanges::build() {
  setObjectName("TFChanges");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  applyWindowLook(this);
  centreAtEveryShowing(this);

  L_Summary = new QLabel(this);
  L_Summary->setObjectName("L_Summary");
  L_Summary->setWordWrap(true);
  L_Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bold = L_Summary->font();
  bold.setBold(true);
  L_Summary->setFont(bold);

  // The tree lists compared changes only.
  static const image::ImageChanges none;
  // In the FirstUpdate and SentUnreadable states the model gets the empty, function-static none,
  // which outlives every window.
  model_ = new ChangeTreeModel(app_.texts, changes_.state == State::Compared ? changes_.changes : none,
                               this);
  TV_Changes = new QTreeView(this);
  TV_Changes->setObjectName("TV_Changes");
  TV_Changes->setModel(model_);
  TV_Changes->setHeaderHidden(true);
  TV_Changes->setUniformRowHeights(true);
  TV_Changes->setEditTriggers(QAbstractItemView::NoEditTriggers);

  Btn_Save = new QPushButton(this);
  Btn_Save->setObjectName("Btn_Save");
  Btn_Cancel = new QPushButton(this);
  Btn_Cancel->setObjectName("Btn_Cancel");
  Btn_Continue = new QPushButton(this);
  Btn_Continue->setObjectName("Btn_Continue");
  // Enter continues; the window is a review, not a question whose yes loses work.
  Btn_Save->setAutoDefault(false);
  Btn_Cancel->setAutoDefault(false);
  Btn_Continue->setDefault(true);
  connect(Btn_Save, &QPushButton::clicked, this, &TFChanges::saveClicked);
  // Cancel rejects and Continue accepts; WindowReview::review turns an accepted exec() into true.
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Btn_Continue, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Btn_Save);
  buttons->addStretch(1);
  buttons->addWidget(Btn_Cancel);
  buttons->addWidget(Btn_Continue);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(L_Summary);
  layout->addWidget(TV_Changes, 1);
  layout->addLayout(buttons);
  // Nothing to list: the window is its message and its buttons.
  TV_Changes->setVisible(changes_.state == State::Compared && !changes_.changes.empty());
  Btn_Save->setVisible(changes_.state == State::Compared);
  // isVisibleTo(this) is used because the dialog is not shown yet, so isVisible() would be false.
  // Example: a compared update with no changes hides the tree and gets the small 520x140 window.
  resize(TV_Changes->isVisibleTo(this) ? QSize(640, 480) : QSize(520, 140));
  // Must come after model_ and every button exist, since it sets their texts and expands the tree.
  Set_Lang();
  Btn_Continue->setFocus(Qt::OtherFocusReason);
}

void TFChanges::Set_Lang() {
  const auto t = [this](int i) { return qs(app_.text(i)); };
  setWindowTitle(t(image::kTextChangesTitle));
  Btn_Save->setText(t(image::kTextChangesSave));
  Btn_Cancel->setText(t(image::kTextChangesCancel));
  Btn_Continue->setText(t(image::kTextChangesContinue));
  switch (changes_.state) {
    case State::FirstUpdate: L_Summary->setText(t(image::kTextFirstUpdate)); break;
    case State::SentUnreadable:
      // The error text recorded for the unreadable images is filled into the message.
      L_Summary->setText(qs(fill_text(app_.text(image::kTextSentUnreadable), {changes_.error})));
      break;
    case State::Compared:
      L_Summary->setText(qs(image::changes_summary(app_.texts, changes_.changes)));
      break;
  }
  // The model's texts are refreshed on every language change, not only at construction.
  model_->textsChanged();
  // Everything open when it fits a few screens; otherwise the groups open and the items
  // within them closed, so that a long list stays readable.
  if (model_->outline().lines(kLinesOpen) <= kLinesOpen) {
    TV_Changes->expandAll();
  } else {
    // Only the top-level indexes (default parent) are expanded here.
    for (int r = 0; r < model_->rowCount(); ++r) TV_Changes->expand(model_->index(r, 0));
  }
}

// Built from changes_.changes in every state, even when the tree shows the empty set; the Save
// button is shown only in the Compared state.
std::string TFChanges::recordText() const {
  return image::changes_text(app_.texts, changes_.changes, false);
}

bool TFChanges::saveText(const std::filesystem::path& file, std::string* error) {
  // When write_file_atomic fails, error receives the reason it reports.
  return write_file_atomic(file, recordText(), error);
}

void TFChanges::saveClicked() {
  const QString file = QFileDialog::getSaveFileName(this, qs(app_.text(image::kTextChangesSave)),
                                                    {}, qs(app_.text(image::kTextChangesFilter)));
  // An empty name means the file dialog was cancelled; nothing is written.
  if (file.isEmpty()) return;
  std::string error;
  // The reason from saveText is filled into the not-saved message.
  if (!saveText(utf8_path(ss(file)), &error))
    messageBoxes().error(this, qs(fill_text(app_.text(image::kTextChangesNotSaved), {error})));
}

namespace {

class WindowReview : public ChangeReview {
 public:
  bool review(AppState& app, const update::SinceLastUpdate& changes, QWidget* parent) override {
    // std::cref selects the constructor that keeps a reference, so the changes are not copied; the
    // window lives only for the duration of exec().
    TFChanges window(app, std::cref(changes), parent);
    return window.exec() == QDialog::Accepted;
  }
};

// Null means no review is installed and the window is used.
ChangeReview* installed = nullptr;

}  // namespace

ChangeReview& changeReview() {
  // Function-static, so every caller without an installed review shares this one object.
  static WindowReview window;
  return installed ? *installed : window;
}

void setChangeReview(ChangeReview* review) { installed = review; }

}  // namespace tq520
