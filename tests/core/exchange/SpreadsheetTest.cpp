// Spreadsheet files of the tables: the .xlsx export read back, files made by LibreOffice
// Calc (an independent program; see spreadsheets/make-fixtures.sh), numbers a spreadsheet
// made of hexadecimal keys, and sheets laid out wrongly.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/exchange/SheetFormats.hpp"
#include "core/exchange/Spreadsheet.hpp"
#include "core/exchange/TableFiles.hpp"
#include "core/image/Compiler.hpp"
#include "core/platform/Module.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/rules/Modbus.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"
#include "support/TempDir.hpp"

namespace tq520::rules {
namespace {

namespace fs = std::filesystem;

const TextTable& english() {
  static const TextTable t = [] {
    TextTable x;
    Fill_English_Texts(x);
    return x;
  }();
  return t;
}

const fs::path kFixtures = fs::path(TQ520_SOURCE_DIR) / "tests" / "core" / "exchange" / "spreadsheets";
const fs::path kExample = fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant";
const std::string kNumber = "the spreadsheet stored this as a number; format the column as text";

DeviceList example_devices() {
  DeviceList d;
  EXPECT_TRUE(load_lorawan_gateway(kExample / kLoRaWANFileName, true, d).ok);
  return d;
}

// The device table imported from a file, replacing an empty one.
struct Imported {
  ImportResult result;
  DeviceList devices;
};
Imported import_devices_file(const fs::path& file) {
  Imported out;
  const TableText text = read_table_file(file);
  EXPECT_TRUE(text.ok()) << text.error;
  out.result = import_lorawan_csv(text.csv, CsvTable::Devices, false, out.devices, true, "EU868", english());
  explain_numbers(text, CsvTable::Devices, out.result, english());
  return out;
}

std::vector<std::string> problems_of(const ImportResult& r) {
  std::vector<std::string> out;
  for (const ImportProblem& p : r.problems) out.push_back(format_problem(p));
  return out;
}

std::string device_table(const DeviceList& d) {
  std::string s;
  for (const auto& row : export_lorawan_csv(d, true, CsvTable::Devices)) {
    for (const std::string& f : row) s += f + "|";
    s += "\n";
  }
  return s;
}

}  // namespace

TEST(Spreadsheet, NumbersAsAPersonSeesThem) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0"},          {-3, "-3"},           {123456789012345, "123456789012345"},
               {0.5, "0.5"},      {1020000000000000, "1.02E+15"}, {7012345678901234, "7.01234567890123E+15"},
               {1e-7, "1E-07"}};
  for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

// A build that writes workbooks but reads none (the Windows one) still writes a real
// one: a zip archive holding the sheet, replaced whole.
TEST(Spreadsheet, XlsxIsAWorkbook) {
  if (!spreadsheet_writing_available()) GTEST_SKIP() << "this build writes no spreadsheet files";
  test::TempDir dir;
  const fs::path file = dir.path() / "devices.xlsx";
  std::string error;
  ASSERT_TRUE(write_xlsx(file, {{"DeviceEUI"}, {"0000000000000000"}}, "devices", {120}, &error)) << error;
  const std::string bytes = test::read_file(file);
  EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
  EXPECT_NE(bytes.find("xl/worksheets/sheet1.xml"), std::string::npos);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Every table of the example written as .xlsx and read back: the same rows, each cell a
// text (a Join EUI of zeros included); the whole project through .xlsx compiles to the
// same images.
TEST(Spreadsheet, XlsxExportReadsBackAsWritten) {
  if (!spreadsheet_reading_available() || !spreadsheet_writing_available())
    GTEST_SKIP() << "this build reads or writes no spreadsheet files";
  test::TempDir dir;
  const fs::path project = dir.path() / "p";
  fs::copy(kExample, project);
  const image::CompileResult before = image::Compile_Banks(project);
  ASSERT_TRUE(before.ok) << before.error;
  DeviceList devices = example_devices();
  ModbusTables modbus;
  ASSERT_TRUE(load_modbus_set_access(kExample / kModbusFileName, modbus).ok);

  DeviceList lorawanBack;
  ModbusTables modbusBack;
  for (CsvTable table : {CsvTable::Devices, CsvTable::Uplink, CsvTable::Downlink, CsvTable::ModbusRead,
                         CsvTable::ModbusWrite}) {
    SCOPED_TRACE(csv_table_name(table));
    const TextRows rows = is_lorawan_table(table) ? export_lorawan_csv(devices, true, table)
                                                  : export_modbus_csv(modbus, table);
    const fs::path file = dir.path() / (std::string(csv_table_name(table)) + ".xlsx");
    std::string error;
    ASSERT_TRUE(write_table_file(file, rows, table, &error)) << error;
    const SheetRows sheet = read_spreadsheet(file);
    ASSERT_TRUE(sheet.ok()) << sheet.error;
    ASSERT_EQ(sheet.rows.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::vector<std::string> texts;
      for (const SheetCell& c : sheet.rows[r]) {
        EXPECT_FALSE(c.number) << "row " << r << ": " << c.text;
        texts.push_back(c.text);
      }
      std::vector<std::string> expected = rows[r];
      while (!expected.empty() && expected.back().empty()) expected.pop_back();
      EXPECT_EQ(texts, expected) << "row " << r;
    }
    const TableText text = read_table_file(file);
    ImportResult result = is_lorawan_table(table)
                              ? import_lorawan_csv(text.csv, table, false, lorawanBack, true, "EU868", english())
                              : import_modbus_csv(text.csv, table, false, modbusBack, english());
    explain_numbers(text, table, result, english());
    EXPECT_TRUE(result.ok()) << format_problem(result.problems.front());
  }
  ASSERT_TRUE(save_lorawan_gateway(lorawanBack, true, project / kLoRaWANFileName));
  ASSERT_TRUE(save_modbus_set_access(modbusBack, project / kModbusFileName));
  const image::CompileResult after = image::Compile_Banks(project);
  ASSERT_TRUE(after.ok) << after.error;
  EXPECT_EQ(after.banks.bank1, before.banks.bank1);
  EXPECT_EQ(after.banks.bank2, before.banks.bank2);
}

// Files Calc wrote from the example's device CSV: with its default CSV settings the
// zero Join EUIs (and an EUI of sixteen decimal digits) became numbers, which are named
// as such with their sheet rows; with the columns formatted as text, and tq520's own
// export opened and saved by Calc, the table comes back unchanged.
TEST(Spreadsheet, FilesMadeByCalc) {
  if (!spreadsheet_reading_available() || !spreadsheet_writing_available())
    GTEST_SKIP() << "this build reads or writes no spreadsheet files";
  const struct {
    const char* file;
    std::vector<std::string> problems;
  } cases[] = {
      {"devices-calc-default.xlsx",
       {"line 2, column JoinEUI: " + kNumber, "line 4, column JoinEUI: " + kNumber,
        "line 5, column JoinEUI: " + kNumber}},
      {"devices-calc-default.ods",
       {"line 2, column JoinEUI: " + kNumber, "line 4, column JoinEUI: " + kNumber,
        "line 5, column JoinEUI: " + kNumber}},
      {"devices-calc-digits.xlsx",
       {"line 2, column DeviceEUI: " + kNumber, "line 2, column JoinEUI: " + kNumber,
        "line 4, column JoinEUI: " + kNumber, "line 5, column JoinEUI: " + kNumber}},
      {"devices-calc-text.xlsx", {}},
      {"devices-calc-resaved.xlsx", {}},
  };
  const std::string example = device_table(example_devices());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Imported got = import_devices_file(kFixtures / c.file);
    EXPECT_EQ(problems_of(got.result), c.problems);
    if (c.problems.empty()) {
      EXPECT_EQ(device_table(got.devices), example);
    }
  }
}

// CSV fields of the hexadecimal columns that a spreadsheet made of numbers: decimal
// digits shorter than the column needs, or the exponent form. Sixteen decimal digits
// may be an EUI and are taken; a short field of hex letters keeps its length message.
TEST(Spreadsheet, CsvFieldsThatASpreadsheetMadeOfNumbers) {
  const std::string header = "DeviceEUI,JoinEUI,ActivationMethod,ApplicationKey,DeviceAddress,DiagTimeOut\n";
  const std::string otaa = ",Over-the-Air Activation [OTAA],8A4F1C2D3E5B6A7980A1B2C3D4E5F607,";
  const struct {
    const char* what;
    std::string row;
    std::string problem;  // empty: the row imports
  } cases[] = {
      {"Join EUI of zeros as 0", "70B3D57ED0041A01,0" + otaa + "26011BDA,0", "line 2, column JoinEUI: " + kNumber},
      {"EUI in exponent form", "1.02E+15,0000000000000000" + otaa + "26011BDA,0",
       "line 2, column DeviceEUI: " + kNumber},
      {"address of digits, too short", "70B3D57ED0041A01,0000000000000000" + otaa + "2601,0",
       "line 2, column DeviceAddress: " + kNumber},
      {"sixteen decimal digits", "7012345678901234,0000000000000000" + otaa + "26011BDA,0", ""},
      {"short hex letters", "70B3D57ED0041A01,ABC" + otaa + "26011BDA,0",
       "line 2, column JoinEUI: Error Device 1!! Join EUI must have 8 bytes (16 characters)"},
      // Valid values that read as a number are no problem: the diagnosis explains a
      // failing cell, it never refuses a good one.
      {"address 270200E0", "70B3D57ED0041A01,0000000000000000" + otaa + "270200E0,0", ""},
      {"key ending 0E0",
       "70B3D57ED0041A01,0000000000000000,Over-the-Air Activation [OTAA],8A4F1C2D3E5B6A7980A1B2C3D4E5F0E0,"
       "26011BDA,0",
       ""},
      {"EUI of digits and an exponent", "7012345678901E12,0000000000000000" + otaa + "26011BDA,0", ""},
      {"address of eight digits", "70B3D57ED0041A01,0000000000000000" + otaa + "12345678,0", ""},
      {"address of digits, too long", "70B3D57ED0041A01,0000000000000000" + otaa + "123456789,0",
       "line 2, column DeviceAddress: " + kNumber},
      {"address in exponent form, too short", "70B3D57ED0041A01,0000000000000000" + otaa + "2.7E+07,0",
       "line 2, column DeviceAddress: " + kNumber},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TableText text;
    text.csv = header + c.row + "\n";
    DeviceList devices;
    ImportResult r = import_lorawan_csv(text.csv, CsvTable::Devices, false, devices, true, "EU868", english());
    explain_numbers(text, CsvTable::Devices, r, english());
    EXPECT_EQ(problems_of(r), c.problem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.problem});
  }
}

// A sheet laid out wrongly gets the CSV import's messages; a file that is no spreadsheet
// at all is refused before anything is imported.
TEST(Spreadsheet, WrongLayouts) {
  if (!spreadsheet_reading_available() || !spreadsheet_writing_available())
    GTEST_SKIP() << "this build reads or writes no spreadsheet files";
  test::TempDir dir;
  std::string error;
  const fs::path noHeader = dir.path() / "no-header.xlsx", unknown = dir.path() / "unknown.xlsx";
  ASSERT_TRUE(write_xlsx(noHeader, {{"70B3D57ED0041A01", "0000000000000000"}}, "devices", {}, &error)) << error;
  ASSERT_TRUE(write_xlsx(unknown, {{"DeviceEUI", "Colour"}, {"70B3D57ED0041A01", "red"}}, "devices", {}, &error))
      << error;
  const Imported a = import_devices_file(noHeader);
  ASSERT_FALSE(a.result.ok());
  EXPECT_NE(problems_of(a.result).front().find("unknown column"), std::string::npos) << problems_of(a.result).front();
  const Imported b = import_devices_file(unknown);
  ASSERT_FALSE(b.result.ok());
  EXPECT_EQ(problems_of(b.result).front(), "line 1, column Colour: unknown column");

  const fs::path fake = dir.path() / "fake.xlsx";
  ASSERT_TRUE(tq520::write_file_atomic(fake, "PK\x03\x04 not really a zip archive"));
  const TableText text = read_table_file(fake);
  EXPECT_FALSE(text.ok());
  EXPECT_NE(text.error.find("fake.xlsx"), std::string::npos) << text.error;
}

// Where the spreadsheet code is a module of its own, loading it names what went wrong
// (a missing file, a file that is no module, a module without the entry point) instead
// of failing silently, and the module the build made serves the same reader the
// programs use.
TEST(Spreadsheet, ModuleLoading) {
  const std::string built = TQ520_SHEETS_MODULE_FILE;
  if (built.empty()) GTEST_SKIP() << "this build links the spreadsheet code in";
  test::TempDir dir;
  std::string error;
  EXPECT_EQ(load_module_function(dir.path() / "missing.so", "tq520_sheet_formats", error), nullptr);
  EXPECT_NE(error.find("missing.so"), std::string::npos) << error;

  const fs::path text = dir.path() / "text.so";
  ASSERT_TRUE(tq520::write_file_atomic(text, "not a module"));
  error.clear();
  EXPECT_EQ(load_module_function(text, "tq520_sheet_formats", error), nullptr);
  EXPECT_FALSE(error.empty());

  error.clear();
  EXPECT_EQ(load_module_function(utf8_path(built), "no_such_function", error), nullptr);
  EXPECT_NE(error.find("no_such_function"), std::string::npos) << error;

  error.clear();
  using Entry = const SheetFormats* (*)();
  auto entry = reinterpret_cast<Entry>(load_module_function(utf8_path(built), "tq520_sheet_formats", error));
  ASSERT_NE(entry, nullptr) << error;
  const SheetFormats* formats = entry();
  ASSERT_TRUE(formats->read && formats->write);
  // The same code the programs reach through sheet_formats().
  const SheetFormats* used = sheet_formats(error);
  ASSERT_NE(used, nullptr) << error;
  EXPECT_EQ(used, formats);
  const fs::path file = dir.path() / "one.xlsx";
  ASSERT_TRUE(write_xlsx(file, {{"DeviceEUI"}, {"70B3D57ED0041A01"}}, "devices", {120}, &error)) << error;
  const SheetRows rows = read_spreadsheet(file);
  ASSERT_TRUE(rows.ok()) << rows.error;
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[1][0].text, "70B3D57ED0041A01");
}

}  // namespace tq520::rules
