#pragma once
// "Set Communication": the communication parameters of the open configuration
// (ParGen.xml), in five collapsible panels of a vertically scrolling group.
#include <QDialog>
#include <array>
#include <vector>

#include "core/app/AppState.hpp"
#include "core/params/PanelLayout.hpp"
#include "core/params/ParGen.hpp"
#include "gui/widgets/LangWindow.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace tq520 {

class AddressEdit;
class CollapsiblePanel;
class TitleBand;

class TFParGen : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  explicit TFParGen(AppState& app, QWidget* parent = nullptr);
  void Set_Lang() override;

  // Reloads the open configuration's ParGen.xml; runs every time the dialog is shown.
  // A damaged file is reported and the dialog takes the defaults.
  void Load_ParGen();
  // The values as they would be written: the shown fields, and the values this device
  // carries without showing them as they were loaded.
  ParGen values() const;
  // Shows, places and enables the rows for the current fields.
  void Move_GroupBoxs();

  bool changedFlag() const { return ChangedFlag; }
  // The control of a shown field; null for a value the dialog carries without a control.
  QWidget* field(P p) const { return fields_[static_cast<std::size_t>(p)]; }
  CollapsiblePanel* panel(Panel p) const { return panels_[static_cast<std::size_t>(p)]; }
  // The network server group of the LoRaWAN panel (closed when the dialog is created).
  CollapsiblePanel* serverGroup() const { return CP_LoRaWAN_Server; }
  QScrollArea* panelGroup() const { return CPG; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The controls of one row: its caption (or heading check box) and its inputs.
  struct RowUi {
    QWidget* head = nullptr;
    bool checkHead = false;  // the head is a check box
    QWidget* input = nullptr;
    AddressEdit* address = nullptr;  // the input, when it is an address
  };
  // A caption and a hint from the text table (-1 when the element has none).
  struct TextBinding {
    QWidget* widget;
    int caption;
    int hint;
  };

  void buildPanels();
  // The network server group: its four rows in a collapsible group below the LoRaWAN rows.
  void buildServerGroup(QWidget* lorawanBody);
  // Places the group below the lowest shown LoRaWAN row; answers its bottom edge.
  int placeServerGroup(int top);
  QLabel* makeLabel(QWidget* parent, const char* name, int caption);
  QLineEdit* makeEdit(QWidget* parent, P p, const char* name, int hint, int maxLength = 0);
  QLineEdit* bindEdit(QLineEdit* e, P p, int hint, int maxLength = 0);
  QComboBox* makeCombo(QWidget* parent, P p, const char* name, int hint);
  QCheckBox* makeCheck(QWidget* parent, P p, const char* name, int caption, int hint);
  void singleRow(Row row, QWidget* head, QWidget* input, bool checkHead = false);
  // Four octet boxes named prefix1..prefix4 for the fields first..first+3.
  AddressEdit* octetRow(Row row, QWidget* parent, QWidget* head, bool checkHead, P first,
                        const QString& prefix, int firstHint);
  AddressEdit* address(Row row) const { return rows_[static_cast<std::size_t>(row)].address; }
  void fillTextItems(QComboBox* box, const std::vector<int>& indices);
  // Refills the RX2 list for the band of the values and selects their RX2 rate.
  void rebuildRx2List();
  // Restacks the panels and resizes the group to them at once, so no frame shows a
  // panel over its neighbour while the scroll area catches up.
  void settleGroup();
  void setValues(const ParGen& v);

  void On_Change(QWidget* changed);
  void On_Click(QWidget* clicked);
  void Btn_OKClick();
  void Btn_CancelClick();

  AppState& app_;
  bool ChangedFlag = false;
  bool loading_ = false;   // fields are being filled: change handlers do nothing
  int wheelDelta_ = 0;     // wheel turn not yet scrolled (less than a notch)
  bool damaged_ = false;   // the file shown was not taken in: keep a copy before saving

  TitleBand* P_Title = nullptr;
  QLabel* L_WiFi2_IP1 = nullptr;
  CollapsiblePanel* CP_LoRaWAN_Server = nullptr;
  std::vector<std::pair<QWidget*, QWidget*>> serverRows_;  // caption and input
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
  QScrollArea* CPG = nullptr;
  std::array<CollapsiblePanel*, kPanelCount> panels_{};
  std::array<QWidget*, kParGenCount> fields_{};
  std::array<RowUi, kRowCount> rows_{};
  std::vector<TextBinding> texts_;
  // The values: those of the shown fields as last put into them, and those this device
  // carries without showing them.
  ParGen values_;
};

}  // namespace tq520
