#include "gui/app/TFAbout.hpp"

#include <QShowEvent>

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

  auto* Label4 = new ClickableLabel(this);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->move(316, 131);
  setLabelText(Label4, qs(maker_web_address()));
  Label4->setCursor(Qt::PointingHandCursor);
  // Keep the address inside the box whatever the font's width.
  if (Label4->x() + Label4->width() > width()) Label4->move(width() - Label4->width() - 4, 131);

  QPushButton* Btn_OK = makeButton(this, "Btn_OK", 32, 115, 81, 22);
  Btn_OK->setText(QStringLiteral("OK"));
  Btn_OK->setDefault(true);  // Enter closes the box

  connect(Image2, &ClickableLabel::clicked, this, &TFAbout::Label4Click);
  connect(Label4, &ClickableLabel::clicked, this, &TFAbout::Label4Click);
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
}

void TFAbout::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
}

void TFAbout::Label4Click() { webOpener().open(QUrl(qs(home_page_url()))); }

}  // namespace tq520
