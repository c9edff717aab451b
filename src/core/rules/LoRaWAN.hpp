#pragma once
// LoRaWAN end devices and their uplink and downlink rules as the LoRaWAN dialog keeps
// them: the records, the fixed item lists of the device table and the OK check.
//
// Every value is kept as the text the user typed (hexadecimal texts are neither
// converted nor padded); only the check reads them as numbers or hexadecimal digits.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "core/text/Message.hpp"

namespace pugi {
class xml_document;
}

namespace tq520 {

// ---- Rules ---------------------------------------------------------------------------

enum class RuleFlag { Enable, HexTest, OnChange, OnCMD, OnTimer };
inline constexpr std::size_t kRuleFlagCount = 5;

enum class RuleText { Port, StartTest, LenTest, ValueTest, StartBit, NumBits, Time, PosBit, Mnemonic };
inline constexpr std::size_t kRuleTextCount = 9;

// One rule; one class serves both kinds, each kind using its own fields. A new rule is
// enabled with every text empty and every other flag off.
class TRuleLoRa {
 public:
  bool flag(RuleFlag f) const { return flags_[static_cast<std::size_t>(f)]; }
  void setFlag(RuleFlag f, bool on) { flags_[static_cast<std::size_t>(f)] = on; }
  const std::string& text(RuleText t) const { return texts_[static_cast<std::size_t>(t)]; }
  void setText(RuleText t, std::string v) { texts_[static_cast<std::size_t>(t)] = std::move(v); }

  bool Enable() const { return flag(RuleFlag::Enable); }
  bool HexTest() const { return flag(RuleFlag::HexTest); }
  bool OnChange() const { return flag(RuleFlag::OnChange); }
  bool OnCMD() const { return flag(RuleFlag::OnCMD); }
  bool OnTimer() const { return flag(RuleFlag::OnTimer); }
  const std::string& Port() const { return text(RuleText::Port); }
  const std::string& StartTest() const { return text(RuleText::StartTest); }
  const std::string& LenTest() const { return text(RuleText::LenTest); }
  const std::string& ValueTest() const { return text(RuleText::ValueTest); }
  const std::string& StartBit() const { return text(RuleText::StartBit); }
  const std::string& NumBits() const { return text(RuleText::NumBits); }
  const std::string& Time() const { return text(RuleText::Time); }
  const std::string& PosBit() const { return text(RuleText::PosBit); }
  const std::string& Mnemonic() const { return text(RuleText::Mnemonic); }

  bool operator==(const TRuleLoRa&) const = default;

 private:
  std::array<bool, kRuleFlagCount> flags_{true, false, false, false, false};
  std::array<std::string, kRuleTextCount> texts_{};
};

// A field of a rule as one column of a rule table and one attribute of a rule element:
// the table columns 1 to 10 and the attributes of the file stand in the same order.
struct RuleColumn {
  const char* attribute;
  bool isFlag;
  int field;  // RuleFlag or RuleText, after isFlag
  bool optional;  // may be missing from a rule element of the file
};

inline constexpr std::size_t kRuleColumnCount = 10;
using RuleColumns = std::array<RuleColumn, kRuleColumnCount>;

inline constexpr RuleColumns kUplinkColumns{{
    {"Enable", true, static_cast<int>(RuleFlag::Enable), false},
    {"Port", false, static_cast<int>(RuleText::Port), false},
    {"StartTest", false, static_cast<int>(RuleText::StartTest), true},
    {"LenTest", false, static_cast<int>(RuleText::LenTest), true},
    {"HexTest", true, static_cast<int>(RuleFlag::HexTest), true},
    {"ValueTest", false, static_cast<int>(RuleText::ValueTest), true},
    {"StartBit", false, static_cast<int>(RuleText::StartBit), false},
    {"NumberBits", false, static_cast<int>(RuleText::NumBits), false},
    {"PositionBit", false, static_cast<int>(RuleText::PosBit), false},
    {"Mnemonic", false, static_cast<int>(RuleText::Mnemonic), false},
}};

inline constexpr RuleColumns kDownlinkColumns{{
    {"Enable", true, static_cast<int>(RuleFlag::Enable), false},
    {"Port", false, static_cast<int>(RuleText::Port), false},
    {"StartBit", false, static_cast<int>(RuleText::StartBit), false},
    {"NumberBits", false, static_cast<int>(RuleText::NumBits), false},
    {"OnChange", true, static_cast<int>(RuleFlag::OnChange), false},
    {"OnCommand", true, static_cast<int>(RuleFlag::OnCMD), false},
    {"OnTimer", true, static_cast<int>(RuleFlag::OnTimer), false},
    {"Time", false, static_cast<int>(RuleText::Time), false},
    {"PositionBit", false, static_cast<int>(RuleText::PosBit), false},
    {"Mnemonic", false, static_cast<int>(RuleText::Mnemonic), false},
}};

enum class RuleKind { Uplink, Downlink };
const RuleColumns& rule_columns(RuleKind kind);
// The attribute names of rule_columns(kind), in their order.
const std::array<const char*, kRuleColumnCount>& rule_attributes(RuleKind kind);

// The attribute name of a field of a rule of the kind.
const char* rule_attribute(RuleKind kind, RuleText field);
const char* rule_attribute(RuleKind kind, RuleFlag field);

// A cell of a rule table as the rule holds it: flags as "Y"/"N", texts unchanged.
std::string rule_cell(const TRuleLoRa& rule, const RuleColumn& column);
// Takes a cell over: a flag is on when the text, trimmed and upper-cased, is "Y".
void set_rule_cell(TRuleLoRa& rule, const RuleColumn& column, std::string_view text);

// Capacity of each of a device's two rule lists.
inline constexpr std::size_t kMaxRulesPerKind = 1024;

// ---- Devices -------------------------------------------------------------------------

// The text fields of a device in the order of the device table's columns 2 to 13.
enum class DeviceText {
  DeviceEUI, JoinEUI, DeviceName, ActMethod, NetSessKey, AppSessKey, AppKey, DevAdd,
  ClassLoRa, DiagTimeOut, RX2Datarate, Mnemonic
};
inline constexpr std::size_t kDeviceTextCount = 12;

// Attribute names of a device element: Enable, then the text fields in their order.
inline constexpr std::array<const char*, kDeviceTextCount + 1> kDeviceAttributes{
    "Enable", "DeviceEUI", "JoinEUI", "DeviceName", "ActivationMethod", "NetworkSessionKey",
    "ApplicationSessionKey", "ApplicationKey", "DeviceAddress", "Class", "DiagTimeOut",
    "RX2_Datarate", "Mnemonic"};
inline constexpr const char* device_attribute(DeviceText t) {
  return kDeviceAttributes[static_cast<std::size_t>(t) + 1];
}
inline constexpr const char* kDeviceEnableAttribute = kDeviceAttributes[0];
// Whether a device attribute (same order) may be missing from a device element.
inline constexpr std::array<bool, kDeviceTextCount + 1> kDeviceAttributeOptional{
    false, false, false, false, false, false, false, false, false, true, true, true, false};

// One end device with its two rule lists, which it owns. A new device is enabled, with
// every text empty and no rules.
class TDeviceLoRa {
 public:
  bool Enable() const { return enable_; }
  void setEnable(bool on) { enable_ = on; }
  const std::string& text(DeviceText t) const { return texts_[static_cast<std::size_t>(t)]; }
  void setText(DeviceText t, std::string v) { texts_[static_cast<std::size_t>(t)] = std::move(v); }

  const std::string& DeviceEUI() const { return text(DeviceText::DeviceEUI); }
  const std::string& JoinEUI() const { return text(DeviceText::JoinEUI); }
  const std::string& DeviceName() const { return text(DeviceText::DeviceName); }
  const std::string& ActMethod() const { return text(DeviceText::ActMethod); }
  const std::string& NetSessKey() const { return text(DeviceText::NetSessKey); }
  const std::string& AppSessKey() const { return text(DeviceText::AppSessKey); }
  const std::string& AppKey() const { return text(DeviceText::AppKey); }
  const std::string& DevAdd() const { return text(DeviceText::DevAdd); }
  const std::string& ClassLoRa() const { return text(DeviceText::ClassLoRa); }
  const std::string& DiagTimeOut() const { return text(DeviceText::DiagTimeOut); }
  const std::string& RX2Datarate() const { return text(DeviceText::RX2Datarate); }
  const std::string& Mnemonic() const { return text(DeviceText::Mnemonic); }

  std::vector<TRuleLoRa>& UpLinkRules() { return up_; }
  const std::vector<TRuleLoRa>& UpLinkRules() const { return up_; }
  std::vector<TRuleLoRa>& DownLinkRules() { return down_; }
  const std::vector<TRuleLoRa>& DownLinkRules() const { return down_; }
  std::vector<TRuleLoRa>& rules(RuleKind k) { return k == RuleKind::Uplink ? up_ : down_; }
  const std::vector<TRuleLoRa>& rules(RuleKind k) const {
    return k == RuleKind::Uplink ? up_ : down_;
  }

  // A record whose Device EUI is not empty after trimming (see device_content for what
  // the checks and the writer skip).
  bool isDevice() const;

  bool operator==(const TDeviceLoRa&) const = default;

 private:
  bool enable_ = true;
  std::array<std::string, kDeviceTextCount> texts_{};
  std::vector<TRuleLoRa> up_;
  std::vector<TRuleLoRa> down_;
};

inline constexpr int kDeviceCount = 1000;

// The 1000 device records, record n (1-based) belonging to row n of the device table.
// Row operations move whole records with their rules; they never copy them.
class DeviceList {
 public:
  DeviceList() = default;
  DeviceList(const DeviceList& other);
  DeviceList& operator=(const DeviceList& other);
  DeviceList(DeviceList&& other) noexcept;
  DeviceList& operator=(DeviceList&& other) noexcept;
  ~DeviceList() = default;

  // row: 1 to 1000. Writable access makes the records up to the row.
  TDeviceLoRa& operator[](int row) {
    if (row > rows_) make_records(row);
    return slot(row);
  }
  const TDeviceLoRa& operator[](int row) const { return row <= rows_ ? slot(row) : new_device(); }
  static constexpr int size() { return kDeviceCount; }
  // Rows 1 .. recordedRows() hold records; every row after them reads as a new device.
  int recordedRows() const { return rows_; }

  // Every record becomes a new device; no device elements are kept.
  void reset();

  // End-node mode: the device elements after the first as the file held them (the
  // children of the document's first element), which the writer puts back unchanged
  // after record 1, the only device the editor shows. Null when none are kept. Copies
  // of the list share the kept elements, which are never changed.
  const std::shared_ptr<const pugi::xml_document>& keptElements() const { return kept_; }
  void keepElements(std::shared_ptr<const pugi::xml_document> doc) { kept_ = std::move(doc); }
  // Removes the record of the row with its rules; the records below move up one row and
  // the last row receives a new device.
  void deleteRecord(int row);
  // The record of the last row is removed with its rules; the records from the row down
  // move down one row and the row receives a new device.
  void insertRecord(int row);

 private:
  // Only records reached through writable access are made; the rest read as new devices.
  // Records live in blocks of kBlockRows, made as the rows reach them and never moved,
  // so a record stays in place when others are made; a list of a few devices is made,
  // copied and reset in a few steps and holds the memory of a few. Every slot of a block
  // past the made records holds a new device.
  static constexpr int kBlockRows = 40;
  static const TDeviceLoRa& new_device();
  void make_records(int row);
  void make_blocks(int rows);
  TDeviceLoRa& slot(int row) {
    return blocks_[static_cast<std::size_t>((row - 1) / kBlockRows)][static_cast<std::size_t>((row - 1) % kBlockRows)];
  }
  const TDeviceLoRa& slot(int row) const {
    return blocks_[static_cast<std::size_t>((row - 1) / kBlockRows)][static_cast<std::size_t>((row - 1) % kBlockRows)];
  }

  std::vector<std::unique_ptr<TDeviceLoRa[]>> blocks_;
  int rows_ = 0;  // records made: rows 1 .. rows_
  std::shared_ptr<const pugi::xml_document> kept_;
};

// ---- Fixed item lists of the device table -------------------------------------------

inline constexpr const char* kActMethodABP = "Activation by Personalization [ABP]";
inline constexpr const char* kActMethodOTAA = "Over-the-Air Activation [OTAA]";

const std::vector<std::string>& Act_Meth_SL();
const std::vector<std::string>& Class_SL();
// The RX2 data-rate items of a band with an empty item at the end: the 500 kHz list for
// exactly "US915", the 125/250 kHz list for any other text.
std::vector<std::string> RX2_SL(std::string_view band);

// The method as the compiler reads it: OTAA when the text, trimmed and upper-cased, is
// the OTAA item; any other text is ABP. The key checks and the key cells' editability
// follow the same reading.
bool is_otaa(std::string_view method);

// Which key cells of a device row are read-only for its Activation Method cell: the two
// session keys for OTAA, the Application Key for any other non-empty method; none while
// no method is chosen.
struct KeyEditability {
  bool netSessKeyReadOnly = false;
  bool appSessKeyReadOnly = false;
  bool appKeyReadOnly = false;
};
KeyEditability key_editability(std::string_view method);

// ---- Checks --------------------------------------------------------------------------

// 0 when the text, trimmed and upper-cased, is n hexadecimal digits; 1 when its length
// (in characters) is not n; 2 when the length is right but a character is not a digit.
int CheckStringHex(std::string_view text, long long n);

enum class LoRaWANGrid { Devices = 0, Uplink = 1, Downlink = 2 };

// A failed check: the message and the cell it is about (the device's row in the device
// table, and for a rule its table and row).
struct LoRaWANCheckFailure {
  Message message;
  LoRaWANGrid grid = LoRaWANGrid::Devices;
  int device = 0;  // device row, 1-based
  int row = 0;     // row in `grid`: the device row or the rule's position
  int column = 0;  // column in `grid`
  // A warning (a repeated Device EUI) is listed by the full check but stops no save and
  // is no failure of the OK check.
  bool warning = false;
};

// The checks of one device record (its fields, not its rules); d is its row.
std::optional<LoRaWANCheckFailure> check_device(const TDeviceLoRa& device, int d);
// The checks of one rule; rules that are not enabled pass.
std::optional<LoRaWANCheckFailure> check_uplink_rule(const TRuleLoRa& rule, int d, int u);
std::optional<LoRaWANCheckFailure> check_downlink_rule(const TRuleLoRa& rule, int d, int u);

// The OK check: every record as the writer will save it, in row order, its fields then
// its uplink then its downlink rules. An empty record or rule (device_content,
// rule_content) is passed by; one that holds data without its key fails (texts 3004,
// 3002, 3003), enabled or not. In end-node mode the node's identity and keys come from
// the parameter file, so only rules are checked: those of record 1, and those of every
// other device element the file held (the compiler takes them all; they are judged as
// the file holds them, see check_lorawan_rows).
std::optional<LoRaWANCheckFailure> Check_Data(const DeviceList& devices, bool gatewayMode);
// The same walk, listing the first failure of every device and every rule ("check all"),
// with a warning (text 3005) after each device whose Device EUI, trimmed and upper-cased,
// repeats an earlier device's, and one (text 3665) when its Device Address does. Its first entry that is no warning is what Check_Data
// answers.
std::vector<LoRaWANCheckFailure> Check_Data_All(const DeviceList& devices, bool gatewayMode);
// The check of the records as loaded from a file holding fileDevices device elements:
// the walk of Check_Data_All over exactly what the compiler reads, so an empty rule that
// is enabled fails as missing its key, and so does an empty device element that is
// enabled in gateway mode (the compiler would take them).
std::vector<LoRaWANCheckFailure> check_lorawan_rows(const DeviceList& devices, bool gatewayMode,
                                                    int fileDevices);

}  // namespace tq520
