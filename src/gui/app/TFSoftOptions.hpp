#pragma once
#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/app/AppState.hpp"
#include "gui/widgets/AppLook.hpp"
#include "gui/widgets/LangWindow.hpp"

class QCheckBox;
class QTabWidget;

namespace tq520 {

class VersionCheck;

// "Software Options": the language of the user interface, the internet options with
// the manual version check, and the table conveniences.
class TFSoftOptions : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  explicit TFSoftOptions(AppState& app, QWidget* parent = nullptr);
  ~TFSoftOptions() override;
  void Set_Lang() override;

  // Re-texts every window of the program (the main window's Change_Language).
  void setChangeLanguage(std::function<void()> changeLanguage) {
    changeLanguage_ = std::move(changeLanguage);
  }

  // Asks the version service; done(newer) follows later without blocking the windows.
  void Check_Version(std::function<void(bool newer)> done);
  VersionCheck& versionCheck() { return *versionCheck_; }

  std::vector<std::string> SL_Languages;  // language file names found, sorted
  int Show_Page = 1;
  std::string Language_In_Use;

  void Update_Lang_Page(int Num_Page);
  void LangClick(int entry);  // entry 1..6 of the page shown
  void Btn_NextClick(bool next);
  void Btn_Check_UpdateClick();
  void Btn_OKClick();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Create_Lang_List();
  void Update_CheckBox();

  AppState& app_;
  std::function<void()> changeLanguage_;
  VersionCheck* versionCheck_ = nullptr;
  bool manualCheckRunning_ = false;
  int showing_ = 0;  // counts the showings of the dialog

  DialogPanels panels_;
  QTabWidget* PC_Options = nullptr;
  QWidget* TS_Language = nullptr;
  QWidget* TS_Con_Options = nullptr;
  QWidget* TS_Soft_Settings = nullptr;
  QLabel* L_Sel_Lang = nullptr;
  std::array<ClickableLabel*, 6> I_L{};
  std::array<ClickableLabel*, 6> L_L{};
  QLabel* L_Page_Lang = nullptr;
  QPushButton* Btn_Prev = nullptr;
  QPushButton* Btn_Next = nullptr;
  QCheckBox* CB_En_Con = nullptr;
  QCheckBox* CB_Update = nullptr;
  QPushButton* Btn_Check_Update = nullptr;
  QLabel* LL_Check_Update = nullptr;
  QCheckBox* CB_Soft_Set_Jump_Table = nullptr;
  QCheckBox* CB_DoubleClick_Auto_Size = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
};

}  // namespace tq520
