/*
 * Builds the fixed-size main window, reads the settings, language texts and active project into
 * the shared AppState, then creates every other window against that state. Every button goes
 * through Btn_Click, which opens the matching dialog or tool window. After a new or opened
 * project, or an accepted LoRaWAN or Modbus dialog, refreshDataMap reloads whichever tool windows
 * are open. A repeating timer runs only while both the internet and update options are on; on each
 * tick it asks TFSoftOptions for a version check and shows a link when a newer version exists.
 * Closing saves the settings and closes the three ownerless tool windows.
 */
#include "gui/app/TFVantoreFirmWare.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <algorithm>
#include <QFrame>
#include <QPointer>
#include <QTimer>

#include "core/text/Message.hpp"
#include "core/app/Project.hpp"
#include "core/app/Settings.hpp"
#include "core/app/WebLinks.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"
#include "gui/widgets/DialogPlacement.hpp"
#include "gui/widgets/Icons.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "gui/widgets/ProgramRunner.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/widgets/QtTranslations.hpp"
#include "gui/app/TFAbout.hpp"
#include "gui/app/TFNew_Project.hpp"
#include "gui/app/TFOpenConf.hpp"
#include "gui/app/TFSoftOptions.hpp"
#include "gui/app/WebOpener.hpp"
#include "gui/params/TFParGen.hpp"
#include "gui/rules/TFLoRaWAN_Gateway.hpp"
#include "gui/rules/TFModbus_TCP_Master_Set_Access.hpp"
#include "gui/update/TFBoot.hpp"
#include "gui/tools/TFDataMap.hpp"
#include "gui/tools/TFFrameTester.hpp"
#include "gui/tools/TFModbusProbe.hpp"
#include "gui/update/UpdateDevice.hpp"

namespace tq520 {

namespace {

constexpr int kClientWidth = 694;
constexpr int kStepTop = 112;   // top of the first row of step buttons
constexpr int kStepPitch = 44;  // distance between steps
// Step rows sit kStepPitch apart from kStepTop, so the row with index 4 starts at 112 + 4 * 44 =
// 288, and the client height leaves 152 pixels below it for the create button and the separator
// line.
constexpr int kCreateBinTop = kStepTop + 4 * kStepPitch;  // 288
constexpr int kClientHeight = kCreateBinTop + 152;        // 440

// The style sheet selects the frame by its object name, so it applies to this object only and not
// to every QFrame-derived widget such as the labels; the frame passes mouse events through to the
// controls it draws around.
QFrame* makeShape(QWidget* parent, const char* name, const QRect& r, const char* style) {
  auto* f = new QFrame(parent);
  f->setObjectName(QString::fromLatin1(name));
  f->setGeometry(r);
  f->setStyleSheet(QStringLiteral("QFrame#%1 { %2 }")
                       .arg(QString::fromLatin1(name), QString::fromLatin1(style)));
  f->setAttribute(Qt::WA_TransparentForMouseEvents);
  return f;
}

}  // namespace

// Derives the folder layout from the executable's folder with portable_layout and delegates to the
// full constructor.
TFVantoreFirmWare::TFVantoreFirmWare(const std::filesystem::path& exeDir, QWidget* parent)
    : TFVantoreFirmWare(exeDir, portable_layout(exeDir), parent) {}

TFVantoreFirmWare::TFVantoreFirmWare(const std::filesystem::path& exeDir, const AppLayout& layout,
                                     QWidget* parent)
    : QWidget(parent) {
  // The paths must be in app_ before FormCreate, which creates folders and reads the settings and
  // texts from them.
  app_.exeDir = exeDir;
  app_.layout = layout;
  // Every window of the program shows the product icon (the one its executable carries),
  // not the window system's generic one.
  QApplication::setWindowIcon(productIcon());
  setPlacementMainWindow(this);
  // FormCreate fills app_ with the settings, texts and active project before any of the windows
  // below exists.
  FormCreate();
  // The other windows, in their fixed order, each taking its texts as it is created.
  newProject_ = std::make_unique<TFNew_Project>(app_, this);
  openConf_ = std::make_unique<TFOpenConf>(app_, this);
  about_ = std::make_unique<TFAbout>(this);
  // The About box gets its folder line as finished text, so Change_Language has to send it again
  // after a language switch.
  about_->setProjectsFolder(qs(app_.text(kTextProjectsKeptIn)), qs(path_utf8(app_.projectsDir)));
  softOptions_ = std::make_unique<TFSoftOptions>(app_, this);
  // Gives the options dialog a way to re-text all windows through Change_Language.
  softOptions_->setChangeLanguage([this] { Change_Language(); });
  boot_ = std::make_unique<TFBoot>(app_, this);
  parGen_ = std::make_unique<TFParGen>(app_, this);
  loRaWAN_ = std::make_unique<TFLoRaWAN_Gateway>(app_, this);
  modbusSetAccess_ = std::make_unique<TFModbus_TCP_Master_Set_Access>(app_, this);
  // The Data Map, the Frame Tester and the Modbus Probe stay open beside the others:
  // ordinary windows, owned by no other, so that the main window and its dialogs can
  // cover them.
  dataMap_ = std::make_unique<TFDataMap>(app_, nullptr);
  frameTester_ = std::make_unique<TFFrameTester>(app_, nullptr);
  modbusProbe_ = std::make_unique<TFModbusProbe>(app_, nullptr);
}

// Defaulted here, where the window classes are complete, because unique_ptr needs their full type
// to delete them.
TFVantoreFirmWare::~TFVantoreFirmWare() = default;

void TFVantoreFirmWare::FormCreate() {
  // Starts from an empty text table so Load_Language below fills it afresh.
  app_.texts.clear();
  layoutWindow();

  Set_Folders(app_, app_.exeDir, app_.layout);
  Create_Folders(app_);
  // Reset before reading, so these values hold unless Read_Settings overwrites them.
  app_.settings.projectName.clear();
  app_.settings.updateReadBack = true;
  Read_Settings(app_.layout.settingsFile, app_.settings);

  Timer_Update = new QTimer(this);
  Timer_Update->setObjectName(QStringLiteral("Timer_Update"));
  Timer_Update->setSingleShot(false);
  // The first tick comes after kFirstUpdateCheck (one minute); Timer_UpdateTimer then switches to
  // laterInterval_.
  Timer_Update->setInterval(kFirstUpdateCheck);
  connect(Timer_Update, &QTimer::timeout, this, &TFVantoreFirmWare::Timer_UpdateTimer);
  // Starts the timer only if the settings just read have both the internet and update options on.
  setUpdateTimerFromSettings();

  setWindowTitle(QString::fromLatin1(kMainWindowTitle));
  setLabelText(L_SW_Code, QString::fromLatin1(kSoftwareCode));
  setLabelText(L_SW_Desc, QString::fromLatin1(kSoftwareDescription));

  // textsLanguage records which language is loaded, so Qt's own dialog texts follow the same
  // language.
  Load_Language(app_.texts, language_folder(app_.layout, app_.settings.languageName),
                app_.settings.languageName);
  app_.textsLanguage = app_.settings.languageName;
  useQtTranslations(app_.textsLanguage);
  Activate_Project_At_Start(app_);  // also rebuilds the configuration's file paths
  // Runs after the project is activated, because setConfigurationLabels shows the project's name.
  Set_Lang();
}

void TFVantoreFirmWare::layoutWindow() {
  setObjectName(QStringLiteral("TFVantoreFirmWare"));
  applyWindowLook(this);
  // A fixed-size window with only a title and a close button; setFixedSize pins it to 694 by 440.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);

  L_SW_Code = makeLabel(this, "L_SW_Code", 16, 8);
  L_SW_Code->setFont(appFont(32));
  L_SW_Desc = makeLabel(this, "L_SW_Desc", 16, 42, LabelKind::GreyBold);
  L_Begin = makeLabel(this, "L_Begin", 16, 84, LabelKind::GreyBold);
  Shape2 = makeShape(this, "Shape2", QRect(80, 70, 348, 36),
                     "border: 1px solid #c0c0c0; background: transparent;");
  L_Name_Conf = makeLabel(this, "L_Name_Conf", 87, 75);
  L_Name_Conf_L2 = makeLabel(this, "L_Name_Conf_L2", 87, 88);

  // Icon buttons are 50 by 50 at top 8, 58 pixels apart: 516, 574 and 632, so the last ends at
  // 682, inside the 694-pixel width.
  const auto iconButton = [this](const char* name, int left, IconKind kind) {
    QPushButton* b = makeButton(this, name, left, 8, 50, 50);
    b->setIcon(drawIcon(kind));
    b->setIconSize(QSize(40, 40));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
  };
  Btn_Info = iconButton("Btn_Info", 516, IconKind::Info);
  Btn_Opz = iconButton("Btn_Opz", 574, IconKind::Options);
  Btn_Close = iconButton("Btn_Close", 632, IconKind::Close);

  LL_Update = makeLabel(this, "LL_Update", 208, 19, LabelKind::Plain);
  LL_Update->setTextFormat(Qt::RichText);
  LL_Update->setOpenExternalLinks(false);
  LL_Update->hide();
  connect(LL_Update, &QLabel::linkActivated, this,
          [](const QString& target) { webOpener().open(QUrl(target)); });

  for (int i = 0; i < 8; ++i) {
    const QByteArray name = "L_Step_" + QByteArray::number(i + 1);
    // Each label sits 16 pixels below the top of its button row: the first at 112 + 16 = 128, the
    // fifth at 128 + 4 * 44 = 304.
    L_Step[i] = makeLabel(this, name.constData(), 16, kStepTop + 16 + i * kStepPitch,
                          LabelKind::GreyBold);
    L_Step[i]->setVisible(i < 5);  // steps 6 to 8 belong to other devices
  }
  const auto stepButton = [this](const char* name, int left, int top) {
    QPushButton* b = makeButton(this, name, left, top, 170, 36);
    b->setCursor(Qt::PointingHandCursor);
    return b;
  };
  Btn_New = stepButton("Btn_New", 80, kStepTop);
  Btn_Open = stepButton("Btn_Open", 258, kStepTop);
  Btn_Prm_Gen = stepButton("Btn_Prm_Gen", 80, kStepTop + kStepPitch);
  Btn_LoRaWAN_Access = stepButton("Btn_LoRaWAN_Access", 80, kStepTop + 2 * kStepPitch);
  Btn_Modbus_Set_Access = stepButton("Btn_Modbus_Set_Access", 80, kStepTop + 3 * kStepPitch);
  Btn_CreateBin = stepButton("Btn_CreateBin", 80, kCreateBinTop);
  // The Data Map stands beside steps 3 and 4, whose tables meet in the data memory.
  Btn_Data_Map = makeButton(this, "Btn_Data_Map", 258, kStepTop + 2 * kStepPitch, 170,
                            kStepPitch + 36);
  Btn_Data_Map->setCursor(Qt::PointingHandCursor);
  Btn_Data_Map->setIcon(drawIcon(IconKind::DataMap));
  Btn_Data_Map->setIconSize(QSize(24, 24));
  // The Frame Tester beside it: captured frames through the keys and the uplink rules.
  Btn_Frame_Tester = makeButton(this, "Btn_Frame_Tester", 436, kStepTop + 2 * kStepPitch, 170, 36);
  Btn_Frame_Tester->setCursor(Qt::PointingHandCursor);
  // The Modbus Probe below it, beside step 4: the requests asked of the slaves once.
  Btn_Modbus_Probe = makeButton(this, "Btn_Modbus_Probe", 436, kStepTop + 3 * kStepPitch, 170, 36);
  Btn_Modbus_Probe->setCursor(Qt::PointingHandCursor);

  L_Norvane = new ClickableLabel(this);
  L_Norvane->setObjectName(QStringLiteral("L_Norvane"));
  {
    QPalette p = L_Norvane->palette();
    p.setColor(QPalette::WindowText, kLabelGrey);
    L_Norvane->setPalette(p);
    L_Norvane->setFont(appFont(11, true));
  }
  // Lined up with the fifth step label, on the row of the create button.
  L_Norvane->move(565, L_Step[4]->y());
  setLabelText(L_Norvane, qs(maker_web_address()));
  // Keep the address inside the window whatever the font's width.
  if (L_Norvane->x() + L_Norvane->width() > kClientWidth - 10)
    L_Norvane->move(kClientWidth - 10 - L_Norvane->width(), L_Norvane->y());
  L_Norvane->setCursor(Qt::PointingHandCursor);
  connect(L_Norvane, &ClickableLabel::clicked, this,
          [] { webOpener().open(QUrl(qs(home_page_url()))); });

  // A one-pixel rule 51 pixels below the create button's top, with 10-pixel margins (10 + 674 =
  // 684).
  Shape1 = makeShape(this, "Shape1", QRect(10, kCreateBinTop + 51, 674, 1),
                     "background: #c0c0c0; border: none;");

  // Each button passes itself to Btn_Click, so one handler can tell the buttons apart by identity.
  for (QPushButton* b : {Btn_Info, Btn_Opz, Btn_Close, Btn_New, Btn_Open, Btn_Prm_Gen,
                         Btn_LoRaWAN_Access, Btn_Modbus_Set_Access, Btn_CreateBin, Btn_Data_Map,
                         Btn_Frame_Tester, Btn_Modbus_Probe})
    connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
}

void TFVantoreFirmWare::Set_Lang() {
  // Texts are read by index from app_'s table: 0 for the heading and 1 to 8 for the step labels.
  setLabelText(L_Begin, qs(app_.text(0)));
  for (int i = 0; i < 8; ++i) setLabelText(L_Step[i], qs(app_.text(i + 1)));
  Btn_Info->setToolTip(qs(app_.text(12)));
  Btn_Opz->setToolTip(qs(app_.text(13)));
  Btn_Close->setToolTip(qs(app_.text(14)));
  // Keeps each button's caption index and tooltip index together in one row.
  const struct {
    QPushButton* button;
    int caption, hint;
  } steps[] = {{Btn_New, 15, 22},          {Btn_Open, 16, 23},
               {Btn_Prm_Gen, 20, 24},      {Btn_LoRaWAN_Access, 21, 25},
               {Btn_Modbus_Set_Access, 27, 28}, {Btn_CreateBin, 17, 26},
               {Btn_Data_Map, 3263, 3264}, {Btn_Frame_Tester, 3400, 3401},
               {Btn_Modbus_Probe, 3850, 3851}};
  for (const auto& s : steps) {
    s.button->setText(qs(app_.text(s.caption)));
    s.button->setToolTip(qs(app_.text(s.hint)));
  }
  setConfigurationLabels();
}

void TFVantoreFirmWare::setConfigurationLabels() {
  // The two lines stay inside the frame Shape2 draws around them: a longer name (or
  // text) is cut with an ellipsis and shown whole as the label's tooltip.
  const int room = Shape2->geometry().right() - 4 - L_Name_Conf->x();
  // The tool windows need an open project, so their buttons follow projectOpen(); Btn_Click also
  // refuses every project button when none is open.
  Btn_Data_Map->setEnabled(app_.projectOpen());
  Btn_Frame_Tester->setEnabled(app_.projectOpen());
  Btn_Modbus_Probe->setEnabled(app_.projectOpen());
  if (app_.projectOpen()) {
    setElidedLabelText(L_Name_Conf, qs(app_.text(11)), room);
    setElidedLabelText(L_Name_Conf_L2, qs(app_.settings.projectName), room);
  } else {
    // With no project open, texts 9 and 10 take the place of the heading and the name.
    setElidedLabelText(L_Name_Conf, qs(app_.text(9)), room);
    setElidedLabelText(L_Name_Conf_L2, qs(app_.text(10)), room);
  }
}

void TFVantoreFirmWare::Offer_Projects_Beside_Program() {
  const std::vector<std::string> names = projects_to_offer(app_.layout);
  // There is nothing to ask when no configuration is left beside the program.
  if (names.empty()) return;
  // Asked once: whatever the answer, the next start does not ask again.
  mark_projects_offered(app_.layout);
  // Joins the names with a comma and a space: {"A", "B"} gives "A, B", and an empty list gives an
  // empty string.
  const auto joined = [](const std::vector<std::string>& list) {
    std::string all;
    for (const std::string& n : list) all += (all.empty() ? "" : ", ") + n;
    return all;
  };
  // The question names the new projects folder, the folder beside the program and the
  // configurations found, with blank lines between them.
  const std::string question =
      fill_text(app_.text(kTextProjectsMoved), {path_utf8(app_.projectsDir)}) + "\n\n" +
      fill_text(app_.text(kTextCopyProjects), {path_utf8(app_.layout.besideProgram)}) + "\n\n" +
      joined(names);
  if (!messageBoxes().yesNo(this, qs(question))) return;
  // Each name comes back as copied, already existing, or failed with a reason.
  const ProjectCopy copy = copy_projects(app_.layout.besideProgram, app_.projectsDir, names);
  std::string report;
  // Appends one report line and puts a newline only between lines.
  const auto line = [&report](const std::string& text) { report += (report.empty() ? "" : "\n") + text; };
  if (!copy.copied.empty()) line(fill_text(app_.text(kTextProjectsCopied), {joined(copy.copied)}));
  if (!copy.existing.empty()) line(fill_text(app_.text(kTextProjectsExisting), {joined(copy.existing)}));
  for (const auto& [name, reason] : copy.failed) line(fill_text(app_.text(kTextProjectNotCopied), {name, reason}));
  // A single failure turns the whole report into a warning.
  if (copy.failed.empty()) messageBoxes().information(this, qs(report));
  else messageBoxes().warning(this, qs(report));
  // The configuration the settings name may have just arrived.
  if (!app_.projectOpen()) {
    Activate_Project_At_Start(app_);
    // Refreshes the labels and tool buttons in case a project could now be activated.
    setConfigurationLabels();
  }
}

void TFVantoreFirmWare::Change_Language() {
  // Qt's own translations change first, then this window's texts, then the texts of the other
  // windows.
  useQtTranslations(app_.textsLanguage);
  Set_Lang();
  // The About box is not in the list below, so its folder line is refilled here.
  about_->setProjectsFolder(qs(app_.text(kTextProjectsKeptIn)), qs(path_utf8(app_.projectsDir)));
  // Windows not created yet are skipped.
  for (LangWindow* w : std::initializer_list<LangWindow*>{
           newProject_.get(), openConf_.get(), softOptions_.get(), boot_.get(), parGen_.get(),
           loRaWAN_.get(), modbusSetAccess_.get(), dataMap_.get(),
           frameTester_.get(), modbusProbe_.get()})
    if (w) w->Set_Lang();
}

// The order of the tests matters: New, Open, Close, Info and Options work without a project, and
// every button after the projectOpen test shows text 18 as an error when no project is open.
void TFVantoreFirmWare::Btn_Click(QAbstractButton* button) {
  if (button == Btn_New) {
    Create_New_Project();
  } else if (button == Btn_Open) {
    Open_Project();
  } else if (button == Btn_Close) {
    close();
  } else if (button == Btn_Info) {
    about_->exec();
  } else if (button == Btn_Opz) {
    // The settings are saved and the update timer recomputed only when the options are accepted.
    if (softOptions_->exec() == QDialog::Accepted) {
      std::string error;
      if (!Save_Setting(&error)) warnSettingsNotSaved(error);
      setUpdateTimerFromSettings();
    }
  } else if (!app_.projectOpen()) {
    messageBoxes().error(this, qs(app_.text(18)));
  } else if (button == Btn_Prm_Gen) {
    parGen_->exec();
  } else if (button == Btn_LoRaWAN_Access) {
    // An accepted change may alter what the tool windows show, so the open ones reload.
    if (loRaWAN_->exec() == QDialog::Accepted) refreshDataMap();
  } else if (button == Btn_Modbus_Set_Access) {
    if (modbusSetAccess_->exec() == QDialog::Accepted) refreshDataMap();
  } else if (button == Btn_Data_Map) {
    // Reloads before showing, so the map follows the current project; raise and activateWindow
    // bring a window that is already open to the front.
    dataMap_->Load_Map();
    dataMap_->show();
    dataMap_->raise();
    dataMap_->activateWindow();
  } else if (button == Btn_Frame_Tester) {
    frameTester_->Load_Project();
    frameTester_->show();
    frameTester_->raise();
    frameTester_->activateWindow();
  } else if (button == Btn_Modbus_Probe) {
    modbusProbe_->Load_Project();
    modbusProbe_->show();
    modbusProbe_->raise();
    modbusProbe_->activateWindow();
  } else if (button == Btn_CreateBin) {
    // Hands the shared state and the boot window to Update_Device.
    Update_Device(app_, *boot_, this);
  }
}

void TFVantoreFirmWare::Create_New_Project() {
  if (newProject_->exec() != QDialog::Accepted) return;
  setConfigurationLabels();
  refreshDataMap();
}

void TFVantoreFirmWare::Open_Project() {
  if (openConf_->exec() != QDialog::Accepted) return;
  // The qualified name calls the free function that activates the chosen configuration;
  // unqualified, it would find this member.
  tq520::Open_Project(app_, openConf_->Name_Conf);
  setConfigurationLabels();
  refreshDataMap();
}

void TFVantoreFirmWare::refreshDataMap() {
  // Only visible tool windows reload; hidden ones load again when Btn_Click next shows them.
  if (dataMap_ && dataMap_->isVisible()) dataMap_->Load_Map();
  if (frameTester_ && frameTester_->isVisible()) frameTester_->Load_Project();
  if (modbusProbe_ && modbusProbe_->isVisible()) modbusProbe_->Load_Project();
}

bool TFVantoreFirmWare::Save_Setting(std::string* error) {
  return tq520::Save_Setting(app_.settings, app_.layout.settingsFile, error);
}

void TFVantoreFirmWare::warnSettingsNotSaved(const std::string& error) {
  // This message is fixed text, not taken from the language table, followed by the reason.
  messageBoxes().warning(this, QStringLiteral("The settings could not be saved.\n") + qs(error));
}

void TFVantoreFirmWare::closeEvent(QCloseEvent* e) {
  std::string error;
  // The settings are saved on every close; a failure only warns and the close still goes ahead.
  if (!Save_Setting(&error)) warnSettingsNotSaved(error);
  // The tool windows belong to no other window: they close with the main one.
  dataMap_->close();
  frameTester_->close();
  modbusProbe_->close();
  e->accept();
}

void TFVantoreFirmWare::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous show events come from the window system, for example when the window is restored;
  // only the program's own show centres the window and may make the offer.
  if (e->spontaneous()) return;
  centreOnMainWindowScreen(this);
  // The configurations left beside a program moved out of its folder, asked about once
  // the main window is there to own the question.
  if (!offerMade_) {
    offerMade_ = true;
    // A zero-delay single shot runs the offer once the show has finished and the event loop runs
    // again, so the window is on screen to own the question.
    QTimer::singleShot(0, this, &TFVantoreFirmWare::Offer_Projects_Beside_Program);
  }
}

void TFVantoreFirmWare::placeUpdateLink() {
  // The link stands at 208, 19, between the product code and the icon buttons. A text
  // too long for that space (a longer translation) wraps inside it and moves up, so it
  // never runs under the buttons nor into the description below.
  constexpr int kLeft = 208, kTop = 19;
  // The free space runs from 208 to 8 pixels left of the info button (516 - 8 = 508), 300 pixels
  // wide, and ends above the description label (42 - 1 = 41).
  const int right = Btn_Info->x() - 8;
  const int bottom = L_SW_Desc->y() - 1;
  // Measures the single-line width first; with word wrap off, adjustSize gives the natural width.
  LL_Update->setWordWrap(false);
  LL_Update->adjustSize();
  if (kLeft + LL_Update->width() <= right) {
    LL_Update->move(kLeft, kTop);
    return;
  }
  LL_Update->setWordWrap(true);
  const int width = right - kLeft;
  const int height = LL_Update->heightForWidth(width);
  // The top stays at kTop unless the wrapped height would pass the bottom: a height of 30 gives
  // min(19, 41 - 30) = 11, and a very tall text is held at 0.
  LL_Update->setGeometry(kLeft, std::max(0, std::min(kTop, bottom - height)), width, height);
}

void TFVantoreFirmWare::setUpdateIntervals(std::chrono::milliseconds first,
                                           std::chrono::milliseconds later) {
  // The later interval is only stored here; it takes effect after the next check finishes.
  laterInterval_ = later;
  const bool active = Timer_Update->isActive();
  Timer_Update->setInterval(first);
  // Restarting a running timer makes the new first interval count from now; a stopped timer stays
  // stopped.
  if (active) Timer_Update->start();
}

void TFVantoreFirmWare::setUpdateTimerFromSettings() {
  const bool on = app_.settings.enableInternet && app_.settings.enableUpdate;
  // A running timer is left alone, so accepting the options does not reset its countdown.
  if (!on) Timer_Update->stop();
  else if (!Timer_Update->isActive()) Timer_Update->start();
}

void TFVantoreFirmWare::Timer_UpdateTimer() {
  // Stopped while the request runs so that ticks cannot start more checks; the callback restarts
  // it.
  Timer_Update->stop();
  // The answer arrives later; the QPointer becomes null if the window is destroyed meanwhile, and
  // the callback then does nothing.
  QPointer<TFVantoreFirmWare> self(this);
  softOptions_->Check_Version([self](bool newer) {
    if (!self) return;
    if (newer) {
      // Both the address and the text are HTML-escaped because the label shows rich text.
      self->LL_Update->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                   .arg(qs(download_page_url()).toHtmlEscaped(),
                                        qs(self->app_.text(19)).toHtmlEscaped()));
      self->placeUpdateLink();
      self->LL_Update->show();
    } else {
      self->LL_Update->hide();
    }
    // From now on the checks come every laterInterval_, two hours by default.
    self->Timer_Update->setInterval(self->laterInterval_);
    // The options may have switched the check off while the request ran.
    self->setUpdateTimerFromSettings();
  });
}

StartProgramResult TFVantoreFirmWare::Start_Program(const std::filesystem::path& NomeSW,
                                                    const std::string& Parameter, bool tipo,
                                                    std::chrono::milliseconds limit) {
  // A thin wrapper, so callers reach the waiting runner through the main window.
  return Start_Program_Waiting(NomeSW, Parameter, tipo, limit);
}

}  // namespace tq520
