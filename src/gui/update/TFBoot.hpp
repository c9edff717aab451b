#pragma once
#include <QDialog>
#include <chrono>
#include <memory>

#include "core/app/AppState.hpp"
#include "core/text/Message.hpp"
#include "core/platform/Icmp.hpp"
#include "core/update/Reachability.hpp"
#include "gui/widgets/LangWindow.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tq520 {

class AddressEdit;
class TitleBand;

// The device update dialog: the device's address, what to transfer and whether to read
// it back; "Execute Update Firmware" checks that the device answers, writes the
// updater's parameter file beside the executable and runs the updater.
class TFBoot : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  explicit TFBoot(AppState& app, QWidget* parent = nullptr);
  ~TFBoot() override;
  void Set_Lang() override;

  int Form_Type = 1;  // 1 = update over Ethernet, the only kind this device uses
  int ping_res = 0;   // last echo attempt: 0 none yet, 1 reply, 2 no reply

  // Replaceable parts, so the dialog can be driven without a device or a long wait.
  void setEchoClient(std::unique_ptr<IcmpEchoClient> client);
  void setPingTiming(const update::PingTiming& timing) { pingTiming_ = timing; }
  void setUpdaterLimit(std::chrono::milliseconds limit) { updaterLimit_ = limit; }

  // The four address edits joined with ".".
  std::string ipAddressText() const;

  // Checks the device, writes the parameter file and runs the updater (the click on
  // Btn_Update). Returns true when the device answered and the updater was run (whether
  // it could be started, how it ended, the status line tells).
  bool Btn_UpdateClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  bool Send_Ping(const std::string& host);
  // The status line under the options: hidden (empty message) or a message followed by
  // a file's path; the dialog grows by the line's height while it is shown.
  void setStatus(const Message& message, const std::filesystem::path& file = {},
                 bool failed = false);
  void showStatusText();

  AppState& app_;
  std::unique_ptr<IcmpEchoClient> echo_;
  update::PingTiming pingTiming_;
  std::chrono::milliseconds updaterLimit_;
  bool busy_ = false;
  Message status_;
  std::filesystem::path statusFile_;
  bool statusFailed_ = false;

  TitleBand* P_Title;
  QWidget *P_IP_Address, *P_Options, *P_Status, *P_Button;
  QLabel *L_IP_Address, *L_Update_Option, *L_Update_Status;
  AddressEdit* E_IP;
  QComboBox* CB_Update_Options;
  QCheckBox* CB_Update_Option_Read_Back;
  QPushButton *Btn_Cancel, *Btn_Update;
};

}  // namespace tq520
