#pragma once
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "core/app/AppState.hpp"
#include "core/platform/Process.hpp"
#include "gui/widgets/AppLook.hpp"
#include "gui/widgets/LangWindow.hpp"

class QAbstractButton;
class QFrame;
class QTimer;

namespace tq520 {

class TFParGen;
class TFLoRaWAN_Gateway;
class TFModbus_TCP_Master_Set_Access;
class TFBoot;
class TFNew_Project;
class TFOpenConf;
class TFAbout;
class TFSoftOptions;
class TFDataMap;
class TFFrameTester;
class TFModbusProbe;

// The main window: product, active configuration and the five steps. It owns the
// process-wide state every other window reads and creates those windows after it.
class TFVantoreFirmWare : public QWidget, public LangWindow {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kFirstUpdateCheck{60000};
  static constexpr std::chrono::milliseconds kLaterUpdateChecks{7200000};

  // Everything beside the executable, or where layout says (decide_layout).
  explicit TFVantoreFirmWare(const std::filesystem::path& exeDir, QWidget* parent = nullptr);
  TFVantoreFirmWare(const std::filesystem::path& exeDir, const AppLayout& layout,
                    QWidget* parent = nullptr);
  ~TFVantoreFirmWare() override;
  void Set_Lang() override;

  AppState& app() { return app_; }

  // Re-texts every window after the language changed.
  void Change_Language();
  // Writes the settings file; false with a reason when it cannot be written.
  bool Save_Setting(std::string* error = nullptr);
  // Runs a program and waits for it (at most limit); the windows repaint meanwhile.
  StartProgramResult Start_Program(const std::filesystem::path& NomeSW,
                                   const std::string& Parameter, bool tipo,
                                   std::chrono::milliseconds limit = kStartProgramLimit);

  // Offers once to copy the configurations left beside a program that was moved out of
  // its folder (AppLayout::moved) to where it keeps them now; the first showing asks.
  void Offer_Projects_Beside_Program();

  // The one click handler of every button of the window.
  void Btn_Click(QAbstractButton* button);

  // The update timer's intervals (first check, later checks); tests shorten them.
  void setUpdateIntervals(std::chrono::milliseconds first, std::chrono::milliseconds later);
  QTimer& updateTimer() { return *Timer_Update; }

  TFNew_Project& newProject() { return *newProject_; }
  TFOpenConf& openConf() { return *openConf_; }
  TFAbout& about() { return *about_; }
  TFSoftOptions& softOptions() { return *softOptions_; }
  TFBoot& boot() { return *boot_; }
  TFParGen& parGen() { return *parGen_; }
  TFLoRaWAN_Gateway& loRaWAN() { return *loRaWAN_; }
  TFModbus_TCP_Master_Set_Access& modbusSetAccess() { return *modbusSetAccess_; }
  TFDataMap& dataMap() { return *dataMap_; }
  TFFrameTester& frameTester() { return *frameTester_; }
  TFModbusProbe& modbusProbe() { return *modbusProbe_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void FormCreate();
  void layoutWindow();
  void Create_New_Project();
  void Open_Project();
  void Timer_UpdateTimer();
  void setUpdateTimerFromSettings();
  void setConfigurationLabels();
  void placeUpdateLink();
  void warnSettingsNotSaved(const std::string& error);
  // Draws the Data Map again when it is open: the saved files have changed.
  void refreshDataMap();

  AppState app_;
  std::chrono::milliseconds laterInterval_ = kLaterUpdateChecks;
  bool offerMade_ = false;  // the configurations beside the program were asked about
  QTimer* Timer_Update = nullptr;

  QLabel* L_SW_Code = nullptr;
  QLabel* L_SW_Desc = nullptr;
  QLabel* L_Begin = nullptr;
  QFrame* Shape2 = nullptr;
  QLabel* L_Name_Conf = nullptr;
  QLabel* L_Name_Conf_L2 = nullptr;
  QPushButton* Btn_Info = nullptr;
  QPushButton* Btn_Opz = nullptr;
  QPushButton* Btn_Close = nullptr;
  QLabel* LL_Update = nullptr;
  QLabel* L_Step[8] = {};
  QPushButton* Btn_New = nullptr;
  QPushButton* Btn_Open = nullptr;
  QPushButton* Btn_Prm_Gen = nullptr;
  QPushButton* Btn_LoRaWAN_Access = nullptr;
  QPushButton* Btn_Modbus_Set_Access = nullptr;
  QPushButton* Btn_CreateBin = nullptr;
  QPushButton* Btn_Data_Map = nullptr;
  QPushButton* Btn_Frame_Tester = nullptr;
  QPushButton* Btn_Modbus_Probe = nullptr;
  ClickableLabel* L_Norvane = nullptr;
  QFrame* Shape1 = nullptr;

  std::unique_ptr<TFNew_Project> newProject_;
  std::unique_ptr<TFOpenConf> openConf_;
  std::unique_ptr<TFAbout> about_;
  std::unique_ptr<TFSoftOptions> softOptions_;
  std::unique_ptr<TFBoot> boot_;
  std::unique_ptr<TFParGen> parGen_;
  std::unique_ptr<TFLoRaWAN_Gateway> loRaWAN_;
  std::unique_ptr<TFModbus_TCP_Master_Set_Access> modbusSetAccess_;
  std::unique_ptr<TFDataMap> dataMap_;
  std::unique_ptr<TFFrameTester> frameTester_;
  std::unique_ptr<TFModbusProbe> modbusProbe_;
};

}  // namespace tq520
