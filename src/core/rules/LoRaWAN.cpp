/*
 * Holds the LoRaWAN device records and their uplink and downlink rules: the column tables that map
 * grid columns to rule fields, a device list stored in blocks made on demand, the item lists of
 * the editors, and the checks of the data. Every check goes through walk_checks, which visits
 * devices and then their uplink and downlink rules in order, sorts each row with the ListEnd
 * content functions, and hands failures and repeated-EUI or repeated-address warnings to a
 * callback. Check_Data stops at the first one, while Check_Data_All and check_lorawan_rows collect
 * all of them, judging the records as the editor holds them or as a file holds them. DeviceList
 * counts the records it has made in rows_, and new_device is one shared default record.
 */
#include "core/rules/LoRaWAN.hpp"

#include <utility>

#include <algorithm>
#include <functional>
#include <cstdint>
#include <limits>

#include <map>

#include "core/params/Region.hpp"
#include "core/rules/DataMemory.hpp"
#include "core/rules/ListEnd.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520 {

// ---- Rules ---------------------------------------------------------------------------

const RuleColumns& rule_columns(RuleKind kind) {
  return kind == RuleKind::Uplink ? kUplinkColumns : kDownlinkColumns;
}

// Built once on first use: index 0 holds the uplink attributes and index 1 the downlink ones,
// column for column.
const std::array<const char*, kRuleColumnCount>& rule_attributes(RuleKind kind) {
  static const auto names = [] {
    std::array<std::array<const char*, kRuleColumnCount>, 2> n{};
    for (std::size_t i = 0; i < kRuleColumnCount; ++i) {
      n[0][i] = kUplinkColumns[i].attribute;
      n[1][i] = kDownlinkColumns[i].attribute;
    }
    return n;
  }();
  return names[kind == RuleKind::Uplink ? 0 : 1];
}

namespace {
// A match needs both isFlag and field, because a text field and a flag field may share a number;
// no match gives "".
const char* find_attribute(RuleKind kind, bool isFlag, int field) {
  for (const RuleColumn& c : rule_columns(kind))
    if (c.isFlag == isFlag && c.field == field) return c.attribute;
  return "";
}
}  // namespace

const char* rule_attribute(RuleKind kind, RuleText field) {
  return find_attribute(kind, false, static_cast<int>(field));
}
const char* rule_attribute(RuleKind kind, RuleFlag field) {
  return find_attribute(kind, true, static_cast<int>(field));
}

std::string rule_cell(const TRuleLoRa& rule, const RuleColumn& column) {
  // Flags travel as "Y" or "N", the same spelling is_yes reads back in set_rule_cell.
  if (column.isFlag) return rule.flag(static_cast<RuleFlag>(column.field)) ? "Y" : "N";
  return rule.text(static_cast<RuleText>(column.field));
}

void set_rule_cell(TRuleLoRa& rule, const RuleColumn& column, std::string_view text) {
  if (column.isFlag)
    rule.setFlag(static_cast<RuleFlag>(column.field), is_yes(text));
  else
    rule.setText(static_cast<RuleText>(column.field), std::string(text));
}

// ---- Devices -------------------------------------------------------------------------

bool TDeviceLoRa::isDevice() const { return !trim_view(DeviceEUI()).empty(); }

// Copying goes through the copy assignment, which makes the blocks it needs.
DeviceList::DeviceList(const DeviceList& other) { *this = other; }

DeviceList& DeviceList::operator=(const DeviceList& other) {
  // Blocks already made are kept and only grown; records past the source's count are reset to
  // defaults so no old device survives the copy.
  if (this != &other) {
    // The blocks already here are used again: copies of a table are taken often.
    make_blocks(other.rows_);
    for (int r = 1; r <= other.rows_; ++r) slot(r) = other.slot(r);
    for (int r = other.rows_ + 1; r <= rows_; ++r) slot(r) = TDeviceLoRa{};
    rows_ = other.rows_;
    kept_ = other.kept_;
  }
  return *this;
}

// The moved-from list is left with no blocks and no rows; clearing the vector makes that explicit
// rather than relying on its moved-from state.
DeviceList::DeviceList(DeviceList&& other) noexcept
    : blocks_(std::move(other.blocks_)), rows_(std::exchange(other.rows_, 0)), kept_(std::move(other.kept_)) {
  other.blocks_.clear();
}

DeviceList& DeviceList::operator=(DeviceList&& other) noexcept {
  if (this != &other) {
    blocks_ = std::move(other.blocks_);
    other.blocks_.clear();
    rows_ = std::exchange(other.rows_, 0);
    kept_ = std::move(other.kept_);
  }
  return *this;
}

const TDeviceLoRa& DeviceList::new_device() {
  static const TDeviceLoRa device{};
  return device;
}

// Rounds up: kBlockRows + 1 rows need two blocks. Blocks are only added here, never freed.
void DeviceList::make_blocks(int rows) {
  const auto needed = static_cast<std::size_t>((rows + kBlockRows - 1) / kBlockRows);
  while (blocks_.size() < needed) blocks_.push_back(std::make_unique<TDeviceLoRa[]>(kBlockRows));
}

// Clamped to kDeviceCount, and rows_ only grows here.
void DeviceList::make_records(int row) {
  row = std::min(row, kDeviceCount);
  make_blocks(row);
  rows_ = std::max(rows_, row);
}

void DeviceList::reset() {
  blocks_.clear();
  rows_ = 0;
  kept_.reset();
}

// Records below row move up one, the last made record is reset, and rows_ shrinks; the blocks
// stay.
void DeviceList::deleteRecord(int row) {
  // A row past the made records holds a new device among new devices: nothing moves.
  if (row < 1 || row > rows_) return;
  for (int r = row; r < rows_; ++r) slot(r) = std::move(slot(r + 1));
  slot(rows_) = TDeviceLoRa{};
  --rows_;
}

void DeviceList::insertRecord(int row) {
  if (row < 1 || row > rows_) return;
  // A full list gives up its last record so the others can move down one.
  if (rows_ == kDeviceCount) {
    slot(rows_) = TDeviceLoRa{};
    --rows_;
  }
  // Makes sure slot rows_ + 1 exists before the shift writes into it.
  make_blocks(rows_ + 1);
  for (int r = rows_ + 1; r > row; --r) slot(r) = std::move(slot(r - 1));
  slot(row) = TDeviceLoRa{};
  ++rows_;
}

// ---- Item lists ----------------------------------------------------------------------

const std::vector<std::string>& Act_Meth_SL() {
  static const std::vector<std::string> items{kActMethodABP, kActMethodOTAA};
  return items;
}

const std::vector<std::string>& Class_SL() {
  static const std::vector<std::string> items{"A", "C"};
  return items;
}

// Any band other than US915, a misspelled one included, gets the EU868 items.
std::vector<std::string> RX2_SL(std::string_view band) {
  // Unlike the parameter dialog's RX2 list, every band but US915 keeps SF7BW250; the
  // band is read as the compiler reads it (exactly its name, EU868 otherwise).
  const RfBand b = compiled_band(band) == RfBand::US915 ? RfBand::US915 : RfBand::EU868;
  std::vector<std::string> items = rx2_items(region_of(b).name);
  // The added empty item lets the RX2 cell stay blank.
  items.emplace_back();
  return items;
}

// Trimmed and compared in any ASCII case, so " otaa " counts as OTAA.
bool is_otaa(std::string_view method) {
  return to_upper_ascii(trim_view(method)) == to_upper_ascii(kActMethodOTAA);
}

// A blank method gives the struct's defaults; OTAA and every other method get opposite settings.
KeyEditability key_editability(std::string_view method) {
  if (trim_view(method).empty()) return {};
  if (is_otaa(method)) return {true, true, false};
  return {false, false, true};
}

// ---- Checks --------------------------------------------------------------------------

namespace {

// Characters of a UTF-8 text (the compiler sends one byte per character).
long long char_count(std::string_view s) {
  // Counts bytes that are not UTF-8 continuation bytes: a two-byte "é" counts once.
  long long n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// A number as the check reads it: an empty or non-numeric text is -1.
std::int64_t num(std::string_view s) { return parse_int64(s).value_or(-1); }

// Both bounds are inclusive.
bool outside(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v < lo || v > hi; }

// Byte positions of the internal memory the rules address, and the largest frame
// offset a rule may start at.
constexpr std::int64_t kMemoryBytes = kDataMemoryBytes;
constexpr std::int64_t kStartByteMax = 500;
constexpr std::int64_t kTimeMax = 100000000;
// The largest 32-bit unsigned value.
constexpr std::int64_t kDiagTimeOutMax = 4294967295LL;
// The device keeps Start Test and Len Test in 16-bit fields.
constexpr std::int64_t kTestFieldMax = 65535;

// Table columns of the failing cells.
namespace dev_col {
// Grid column numbers that a failure carries so the window can select the offending cell.
constexpr int DeviceEUI = 2, JoinEUI = 3, ActMethod = 5, NetSessKey = 6, AppSessKey = 7,
              AppKey = 8, DevAdd = 9, DiagTimeOut = 11;
}
namespace up_col {
constexpr int Port = 2, StartTest = 3, LenTest = 4, ValueTest = 6, StartBit = 7, NumBits = 8,
              PosBit = 9;
}
namespace down_col {
constexpr int Port = 2, StartBit = 3, NumBits = 4, Time = 8, PosBit = 9;
}

// The message arguments are the device number, then any extra values, and the row is the device
// itself.
LoRaWANCheckFailure device_failure(int index, int d, int column,
                                   std::vector<std::int64_t> extra = {}) {
  LoRaWANCheckFailure f;
  f.message.index = index;
  f.message.args = {d};
  f.message.args.insert(f.message.args.end(), extra.begin(), extra.end());
  f.grid = LoRaWANGrid::Devices;
  f.device = d;
  f.row = d;
  f.column = column;
  return f;
}

// The message arguments are the device and the rule number, then any extra values; row is the
// rule's row in that device's grid.
LoRaWANCheckFailure rule_failure(LoRaWANGrid grid, int index, int d, int u, int column,
                                 std::vector<std::int64_t> extra = {}) {
  LoRaWANCheckFailure f;
  f.message.index = index;
  f.message.args = {d, u};
  f.message.args.insert(f.message.args.end(), extra.begin(), extra.end());
  f.grid = grid;
  f.device = d;
  f.row = u;
  f.column = column;
  return f;
}

}  // namespace

// Returns 1 for a wrong length in characters, 2 for a character that is not hexadecimal, 0 when it
// fits. The length is tested first, so "G1" against 4 digits gives 1. Lower-case digits pass
// because the text is upper-cased.
int CheckStringHex(std::string_view text, long long n) {
  const std::string t = to_upper_ascii(trim_view(text));
  if (char_count(t) != n) return 1;
  for (const char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return 2;
  return 0;
}

// Fields are checked in grid order and the first failure is returned; each hex field has its own
// pair of message texts for wrong length and wrong character.
std::optional<LoRaWANCheckFailure> check_device(const TDeviceLoRa& dev, int d) {
  struct HexCheck {
    const std::string& text;
    int digits;
    int lengthText, charText, column;
  };
  auto hex = [&](const HexCheck& c) -> std::optional<LoRaWANCheckFailure> {
    switch (CheckStringHex(c.text, c.digits)) {
      case 1: return device_failure(c.lengthText, d, c.column);
      case 2: return device_failure(c.charText, d, c.column);
      default: return std::nullopt;
    }
  };
  if (auto f = hex({dev.DeviceEUI(), 16, 5485, 5486, dev_col::DeviceEUI})) return f;
  if (auto f = hex({dev.JoinEUI(), 16, 5487, 5488, dev_col::JoinEUI})) return f;
  if (trim_view(dev.ActMethod()).empty()) return device_failure(5489, d, dev_col::ActMethod);
  // The keys the compiler sends for the method: the Application Key for OTAA, the two
  // session keys for any other method.
  if (is_otaa(dev.ActMethod())) {
    if (auto f = hex({dev.AppKey(), 32, 5494, 5495, dev_col::AppKey})) return f;
  } else {
    if (auto f = hex({dev.NetSessKey(), 32, 5490, 5491, dev_col::NetSessKey})) return f;
    if (auto f = hex({dev.AppSessKey(), 32, 5492, 5493, dev_col::AppSessKey})) return f;
  }
  // The Device Address is checked for every method.
  if (auto f = hex({dev.DevAdd(), 8, 5496, 5514, dev_col::DevAdd})) return f;
  // A blank or non-numeric time reads as -1, so it fails.
  if (outside(num(dev.DiagTimeOut()), 0, kDiagTimeOutMax))
    return device_failure(5497, d, dev_col::DiagTimeOut);
  return std::nullopt;
}

std::optional<LoRaWANCheckFailure> check_uplink_rule(const TRuleLoRa& r, int d, int u) {
  // A disabled rule is never judged, whatever it holds.
  if (!r.Enable()) return std::nullopt;
  auto fail = [&](int index, int column, std::vector<std::int64_t> extra = {}) {
    return rule_failure(LoRaWANGrid::Uplink, index, d, u, column, std::move(extra));
  };
  if (outside(num(r.Port()), 0, 65535)) return fail(5498, up_col::Port);
  // The test fields are judged only when a Start Test is given.
  if (!trim_view(r.StartTest()).empty()) {
    if (outside(num(r.StartTest()), 0, kTestFieldMax)) return fail(5499, up_col::StartTest);
    const std::int64_t len = num(r.LenTest());
    if (outside(len, 0, kTestFieldMax)) return fail(5500, up_col::LenTest);
    if (r.HexTest()) {
      // Example: Len Test 3 with hex on needs 6 digits; the message gets 3 and 6.
      switch (CheckStringHex(r.ValueTest(), 2 * len)) {
        case 1: return fail(5501, up_col::ValueTest, {len, 2 * len});
        case 2: return fail(5502, up_col::ValueTest);
        default: break;
      }
    } else if (char_count(r.ValueTest()) != len) {
      return fail(5503, up_col::ValueTest, {len});
    }
  }
  const std::int64_t start = num(r.StartBit()), count = num(r.NumBits()), pos = num(r.PosBit());
  if (outside(start, 0, kStartByteMax)) return fail(5504, up_col::StartBit);
  if (outside(count, 1, kMemoryBytes)) return fail(5505, up_col::NumBits, {kMemoryBytes});
  if (outside(pos, 0, kMemoryBytes - 1)) return fail(5506, up_col::PosBit, {kMemoryBytes - 1});
  // Example: Pos Bit 1530 with 8 bytes ends at 1538, past the 1536 bytes, and fails here.
  if (pos + count > kMemoryBytes) return fail(5507, up_col::PosBit, {kMemoryBytes});
  return std::nullopt;
}

std::optional<LoRaWANCheckFailure> check_downlink_rule(const TRuleLoRa& r, int d, int u) {
  if (!r.Enable()) return std::nullopt;
  auto fail = [&](int index, int column, std::vector<std::int64_t> extra = {}) {
    return rule_failure(LoRaWANGrid::Downlink, index, d, u, column, std::move(extra));
  };
  if (outside(num(r.Port()), 0, 65535)) return fail(5508, down_col::Port);
  const std::int64_t start = num(r.StartBit()), count = num(r.NumBits()), pos = num(r.PosBit());
  if (outside(start, 0, kStartByteMax)) return fail(5509, down_col::StartBit);
  if (outside(count, 1, kMemoryBytes)) return fail(5510, down_col::NumBits, {kMemoryBytes});
  // Time is judged only for a rule on a timer, and before the position checks.
  if (r.OnTimer() && outside(num(r.Time()), 0, kTimeMax)) return fail(5511, down_col::Time);
  if (outside(pos, 0, kMemoryBytes - 1)) return fail(5512, down_col::PosBit, {kMemoryBytes - 1});
  if (pos + count > kMemoryBytes) return fail(5513, down_col::PosBit, {kMemoryBytes});
  return std::nullopt;
}

namespace {

constexpr int kTextUplinkMissingKey = 3002, kTextDownlinkMissingKey = 3003,
              kTextDeviceMissingKey = 3004, kTextRepeatedEui = 3005,
              kTextRepeatedDevAddr = 3665;

// Which records and rules a walk judges (see Check_Data and check_lorawan_rows).
struct Walk {
  // With file set, empty enabled rules and enabled empty device elements up to fileDevices are
  // reported.
  bool file = false;     // the records as a file holds them
  int fileDevices = 0;   // file: device elements read into records 1 ..
  bool warnings = false; // list repeated Device EUIs
};

// The OK check's walk: hands the first failure of every device and every rule, in check
// order, to `found`, which returns false to stop.
void walk_checks(const DeviceList& devices, bool gatewayMode, const Walk& walk,
                 const std::function<bool(const LoRaWANCheckFailure&)>& found) {
  // asFile: the rules are judged as the compiler reads them, empty enabled ones included.
  const auto rules = [&](const TDeviceLoRa& dev, int d, bool asFile) {
    // u restarts at 1 for each kind, matching each grid's row numbers.
    for (const RuleKind kind : {RuleKind::Uplink, RuleKind::Downlink}) {
      const bool up = kind == RuleKind::Uplink;
      int u = 0;
      for (const TRuleLoRa& r : dev.rules(kind)) {
        ++u;
        std::optional<LoRaWANCheckFailure> f;
        const auto missing = [&] {
          return rule_failure(up ? LoRaWANGrid::Uplink : LoRaWANGrid::Downlink,
                              up ? kTextUplinkMissingKey : kTextDownlinkMissingKey, d, u,
                              up ? up_col::Port : down_col::Port);
        };
        switch (rule_content(r, kind)) {
          case RowContent::Empty:
            // The compiler reads an empty enabled rule as a rule, so the file walk reports its
            // missing key.
            if (asFile && r.Enable()) f = missing();
            break;
          case RowContent::MissingKey: f = missing(); break;
          case RowContent::Keyed:
            f = up ? check_uplink_rule(r, d, u) : check_downlink_rule(r, d, u);
            break;
        }
        // A false from found ends the whole walk, not just this device.
        if (f && !found(*f)) return false;
      }
    }
    return true;
  };
  // Without gateway mode only rules are judged; device fields and repeated keys are not, and every
  // row of the list is visited.
  if (!gatewayMode) {
    // Record 1 is written from the record; the other device elements are written back
    // as they were read, so their rules are judged as the file holds them.
    if (!rules(devices[1], 1, walk.file)) return;
    for (int d = 2; d <= DeviceList::size(); ++d)
      if (!rules(devices[d], d, true)) return;
    return;
  }
  std::map<std::string, int> firstWithEui;      // trimmed, upper-cased EUI -> device
  std::map<std::string, int> firstWithAddress;  // the same for Device Addresses
  // The editor passes empty devices by, and the rows past those in use are all empty.
  const int end = walk.file ? DeviceList::size() : devices_in_use(devices);
  for (int d = 1; d <= end; ++d) {
    const TDeviceLoRa& dev = devices[d];
    std::optional<LoRaWANCheckFailure> f;
    switch (device_content(dev)) {
      case RowContent::Empty:
        // An enabled device element that holds nothing is still compiled.
        if (!(walk.file && d <= walk.fileDevices && dev.Enable())) continue;
        f = device_failure(kTextDeviceMissingKey, d, dev_col::DeviceEUI);
        break;
      case RowContent::MissingKey:
        f = device_failure(kTextDeviceMissingKey, d, dev_col::DeviceEUI);
        break;
      case RowContent::Keyed: f = check_device(dev, d); break;
    }
    if (f && !found(*f)) return;
    // Warnings need a Device EUI; try_emplace keeps the first device, whose number the warning
    // carries.
    if (walk.warnings && dev.isDevice()) {
      const auto [it, first] =
          firstWithEui.try_emplace(to_upper_ascii(trim_view(dev.DeviceEUI())), d);
      if (!first) {
        LoRaWANCheckFailure w = device_failure(kTextRepeatedEui, d, dev_col::DeviceEUI, {it->second});
        w.warning = true;
        if (!found(w)) return;
      }
      // Two devices at one address: the gateway cannot tell whose frame it received.
      if (const std::string address = to_upper_ascii(trim_view(dev.DevAdd())); !address.empty()) {
        const auto [at, firstAtAddress] = firstWithAddress.try_emplace(address, d);
        if (!firstAtAddress) {
          LoRaWANCheckFailure w = device_failure(kTextRepeatedDevAddr, d, dev_col::DevAdd, {at->second});
          w.warning = true;
          if (!found(w)) return;
        }
      }
    }
    // A device that failed still has its rules judged when found asked to go on.
    if (!rules(dev, d, walk.file)) return;
  }
}

}  // namespace

std::optional<LoRaWANCheckFailure> Check_Data(const DeviceList& devices, bool gatewayMode) {
  std::optional<LoRaWANCheckFailure> first;
  // The default Walk neither reads as a file nor lists warnings, and the callback stops at the
  // first failure.
  walk_checks(devices, gatewayMode, {}, [&](const LoRaWANCheckFailure& f) {
    first = f;
    return false;
  });
  return first;
}

std::vector<LoRaWANCheckFailure> Check_Data_All(const DeviceList& devices, bool gatewayMode) {
  std::vector<LoRaWANCheckFailure> all;
  // The editor's view with warnings: every failure and warning is collected.
  walk_checks(devices, gatewayMode, {false, 0, true}, [&](const LoRaWANCheckFailure& f) {
    all.push_back(f);
    return true;
  });
  return all;
}

std::vector<LoRaWANCheckFailure> check_lorawan_rows(const DeviceList& devices, bool gatewayMode,
                                                    int fileDevices) {
  std::vector<LoRaWANCheckFailure> all;
  // The file's view: elements up to fileDevices are judged as read, and warnings are collected
  // too.
  walk_checks(devices, gatewayMode, {true, fileDevices, true}, [&](const LoRaWANCheckFailure& f) {
    all.push_back(f);
    return true;
  });
  return all;
}

}  // namespace tq520
