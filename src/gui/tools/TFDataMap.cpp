#include "gui/tools/TFDataMap.hpp"

#include <QBuffer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <QVBoxLayout>
#include <optional>
#include <vector>

#include "core/app/AppState.hpp"
#include "core/text/Message.hpp"
#include "core/flow/MapText.hpp"
#include "core/util/FileUtil.hpp"
#include "gui/widgets/AppLook.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/tools/DataMapView.hpp"
#include "gui/tools/ToolParts.hpp"
#include "gui/widgets/DialogPlacement.hpp"
#include "gui/widgets/FileFolders.hpp"
#include "gui/widgets/MessageBoxes.hpp"

namespace tq520 {

namespace {

constexpr int kDataMap = 3263, kFindings = 3271, kNoFindings = 3272, kSavePicture = 3273,
              kReload = 3274, kClose = 3275, kNotSaved = 3280, kPngFiles = 3281,
              kSvgFiles = 3282, kCannotDraw = 3283, kFromSavedFiles = 3284;

// Finding rows keep the finding's index; the colour tells its kind at a glance.
constexpr int kFindingRole = Qt::UserRole;

QColor finding_colour(flow::FindingKind kind) {
  switch (kind) {
    case flow::FindingKind::Conflict: return QColor::fromRgb(flow::fill_colour(flow::ByteFill::Conflict));
    case flow::FindingKind::Unwritten: return QColor(176, 104, 0);
    case flow::FindingKind::DuplicateEUI:
    case flow::FindingKind::DuplicateDevAddr: return QColor(150, 110, 0);
    case flow::FindingKind::Unread: break;
  }
  return QColor(64, 64, 64);
}

}  // namespace

TFDataMap::TFDataMap(AppState& app, QWidget* parent) : QDialog(parent), app_(app) {
  setObjectName(QStringLiteral("TFDataMap"));
  applyWindowLook(this);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  centreAtEveryShowing(this);

  view_ = new DataMapView(this);
  L_Summary = new QLabel(this);
  L_Summary->setObjectName(QStringLiteral("L_Summary"));
  L_Summary->setWordWrap(true);
  L_Findings = new QLabel(this);
  L_Findings->setObjectName(QStringLiteral("L_Findings"));
  L_Findings->setFont(appFont(11, true));
  LB_Findings = new QListWidget(this);
  LB_Findings->setObjectName(QStringLiteral("LB_Findings"));
  // Every finding wrapped whole into as many lines as it needs at the list's narrowest
  // (a longer translation takes more lines, never an ellipsis). Each row's height is
  // measured once when the map is loaded, so the view lays out a thousand findings
  // without asking the style for each.
  LB_Findings->setWordWrap(true);
  LB_Findings->setMinimumWidth(340);
  LB_Findings->setTextElideMode(Qt::ElideNone);
  L_Source = makeSourceLabel(this);
  Btn_Save = new QPushButton(this);
  Btn_Save->setObjectName(QStringLiteral("Btn_Save"));
  Btn_Reload = new QPushButton(this);
  Btn_Reload->setObjectName(QStringLiteral("Btn_Reload"));
  Btn_Close = new QPushButton(this);
  Btn_Close->setObjectName(QStringLiteral("Btn_Close"));

  auto* right = new QVBoxLayout;
  right->addWidget(L_Findings);
  right->addWidget(LB_Findings, 1);
  auto* middle = new QHBoxLayout;
  memoryArea_ = new DataMapArea(view_, this);
  // As wide as the picture; the findings take what is left.
  memoryArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  middle->addWidget(memoryArea_, 0);
  middle->addLayout(right, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(L_Source, 1);
  buttons->addWidget(Btn_Save);
  buttons->addWidget(Btn_Reload);
  buttons->addWidget(Btn_Close);
  auto* all = new QVBoxLayout(this);
  all->addWidget(L_Summary);
  all->addLayout(middle, 1);
  all->addLayout(buttons);

  connect(LB_Findings, &QListWidget::currentRowChanged, this, &TFDataMap::findingChosen);
  connect(Btn_Save, &QPushButton::clicked, this, &TFDataMap::saveClicked);
  connect(Btn_Reload, &QPushButton::clicked, this, &TFDataMap::Load_Map);
  connect(Btn_Close, &QPushButton::clicked, this, &QDialog::close);
  Set_Lang();
  resize(view_->sizeHint().width() + 420, view_->sizeHint().height() + 110);
}

void TFDataMap::Set_Lang() {
  setWindowTitle(app_.projectOpen() ? qs(app_.text(kDataMap)) + QStringLiteral(" - ") +
                                          qs(app_.settings.projectName)
                                    : qs(app_.text(kDataMap)));
  L_Findings->setText(qs(app_.text(kFindings)));
  L_Source->setText(qs(app_.text(kFromSavedFiles)));
  Btn_Save->setText(qs(app_.text(kSavePicture)));
  Btn_Reload->setText(qs(app_.text(kReload)));
  Btn_Close->setText(qs(app_.text(kClose)));
  // The findings, the hover texts and the legend are words of the language too.
  if (isVisible()) Load_Map();
}

namespace {

// The same finding in a map drawn again: of the same kind on the same bits (and the same
// devices for a repeated EUI). Its place in the list may have changed.
bool same_finding(const flow::Finding& a, const flow::Finding& b) {
  return a.kind == b.kind && a.firstBit == b.firstBit && a.lastBit == b.lastBit &&
         a.device == b.device && a.earlierDevice == b.earlierDevice && a.deviceEUI == b.deviceEUI;
}

}  // namespace

void TFDataMap::Load_Map() {
  std::optional<flow::Finding> chosen;
  if (const QListWidgetItem* item = LB_Findings->currentItem()) {
    const int index = item->data(kFindingRole).toInt();
    if (index >= 0 && index < static_cast<int>(map_.findings.size()))
      chosen = map_.findings[static_cast<std::size_t>(index)];
  }
  map_ = {};
  error_.clear();
  if (app_.projectOpen()) {
    flow::ProjectMap project = flow::map_project(app_.projectDir);
    if (project.error.empty()) map_ = std::move(project.map);
    else error_ = qs(fill_text(app_.text(kCannotDraw), {project.error}));
  }
  setWindowTitle(app_.projectOpen() ? qs(app_.text(kDataMap)) + QStringLiteral(" - ") +
                                          qs(app_.settings.projectName)
                                    : qs(app_.text(kDataMap)));
  view_->setMap(&map_, &app_.texts);
  {
    QPalette p = L_Summary->palette();
    p.setColor(QPalette::WindowText, error_.isEmpty() ? QColor(32, 32, 32)
                                                      : finding_colour(flow::FindingKind::Conflict));
    L_Summary->setPalette(p);
  }
  L_Summary->setText(error_.isEmpty() ? qs(flow::findings_summary(app_.texts, map_)) : error_);

  const QSignalBlocker quiet(LB_Findings);
  LB_Findings->clear();
  // The text's room at the list's narrowest: the frame, a scroll bar and the item's
  // text margins off. Wider, a text takes no more lines than it does there.
  const QStyle* style = LB_Findings->style();
  const int textWidth = LB_Findings->minimumWidth() - 2 * LB_Findings->frameWidth() -
                        style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, LB_Findings) -
                        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, LB_Findings) + 1) - 8;
  const QFontMetrics fm = LB_Findings->fontMetrics();
  // The lines a text takes, from the widths of its characters, each distinct character
  // measured once: laying out every finding with the text engine cost 0.13 ms a finding.
  // Wrapped at blanks only, into a line 3 % and 4 px narrower than the list's (a margin
  // for the kerning a sum of single characters leaves out), a text takes at least as many
  // lines as the list's own wrapping gives it (which may break at more places), so every
  // finding is shown whole; at worst a row has a line to spare.
  std::vector<int> latinWidths(0x250, -1);  // the Latin scripts of the languages shipped
  QHash<char16_t, int> otherWidths;
  const auto widthOf = [&](QChar c) {
    const char16_t u = c.unicode();
    if (u < latinWidths.size()) {
      int& w = latinWidths[u];
      if (w < 0) w = fm.horizontalAdvance(c);
      return w;
    }
    auto known = otherWidths.constFind(u);
    if (known == otherWidths.cend()) known = otherWidths.insert(u, fm.horizontalAdvance(c));
    return *known;
  };
  const int blank = widthOf(QLatin1Char(' '));
  const int room = std::max(1, textWidth * 97 / 100 - 4);
  const auto lineCount = [&](const QString& text) {
    int lines = 1;
    int used = -1;  // nothing on the line yet
    int word = 0;
    const auto place = [&] {
      if (used >= 0 && used + blank + word <= room) {
        used += blank + word;
      } else {
        if (used >= 0) ++lines;
        // A word wider than a line takes the lines it needs.
        lines += word / room;
        used = word % room;
      }
      word = 0;
    };
    for (const QChar c : text) {
      if (c == QLatin1Char(' ')) {
        place();
      } else if (c == QLatin1Char('\n')) {
        place();
        ++lines;
        used = -1;
      } else {
        word += widthOf(c);
      }
    }
    place();
    return lines;
  };
  const auto rowSize = [&](const QString& text) {
    return QSize(0, std::max(2, lineCount(text)) * fm.lineSpacing() + 6);
  };
  for (std::size_t i = 0; i < map_.findings.size(); ++i) {
    const flow::Finding& f = map_.findings[i];
    const QString text = qs(flow::finding_text(app_.texts, map_, f));
    auto* item = new QListWidgetItem(text, LB_Findings);
    item->setToolTip(text);
    item->setSizeHint(rowSize(text));
    item->setData(kFindingRole, static_cast<int>(i));
    item->setForeground(finding_colour(f.kind));
  }
  if (map_.findings.empty() && error_.isEmpty()) {
    auto* item = new QListWidgetItem(qs(app_.text(kNoFindings)), LB_Findings);
    item->setToolTip(item->text());
    item->setSizeHint(rowSize(item->text()));
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(kFindingRole, -1);
  }
  // After a reload the finding chosen before stays chosen, wherever it now stands; when
  // it has gone, none is.
  if (chosen) {
    for (int row = 0; row < LB_Findings->count(); ++row) {
      const int index = LB_Findings->item(row)->data(kFindingRole).toInt();
      if (index < 0 || !same_finding(map_.findings[static_cast<std::size_t>(index)], *chosen)) continue;
      LB_Findings->setCurrentRow(row);
      findingChosen(row);
      break;
    }
  }
}

void TFDataMap::findingChosen(int row) {
  QListWidgetItem* item = row >= 0 ? LB_Findings->item(row) : nullptr;
  const int index = item ? item->data(kFindingRole).toInt() : -1;
  if (index < 0 || index >= static_cast<int>(map_.findings.size())) return view_->clearSelection();
  const flow::Finding& f = map_.findings[static_cast<std::size_t>(index)];
  if (f.duplicate()) return view_->clearSelection();
  view_->select(f.firstBit, f.lastBit);
  // The finding's first byte is brought into view when the picture scrolls.
  if (f.firstBit >= 0) memoryArea_->showByte(static_cast<int>(f.firstBit / 8));
}

bool TFDataMap::savePicture(const QString& file, std::string* error) {
  if (file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    const std::string title = ss(windowTitle());
    return write_file_atomic(utf8_path(ss(file)), flow::map_svg(app_.texts, map_, title), error);
  }
  QImage image(view_->sizeHint(), QImage::Format_RGB32);
  {
    QPainter p(&image);
    view_->paintMap(p);
  }
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
      if (error) *error = "PNG";
      return false;
    }
  }
  return write_file_atomic(utf8_path(ss(file)), std::string_view(bytes.constData(), bytes.size()),
                           error);
}

void TFDataMap::saveClicked() {
  const QString png = qs(app_.text(kPngFiles)), svg = qs(app_.text(kSvgFiles));
  QFileDialog dialog(this, qs(app_.text(kSavePicture)), last_folder(FileKind::Picture),
                     png + QStringLiteral(";;") + svg);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("png"));
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, svg](const QString& filter) {
    dialog.setDefaultSuffix(filter == svg ? QStringLiteral("svg") : QStringLiteral("png"));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  QString file = dialog.selectedFiles().constFirst();
  // A name without either ending takes the one of the chosen kind.
  if (!file.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) &&
      !file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
    file += dialog.selectedNameFilter() == svg ? QStringLiteral(".svg") : QStringLiteral(".png");
  remember_folder(FileKind::Picture, file);
  std::string error;
  if (!savePicture(file, &error))
    messageBoxes().error(this, qs(fill_text(app_.text(kNotSaved), {error})));
}

}  // namespace tq520
