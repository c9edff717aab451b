#include "gui/app/TFAbout.hpp"

#include <QShowEvent>
#include <algorithm>

#include "core/app/AppState.hpp"
#include "core/app/WebLinks.hpp"
#include "gui/widgets/DialogPlacement.hpp"
#include "gui/widgets/Icons.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/app/WebOpener.hpp"

namespace tq520 {

TFAbout::TFAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFAbout"));
  applyWindowLook(this);
  setFixedClientArea(this, 425, 148);
  setWindowTitle(QStringLiteral("About..."));
  centreAtEveryShowing(this);

  auto* Image2 = new ClickableLabel(this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(32, 24, 81, 81);
  Image2->setPixmap(drawLogo(81));
  Image2->setScaledContents(true);
  Image2->setCursor(Qt::PointingHandCursor);

  const auto label = [this](const char* name, int x, int y, const QString& text) {
    QLabel* l = makeLabel(this, name, x, y);
    setLabelText(l, text);
    return l;
  };
  label("Label1", 128, 24, QStringLiteral("Software Vantor "));
  label("Label2", 128, 39, QString::fromLatin1(kSoftwareDescription));
  label("Label6", 128, 62, QStringLiteral("Software Code : "));
  label("Label9", 240, 62, QString::fromLatin1(kSoftwareCode));
  label("Label3", 128, 77, QStringLiteral("Version :"));
  label("Label10", 240, 77, QString::fromLatin1(kSoftwareVersion));
  label("Label8", 128, 93, QStringLiteral("Document Code :"));
  label("Label12", 240, 93, QStringLiteral("MNTQ520"));

  auto* address = new ClickableLabel(this);
  Label4 = address;
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->move(316, 131);
  setLabelText(Label4, qs(maker_web_address()));
  Label4->setCursor(Qt::PointingHandCursor);

  L_Projects = makeLabel(this, "L_Projects", 32, 150);
  L_Projects->setTextInteractionFlags(Qt::TextSelectableByMouse);
  L_Projects->hide();

  QPushButton* Btn_OK = makeButton(this, "Btn_OK", 32, 115, 81, 22);
  Btn_OK->setText(QStringLiteral("OK"));
  Btn_OK->setDefault(true);  // Enter closes the box

  connect(Image2, &ClickableLabel::clicked, this, &TFAbout::Label4Click);
  connect(address, &ClickableLabel::clicked, this, &TFAbout::Label4Click);
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  fitContents();
}

void TFAbout::setProjectsFolder(const QString& text, const QString& folder) {
  projectsText_ = text;
  projectsFolder_ = folder;
  L_Projects->setVisible(!text.isEmpty());
  fitContents();
}

void TFAbout::fitContents() {
  constexpr int kMinWidth = 425, kMinHeight = 148, kMargin = 12;
  // A folder wider than a screen's share is cut in its middle and shown whole as a tooltip.
  constexpr int kMaxWidth = 760;
  // The labels size themselves to their texts in the font they have now.
  for (QLabel* l : findChildren<QLabel*>()) l->adjustSize();
  setFolderLabelText(L_Projects, projectsText_, projectsFolder_, kMaxWidth - L_Projects->x() - kMargin);
  int right = 0;
  for (QLabel* l : findChildren<QLabel*>())
    if (l != Label4 && !l->isHidden()) right = std::max(right, l->geometry().right() + 1);
  const int w = std::max(kMinWidth, right + kMargin);
  const int h = L_Projects->isHidden() ? kMinHeight : L_Projects->geometry().bottom() + 1 + kMargin;
  // The address at the bottom right, as far from the right edge as in the narrowest box,
  // and inside it whatever the font's width.
  Label4->move(std::min(w - kMinWidth + 316, w - Label4->width() - 4), 131);
  setFixedSize(w, std::max(kMinHeight, h));
}

void TFAbout::showEvent(QShowEvent* e) {
  // The font may have changed since the box was made (the system's font or scale).
  if (!e->spontaneous()) fitContents();
  QDialog::showEvent(e);
}

void TFAbout::Label4Click() { webOpener().open(QUrl(qs(home_page_url()))); }

}  // namespace tq520
