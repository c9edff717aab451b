#pragma once
// "Changes since the last update": shown by Update Device after the checks and before the
// update dialog. The summary line and the changes from the images last sent to those
// about to be sent, as a tree; Continue (the default) goes on to the update dialog,
// Cancel stops. The tree can be saved as a text file for the change record. Without sent
// images it says that this is the first update from the project.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/app/AppState.hpp"
#include "core/update/SentImages.hpp"
#include "gui/widgets/LangWindow.hpp"

class QLabel;
class QPushButton;
class QTreeView;

namespace tq520 {

class ChangeTreeModel;

class TFChanges : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  TFChanges(AppState& app, update::SinceLastUpdate changes, QWidget* parent = nullptr);
  // Shows changes that the caller keeps for the window's lifetime, without copying them:
  // a list of thousands of changes costs more to copy than to show.
  TFChanges(AppState& app, std::reference_wrapper<const update::SinceLastUpdate> changes,
            QWidget* parent = nullptr);
  void Set_Lang() override;

  // What "Save as Text..." writes: the summary line and the tree, in the window's language.
  std::string recordText() const;
  // Writes recordText() to file; false with the reason when it cannot.
  bool saveText(const std::filesystem::path& file, std::string* error);

  QTreeView* tree() const { return TV_Changes; }
  ChangeTreeModel* model() const { return model_; }

 private:
  void build();
  void saveClicked();

  AppState& app_;
  std::optional<update::SinceLastUpdate> owned_;  // when the window keeps its own copy
  const update::SinceLastUpdate& changes_;
  QLabel* L_Summary = nullptr;
  QTreeView* TV_Changes = nullptr;
  ChangeTreeModel* model_ = nullptr;
  QPushButton* Btn_Save = nullptr;
  QPushButton* Btn_Cancel = nullptr;
  QPushButton* Btn_Continue = nullptr;
};

// How Update Device shows the changes and learns whether to go on: the window unless a
// test installed its own answer.
class ChangeReview {
 public:
  virtual ~ChangeReview() = default;
  // True to go on with the update.
  virtual bool review(AppState& app, const update::SinceLastUpdate& changes, QWidget* parent) = 0;
};
ChangeReview& changeReview();
// Installs review (nullptr restores the window). The caller keeps ownership.
void setChangeReview(ChangeReview* review);

}  // namespace tq520
