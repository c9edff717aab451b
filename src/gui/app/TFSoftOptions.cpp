/*
 * Builds the options dialog with three tab pages: a paged picker of language flags and names, the
 * internet and update choices with a manual version check, and two editor settings. Each real
 * showing copies app_.settings into the controls and rebuilds the language list at page 1. Nothing
 * is written back to the settings until Btn_OKClick, although choosing a language reloads
 * app_.texts at once. showing_ counts the showings so that a version check answered after the
 * dialog was closed and shown again is dropped.
 */
#include "gui/app/TFSoftOptions.hpp"

#include <QCheckBox>
#include <QFile>
#include <QPointer>
#include <QShowEvent>
#include <QTabWidget>

#include "core/app/LanguageList.hpp"
#include "core/app/Project.hpp"
#include "core/app/WebLinks.hpp"
#include "core/text/TextTable.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "gui/widgets/DialogPlacement.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/widgets/TitleBand.hpp"
#include "gui/app/VersionCheck.hpp"
#include "gui/app/WebOpener.hpp"

namespace tq520 {

namespace {

constexpr int kWidth = 509, kHeight = 373;

// Flag and name positions of the six entries of a language page.
constexpr int kFlagPos[6][2] = {{24, 40}, {26, 94}, {24, 148}, {254, 40}, {254, 94}, {254, 148}};
// Entries 0 to 2 fill the left column and 3 to 5 the right, top to bottom; each name starts 16
// pixels below its flag's top.
constexpr int kNamePos[6][2] = {{80, 56}, {80, 110}, {80, 164}, {310, 56}, {310, 110}, {310, 164}};

QCheckBox* makeCheckBox(QWidget* parent, const char* name, int left, int top) {
  auto* c = new QCheckBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->move(left, top);
  return c;
}

// The size is fitted after the text so that a box placed with move alone is as wide as its current
// translation.
void setCheckBoxText(QCheckBox* box, const QString& text) {
  box->setText(text);
  box->adjustSize();
}

// Target and text are both HTML-escaped because the label shows rich text, where a & or < would
// otherwise be read as markup.
QString link(const std::string& target, const std::string& text) {
  return QStringLiteral("<a href=\"%1\">%2</a>").arg(qs(target).toHtmlEscaped(),
                                                    qs(text).toHtmlEscaped());
}

}  // namespace

TFSoftOptions::TFSoftOptions(AppState& app, QWidget* parent)
    : QDialog(parent), app_(app), versionCheck_(new VersionCheck(this)) {
  setObjectName(QStringLiteral("TFSoftOptions"));
  applyWindowLook(this);
  setFixedClientArea(this, kWidth, kHeight);
  panels_ = makeDialogPanels(this, kWidth, kHeight);
  centreAtEveryShowing(this);

  PC_Options = new QTabWidget(this);
  PC_Options->setObjectName(QStringLiteral("PC_Options"));
  PC_Options->setGeometry(0, 69, kWidth, kHeight - 69 - 40);
  const auto page = [this](const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    PC_Options->addTab(w, QString());
    return w;
  };
  TS_Language = page("TS_Language");
  TS_Con_Options = page("TS_Con_Options");
  TS_Soft_Settings = page("TS_Soft_Settings");

  L_Sel_Lang = makeLabel(TS_Language, "L_Sel_Lang", 12, 11, LabelKind::GreyBold);
  // The flag and the name of entry j both report j + 1, the 1-based entry number LangClick
  // expects.
  for (int j = 0; j < 6; ++j) {
    const QString n = QString::number(j + 1);
    I_L[j] = new ClickableLabel(TS_Language);
    I_L[j]->setObjectName(QStringLiteral("I_L") + n);
    I_L[j]->setGeometry(kFlagPos[j][0], kFlagPos[j][1], 48, 48);
    I_L[j]->setScaledContents(true);
    I_L[j]->setCursor(Qt::PointingHandCursor);
    L_L[j] = new ClickableLabel(TS_Language);
    L_L[j]->setObjectName(QStringLiteral("L_L") + n);
    L_L[j]->move(kNamePos[j][0], kNamePos[j][1]);
    L_L[j]->setCursor(Qt::PointingHandCursor);
    connect(I_L[j], &ClickableLabel::clicked, this, [this, j] { LangClick(j + 1); });
    connect(L_L[j], &ClickableLabel::clicked, this, [this, j] { LangClick(j + 1); });
  }
  L_Page_Lang = makeLabel(TS_Language, "L_Page_Lang", 220, 212);
  Btn_Prev = makeButton(TS_Language, "Btn_Prev", 12, 204, 90, 25);
  Btn_Next = makeButton(TS_Language, "Btn_Next", 379, 205, 90, 25);
  connect(Btn_Prev, &QPushButton::clicked, this, [this] { Btn_NextClick(false); });
  connect(Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(true); });

  CB_En_Con = makeCheckBox(TS_Con_Options, "CB_En_Con", 12, 16);
  CB_Update = makeCheckBox(TS_Con_Options, "CB_Update", 36, 47);
  Btn_Check_Update = makeButton(TS_Con_Options, "Btn_Check_Update", 36, 78, 204, 28);
  LL_Check_Update = makeLabel(TS_Con_Options, "LL_Check_Update", 40, 120, LabelKind::Plain);
  LL_Check_Update->setTextFormat(Qt::RichText);
  LL_Check_Update->setOpenExternalLinks(false);
  connect(LL_Check_Update, &QLabel::linkActivated, this,
          [](const QString& target) { webOpener().open(QUrl(target)); });
  connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);

  CB_Soft_Set_Jump_Table = makeCheckBox(TS_Soft_Settings, "CB_Soft_Set_Jump_Table", 12, 16);
  CB_DoubleClick_Auto_Size = makeCheckBox(TS_Soft_Settings, "CB_DoubleClick_Auto_Size", 12, 39);
  // Every toggle reruns Update_CheckBox, so unchecking the internet box disables the update box
  // and the check button at once.
  for (QCheckBox* box : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size})
    connect(box, &QCheckBox::toggled, this, [this] { Update_CheckBox(); });

  Btn_OK = makeButton(panels_.buttonPanel, "Btn_OK", 16, 6, 110, 28);
  Btn_Cancel = makeButton(panels_.buttonPanel, "Btn_Cancel", 134, 6, 110, 28);
  connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

  Set_Lang();
}

TFSoftOptions::~TFSoftOptions() = default;

void TFSoftOptions::Set_Lang() {
  setWindowTitle(qs(app_.text(300)));
  panels_.titleBand->setDescription(qs(app_.text(301)));
  PC_Options->setTabText(0, qs(app_.text(302)));
  PC_Options->setTabText(1, qs(app_.text(303)));
  PC_Options->setTabText(2, qs(app_.text(319)));
  setLabelText(L_Sel_Lang, qs(app_.text(304)));
  // A fixed page 1 of 1; the real numbers come from Update_Lang_Page, which each showing and
  // LangClick run after this.
  setLabelText(L_Page_Lang, qs(app_.text(305) + "1" + app_.text(306) + "1"));
  Btn_Prev->setText(qs(app_.text(307)));
  Btn_Next->setText(qs(app_.text(308)));
  setCheckBoxText(CB_En_Con, qs(app_.text(309)));
  setCheckBoxText(CB_Update, qs(app_.text(310)));
  Btn_Check_Update->setText(qs(app_.text(311)));
  setCheckBoxText(CB_Soft_Set_Jump_Table, qs(app_.text(320)));
  setCheckBoxText(CB_DoubleClick_Auto_Size, qs(app_.text(321)));
  Btn_OK->setText(qs(app_.text(312)));
  Btn_Cancel->setText(qs(app_.text(313)));
}

void TFSoftOptions::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The window system's own show events (mapping, restoring from minimised) are not a
  // new showing: the choices made so far stay.
  if (e->spontaneous()) return;
  // showing_ lets a returning version check tell whether the showing that started it is still the
  // current one.
  ++showing_;
  manualCheckRunning_ = false;  // a check of an earlier showing no longer counts
  Language_In_Use = app_.settings.languageName;
  Create_Lang_List();
  LL_Check_Update->hide();
  PC_Options->setCurrentWidget(TS_Language);
  {
    // Blocked so that setting the four boxes does not run Update_CheckBox on half-set states; it
    // runs once after them.
    const QSignalBlocker b1(CB_En_Con), b2(CB_Update), b3(CB_Soft_Set_Jump_Table),
        b4(CB_DoubleClick_Auto_Size);
    CB_En_Con->setChecked(app_.settings.enableInternet);
    CB_Update->setChecked(app_.settings.enableUpdate);
    CB_Soft_Set_Jump_Table->setChecked(app_.settings.enableJumpFieldTables);
    CB_DoubleClick_Auto_Size->setChecked(app_.settings.doubleClickAutoSize);
  }
  Update_CheckBox();
}

void TFSoftOptions::Create_Lang_List() {
  SL_Languages = language_files(app_.layout);
  Show_Page = 1;
  Update_Lang_Page(1);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
  const int count = static_cast<int>(SL_Languages.size());
  const int pages = language_page_count(count);
  setLabelText(L_Sel_Lang, qs(app_.text(304) + Language_In_Use));
  setLabelText(L_Page_Lang, qs(app_.text(305) + std::to_string(Num_Page) + app_.text(306) +
                               std::to_string(pages)));
  // Prev hides on page 1 and Next on the last page; with a single page, or none, both are hidden.
  Btn_Prev->setVisible(Num_Page != 1);
  Btn_Next->setVisible(Num_Page < pages);

  // n is how many languages remain from first, capped at one page: past the end of the list it is
  // 0 and every entry hides, and on a partial last page only the remainder shows.
  const int first = (Num_Page - 1) * kLanguagesPerPage;
  const int n = std::clamp(count - first, 0, kLanguagesPerPage);
  for (int j = 0; j < kLanguagesPerPage; ++j) {
    if (j >= n) {
      I_L[j]->hide();
      L_L[j]->hide();
      continue;
    }
    const std::string name = language_name_of(SL_Languages[first + j]);
    setLabelText(L_L[j], qs(name));
    L_L[j]->show();
    QPixmap flag;
    const std::filesystem::path folder = language_folder(app_.layout, name);
    // The first file that exists and loads wins: the language's own name.bmp, then DefaultFlag.bmp
    // in its folder, then the one in the languages folder; when none loads, the image is hidden
    // and only the name shows.
    for (const auto& candidate : {folder / utf8_path(name + ".bmp"), folder / "DefaultFlag.bmp",
                                  app_.layout.languageDir / "DefaultFlag.bmp"}) {
      const QString file = qs(path_utf8(candidate));
      if (QFile::exists(file) && flag.load(file)) break;
    }
    I_L[j]->setPixmap(flag);
    I_L[j]->setVisible(!flag.isNull());
  }
}

void TFSoftOptions::Btn_NextClick(bool next) {
  const int pages = language_page_count(static_cast<int>(SL_Languages.size()));
  // Next moves only while another page follows, and Prev only above page 1; the page is redrawn
  // either way.
  if (next && pages >= Show_Page + 1) ++Show_Page;
  if (!next && Show_Page - 1 > 0) --Show_Page;
  Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int entry) {
  // entry is 1-based within the page, so entry 2 on page 3 is index 2 * kLanguagesPerPage + 1; a
  // click past the end of the list does nothing.
  const int index = (Show_Page - 1) * kLanguagesPerPage + entry - 1;
  if (entry < 1 || entry > kLanguagesPerPage || index >= static_cast<int>(SL_Languages.size()))
    return;
  const std::string name = language_name_of(SL_Languages[index]);
  const std::string question =
      app_.text(316) + Language_In_Use + app_.text(317) + name + app_.text(318);
  // Declining leaves the texts and Language_In_Use as they were.
  if (!messageBoxes().yesNo(this, qs(question))) return;
  Language_In_Use = name;
  // The texts change now; the setting itself only when the dialog is confirmed.
  std::string chosen = name;
  Load_Language(app_.texts, language_folder(app_.layout, chosen), chosen);
  app_.textsLanguage = chosen;
  // When changeLanguage_ is set, it is called instead of Set_Lang; either way the page is redrawn
  // afterwards so the selected-language line shows the new name.
  if (changeLanguage_) changeLanguage_();
  else Set_Lang();
  Update_Lang_Page(Show_Page);
}

void TFSoftOptions::Update_CheckBox() {
  // The check button needs both boxes; e.g. with internet checked but update unchecked, the update
  // box is enabled and the button is not.
  CB_Update->setEnabled(CB_En_Con->isChecked());
  Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked());
}

void TFSoftOptions::Check_Version(std::function<void(bool)> done) {
  versionCheck_->start(std::move(done));
}

void TFSoftOptions::Btn_Check_UpdateClick() {
  // Only one manual check runs per showing: further clicks are ignored until the answer arrives,
  // and a new showing clears the flag.
  if (manualCheckRunning_) return;
  manualCheckRunning_ = true;
  // The QPointer turns null if the dialog is destroyed before the check answers, and the callback
  // then does nothing.
  QPointer<TFSoftOptions> self(this);
  const int showing = showing_;
  Check_Version([self, showing](bool newer) {
    // The dialog may have been closed and shown again meanwhile: that showing starts
    // without a result.
    if (!self || self->showing_ != showing) return;
    self->manualCheckRunning_ = false;
    // A newer version shows text 314 as a link to the download page, opened through linkActivated;
    // otherwise text 315 shows, escaped as plain text.
    if (newer) {
      self->LL_Check_Update->setText(link(download_page_url(), self->app_.text(314)));
    } else {
      self->LL_Check_Update->setText(qs(self->app_.text(315)).toHtmlEscaped());
    }
    self->LL_Check_Update->adjustSize();
    self->LL_Check_Update->show();
  });
}

void TFSoftOptions::Btn_OKClick() {
  // Only here do the dialog's choices reach app_.settings; Cancel leaves the settings untouched,
  // while app_.texts keep any language that LangClick loaded.
  app_.settings.languageName = Language_In_Use;
  app_.settings.enableInternet = CB_En_Con->isChecked();
  app_.settings.enableUpdate = CB_Update->isChecked();
  app_.settings.enableJumpFieldTables = CB_Soft_Set_Jump_Table->isChecked();
  app_.settings.doubleClickAutoSize = CB_DoubleClick_Auto_Size->isChecked();
  accept();
}

}  // namespace tq520
