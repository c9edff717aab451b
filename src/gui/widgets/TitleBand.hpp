#pragma once
// The title band at the top of every dialog: the software code in large grey type
// (L_SW_Code) and, below it, the dialog's description in bold grey (L_SW_Desc), on a
// white band 69 px high that spans the dialog's width.
//
// How a dialog uses it:
//
//   auto* band = new TitleBand(this);          // object name "P_Title"
//   layout->addWidget(band);                   // in a layout: fixed height, full width
//   // or, without a layout: band->setGeometry(0, 0, width(), TitleBand::kHeight);
//   ...
//   void TFMyDialog::Set_Lang() {
//     band->setDescription(qs(app_.text(1801)));   // the dialog's description text
//   }
//
// The software code is set by the band itself and never changes with the language. The
// description label sizes itself to its text; a text wider than the band is elided and
// shown whole as a tooltip.
#include <QLabel>
#include <QString>
#include <QWidget>

namespace tq520 {

class TitleBand : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 69;

  explicit TitleBand(QWidget* parent = nullptr);

  // The description line (L_SW_Desc).
  void setDescription(const QString& text);
  QString description() const { return description_; }

  QLabel* codeLabel() const { return L_SW_Code; }
  QLabel* descriptionLabel() const { return L_SW_Desc; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void layoutDescription();

  QLabel* L_SW_Code;
  QLabel* L_SW_Desc;
  QString description_;
};

}  // namespace tq520
