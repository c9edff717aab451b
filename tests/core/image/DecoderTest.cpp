// Decoding images back: the golden example reads back as written, and damaged or foreign
// images are reported, never trusted.
#include <gtest/gtest.h>

#include <random>

#include "ImageTestSupport.hpp"
#include "core/image/Decoder.hpp"

namespace tq520::image::test {
namespace {

// Bank images of the example project, expected to decode with the exact values below.
const fs::path kGolden = fs::path(TQ520_SOURCE_DIR) / "tests" / "core" / "image" / "golden" / "Demo_Plant";

// Follows the names one level at a time and returns "<missing>" at the first absent one, so a
// wrong path fails the comparison instead of dereferencing null.
std::string field(const Report& r, std::initializer_list<std::string_view> path) {
  const Report* at = &r;
  for (std::string_view name : path) {
    at = at->find(name);
    if (!at) return "<missing>";
  }
  return at->value();
}

// Problems are matched by substring, so each damage case names only a distinctive part of the
// message.
bool has_problem(const Inspection& ins, std::string_view part) {
  for (const auto& p : ins.problems)
    if (p.find(part) != std::string::npos) return true;
  return false;
}

TEST(Inspect, GoldenImagesDecodeWithoutProblems) {
  const auto b1 = read_file(kGolden / "bank1.bin");
  const auto b2 = read_file(kGolden / "bank2.bin");
  const Inspection ins = Inspect_Banks(&b1, &b2);
  EXPECT_TRUE(ins.ok()) << ins.problems.front();
  const Report& r = ins.report;
  EXPECT_EQ(field(r, {"bank1", "cable_ip_address"}), "192.168.10.20");
  EXPECT_EQ(field(r, {"bank1", "wifi_ssid"}), "DemoPlant-AP");
  EXPECT_EQ(field(r, {"bank1", "modbus_request_count"}), "8");
  EXPECT_EQ(field(r, {"bank1", "checksum", "stored"}), "10167");
  EXPECT_EQ(field(r, {"bank2", "lorawan_header", "num_devices"}), "3");
  const Report& devices = *r.find("bank2")->find("devices");
  ASSERT_EQ(devices.items().size(), 3u);
  EXPECT_EQ(devices.items()[0].find("device_address")->value(), "26011BDA");
  EXPECT_EQ(devices.items()[0].find("dev_eui")->value(), "70B3D57ED0041A01");
  EXPECT_EQ(devices.items()[1].find("class")->value(), "C");
  const Report& rules = *r.find("bank2")->find("rules");
  ASSERT_EQ(rules.items().size(), 7u);
  EXPECT_EQ(rules.items()[3].find("test_data_text")->value(), "OK");
  EXPECT_EQ(rules.items()[5].find("test_data")->value(), "0A0B");
  const Report& requests = *r.find("bank2")->find("modbus_requests");
  ASSERT_EQ(requests.items().size(), 8u);
  EXPECT_EQ(requests.items()[0].find("slave_ip_address")->value(), "192.168.10.50");
  EXPECT_EQ(requests.items()[4].find("function")->value(), "write single register");
  EXPECT_EQ(field(r, {"bank2", "concentrator_text"}).substr(0, 2), "{\n");

  std::string why;
  // The full report must also render as valid JSON.
  EXPECT_TRUE(json_valid(r.to_json(), &why)) << why;
}

TEST(Inspect, ReportsDamage) {
  const auto b1 = read_file(kGolden / "bank1.bin");
  const auto b2 = read_file(kGolden / "bank2.bin");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bank1, bank2;
    const char* problem;
  };
  // Takes the bank by value, so each case changes a copy and the golden images stay intact.
  auto with = [](std::vector<std::uint8_t> v, std::size_t off, std::string_view bytes) {
    const auto b = hex(bytes);
    std::copy(b.begin(), b.end(), v.begin() + static_cast<std::ptrdiff_t>(off));
    return v;
  };
  // Bank 2 offsets: 32768 is the device count, and 32768 + 16 is the text address. 32804 + 3 * 96
  // is the first rule after the three 96-byte device records, with its test-data address at +8.
  // 1000 * 32 + 9 is a byte of a 32-byte Modbus record past the 8 requests. In bank 1, 01 05 00 00
  // at 72 reads as 1281 records.
  const std::vector<Case> cases = {
      {"ChecksumMismatch", with(b1, 40, "C1"), b2, "checksum mismatch"},
      {"ShortBank1", slice(b1, 0, 1000), b2, "bank 1 is cut short at 1000 bytes"},
      {"ShortBank2", b1, slice(b2, 0, 33000), "device records"},
      {"OnlyModbusTable", b1, slice(b2, 0, 32768), "too short for the Modbus table and the LoRaWAN header"},
      {"HugeDeviceCount", b1, with(b2, 32768, "FFFFFFFF"), "rule list address"},
      {"RuleAddressOutside", b1, with(b2, 32804 + 3 * 96 + 8, "FFFFFF7F"), "does not lie in bank 2"},
      {"TextOutside", b1, with(b2, 32768 + 16, "00000010"), "lies outside bank 2"},
      {"NoTerminator", b1, slice(b2, 0, b2.size() - 1), "no terminating zero"},
      {"BytesAfterText", b1, [&] { auto v = b2; v.push_back(7); return v; }(), "1 bytes follow"},
      {"CountBeyondTable", with(b1, 72, "01 05 00 00"), b2, "more than the 1024 records"},
      {"StrayRecord", b1, with(b2, 1000 * 32 + 9, "03"), "past the request count"},
      {"RuleForMissingDevice", b1, with(b2, 32804 + 3 * 96, "0900"), "device 9 does not exist"},
  };
  for (const Case& c : cases) {
    const Inspection ins = Inspect_Banks(&c.bank1, &c.bank2);
    EXPECT_TRUE(has_problem(ins, c.problem)) << c.name << ": " << ins.report.to_text();
  }
}

TEST(Inspect, AnyBytesAreSafe) {
  const auto b1 = read_file(kGolden / "bank1.bin");
  const auto b2 = read_file(kGolden / "bank2.bin");
  // Every cut of the images.
  for (std::size_t n = 0; n < b2.size(); n += n < 33200 ? 7 : 211) {
    const auto cut2 = slice(b2, 0, n);
    // Bank 1 is cut at the same time, to between 0 and 2048 bytes.
    const auto cut1 = slice(b1, 0, n % 2049);
    const Inspection ins = Inspect_Banks(&cut1, &cut2);
    EXPECT_FALSE(ins.ok()) << n;
  }
  // Random bytes, and random bytes over a sound header.
  std::mt19937 rng(520);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> r1(rng() % 3000), r2(rng() % 40000);
    for (auto& c : r1) c = static_cast<std::uint8_t>(rng());
    for (auto& c : r2) c = static_cast<std::uint8_t>(rng());
    // On odd rounds the counts at 32768 and 32772 are set little-endian to values from 0 to 7. The
    // decoder then goes on into records of noise instead of stopping at an absurd count.
    if (round % 2 && r2.size() > 32804) {
      // Small counts so that the decoder walks devices and rules made of noise.
      const std::uint32_t d = rng() % 8, rr = rng() % 8;
      for (int i = 0; i < 4; ++i) {
        r2[32768 + i] = static_cast<std::uint8_t>(d >> (8 * i));
        r2[32772 + i] = static_cast<std::uint8_t>(rr >> (8 * i));
      }
    }
    const Inspection ins = Inspect_Banks(&r1, &r2);
    EXPECT_FALSE(ins.ok());
    (void)ins.report.to_text();
    std::string why;
    EXPECT_TRUE(json_valid(ins.report.to_json(), &why)) << why;
  }
  // Absent banks must give a failed inspection.
  EXPECT_FALSE(Inspect_Banks(nullptr, nullptr).ok());
}

TEST(Inspect, TextRenderingShowsControlCharactersEscaped) {
  Report r = Report::object();
  r.set("name", std::string("a\x1b[2Jb\nc"));
  EXPECT_EQ(r.to_text(), "name: |\n  a\\x1B[2Jb\n  c\n");
  EXPECT_EQ(r.to_json(), "{\n  \"name\": \"a\\u001b[2Jb\\nc\"\n}\n");
}

}  // namespace
}  // namespace tq520::image::test
