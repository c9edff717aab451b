#include "gui/update/TFBoot.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/util/IpAddress.hpp"
#include "core/platform/Process.hpp"
#include "gui/widgets/ProgramRunner.hpp"
#include "core/update/SentImages.hpp"
#include "core/update/UpdaterFile.hpp"
#include "core/update/UpdaterOutcome.hpp"
#include "core/util/FileUtil.hpp"
#include "gui/widgets/AddressEdit.hpp"
#include "gui/widgets/AppLook.hpp"
#include "gui/widgets/DialogPlacement.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/widgets/TitleBand.hpp"

namespace tq520 {
namespace {

constexpr int kClientWidth = 449;
constexpr int kTitleHeight = 69;
constexpr int kAddressHeight = 49;
constexpr int kOptionsHeight = 72;
constexpr int kButtonHeight = 40;
constexpr int kStatusHeight = 44;

QWidget* make_panel(QWidget* parent, const char* name, int height) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  panel->setFixedSize(kClientWidth, height);
  return panel;
}

template <typename W>
W* make(QWidget* parent, const char* name, int left, int top, int width = -1, int height = -1) {
  auto* w = new W(parent);
  w->setObjectName(name);
  if (width < 0) {
    w->move(left, top);
  } else {
    w->setGeometry(left, top, width, height);
  }
  return w;
}

}  // namespace

TFBoot::TFBoot(AppState& app, QWidget* parent)
    : QDialog(parent),
      app_(app),
      echo_(make_system_icmp_echo_client()),
      updaterLimit_(kStartProgramLimit) {
  setObjectName("TFBoot");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  applyWindowLook(this);
  centreAtEveryShowing(this);
  P_Title = new TitleBand(this);

  P_IP_Address = make_panel(this, "P_IP_Address", kAddressHeight);
  L_IP_Address = make<QLabel>(P_IP_Address, "L_IP_Address", 8, 2, kClientWidth - 16, 18);
  E_IP = new AddressEdit(P_IP_Address, QStringLiteral("E_IP"), {44, 56, 22});
  E_IP->move(8, 22);
  for (QLineEdit* box : E_IP->boxes()) {
    box->setText(QStringLiteral("0"));
    box->setAlignment(Qt::AlignCenter);
  }

  P_Options = make_panel(this, "P_Options", kOptionsHeight);
  L_Update_Option = make<QLabel>(P_Options, "L_Update_Option", 8, 2, kClientWidth - 16, 18);
  CB_Update_Options = make<QComboBox>(P_Options, "CB_Update_Options", 8, 22, 260, 24);
  CB_Update_Option_Read_Back =
      make<QCheckBox>(P_Options, "CB_Update_Option_Read_Back", 8, 50, kClientWidth - 16, 20);
  CB_Update_Option_Read_Back->setChecked(true);

  // The status line: what the updater is doing or how it ended. Two lines, so a log's
  // path fits; it can be selected and copied.
  P_Status = make_panel(this, "P_Status", kStatusHeight);
  L_Update_Status = make<QLabel>(P_Status, "L_Update_Status", 8, 2, kClientWidth - 16,
                                 kStatusHeight - 4);
  L_Update_Status->setWordWrap(true);
  L_Update_Status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  L_Update_Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  P_Status->hide();

  P_Button = make_panel(this, "P_Button", kButtonHeight);
  Btn_Cancel = make<QPushButton>(P_Button, "Btn_Cancel", 8, 6, 140, 28);
  Btn_Update = make<QPushButton>(P_Button, "Btn_Update", kClientWidth - 8 - 220, 6, 220, 28);
  Btn_Update->setDefault(false);
  Btn_Update->setAutoDefault(false);
  Btn_Cancel->setAutoDefault(false);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Btn_Update, &QPushButton::clicked, this, [this] { Btn_UpdateClick(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(P_Title);
  layout->addWidget(P_IP_Address);
  layout->addWidget(P_Options);
  layout->addWidget(P_Status);
  layout->addWidget(P_Button);
  setFixedSize(kClientWidth, kTitleHeight + kAddressHeight + kOptionsHeight + kButtonHeight);

  // Tab order: title, address, options, buttons.
  setTabOrder(E_IP->box(0), E_IP->box(1));
  setTabOrder(E_IP->box(1), E_IP->box(2));
  setTabOrder(E_IP->box(2), E_IP->box(3));
  setTabOrder(E_IP->box(3), CB_Update_Options);
  setTabOrder(CB_Update_Options, CB_Update_Option_Read_Back);
  setTabOrder(CB_Update_Option_Read_Back, Btn_Cancel);
  setTabOrder(Btn_Cancel, Btn_Update);

  Set_Lang();
}

TFBoot::~TFBoot() = default;

void TFBoot::setEchoClient(std::unique_ptr<IcmpEchoClient> client) { echo_ = std::move(client); }

void TFBoot::Set_Lang() {
  const auto t = [this](int i) { return qs(app_.text(i)); };
  if (Form_Type == 1) {
    setWindowTitle(t(1602));
    P_Title->setDescription(t(1603));
  }
  L_IP_Address->setText(t(1606));
  for (int i = 0; i < 4; ++i) E_IP->box(i)->setToolTip(t(1621 + i));
  L_Update_Option->setText(t(1614));
  CB_Update_Options->clear();
  CB_Update_Options->addItems({t(1615), t(1616), t(1617)});
  CB_Update_Options->setCurrentIndex(0);
  CB_Update_Options->setToolTip(t(1632));
  CB_Update_Option_Read_Back->setText(t(1618));
  CB_Update_Option_Read_Back->setToolTip(t(1633));
  Btn_Cancel->setText(t(1619));
  Btn_Cancel->setToolTip(t(1634));
  Btn_Update->setText(t(1620));
  Btn_Update->setToolTip(t(1635));
  showStatusText();
}

void TFBoot::setStatus(const Message& message, const std::filesystem::path& file, bool failed) {
  status_ = message;
  statusFile_ = file;
  statusFailed_ = failed;
  showStatusText();
  const bool shown = !status_.empty();
  P_Status->setVisible(shown);
  setFixedSize(kClientWidth, kTitleHeight + kAddressHeight + kOptionsHeight +
                                 (shown ? kStatusHeight : 0) + kButtonHeight);
}

void TFBoot::showStatusText() {
  if (status_.empty()) {
    L_Update_Status->clear();
    return;
  }
  QString text = qs(format_message(app_.texts, status_));
  if (!statusFile_.empty()) text += QString::fromStdU16String(statusFile_.u16string());
  L_Update_Status->setText(text);
  L_Update_Status->setToolTip(text);
  QPalette p = L_Update_Status->palette();
  p.setColor(QPalette::WindowText, statusFailed_ ? QColor(176, 0, 0) : palette().color(QPalette::WindowText));
  L_Update_Status->setPalette(p);
}

void TFBoot::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFBoot::FormShow() {
  setStatus({});  // each showing starts without the outcome of an earlier update
  Set_Lang();

  // A saved address fills the edits only when all four parts are octets.
  const std::string& last = app_.settings.lastIpAddress;
  std::string octets[4];
  if (!last.empty() && Split_IP_Address(last, octets[0], octets[1], octets[2], octets[3])) {
    for (int i = 0; i < 4; ++i) E_IP->box(i)->setText(qs(octets[i]));
  }

  const int option = update::preselected_option(app_.settings.updateOptionIndex,
                                                update::firmware_present(app_.masterDir));
  if (option >= 0 && option < CB_Update_Options->count())
    CB_Update_Options->setCurrentIndex(option);
  CB_Update_Option_Read_Back->setChecked(app_.settings.updateReadBack);
  E_IP->box(0)->setFocus(Qt::OtherFocusReason);
}

std::string TFBoot::ipAddressText() const { return E_IP->text(); }

bool TFBoot::Send_Ping(const std::string& host) {
  // The window keeps painting and answering between the short waits; closing it
  // (Cancel, Escape, the close box) stops the check.
  const auto pump = [this] {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return isVisible();
  };
  const update::PingOutcome outcome = update::Send_Ping(*echo_, host, pingTiming_, pump);
  ping_res = outcome.ping_res;
  if (outcome.cancelled) return false;
  const update::PingFailure failure = update::ping_failure(outcome);
  if (failure.message.empty()) return true;
  const QString text = qs(app_.text(failure.message.index));
  if (failure.warning) {
    messageBoxes().warning(this, text);
  } else {
    messageBoxes().error(this, text);
  }
  return false;
}

bool TFBoot::Btn_UpdateClick() {
  if (busy_) return false;  // a check or an update is already running
  busy_ = true;
  Btn_Update->setEnabled(false);
  struct Done {
    TFBoot* self;
    ~Done() {
      self->busy_ = false;
      self->Btn_Update->setEnabled(true);
    }
  } done{this};

  // The address checked is the address handed to the updater, even if the edits
  // change while the check runs.
  std::string host = ipAddressText();
  // The check reads each box as a number, blanks, a sign and leading zeros allowed; the
  // updater and the next showing get the plain dotted form of the address checked, not
  // the text as typed (" 127", "+0", "010" would reach it unchanged, "010" even read as
  // octal by some address parsers).
  if (Ipv4Address octets{}; update::parse_ipv4_host(host, octets))
    host = std::to_string(octets[0]) + "." + std::to_string(octets[1]) + "." +
           std::to_string(octets[2]) + "." + std::to_string(octets[3]);
  if (!Send_Ping(host)) return false;

  app_.settings.lastIpAddress = host;
  app_.settings.updateOptionIndex = CB_Update_Options->currentIndex();
  app_.settings.updateReadBack = CB_Update_Option_Read_Back->isChecked();

  update::UpdateRequest request;
  request.ipAddress = host;
  request.option = app_.settings.updateOptionIndex;
  request.readBack = app_.settings.updateReadBack;
  request.masterDir = app_.masterDir;
  request.projectDir = app_.projectDir;
  std::string error;
  if (!update::Compile_XML_Parameter_New_Boot(request, app_.layout.updaterFolder, &error)) {
    // Running the updater on an old parameter file would transfer the wrong things.
    messageBoxes().error(this, qs(error));
    return false;
  }

  // The images as the updater will read them, kept once it reports success.
  const update::ImagesToSend sent = update::images_to_send(request, kPackageVersion);

  // While the updater runs the windows repaint but take no input: clicks and keys
  // made meanwhile are dropped, not replayed after it ends. The busy cursor, the status
  // line and the greyed Cancel say so.
  setStatus({update::kTextUpdating, {}});
  Btn_Cancel->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // An updater away from its parameter file (an installed one) is told where it is.
  const std::filesystem::path program = app_.layout.updaterProgram;
  if (program.parent_path() != app_.layout.updaterFolder)
    qputenv("TQ520_UPDATER_FOLDER", QByteArray::fromStdString(path_utf8(app_.layout.updaterFolder)));
  const StartProgramResult result = Start_Program_Waiting(program, std::string(), false, updaterLimit_);
  QApplication::restoreOverrideCursor();
  Btn_Cancel->setEnabled(true);
  const update::UpdaterOutcome outcome =
      update::updater_outcome(result, program, app_.layout.updaterFolder, updaterLimit_);
  setStatus(outcome.message, outcome.file, outcome.failed);
  if (!outcome.failed && !update::keep_sent_images(app_.projectDir, sent, &error))
    messageBoxes().warning(this, qs(fill_text(app_.text(update::kTextSentNotKept), {error})));
  return true;
}

}  // namespace tq520
