/*
 * A dialog that edits the general parameter set (ParGen) in a scrolling column of collapsible
 * panels, one per section, each holding rows of captions and inputs at fixed coordinates.
 * Construction creates every control once and records three things: each parameter's widget in
 * fields_, each row's head and input in rows_, and each widget's caption and hint text ids in
 * texts_. Set_Lang fills in the texts from those ids; setValues pushes a ParGen into the controls,
 * and values() reads them back over the stored copy. Move_GroupBoxs asks the layout function which
 * rows are shown, then places and enables them. The loading_ flag keeps the change handlers quiet
 * while the program sets controls itself, and each showing of the dialog reloads the file.
 */
#include "gui/params/TFParGen.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/text/Message.hpp"
#include "core/params/Checks.hpp"
#include "core/params/Region.hpp"
#include "gui/widgets/AddressEdit.hpp"
#include "gui/widgets/AppLook.hpp"
#include "gui/widgets/DialogPlacement.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/widgets/TitleBand.hpp"
#include "gui/params/CollapsiblePanel.hpp"
#include "gui/rules/EditorSupport.hpp"

namespace tq520 {

namespace {

constexpr int kClientWidth = 460;
constexpr int kClientHeight = 700;
constexpr int kCaptionX = 14;
constexpr int kInputX = 191;
constexpr int kInputWidth = 238;
// Three pitches plus one box give the input width: 3 × 61 + 55 = 238, leaving 6 pixels between
// boxes for each dot.
constexpr int kOctetWidth = 55;
constexpr int kOctetPitch = 61;  // four boxes and three dots fill kInputWidth
constexpr int kFirstRowY = 12;
// A row numbered n has its caption top at kFirstRowY + kRowPitch × (n − 1): row 1 at 12, row 4 at
// 96.
constexpr int kRowPitch = 28;
constexpr int kInputHeight = 21;
constexpr int kCaptionHeight = 17;
constexpr int kBottomMargin = 12;

// Limits what the engineer types to a length. Text set by the program is never cut,
// so a longer value read from the file is kept as it is.
class FieldValidator final : public QValidator {
 public:
  // The validator is a child of its edit and is deleted with it.
  FieldValidator(QLineEdit* edit, int maxLength) : QValidator(edit), maxLength_(maxLength) {
    // The length before an edit: the box already holds the edited text while it asks.
    QObject::connect(edit, &QLineEdit::textChanged, this,
                     [this](const QString& text) { lastLength_ = text.size(); });
  }
  State validate(QString& input, int&) const override {
    // Only an input that is both over the limit and longer than the current text is refused. With
    // a limit of 5 and a loaded value of 8 characters, deleting one (7) passes and typing one (9)
    // is refused, so an over-long value can still be shortened.
    if (input.size() > maxLength_ && input.size() > lastLength_) return Invalid;
    return Acceptable;
  }

 private:
  // Zero until the first textChanged, so before any text is set, input up to the limit is
  // accepted.
  qsizetype lastLength_ = 0;
  int maxLength_;
};

// Both ends are included: range(778, 781) gives four values; a first above last gives an empty
// list.
std::vector<int> range(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

}  // namespace

TFParGen::TFParGen(AppState& app, QWidget* parent) : QDialog(parent), app_(app) {
  loading_ = true;  // no change handler runs while the controls are being built
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedWidth(kClientWidth);
  resize(kClientWidth, kClientHeight);
  applyWindowLook(this);
  centreAtEveryShowing(this);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);

  P_Title = new TitleBand(this);
  top->addWidget(P_Title);

  CPG = new QScrollArea(this);
  CPG->setObjectName("CPG");
  CPG->setWidgetResizable(true);
  CPG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CPG->setFrameShape(QFrame::NoFrame);
  CPG->setFocusPolicy(Qt::NoFocus);  // the keyboard goes to the headers and fields inside
  auto* group = new QWidget;
  auto* stack = new QVBoxLayout(group);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  // Each panel's toggle re-settles the group, so the scroll area takes the panel's new height.
  for (int i = 0; i < kPanelCount; ++i) {
    panels_[static_cast<std::size_t>(i)] = new CollapsiblePanel(group);
    stack->addWidget(panels_[static_cast<std::size_t>(i)]);
    connect(panels_[static_cast<std::size_t>(i)], &CollapsiblePanel::toggled, this,
            [this] { settleGroup(); });
  }
  // The stretch after the panels keeps them at the top when they are shorter than the viewport.
  stack->addStretch(1);
  CPG->setWidget(group);
  top->addWidget(CPG, 1);

  auto* buttonStrip = new QWidget(this);
  buttonStrip->setFixedHeight(40);
  auto* buttons = new QHBoxLayout(buttonStrip);
  buttons->setContentsMargins(8, 6, 8, 6);
  buttons->addStretch(1);
  Btn_OK = new QPushButton(buttonStrip);
  Btn_OK->setObjectName("Btn_OK");
  Btn_Cancel = new QPushButton(buttonStrip);
  Btn_Cancel->setObjectName("Btn_Cancel");
  // Neither button is default or auto-default, so Enter in a field presses neither OK nor Cancel.
  for (QPushButton* b : {Btn_OK, Btn_Cancel}) {
    b->setAutoDefault(false);
    b->setDefault(false);
    buttons->addWidget(b);
  }
  // Each binding names a widget with a caption text id and a hint text id, where -1 means none;
  // Set_Lang applies them.
  texts_.push_back({Btn_OK, 402, 404});
  texts_.push_back({Btn_Cancel, 403, 405});
  connect(Btn_OK, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
  connect(Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });
  top->addWidget(buttonStrip);

  // Runs after the buttons exist, since the tab chain it builds ends at OK and Cancel.
  buildPanels();

  // The dialog handles the mouse wheel anywhere over the panel group.
  CPG->viewport()->installEventFilter(this);
  // The filter reaches only children that exist now, so this must follow buildPanels.
  for (QWidget* w : CPG->widget()->findChildren<QWidget*>()) w->installEventFilter(this);
  CPG->widget()->installEventFilter(this);

  // A field reached by the keyboard is scrolled into view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // Keeps 12 pixels of room above and below the field, none sideways.
    if (now && CPG->widget()->isAncestorOf(now)) CPG->ensureWidgetVisible(now, 0, 12);
  });

  // Set_Lang runs first so its lists have items for setValues to select. With loading_ still set
  // it skips Move_GroupBoxs, which then runs once on the loaded values.
  Set_Lang();
  setValues(ParGen());
  loading_ = false;
  Move_GroupBoxs();
}

// ---- construction ---------------------------------------------------------------

QLabel* TFParGen::makeLabel(QWidget* parent, const char* name, int caption) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  texts_.push_back({l, caption, -1});
  return l;
}

QLineEdit* TFParGen::makeEdit(QWidget* parent, P p, const char* name, int hint, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return bindEdit(e, p, hint, maxLength);
}

QLineEdit* TFParGen::bindEdit(QLineEdit* e, P p, int hint, int maxLength) {
  // No cut at the line edit's own 32767 characters: a stored value is shown and saved
  // whole (what the engineer may type is limited by the validator below).
  e->setMaxLength(std::numeric_limits<int>::max());
  // A maxLength of zero or less sets no validator, so the field takes any length.
  if (maxLength > 0) e->setValidator(new FieldValidator(e, maxLength));
  // fields_ is indexed by parameter; values() and setValues find each control through it.
  fields_[static_cast<std::size_t>(p)] = e;
  if (hint >= 0) texts_.push_back({e, -1, hint});
  // Every text change, including one made by setText, reaches On_Change, which ignores it while
  // loading_ is set.
  connect(e, &QLineEdit::textChanged, this, [this, e] { On_Change(e); });
  return e;
}

QComboBox* TFParGen::makeCombo(QWidget* parent, P p, const char* name, int hint) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  fields_[static_cast<std::size_t>(p)] = c;
  if (hint >= 0) texts_.push_back({c, -1, hint});
  // The signal also fires when the program clears or refills the list, which is why Set_Lang and
  // rebuildRx2List run with loading_ set.
  connect(c, &QComboBox::currentIndexChanged, this, [this, c] { On_Change(c); });
  return c;
}

QCheckBox* TFParGen::makeCheck(QWidget* parent, P p, const char* name, int caption, int hint) {
  auto* b = new QCheckBox(parent);
  b->setObjectName(name);
  fields_[static_cast<std::size_t>(p)] = b;
  texts_.push_back({b, caption, hint});
  // Fires also on setChecked from setValues; On_Click drops it while loading_ is set.
  connect(b, &QCheckBox::toggled, this, [this, b] { On_Click(b); });
  return b;
}

// Records a row for Move_GroupBoxs; head or input may be null. checkHead marks a head that is a
// check box: it joins the tab order, is enabled and disabled with its row, and puts the input 2
// pixels above the row top instead of 3.
void TFParGen::singleRow(Row row, QWidget* head, QWidget* input, bool checkHead) {
  RowUi& r = rows_[static_cast<std::size_t>(row)];
  r.head = head;
  r.checkHead = checkHead;
  r.input = input;
}

AddressEdit* TFParGen::octetRow(Row row, QWidget* parent, QWidget* head, bool checkHead, P first,
                                const QString& prefix, int firstHint) {
  auto* edit = new AddressEdit(parent, prefix, {kOctetWidth, kOctetPitch, kInputHeight});
  // Box i is bound to parameter first + i with hint firstHint + i: the primary DNS row binds
  // Eth_Conn_Primary_DNS1 onward with hints 416 to 419.
  for (int i = 0; i < 4; ++i) bindEdit(edit->box(i), first + i, firstHint + i);
  singleRow(row, head, edit, checkHead);
  // Only address rows set this; Move_GroupBoxs places the whole AddressEdit as the row's input.
  rows_[static_cast<std::size_t>(row)].address = edit;
  return edit;
}

void TFParGen::buildPanels() {
  // Panel 1: Select Device.
  QWidget* b = panel(Panel::SelectDevice)->body();
  singleRow(Row::SelectDevice, makeLabel(b, "L_Select_Device_Device", 1036),
            makeCombo(b, P::Select_Device, "CB_Select_Device_Device", 1037));

  // Panel 2: Ethernet Connection.
  b = panel(Panel::EthernetConnection)->body();
  singleRow(Row::DeviceName, makeLabel(b, "L_EthConn_Device_Name", 407),
            makeEdit(b, P::Eth_Conn_Device_Name, "E_EthConn_Device_Name", 408, 31));
  // A check box row has the box as head and no input.
  singleRow(Row::DhcpCable,
            makeCheck(b, P::Eth_Conn_DHCP_Cable, "CB_EthConn_En_DHCP_Cable", 409, 410), nullptr,
            true);
  singleRow(Row::DhcpWiFi, makeCheck(b, P::Eth_Conn_DHCP_WiFi, "CB_EthConn_En_DHCP_WiFi", 411, 412),
            nullptr, true);
  singleRow(Row::EnableDns, makeCheck(b, P::Eth_Conn_Enable_DNS, "CB_EthConn_Enable_DNS", 413, 414),
            nullptr, true);
  octetRow(Row::PrimaryDns, b, makeLabel(b, "L_EthConn_Pri_DNS", 415), false,
           P::Eth_Conn_Primary_DNS1, "E_EthConn_Pri_DNS_IP", 416);
  octetRow(Row::SecondaryDns, b, makeLabel(b, "L_EthConn_Sec_DNS", 420), false,
           P::Eth_Conn_Secondary_DNS1, "E_EthConn_Sec_DNS_IP", 421);

  // Panel 3: LoRaWAN, gateway rows.
  b = panel(Panel::LoRaWAN)->body();
  singleRow(Row::RfBand, makeLabel(b, "L_LoRaWAN_RF_Band", 1338),
            makeCombo(b, P::LoRaWAN_RF_Band, "CB_LoRaWAN_RF_Band", 1369));
  singleRow(Row::NetworkType, makeLabel(b, "L_LoRaWAN_Network_Type", 1374),
            makeCombo(b, P::LoRaWAN_Network_Type, "CB_LoRaWAN_Network_Type", 1375));
  singleRow(Row::DiagnosticPosition, makeLabel(b, "L_LoRaWAN_Diag_Pos", 1406),
            makeEdit(b, P::LoRaWAN_Diagostic_Position, "E_LoRaWAN_Diag_Pos", 1407));
  singleRow(Row::Rx2Datarate, makeLabel(b, "L_LoRaWAN_RX2_Datarate", 1409),
            makeCombo(b, P::LoRaWAN_RX2_Datarate, "CB_LoRaWAN_RX2_Datarate", 1410));
  singleRow(Row::FrequencySubBand, makeLabel(b, "L_LoRaWAN_FreqSubBand", 1411),
            makeCombo(b, P::LoRaWAN_Frequency_Sub_Band, "CB_LoRaWAN_FreqSubBand", 1412));
  // The server group is a nested panel inside the LoRaWAN body, placed below its rows by
  // placeServerGroup.
  buildServerGroup(b);
  // The other LoRaWAN values (the mode, the end-node settings and the data rate) have no
  // control: the dialog carries them as loaded.
  for (P p : {P::LoRaWAN_RF_Band, P::LoRaWAN_Network_Type, P::LoRaWAN_Frequency_Sub_Band}) {
    auto* box = static_cast<QComboBox*>(field(p));
    for (const std::string& item : item_list(p, "")) box->addItem(qs(item));
  }

  // Panel 4: Modbus TCP Master.
  b = panel(Panel::ModbusTCPMaster)->body();
  octetRow(Row::ModbusIp, b, makeLabel(b, "L_ModbusTCPMaster_IP", 482), false,
           P::Modbus_TCP_Master_IP1, "E_ModbusTCPMaster_IP", 483);
  octetRow(Row::ModbusMask, b, makeLabel(b, "L_ModbusTCPMaster_SM", 487), false,
           P::Modbus_TCP_Master_SM1, "E_ModbusTCPMaster_SM", 488);
  octetRow(Row::ModbusGateway, b,
           makeCheck(b, P::Modbus_TCP_Master_EN_GAT, "CB_ModbusTCPMaster_En_GAT", 492, 493), true,
           P::Modbus_TCP_Master_GAT1, "E_ModbusTCPMaster_GAT", 494);
  singleRow(Row::ModbusTimeOut, makeLabel(b, "L_ModbusTCPMaster_TimeOut", 498),
            makeEdit(b, P::Modbus_TCP_Master_TimeOut, "E_ModbusTCPMaster_TimeOut", 499));
  singleRow(Row::ModbusCyclicDelay, makeLabel(b, "L_ModbusTCPMaster_CyclicDelay", 500),
            makeEdit(b, P::Modbus_TCP_Master_Cyclic, "E_ModbusTCPMaster_CyclicDelay", 501));

  // Panel 5: Wi-Fi.
  b = panel(Panel::WiFi)->body();
  singleRow(Row::WiFiType, makeLabel(b, "L_WiFi2_Type", 734),
            makeCombo(b, P::WiFi_Type, "CB_WiFi2_Type", 735));
  L_WiFi2_IP1 = makeLabel(b, "L_WiFi2_IP1", 738);
  // A caption row: head only, no input.
  singleRow(Row::WiFiSection1, L_WiFi2_IP1, nullptr);
  octetRow(Row::WiFiIp, b, makeLabel(b, "L_WiFi2_IP1_IP", 739), false, P::WiFi_IP1,
           "E_WiFi2_IP1_IP", 740);
  octetRow(Row::WiFiMask, b, makeLabel(b, "L_WiFi2_IP1_SM", 744), false, P::WiFi_SM1,
           "E_WiFi2_IP1_SM", 745);
  octetRow(Row::WiFiGateway, b, makeCheck(b, P::WiFi_EN_Gateway, "CB_WiFi2_IP1_En_GAT", 749, 750),
           true, P::WiFi_GAT1, "E_WiFi2_IP1_GAT", 751);
  // The second address block (shown only for devices with two Wi-Fi protocols).
  auto* ip2Caption = makeLabel(b, "L_WiFi2_IP2", 755);
  octetRow(Row::WiFiIp2, b, makeLabel(b, "L_WiFi2_IP2_IP", 756), false, P::WiFi_IP2_IP1,
           "E_WiFi2_IP2_IP", 757);
  octetRow(Row::WiFiMask2, b, makeLabel(b, "L_WiFi2_IP2_SM", 761), false, P::WiFi_IP2_SM1,
           "E_WiFi2_IP2_SM", 762);
  octetRow(Row::WiFiGateway2, b,
           makeCheck(b, P::WiFi_IP2_EN_Gateway, "CB_WiFi2_IP2_En_GAT", 766, 767), true,
           P::WiFi_IP2_GAT1, "E_WiFi2_IP2_GAT", 768);
  ip2Caption->hide();
  singleRow(Row::WiFiSsid, makeLabel(b, "L_WiFi2_SSID", 772),
            makeEdit(b, P::WiFi_SSID, "E_WiFi2_SSID", 773));
  singleRow(Row::WiFiSecureType, makeLabel(b, "L_WiFi2_Secure_Type", 776),
            makeCombo(b, P::WiFi_Secure_Type, "CB_WiFi2_Secure_Type", 777));
  singleRow(Row::WiFiPassword, makeLabel(b, "L_WiFi2_Password", 774),
            makeEdit(b, P::WiFi_PWD, "E_WiFi2_Password", 775));
  singleRow(Row::WiFiEnableDhcp, makeCheck(b, P::WiFi_EN_DHCP, "CB_WiFi2_En_DHCP", 782, 783),
            nullptr, true);
  octetRow(Row::WiFiDhcpFirstIp, b, makeLabel(b, "L_WiFi2_DHCP_First_IP", 784), false,
           P::WiFi_DHCP_First_IP1, "E_WiFi2_DHCP_First_IP", 785);
  octetRow(Row::WiFiDhcpMask, b, makeLabel(b, "L_WiFi2_DHCP_SM", 789), false, P::WiFi_DHCP_SM1,
           "E_WiFi2_DHCP_SM", 790);
  singleRow(Row::WiFiLeaseTime, makeLabel(b, "L_WiFi2_Lease_Time", 794),
            makeEdit(b, P::WiFi_Lease_Time, "E_WiFi2_Lease_Time", 795));
  singleRow(Row::WiFiMaxClient, makeLabel(b, "L_WiFi2_Max_Client", 796),
            makeCombo(b, P::WiFi_Max_Client, "CB_WiFi2_Max_Client", 797));
  singleRow(Row::WiFiChannel, makeLabel(b, "L_WiFi2_Channel", 798),
            makeCombo(b, P::WiFi_Channel, "CB_WiFi2_Channel", 799));
  auto* maxClient = static_cast<QComboBox*>(field(P::WiFi_Max_Client));
  // Items 1 to 10, filled once since they need no translation.
  for (int i = 1; i <= 10; ++i) maxClient->addItem(QString::number(i));

  // The dot key goes on from an address to the one below it in the same block.
  for (const auto& [from, to] :
       {std::pair{Row::PrimaryDns, Row::SecondaryDns}, {Row::ModbusIp, Row::ModbusMask},
        {Row::ModbusMask, Row::ModbusGateway}, {Row::WiFiIp, Row::WiFiMask},
        {Row::WiFiMask, Row::WiFiGateway}, {Row::WiFiIp2, Row::WiFiMask2},
        {Row::WiFiMask2, Row::WiFiGateway2}, {Row::WiFiDhcpFirstIp, Row::WiFiDhcpMask}})
    address(from)->setNext(address(to));

  // Object names follow the Panel order used by panels_.
  for (int i = 0; i < kPanelCount; ++i)
    panels_[static_cast<std::size_t>(i)]->setObjectName(
        std::array<const char*, kPanelCount>{"CP_Select_Device", "CP_Ethernet_Connection",
                                             "CP_LoRaWAN", "CP_Modbus_TCP_Master",
                                             "CP_WiFi2"}[static_cast<std::size_t>(i)]);
  // Tab order follows the panels, top to bottom: each panel's header, then its fields,
  // then OK and Cancel.
  QWidget* previous = nullptr;
  // Each call links the previous widget to w, so the calls build one chain in their order.
  const auto chain = [this, &previous](QWidget* w) {
    if (previous) setTabOrder(previous, w);
    previous = w;
  };
  // rows_ is scanned once per panel, and a row belongs to the panel whose body holds its head or
  // input. Plain label heads never join the chain; only check box heads do.
  for (CollapsiblePanel* panel : panels_) {
    chain(panel->header());
    for (const RowUi& r : rows_) {
      QWidget* any = r.head ? r.head : r.input;
      if (!any || !panel->body()->isAncestorOf(any)) continue;
      if (r.head && r.checkHead) chain(r.head);
      if (r.address) {
        for (QLineEdit* box : r.address->boxes()) chain(box);
      } else if (r.input) {
        chain(r.input);
      }
    }
    // serverRows_ is not part of rows_, so the server group's header and edits are chained here,
    // after the LoRaWAN rows.
    if (panel == this->panel(Panel::LoRaWAN)) {
      chain(CP_LoRaWAN_Server->header());
      for (const auto& row : serverRows_) chain(row.second);
    }
  }
  chain(Btn_OK);
  chain(Btn_Cancel);
}

// Builds the nested server group with four rows that are always shown, so they are placed once
// here rather than by Move_GroupBoxs.
void TFParGen::buildServerGroup(QWidget* lorawanBody) {
  CP_LoRaWAN_Server = new CollapsiblePanel(lorawanBody);
  CP_LoRaWAN_Server->setObjectName("CP_LoRaWAN_Server");
  CP_LoRaWAN_Server->setExpanded(false);  // the panel first looks as it always did
  // Opening or closing the group changes the LoRaWAN body height, so the whole layout is redone.
  connect(CP_LoRaWAN_Server, &CollapsiblePanel::toggled, this, [this] { Move_GroupBoxs(); });
  QWidget* b = CP_LoRaWAN_Server->body();
  serverRows_ = {
      {makeLabel(b, "L_LoRaWAN_Server_Address", 3706),
       makeEdit(b, P::LoRaWAN_Server_Address, "E_LoRaWAN_Server_Address", 3710, 253)},
      {makeLabel(b, "L_LoRaWAN_Server_Port_Up", 3707),
       makeEdit(b, P::LoRaWAN_Server_Port_Up, "E_LoRaWAN_Server_Port_Up", 3711, 5)},
      {makeLabel(b, "L_LoRaWAN_Server_Port_Down", 3708),
       makeEdit(b, P::LoRaWAN_Server_Port_Down, "E_LoRaWAN_Server_Port_Down", 3712, 5)},
      {makeLabel(b, "L_LoRaWAN_KeepAlive_Interval", 3709),
       makeEdit(b, P::LoRaWAN_KeepAlive_Interval, "E_LoRaWAN_KeepAlive_Interval", 3713, 4)},
  };
  for (std::size_t i = 0; i < serverRows_.size(); ++i) {
    // Row i's caption sits at 12 + 28 × i and its edit 3 pixels higher.
    const int y = kFirstRowY + kRowPitch * static_cast<int>(i);
    serverRows_[i].first->setGeometry(kCaptionX, y, kInputX - kCaptionX - 4, kCaptionHeight);
    serverRows_[i].second->setGeometry(kInputX, y - 3, kInputWidth, kInputHeight);
  }
  // The bottom of the last edit plus the margin: 12 + 28 × 3 − 3 + 21 + 12 = 126.
  CP_LoRaWAN_Server->setBodyHeight(kFirstRowY + kRowPitch * static_cast<int>(serverRows_.size() - 1) -
                                   3 + kInputHeight + kBottomMargin);
}

int TFParGen::placeServerGroup(int top) {
  // Uses the panel's own fixed height, 24 closed or 150 open, so its expanded state must be
  // current before this call.
  CP_LoRaWAN_Server->setGeometry(0, top, kClientWidth - 20, CP_LoRaWAN_Server->height());
  return top + CP_LoRaWAN_Server->height();
}

void TFParGen::fillTextItems(QComboBox* box, const std::vector<int>& indices) {
  box->clear();
  for (int i : indices) box->addItem(qs(app_.text(i)));
}

// ---- texts ------------------------------------------------------------------------

void TFParGen::Set_Lang() {
  // Saving and restoring loading_ lets this run inside construction without ending the quiet
  // period early.
  const bool wasLoading = loading_;
  loading_ = true;
  setWindowTitle(qs(app_.text(400)));
  P_Title->setDescription(qs(app_.text(401)));
  for (const TextBinding& t : texts_) {
    if (t.caption >= 0) {
      const QString caption = qs(app_.text(t.caption));
      if (auto* l = qobject_cast<QLabel*>(t.widget)) l->setText(caption);
      else if (auto* b = qobject_cast<QAbstractButton*>(t.widget)) b->setText(caption);
    }
    if (t.hint >= 0) t.widget->setToolTip(qs(app_.text(t.hint)));
  }
  const std::array<int, kPanelCount> titles = {1035, 406, 1337, 481, 733};
  // Titles take their panel's number: the fourth reads "4. " followed by text 481.
  for (int i = 0; i < kPanelCount; ++i)
    panels_[static_cast<std::size_t>(i)]->setTitle(
        QString::number(i + 1) + ". " + qs(app_.text(titles[static_cast<std::size_t>(i)])));
  CP_LoRaWAN_Server->setTitle(qs(app_.text(3705)));

  // The connection list keeps its selection; the three Wi-Fi lists start again at
  // their first item.
  auto* device = static_cast<QComboBox*>(field(P::Select_Device));
  // On the first call the list is empty and its index is −1, so 0 is restored.
  const int selected = std::max(device->currentIndex(), 0);
  fillTextItems(device, {1346, 1347});
  device->setCurrentIndex(selected);
  fillTextItems(static_cast<QComboBox*>(field(P::WiFi_Type)), {736, 737});
  fillTextItems(static_cast<QComboBox*>(field(P::WiFi_Secure_Type)), range(778, 781));
  fillTextItems(static_cast<QComboBox*>(field(P::WiFi_Channel)), range(800, 811));
  for (P p : {P::WiFi_Type, P::WiFi_Secure_Type, P::WiFi_Channel})
    static_cast<QComboBox*>(field(p))->setCurrentIndex(0);
  loading_ = wasLoading;
  // Refilled lists may change which rows apply, so the layout is redone unless values are still
  // loading.
  if (!loading_) Move_GroupBoxs();
}

// ---- values -------------------------------------------------------------------------

namespace {

// The position of an Item field's value in its list (-1: nothing selected).
int item_position(const QComboBox* box, const std::string& value) {
  // An empty value selects nothing, and a value not in the list also gives −1 from findText.
  // Matching is exact and case-sensitive.
  return value.empty() ? -1
                       : box->findText(qs(value), Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

}  // namespace

void TFParGen::rebuildRx2List() {
  // The items come from values_, not from the band control, so callers update values_ first.
  auto* rx2 = static_cast<QComboBox*>(field(P::LoRaWAN_RX2_Datarate));
  rx2->clear();
  for (const std::string& item : rx2_items(values_[P::LoRaWAN_RF_Band])) rx2->addItem(qs(item));
  // The stored rate is put back if the new list has it; otherwise nothing is selected.
  rx2->setCurrentIndex(item_position(rx2, values_[P::LoRaWAN_RX2_Datarate]));
}

void TFParGen::setValues(const ParGen& v) {
  const bool wasLoading = loading_;
  loading_ = true;
  // The stored copy is the base of values(): parameters with no control come back from it
  // unchanged.
  values_ = v;
  // The band first: its RX2 list is rebuilt before the rate is put back.
  auto* band = static_cast<QComboBox*>(field(P::LoRaWAN_RF_Band));
  band->setCurrentIndex(item_position(band, v[P::LoRaWAN_RF_Band]));
  rebuildRx2List();
  for (int i = 0; i < kParGenCount; ++i) {
    const P p = static_cast<P>(i);
    QWidget* w = field(p);
    // Band and RX2 were set above; a parameter with no control is skipped.
    if (!w || p == P::LoRaWAN_RF_Band || p == P::LoRaWAN_RX2_Datarate) continue;
    switch (field_def(p).encoding) {
      case Encoding::Index: static_cast<QComboBox*>(w)->setCurrentIndex(v.index(p)); break;
      case Encoding::Item: static_cast<QComboBox*>(w)->setCurrentIndex(item_position(static_cast<QComboBox*>(w), v[p])); break;
      case Encoding::Flag:
      case Encoding::NFlag: static_cast<QCheckBox*>(w)->setChecked(v.flag(p)); break;
      case Encoding::Text:
      case Encoding::Hex: static_cast<QLineEdit*>(w)->setText(qs(v[p])); break;
      // Mode parameters have no control here.
      case Encoding::Mode: break;
    }
  }
  loading_ = wasLoading;
}

ParGen TFParGen::values() const {
  ParGen v = values_;
  for (int i = 0; i < kParGenCount; ++i) {
    const P p = static_cast<P>(i);
    QWidget* w = field(p);
    // A value the dialog carries without showing it goes back as it was read.
    if (!w || kept_as_read(p)) continue;
    switch (field_def(p).encoding) {
      case Encoding::Index:
        v[p] = std::to_string(static_cast<QComboBox*>(w)->currentIndex());
        break;
      case Encoding::Item: {
        auto* box = static_cast<QComboBox*>(w);
        // Nothing selected gives an empty string, the same value item_position reads as no
        // selection.
        v[p] = box->currentIndex() >= 0 ? ss(box->currentText()) : std::string();
        break;
      }
      case Encoding::Flag:
      case Encoding::NFlag: v.setFlag(p, static_cast<QCheckBox*>(w)->isChecked()); break;
      case Encoding::Text:
      case Encoding::Hex: {
        // A text the engineer left as it was shown keeps its bytes, even those that are
        // no UTF-8 and would come back from the box as U+FFFD.
        const QString shown = static_cast<QLineEdit*>(w)->text();
        // Comparing with the stored value as shown, not with the box's original bytes, is what
        // lets an untouched text skip the round trip.
        if (shown != qs(values_[p])) v[p] = ss(shown);
        break;
      }
      case Encoding::Mode: break;
    }
  }
  return v;
}

void TFParGen::Load_ParGen() {
  const ParGenLoad r = load_par_gen(app_.files.parGen());
  // A file that could not be read, or whose contents were not taken because something
  // precedes its root, is copied aside before the first save replaces it.
  damaged_ = (!r.ok && !r.missing) || r.rootNotFirst;
  setValues(r.values);  // the defaults when the file is missing or damaged
  // Reset after filling the controls, so the values just read count as unedited.
  ChangedFlag = false;
  // setValues does not lay out, so rows are shown for the loaded values here.
  Move_GroupBoxs();
  // Reported after the dialog holds the values, so the engineer sees them behind the message.
  if (!r.ok && !r.missing) messageBoxes().error(this, damaged_file_message(app_.texts, r.error, app_.files.parGen()));
}

// ---- layout -------------------------------------------------------------------------

void TFParGen::Move_GroupBoxs() {
  // The layout is worked out from what the controls hold now, not from the last loaded values.
  const PanelLayout layout = tq520::Move_GroupBoxs(values());
  std::array<int, kPanelCount> bottom{};
  for (int i = 0; i < kRowCount; ++i) {
    const Row row = static_cast<Row>(i);
    RowUi& r = rows_[static_cast<std::size_t>(i)];
    // Row number 0 hides the row; a shown row n sits at kFirstRowY + kRowPitch × (n − 1).
    const int n = layout.rowNumber(row);
    const bool shown = n > 0;
    const int y = kFirstRowY + kRowPitch * (n - 1);
    if (r.head) r.head->setVisible(shown);
    if (r.input) r.input->setVisible(shown);
    if (!shown) continue;
    // Each panel's bottom is the lowest shown caption or input in it; a panel with no shown row
    // keeps 0.
    int& panelBottom = bottom[static_cast<std::size_t>(panel_of(row))];
    if (r.head) {
      // A head with an input stops before the input column (191 − 14 − 4 = 173); a lone head spans
      // 460 − 28 − 20 = 412.
      const int width = r.input ? kInputX - kCaptionX - 4 : kClientWidth - 2 * kCaptionX - 20;
      r.head->setGeometry(kCaptionX, y, width, kCaptionHeight);
      panelBottom = std::max(panelBottom, y + kCaptionHeight);
    }
    // A row at y = 40 puts a text input at 37 to 58, so the panel bottom becomes at least 58.
    const int inputY = y - (r.checkHead ? 2 : 3);
    if (r.input) {
      r.input->setGeometry(kInputX, inputY, kInputWidth, kInputHeight);
      panelBottom = std::max(panelBottom, inputY + kInputHeight);
    }
  }
  // The network server group closes the LoRaWAN panel.
  int& lorawanBottom = bottom[static_cast<std::size_t>(Panel::LoRaWAN)];
  // The group starts 6 pixels under the last LoRaWAN row: a bottom of 130 puts it at 136, and
  // closed (24) it ends at 160, giving a body of 172.
  lorawanBottom = placeServerGroup(lorawanBottom + kBottomMargin / 2);
  for (int i = 0; i < kPanelCount; ++i)
    panels_[static_cast<std::size_t>(i)]->setBodyHeight(bottom[static_cast<std::size_t>(i)] +
                                                         kBottomMargin);

  field(P::Eth_Conn_DHCP_WiFi)->setEnabled(layout.dhcpWiFiEnabled);
  for (Row row : {Row::ModbusIp, Row::ModbusMask, Row::ModbusGateway}) {
    const RowUi& r = rows_[static_cast<std::size_t>(row)];
    // A plain caption stays enabled; only a check box head follows its row.
    if (r.checkHead) r.head->setEnabled(layout.modbusAddressEnabled);
    r.input->setEnabled(layout.modbusAddressEnabled);
  }
  for (Row row : {Row::WiFiIp, Row::WiFiMask, Row::WiFiGateway, Row::WiFiIp2, Row::WiFiMask2,
                  Row::WiFiGateway2}) {
    const RowUi& r = rows_[static_cast<std::size_t>(row)];
    if (r.checkHead) r.head->setEnabled(layout.wifiAddressEnabled);
    r.input->setEnabled(layout.wifiAddressEnabled);
  }
  CollapsiblePanel* wifi = panel(Panel::WiFi);
  // The Wi-Fi panel is closed and disabled together, so its header cannot reopen it while the
  // layout says closed.
  wifi->setExpanded(layout.wifiPanelOpen);
  wifi->setEnabled(layout.wifiPanelOpen);
  // Panel heights have changed, so the scroll area is told last.
  settleGroup();
}

void TFParGen::settleGroup() {
  QWidget* group = CPG->widget();
  // Applies the new panel heights now rather than on a later event.
  group->layout()->activate();
  QEvent request(QEvent::LayoutRequest);  // the scroll area fits the group to its new size
  QCoreApplication::sendEvent(CPG, &request);
}

// ---- events -------------------------------------------------------------------------

void TFParGen::On_Change(QWidget* changed) {
  // Changes the program makes while loading_ is set neither mark the dialog edited nor redo the
  // layout.
  if (loading_) return;
  ChangedFlag = true;
  if (changed == field(P::LoRaWAN_RF_Band)) {
    // The layout is redone with the new band before values_ is refreshed.
    Move_GroupBoxs();
    // The new band's lists: data rate and RX2 take their first items.
    values_ = values();
    // values_ now holds the new band, which rebuildRx2List reads; Change_LoRaWAN_DataRate is given
    // values_ before the list is rebuilt.
    Change_LoRaWAN_DataRate(values_);
    loading_ = true;  // the rebuilt list is no edit of its own
    rebuildRx2List();
    loading_ = false;
  } else if (changed == field(P::Select_Device) || changed == field(P::WiFi_Type) ||
             changed == field(P::WiFi_Secure_Type)) {
    // These lists decide which rows and panels are shown.
    Move_GroupBoxs();
  }
}

void TFParGen::On_Click(QWidget* clicked) {
  if (loading_) return;
  // Any check box marks an edit; only the three DHCP boxes change the layout.
  ChangedFlag = true;
  if (clicked == field(P::Eth_Conn_DHCP_Cable) || clicked == field(P::Eth_Conn_DHCP_WiFi) ||
      clicked == field(P::WiFi_EN_DHCP))
    Move_GroupBoxs();
}

void TFParGen::Btn_OKClick() {
  // The values are read once, and the same copy is checked and saved.
  const ParGen v = values();
  if (const auto failure = Controllo_Dati(v)) {
    // A value of the network server group is shown where it can be corrected: the group
    // opens with the field current.
    const std::pair<int, P> serverFields[] = {
        {kServerAddressMessage, P::LoRaWAN_Server_Address},
        {kServerPortUpMessage, P::LoRaWAN_Server_Port_Up},
        {kServerPortDownMessage, P::LoRaWAN_Server_Port_Down},
        {kKeepAliveMessage, P::LoRaWAN_KeepAlive_Interval}};
    for (const auto& [message, p] : serverFields) {
      // Only a failure that names a server field is handled here; any other just shows its
      // message.
      if (failure->index != message) continue;
      if (!CP_LoRaWAN_Server->isExpanded()) {
        // setExpanded emits no toggled, so the layout is redone here by hand.
        CP_LoRaWAN_Server->setExpanded(true);
        Move_GroupBoxs();
      }
      // Focusing the field lets the focusChanged handler scroll it into view.
      field(p)->setFocus(Qt::OtherFocusReason);
    }
    messageBoxes().error(this, qs(format_message(app_.texts, *failure)));
    return;
  }
  const std::filesystem::path file = app_.files.parGen();
  // damaged_ is passed along with the file, so a file read as damaged is copied aside before being
  // replaced.
  save_and_accept(this, file, damaged_,
                  [&](std::string* error) { return save_par_gen(v, file, error); });
}

void TFParGen::Btn_CancelClick() {
  // The answer depends on ChangedFlag; a refusal keeps the dialog open.
  if (!may_drop_edits(this, app_.texts, ChangedFlag)) return;
  reject();
}

void TFParGen::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show from the window system, such as restoring a minimized window, keeps the edits; only a
  // show the program asks for reloads.
  if (event->spontaneous()) return;
  CP_LoRaWAN_Server->setExpanded(false);  // every showing starts with the group closed
  // Loading redoes the layout, which then places the group closed.
  Load_ParGen();
  // The keyboard starts at the first field, with the group scrolled to the top.
  CPG->verticalScrollBar()->setValue(0);
  field(P::Select_Device)->setFocus(Qt::OtherFocusReason);
}

void TFParGen::closeEvent(QCloseEvent* event) {
  // The title bar's close box goes the way of the Cancel button: edits are not dropped
  // unasked.
  if (!may_drop_edits(this, app_.texts, ChangedFlag)) {
    // Ignoring the event keeps the window open.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TFParGen::keyPressEvent(QKeyEvent* event) {
  // Escape goes the way of the Cancel button, so edits are not dropped unasked.
  if (event->key() == Qt::Key_Escape) {
    // QDialog would reject at once on Escape; going through Cancel asks first.
    Btn_CancelClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    // Over the panel group the wheel scrolls the group, whatever control is below: the
    // system's number of lines per notch (a notch is 120). Parts of a notch, as fine
    // wheels and touchpads send them, add up; a sideways tilt scrolls nothing.
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // With 40 per event from a fine wheel, the third event makes one notch and leaves 0; −50
    // truncates to no notch and is kept.
    wheelDelta_ += wheel->angleDelta().y();
    const int notches = wheelDelta_ / 120;
    wheelDelta_ -= notches * 120;
    const int lines = std::max(QApplication::wheelScrollLines(), 0);
    QScrollBar* bar = CPG->verticalScrollBar();
    // Positive notches scroll up by single steps, negative ones down; with 3 lines per notch, −120
    // makes three steps down.
    for (int i = 0; i < lines * std::abs(notches); ++i)
      bar->triggerAction(notches > 0 ? QAbstractSlider::SliderSingleStepSub
                                     : QAbstractSlider::SliderSingleStepAdd);
    // The event is consumed, so a combo box under the pointer does not change its value.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tq520
