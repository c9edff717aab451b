// Every project that `tq520 check` passes compiles into images the inspector finds sound:
// a few hundred random projects, made by the editors' writers and then edited by hand
// as users do (empty rows, rows without Enable, disabled rows without data), in both
// LoRaWAN modes. The seed is fixed, so a failure repeats.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ImageTestSupport.hpp"
#include "core/app/ProjectCheck.hpp"
#include "core/image/Decoder.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/rules/Modbus.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/XmlFile.hpp"

namespace tq520::image::test {
namespace {

// The example project; its ParGen.xml is read once and used as the template for every generated
// project.
const fs::path kExample = fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant";

// Draws every value from one seeded generator, so the order of calls below fixes every project:
// adding, removing or reordering a draw changes all projects that follow while the seed stays the
// same.
class Maker {
 public:
  explicit Maker(std::uint32_t seed) : rng_(seed) {}

  // Half the projects are made without a slip, the others with a few.
  void new_project() { slips_ = chance(50) ? 0 : pick(1, 4); }
  // True with the given chance of a value that is right, and always in a project made
  // without slips.
  bool right(int percent) { return slips_ == 0 || pick(0, 999) < 1000 - slips_ * (100 - percent); }
  bool chance(int percent) { return pick(0, 99) < percent; }
  // Both ends are inclusive. For example, pick(1, 4) yields 1, 2, 3 or 4.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::string num(int lo, int hi) { return std::to_string(pick(lo, hi)); }
  // Mostly a number in range; now and then one just outside it, or a word.
  std::string value(int lo, int hi) {
    // When the value is not right, each of the three wrong forms is chosen with one chance in
    // three.
    if (right(99)) return num(lo, hi);
    switch (pick(0, 2)) {
      case 0: return std::to_string(hi + 1);
      case 1: return std::to_string(lo - 1);
      default: return "x";
    }
  }
  std::string hex(int digits) {
    // pick(0, 21) covers all 22 characters, so keys mix upper and lower case.
    static const char* d = "0123456789ABCDEFabcdef";
    std::string s;
    for (int i = 0; i < digits; ++i) s += d[pick(0, 21)];
    // The empty check comes first, so hex(0) makes no extra draw. A slip drops one digit, leaving
    // a key one character short.
    if (!s.empty() && !right(99)) s.pop_back();
    return s;
  }
  template <typename T>
  const T& one_of(const std::vector<T>& v) {
    // The vector must not be empty, since pick(0, -1) would be an invalid range.
    return v[static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1))];
  }

  void modbus(ModbusTables& m) {
    for (const bool read : {true, false}) {
      rules::Table& t = read ? m.read : m.write;
      // Rows are numbered from 1; with zero rows, the table stays empty.
      const int rows = pick(0, 12);
      for (int r = 1; r <= rows; ++r) {
        // A skipped number leaves a gap among the rows that are set.
        if (chance(10)) continue;  // an empty row among the others
        const bool status = chance(40);
        // "Input Register" is offered only in the read table; the write table gets coils or
        // holding registers.
        const std::string type = status ? "Coil Status" : read && chance(50) ? "Input Register"
                                                                                : "Holding Register";
        auto set = [&](int column, std::string text) { t.setText(r, column, std::move(text)); };
        set(1, chance(85) ? "Y" : "N");
        set(2, right(99) ? num(1, 254) + ".0.0." + num(1, 254) : chance(50) ? "" : "1.2.3");
        set(3, value(0, 65535));
        set(4, value(1, 247));
        set(5, right(99) ? type : chance(50) ? "Bogus" : "");
        set(6, value(0, 65535));
        // Coils allow up to 64 points and registers up to 16. A slip writes "0" in place of the
        // count.
        const int points = pick(1, status ? 64 : 16);
        set(7, right(99) ? std::to_string(points) : "0");
        set(8, value(read ? 1 : 0, 100000));
        // The read and write tables place these columns at different indexes, hence the two named
        // column sets.
        if (read) {
          set(modbus_read::MaxError, value(0, 10));
          set(modbus_read::Position, value(0, 1499));
          set(modbus_read::Bit, status ? value(0, 7) : "");
          set(modbus_read::Swap, chance(50) ? "Y" : "N");
          set(modbus_read::SwapWord, chance(50) ? "Y" : "N");
          set(modbus_read::Mnemonic, chance(30) ? "m" + num(0, 9) : "");
        } else {
          set(modbus_write::OnChange, chance(50) ? "Y" : "N");
          set(modbus_write::OnCMD, chance(50) ? "Y" : "N");
          set(modbus_write::MaxError, value(0, 10));
          set(modbus_write::Position, value(0, 1499));
          set(modbus_write::Bit, status ? value(0, 7) : "");
          set(modbus_write::Swap, chance(50) ? "Y" : "N");
          set(modbus_write::SwapWord, chance(50) ? "Y" : "N");
        }
      }
    }
  }

  TRuleLoRa rule(RuleKind kind) {
    TRuleLoRa r;
    // Eight rules in a hundred are left entirely unset.
    if (chance(8)) return r;  // empty
    r.setFlag(RuleFlag::Enable, chance(85));
    r.setText(RuleText::Port, right(99) ? value(0, 255) : "");
    if (kind == RuleKind::Uplink && chance(40)) {
      const int len = pick(0, 4);
      r.setText(RuleText::StartTest, value(0, 20));
      r.setText(RuleText::LenTest, std::to_string(len));
      r.setFlag(RuleFlag::HexTest, chance(50));
      // ValueTest is sized to LenTest: 2*len hex digits when HexTest is set, or len letters
      // otherwise. For example, len 3 with HexTest gives six digits, or five after a slip.
      r.setText(RuleText::ValueTest, r.HexTest() ? hex(2 * len) : std::string(static_cast<std::size_t>(len), 'v'));
    }
    if (kind == RuleKind::Downlink) {
      r.setFlag(RuleFlag::OnChange, chance(50));
      r.setFlag(RuleFlag::OnCMD, chance(50));
      r.setFlag(RuleFlag::OnTimer, chance(50));
      // Time is filled in only when OnTimer is set; otherwise it stays blank.
      r.setText(RuleText::Time, r.OnTimer() ? value(0, 100000) : "");
    }
    r.setText(RuleText::StartBit, value(0, 500));
    const int count = pick(1, 64);
    r.setText(RuleText::NumBits, right(99) ? std::to_string(count) : "0");
    // The upper bound keeps PosBit plus NumBits within 1536 when the value is right. For example,
    // count 64 allows PosBit up to 1472.
    r.setText(RuleText::PosBit, value(0, 1536 - count));
    if (chance(20)) r.setText(RuleText::Mnemonic, "r");
    return r;
  }

  void devices(DeviceList& list, const std::string& band) {
    // Up to six devices, numbered from 1; a skipped number leaves a gap in the list.
    const int n = pick(0, 6);
    for (int d = 1; d <= n; ++d) {
      if (chance(10)) continue;
      TDeviceLoRa& dev = list[d];
      dev.setEnable(chance(85));
      dev.setText(DeviceText::DeviceEUI, right(99) ? hex(16) : "");
      dev.setText(DeviceText::JoinEUI, hex(16));
      dev.setText(DeviceText::DeviceName, "dev " + num(0, 99));
      const bool otaa = chance(50);
      dev.setText(DeviceText::ActMethod, otaa ? kActMethodOTAA : kActMethodABP);
      // OTAA devices get an AppKey, while ABP devices get a NetSessKey here and an AppSessKey on
      // the next line.
      dev.setText(otaa ? DeviceText::AppKey : DeviceText::NetSessKey, hex(32));
      if (!otaa) dev.setText(DeviceText::AppSessKey, hex(32));
      dev.setText(DeviceText::DevAdd, hex(8));
      dev.setText(DeviceText::ClassLoRa, one_of(Class_SL()));
      dev.setText(DeviceText::DiagTimeOut, value(0, 1000000));
      dev.setText(DeviceText::RX2Datarate, one_of(RX2_SL(band)));
      for (const RuleKind kind : {RuleKind::Uplink, RuleKind::Downlink}) {
        const int rules = pick(0, 5);
        for (int u = 0; u < rules; ++u) dev.rules(kind).push_back(rule(kind));
      }
    }
  }

  // A hand edit: a row element put somewhere among the elements named `element`.
  void insert_row(std::string& xml, const std::string& element, const std::string& row) {
    // Records the offset of each opening tag of the element, matched with a trailing blank so that
    // longer element names do not match.
    std::vector<std::size_t> at;
    for (std::size_t p = xml.find("<" + element + " "); p != std::string::npos;
         p = xml.find("<" + element + " ", p + 1))
      at.push_back(p);
    // When no such element exists, nothing is inserted and no draw is made.
    if (at.empty()) return;
    // The row is inserted before the chosen tag, so it can land first but never after the last
    // existing row.
    xml.insert(at[static_cast<std::size_t>(pick(0, static_cast<int>(at.size()) - 1))], row);
  }

 private:
  std::mt19937 rng_;
  int slips_ = 0;
};

// The attribute tail of a read row with every field blank. The caller adds "<row" and sometimes
// Enable="N" in front of it.
const std::string kEmptyRead =
    R"( IP_Address="" Port="" Slave_ID="" Type="" Address="" NPoint="" PollTime="" MaxError="" )"
    R"(Position="" Bit="" Swap="N" SwapWord="N" Index_Topic="-1" Mnemonic=""/>)";
// The tail of an uplink rule with every field blank; the caller adds the opening tag and the
// Enable flag.
const std::string kEmptyUplink =
    R"( Port="" StartTest="" LenTest="" HexTest="N" ValueTest="" StartBit="" NumberBits="" )"
    R"(PositionBit="" Mnemonic=""/>)";

TEST(CheckedProjects, CompileIntoSoundImages) {
  TextTable english;
  Fill_English_Texts(english);
  const std::string parGen = read_text(kExample / "ParGen.xml");
  Maker make(20261213);
  int passed = 0;
  constexpr int kProjects = 300;
  for (int p = 0; p < kProjects; ++p) {
    TempDir dir;
    // Decides this project's slip count before any other draw for it.
    make.new_project();
    const bool gateway = make.chance(70);
    const std::string band = make.chance(70) ? "EU868" : "US915";
    std::string pg = parGen;
    // Relies on the template holding ">Gateway<" and ">EU868<"; the lengths 9 and 7 are those
    // texts.
    if (!gateway) pg.replace(pg.find(">Gateway<"), 9, ">End Node<");
    pg.replace(pg.find(">EU868<"), 7, ">" + band + "<");
    write_file(dir.path() / "ParGen.xml", pg);

    DeviceList list;
    make.devices(list, band);
    pugi::xml_document doc;
    write_lorawan_gateway(list, true, doc);
    std::string lora = xml_to_string(doc);
    if (make.chance(15)) make.insert_row(lora, "Rule", std::string("<Rule Enable=\"") +
                                                       (make.chance(50) ? "Y" : "N") + "\"" + kEmptyUplink);
    write_file(dir.path() / kLoRaWANFileName, lora);

    ModbusTables tables;
    make.modbus(tables);
    write_modbus_set_access(tables, doc);
    std::string modbus = xml_to_string(doc);
    if (make.chance(15))
      make.insert_row(modbus, "row", std::string("<row") + (make.chance(50) ? " Enable=\"N\"" : "") + kEmptyRead);
    write_file(dir.path() / kModbusFileName, modbus);

    bool sound = true;
    // A project is sound only if every finding of the check has code 0.
    for (const CheckLine& l : check_project(dir.path(), english)) sound = sound && l.code == 0;
    // Projects that fail the check are skipped; the property only concerns projects the check
    // passes.
    if (!sound) continue;
    ++passed;
    const CompileResult r = Compile_Banks(dir.path());
    // The message carries both generated files, so a failing project can be rebuilt by hand.
    ASSERT_TRUE(r.ok) << "project " << p << ": " << r.error << "\n" << lora << modbus;
    const Inspection ins = Inspect_Banks(&r.banks.bank1, &r.banks.bank2);
    ASSERT_TRUE(ins.ok()) << "project " << p << ": " << ins.problems.front() << "\n" << lora << modbus;
  }
  // The property says something only when many projects pass.
  EXPECT_GT(passed, kProjects / 5);
  // Stores the count of passing projects in the test report.
  RecordProperty("passed", passed);
}

}  // namespace
}  // namespace tq520::image::test
