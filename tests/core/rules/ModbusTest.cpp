// The Modbus request tables: the OK check, the file's reader and writer, and the file's
// line of tq520 check.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "support/TempDir.hpp"
#include "core/rules/Modbus.hpp"
#include "core/text/TextTable.hpp"
#include "support/Programs.hpp"

namespace tq520 {
namespace {

namespace rd = modbus_read;
namespace wr = modbus_write;
using Cells = std::map<int, std::string>;

// Builds the English text table once, on the first call, through a function-local static set up by
// a lambda. Every test then formats failure messages against the same filled table.
const TextTable& english() {
  static const TextTable t = [] {
    TextTable x;
    Fill_English_Texts(x);
    return x;
  }();
  return t;
}

// A valid holding-register request; `cells` overrides columns.
void set_read(ModbusTables& m, int row, const Cells& cells = {}) {
  // These defaults form a read row the check passes, as the "valid read" case expects. A test
  // names only the columns it changes. For example, set_read(m, 1, {{rd::NPoint, "126"}}) writes
  // "126" in NPoint and the defaults everywhere else.
  Cells c = {{rd::Enable, "Y"},   {rd::IP_Address, "192.168.1.125"}, {rd::Port, "502"},
             {rd::Slave_ID, "1"}, {rd::Type, "Holding Register"},    {rd::Address, "0"},
             {rd::NPoint, "1"},   {rd::PollTime, "1000"},            {rd::MaxError, "0"},
             {rd::Position, "0"}, {rd::Bit, ""},                      {rd::Swap, "N"},
             {rd::SwapWord, "N"}, {rd::Mnemonic, ""}};
  // Overrides replace defaults key by key. A key that is not among the defaults is added, since
  // std::map's operator[] inserts it.
  for (const auto& [k, v] : cells) c[k] = v;
  // Every column in c is written, empty strings included. So each listed column replaces whatever
  // that row held before.
  for (const auto& [k, v] : c) m.read.setText(row, k, v);
}

// Same as set_read for the write table. Its defaults add OnChange and OnCMD and use PollTime "0",
// which the write check accepts (case "write poll time 0") and the read check rejects.
void set_write(ModbusTables& m, int row, const Cells& cells = {}) {
  Cells c = {{wr::Enable, "Y"},   {wr::IP_Address, "192.168.1.125"}, {wr::Port, "502"},
             {wr::Slave_ID, "1"}, {wr::Type, "Holding Register"},    {wr::Address, "0"},
             {wr::NPoint, "1"},   {wr::PollTime, "0"},               {wr::OnChange, "N"},
             {wr::OnCMD, "N"},    {wr::MaxError, "0"},               {wr::Position, "0"},
             {wr::Bit, ""},       {wr::Swap, "N"},                   {wr::SwapWord, "N"},
             {wr::Mnemonic, ""}};
  for (const auto& [k, v] : cells) c[k] = v;
  for (const auto& [k, v] : c) m.write.setText(row, k, v);
}

// Controllo_dati yields either nothing or a failure whose message is formatted with the English
// table. Returning "" for a pass lets each case compare a single string.
std::string first_message(const ModbusTables& m) {
  const auto f = Controllo_dati(m);
  return f ? rules::format_line(english(), f->message) : "";
}

// ---- The OK check ------------------------------------------------------------------------

TEST(ModbusCheck, FirstMessageOfOneRow) {
  // One row of the table-driven test. Each case fills row 1 of either the read or the write table,
  // never both.
  struct Case {
    const char* name;
    bool write;
    Cells cells;
    std::string message;  // "" passes
  };
  // The expected line carries the row number and the table name in front of the column message.
  // Every case below writes row 1, hence the fixed prefix.
  const std::string R = "Error row 1!! [Modbus Read] ";
  const std::string W = "Error row 1!! [Modbus Write] ";
  // The expected messages imply these limits. NPoint is 1..125 for read registers, 1..2000 for
  // coils and inputs, 1..123 and 1..1968 for writes. Position plus the data must stay within bytes
  // 0..1499: one register at 1498 fits, but at 1499 it does not. Eight coils from bit 0 at 1499
  // fill that byte. Nine coils, or eight starting at bit 1, spill over. Bit only matters for the
  // status types. Enable is matched without case or blanks, Type without case but with its blanks.
  const Case cases[] = {
      {"valid read", false, {}, ""},
      {"register 125 points", false, {{rd::NPoint, "125"}}, ""},
      {"register 126 points", false, {{rd::NPoint, "126"}}, R + "NPoint must be between 1 and 125"},
      {"coils 2000 points", false, {{rd::Type, "Coil Status"}, {rd::NPoint, "2000"}, {rd::Bit, "0"}}, ""},
      {"status 2001 points", false, {{rd::Type, "Input Status"}, {rd::NPoint, "2001"}, {rd::Bit, "0"}},
       R + "NPoint must be between 1 and 2000"},
      {"register ends on the last byte", false, {{rd::Position, "1498"}}, ""},
      {"register past the last byte", false, {{rd::Position, "1499"}},
       R + "Too many bytes to save starting from the Position indicate"},
      {"coils fill the last byte", false,
       {{rd::Type, "Coil Status"}, {rd::Position, "1499"}, {rd::NPoint, "8"}, {rd::Bit, "0"}}, ""},
      {"coils one bit too many", false,
       {{rd::Type, "Coil Status"}, {rd::Position, "1499"}, {rd::NPoint, "9"}, {rd::Bit, "0"}},
       R + "Too many bytes to save starting from the Position indicate"},
      {"coils shifted by the start bit", false,
       {{rd::Type, "Coil Status"}, {rd::Position, "1499"}, {rd::NPoint, "8"}, {rd::Bit, "1"}},
       R + "Too many bytes to save starting from the Position indicate"},
      {"status without start bit", false, {{rd::Type, "Coil Status"}}, R + "Bit must be between 0 and 7"},
      {"status start bit not a number", false, {{rd::Type, "Coil Status"}, {rd::Bit, "x"}},
       R + "Bit must be between 0 and 7"},
      {"status start bit negative", false,
       {{rd::Type, "Coil Status"}, {rd::Position, "1499"}, {rd::NPoint, "16"}, {rd::Bit, "-8"}},
       R + "Bit must be between 0 and 7"},
      {"status start bit 8", false, {{rd::Type, "Input Status"}, {rd::Bit, "8"}},
       R + "Bit must be between 0 and 7"},
      {"register ignores the start bit", false, {{rd::Bit, "x"}}, ""},
      {"read poll time 0", false, {{rd::PollTime, "0"}}, R + "Poll Time must be between 1 and 100000000"},
      {"empty port", false, {{rd::Port, ""}}, R + "Port must be between 0 and 65535"},
      {"port above 65535", false, {{rd::Port, "65536"}}, R + "Port must be between 0 and 65535"},
      {"address of three parts", false, {{rd::IP_Address, "192.168.1"}},
       R + "Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
      {"address of five parts", false, {{rd::IP_Address, "192.168.1.1.1"}},
       R + "Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
      {"address part above 255", false, {{rd::IP_Address, "192.168.1.256"}},
       R + "Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
      {"slave 0", false, {{rd::Slave_ID, "0"}}, R + "Slave ID must be between 1 and 247"},
      {"slave 248", false, {{rd::Slave_ID, "248"}}, R + "Slave ID must be between 1 and 247"},
      {"empty type", false, {{rd::Type, ""}},
       R + "Type must be Coil Status or Input Status or Holding Register or Input Register"},
      {"type not in the list", false, {{rd::Type, "Discrete"}},
       R + "Type must be Coil Status or Input Status or Holding Register or Input Register"},
      {"type with blanks compiles to nothing", false, {{rd::Type, " Coil Status"}},
       R + "Type must be Coil Status or Input Status or Holding Register or Input Register"},
      {"type in another case", false, {{rd::Type, "input register"}}, ""},
      {"address 65536", false, {{rd::Address, "65536"}}, R + "Address must be between 0 and 65535"},
      {"max error negative", false, {{rd::MaxError, "-1"}}, R + "Max Error must be between 0 and 100000000"},
      {"position 1500", false, {{rd::Position, "1500"}}, R + "Position must be between 0 and 1499"},
      {"disabled row is not checked", false, {{rd::Enable, "N"}, {rd::Port, "x"}}, ""},
      {"empty enable is not checked", false, {{rd::Enable, ""}, {rd::Port, "x"}}, ""},
      {"enable in lower case with blanks is checked", false, {{rd::Enable, " y "}, {rd::Port, "x"}},
       R + "Port must be between 0 and 65535"},

      {"valid write", true, {}, ""},
      {"write register 123 points", true, {{wr::NPoint, "123"}}, ""},
      {"write register 124 points", true, {{wr::NPoint, "124"}}, W + "NPoint must be between 1 and 123"},
      {"write coils 1968", true, {{wr::Type, "Coil Status"}, {wr::NPoint, "1968"}, {wr::Bit, "0"}}, ""},
      {"write coils 1969", true, {{wr::Type, "Coil Status"}, {wr::NPoint, "1969"}, {wr::Bit, "0"}},
       W + "NPoint must be between 1 and 1968"},
      {"write poll time 0", true, {{wr::PollTime, "0"}}, ""},
      {"write poll time negative", true, {{wr::PollTime, "-1"}}, W + "Poll Time must be between 0 and 100000000"},
      {"write input type", true, {{wr::Type, "Input Register"}}, W + "Type must be Coil Status or Holding Register"},
      {"write coils without bit", true, {{wr::Type, "Coil Status"}}, W + "Bit must be between 0 and 7"},
      {"write past the last byte", true, {{wr::Position, "1499"}},
       W + "Too many bytes to read starting from the Position indicate"},
      // A row with data but no address would be dropped by a save: it fails first, enabled
      // or not; a row holding only check boxes is empty and passes.
      {"write without address", true, {{wr::IP_Address, " "}},
       W + "The row holds data but no Slave IP Address"},
      {"disabled read without address", false, {{rd::Enable, "N"}, {rd::IP_Address, ""}, {rd::Port, "x"}},
       R + "The row holds data but no Slave IP Address"},
      {"only a mnemonic", false,
       {{rd::IP_Address, ""}, {rd::Port, ""}, {rd::Slave_ID, ""}, {rd::Type, ""}, {rd::Address, ""},
        {rd::NPoint, ""}, {rd::PollTime, ""}, {rd::MaxError, ""}, {rd::Position, ""}, {rd::Mnemonic, "x"}},
       R + "The row holds data but no Slave IP Address"},
      {"only check boxes", true,
       {{wr::IP_Address, ""}, {wr::Port, ""}, {wr::Slave_ID, ""}, {wr::Type, ""}, {wr::Address, ""},
        {wr::NPoint, ""}, {wr::PollTime, " "}, {wr::MaxError, ""}, {wr::Position, ""},
        {wr::OnChange, "Y"}, {wr::OnCMD, "Y"}, {wr::Swap, "Y"}, {wr::SwapWord, "Y"}},
       ""},
      {"write slave", true, {{wr::Slave_ID, "x"}}, W + "Slave ID must be between 1 and 247"},
      {"write max error", true, {{wr::MaxError, "100000001"}}, W + "Max Error must be between 0 and 100000000"},
      {"write position", true, {{wr::Position, ""}}, W + "Position must be between 0 and 1499"},
  };
  // Each case gets fresh tables, so no row leaks from one case into the next. The case name is
  // printed when a comparison fails.
  for (const Case& c : cases) {
    ModbusTables m;
    if (c.write) set_write(m, 1, c.cells);
    else set_read(m, 1, c.cells);
    EXPECT_EQ(first_message(m), c.message) << c.name;
  }
}

// Mixes a passing row, a disabled row holding a bad port, a failing read row and a failing write
// row, to show the order in which failures are reported.
TEST(ModbusCheck, EveryRowIsJudgedAndReadsComeFirst) {
  ModbusTables m;
  set_read(m, 1);
  set_read(m, 2, {{rd::Enable, "N"}, {rd::Port, "x"}});
  set_read(m, 3, {{rd::Slave_ID, "0"}});
  set_write(m, 1, {{wr::Port, "-1"}});
  // The first failure comes from the read table even though write row 1 also fails. Read row 2 is
  // disabled, so its port "x" is skipped and read row 3 is reported.
  const auto f = Controllo_dati(m);
  ASSERT_TRUE(f);
  EXPECT_EQ(rules::format_line(english(), f->message),
            "Error row 3!! [Modbus Read] Slave ID must be between 1 and 247");
  // Table 0 is the read table and 1 the write table. Column is the column index of the failing
  // field, here rd::Slave_ID.
  EXPECT_EQ(f->table, 0);
  EXPECT_EQ(f->row, 3);
  EXPECT_EQ(f->column, rd::Slave_ID);

  // A disabled row that lost its address holds data the save would drop.
  m.read.setText(2, rd::IP_Address, " ");
  // Once the disabled row 2 loses its address, it fails on IP_Address. Since it is above row 3, it
  // becomes the first failure.
  const auto g = Controllo_dati(m);
  ASSERT_TRUE(g);
  EXPECT_EQ(rules::format_line(english(), g->message),
            "Error row 2!! [Modbus Read] The row holds data but no Slave IP Address");
  EXPECT_EQ(g->column, rd::IP_Address);

  // An emptied row (its check boxes aside) ends nothing: the rows below are still checked.
  for (int c = 1; c <= rd::kColumns; ++c)
    if (!m.read.isCheck(c)) m.read.setText(2, c, "");
  // With row 2 emptied apart from its check-box columns, the whole walk skips it and still reaches
  // read row 3 and write row 1, reads first.
  const auto all = Controllo_dati_All(m);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].row, 3);
  EXPECT_EQ(all[0].table, 0);
  EXPECT_EQ(rules::format_line(english(), all[1].message),
            "Error row 1!! [Modbus Write] Port must be between 0 and 65535");
  // The single check must agree with the first entry of the whole walk. This relies on
  // ModbusFailure comparing equal field by field.
  EXPECT_EQ(*Controllo_dati(m), all[0]);
}

// The check of a range of rows (what an import has just written) finds exactly what the
// whole walk finds in those rows, down to the table's last row; the whole walk and the
// writer reach the last row too, and a table emptied after use is walked as empty.
TEST(ModbusCheck, ARangeOfRowsFindsWhatTheWholeWalkFindsThere) {
  // Failing rows sit at 3, 5 and the table's last row, with a passing row 1, so the range cases
  // can probe both edges.
  ModbusTables m;
  set_read(m, 1);
  set_read(m, 3, {{rd::Slave_ID, "0"}});
  set_read(m, 5, {{rd::Port, "x"}});
  set_read(m, kModbusTableRows, {{rd::Type, "Nothing"}});
  set_write(m, 2, {{wr::Port, "-1"}});
  set_write(m, kModbusTableRows, {{wr::Address, "70000"}});
  // The whole walk is the reference: expected failures are in table order, then row order, as the
  // next assertion shows.
  const std::vector<ModbusFailure> all = Controllo_dati_All(m);
  std::vector<std::pair<int, int>> where;
  for (const ModbusFailure& f : all) where.emplace_back(f.table, f.row);
  EXPECT_EQ(where, (std::vector<std::pair<int, int>>{
                       {0, 3}, {0, 5}, {0, kModbusTableRows}, {1, 2}, {1, kModbusTableRows}}));
  // The cases cover the full range, inner ranges, a single row, the last row alone, and a range
  // ending one row before the last. They also include {0, 5, 3} with first above last, for which
  // no row passes the filter, so nothing is expected.
  const struct {
    int table, first, last;
  } cases[] = {{0, 1, kModbusTableRows}, {0, 2, 5},  {0, 4, 4},    {0, kModbusTableRows, kModbusTableRows},
               {0, 6, kModbusTableRows - 1}, {1, 1, kModbusTableRows}, {1, 3, kModbusTableRows - 1},
               {1, 2, 2}, {0, 5, 3}};
  // The expected list is cut out of the whole walk by table and row bounds.
  // check_modbus_table_rows must return the same failures in the same order.
  for (const auto& c : cases) {
    std::vector<ModbusFailure> expected;
    for (const ModbusFailure& f : all)
      if (f.table == c.table && f.row >= c.first && f.row <= c.last) expected.push_back(f);
    EXPECT_EQ(check_modbus_table_rows(m, c.table, c.first, c.last), expected)
        << c.table << ": " << c.first << " .. " << c.last;
  }

  // The writer emits every non-empty row, failing ones included. That gives 4 read rows (1, 3, 5,
  // last) and 2 write rows. The last write element carries Address 70000, so the final table row
  // is reached.
  pugi::xml_document doc;
  write_modbus_set_access(m, doc);
  const pugi::xml_node root = doc.child(kModbusRootElement);
  // Counts only the children named "row" under a list element.
  const auto rows = [](pugi::xml_node list) {
    return std::distance(list.children("row").begin(), list.children("row").end());
  };
  EXPECT_EQ(rows(root.child("Modbus_Read")), 4);
  EXPECT_EQ(rows(root.child("Modbus_Write")), 2);
  EXPECT_EQ(root.child("Modbus_Write").last_child().attribute("Address").value(), std::string("70000"));

  // After reset both tables are empty, so the whole walk finds nothing.
  m.reset();
  EXPECT_TRUE(Controllo_dati_All(m).empty());
  // Writing into the same document again leaves no read rows under the root found by name, so the
  // earlier output does not survive in that place.
  write_modbus_set_access(m, doc);
  EXPECT_EQ(rows(doc.child(kModbusRootElement).child("Modbus_Read")), 0);
}

// ---- The file ----------------------------------------------------------------------------

using test::TempDir;
using test::read_file;
using test::write_file;

TEST(ModbusFile, WrittenAsTheDeviceFileAndReadBackToTheSameBytes) {
  ModbusTables m;
  // The mnemonic holds markup characters. In the expected file, < & and " are escaped while > is
  // written as is. The port keeps its blanks, since the writer stores cell text untrimmed.
  set_read(m, 1, {{rd::Mnemonic, "Tank <1> & \"level\" \xC3\xA9"}, {rd::Port, " 502 "}});
  set_read(m, 2, {{rd::Enable, "N"}, {rd::Type, "Coil Status"}, {rd::Bit, "3"}});
  // Row 3 stays empty, and empty rows are not written. So this row is the third element in the
  // file, and loading it back places it at row 3.
  set_read(m, 4, {});  // below an empty row: written, moved up to row 3
  // OnCMD is written as the empty string it holds, not replaced by a default.
  set_write(m, 1, {{wr::OnChange, "Y"}, {wr::OnCMD, ""}});
  TempDir dir;
  const auto file = dir.file(kModbusFileName);
  ASSERT_TRUE(save_modbus_set_access(m, file));
  const std::string bytes = read_file(file);
  // The expected bytes pin down the tab indentation and the attribute order. They also show an
  // Index_Topic of -1 on read rows and a trailing comment after the root element.
  EXPECT_EQ(bytes,
            "<PROFINET_Master_to_Modbus_TCP_Master>\n"
            "\t<Modbus_Read>\n"
            "\t\t<row Enable=\"Y\" IP_Address=\"192.168.1.125\" Port=\" 502 \" Slave_ID=\"1\" "
            "Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" PollTime=\"1000\" MaxError=\"0\" "
            "Position=\"0\" Bit=\"\" Swap=\"N\" SwapWord=\"N\" Index_Topic=\"-1\" "
            "Mnemonic=\"Tank &lt;1> &amp; &quot;level&quot; \xC3\xA9\" />\n"
            "\t\t<row Enable=\"N\" IP_Address=\"192.168.1.125\" Port=\"502\" Slave_ID=\"1\" "
            "Type=\"Coil Status\" Address=\"0\" NPoint=\"1\" PollTime=\"1000\" MaxError=\"0\" "
            "Position=\"0\" Bit=\"3\" Swap=\"N\" SwapWord=\"N\" Index_Topic=\"-1\" Mnemonic=\"\" />\n"
            "\t\t<row Enable=\"Y\" IP_Address=\"192.168.1.125\" Port=\"502\" Slave_ID=\"1\" "
            "Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" PollTime=\"1000\" MaxError=\"0\" "
            "Position=\"0\" Bit=\"\" Swap=\"N\" SwapWord=\"N\" Index_Topic=\"-1\" Mnemonic=\"\" />\n"
            "\t</Modbus_Read>\n"
            "\t<Modbus_Write>\n"
            "\t\t<row Enable=\"Y\" IP_Address=\"192.168.1.125\" Port=\"502\" Slave_ID=\"1\" "
            "Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" PollTime=\"0\" OnChange=\"Y\" "
            "OnCMD=\"\" MaxError=\"0\" Position=\"0\" Bit=\"\" Swap=\"N\" SwapWord=\"N\" Mnemonic=\"\" />\n"
            "\t</Modbus_Write>\n"
            "</PROFINET_Master_to_Modbus_TCP_Master>\n"
            "<!--SW_VERSION = 1.000-->\n");

  ModbusTables back;
  // readRows and writeRows count the row elements found in each list of the file, 3 and 1 here.
  const ModbusLoad r = load_modbus_set_access(file, back);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(back.read.text(1, rd::Mnemonic), "Tank <1> & \"level\" \xC3\xA9");
  EXPECT_EQ(r.readRows, 3);
  EXPECT_EQ(r.writeRows, 1);
  EXPECT_EQ(back.read.text(3, rd::IP_Address), "192.168.1.125");
  EXPECT_EQ(back.read.text(4, rd::IP_Address), "");
  // Rows beyond those in the file are cleared to an empty address with Enable "Y".
  EXPECT_EQ(back.read.text(4, rd::Enable), "Y");  // rows past the file start enabled
  // Saving what was loaded must give the first file byte for byte, so load followed by save is
  // stable.
  ASSERT_TRUE(save_modbus_set_access(back, file));
  EXPECT_EQ(read_file(file), bytes);
}

// The file omits Enable, Swap, SwapWord, Index_Topic and OnCMD, and names the write element "w".
// It must still load, with defaults filled in.
TEST(ModbusFile, MissingOptionalAttributesTakeTheirDefaults) {
  TempDir dir;
  const auto file = dir.file(kModbusFileName);
  write_file(file,
             "<Root><Modbus_Read><row IP_Address=\"1.2.3.4\" Port=\"502\" Slave_ID=\"1\" "
             "Type=\"Input Register\" Address=\"0\" NPoint=\"1\" PollTime=\"1\" MaxError=\"0\" "
             "Position=\"0\" Bit=\"\" Mnemonic=\"m\"/></Modbus_Read>"
             "<Modbus_Write><w IP_Address=\"1.2.3.5\" Port=\"502\" Slave_ID=\"1\" Type=\"Coil Status\" "
             "Address=\"0\" NPoint=\"1\" PollTime=\"1\" OnChange=\"\" MaxError=\"0\" Position=\"0\" "
             "Bit=\"0\" Mnemonic=\"\"/></Modbus_Write></Root>");
  ModbusTables m;
  const ModbusLoad r = load_modbus_set_access(file, m);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(m.read.text(1, rd::Enable), "Y");
  EXPECT_EQ(m.read.text(1, rd::Swap), "N");
  EXPECT_EQ(m.read.text(1, rd::SwapWord), "N");
  EXPECT_EQ(m.read.text(1, rd::Topic), "");
  EXPECT_EQ(m.read.text(1, rd::Mnemonic), "m");
  // The write list's child is named "w" and is still read as row 1, so rows are taken by position,
  // not by element name.
  EXPECT_EQ(m.write.text(1, wr::IP_Address), "1.2.3.5");  // rows by position, any name
  EXPECT_EQ(m.write.text(1, wr::OnCMD), "N");
  // OnChange is present but empty, and it stays empty. Only a missing attribute gets a default, as
  // OnCMD does.
  EXPECT_EQ(m.write.text(1, wr::OnChange), "");
}

// Each case writes an unreadable file over tables that already hold a row.
TEST(ModbusFile, AFileThatCannotBeReadLeavesEmptyTablesAndTheFileAsItWas) {
  const std::string row =
      "<row Enable=\"Y\" IP_Address=\"1.2.3.4\" Port=\"502\" Slave_ID=\"1\" Type=\"Coil Status\" "
      "Address=\"0\" NPoint=\"1\" PollTime=\"1\" MaxError=\"0\" Position=\"0\" Bit=\"0\" "
      "Mnemonic=\"\"/>";
  std::string many;
  // 513 copies of a valid row, one more than a table holds.
  for (int i = 0; i < 513; ++i) many += row;
  struct Case {
    const char* name;
    std::string file;
    std::string error;
  };
  // The errors are prefixed with the file name. A parse error reports its line and column. A
  // comment before the root is refused. A row after an empty-but-complete row is still required to
  // carry every mandatory attribute, and is reported by its row number in the list.
  const Case cases[] = {
      {"not well-formed", "<Root>\n<Modbus_Read></Modbus_Write>",
       "ModbusTCPM_SetAccess.xml: Start-end tags mismatch at line 2, column 16"},
      {"comment before the root", "<!--x--><Root><Modbus_Read/><Modbus_Write/></Root>",
       "ModbusTCPM_SetAccess.xml: the first node of the document is not its root element"},
      {"no write list", "<Root><Modbus_Read>" + row + "</Modbus_Read></Root>",
       "ModbusTCPM_SetAccess.xml: Modbus_Write is missing below the root element"},
      {"row without a mandatory attribute below the end of the list",
       "<Root><Modbus_Read>" + row +
           "<row IP_Address=\"\" Port=\"\" Slave_ID=\"\" Type=\"\" Address=\"\" NPoint=\"\" "
           "PollTime=\"\" MaxError=\"\" Position=\"\" Bit=\"\" Mnemonic=\"\"/>"
           "<row IP_Address=\"1.1.1.1\"/></Modbus_Read><Modbus_Write/></Root>",
       "ModbusTCPM_SetAccess.xml: Modbus_Read row 3: attribute Port is missing"},
      {"more than 512 rows", "<Root><Modbus_Read/><Modbus_Write>" + many + "</Modbus_Write></Root>",
       "ModbusTCPM_SetAccess.xml: Modbus_Write holds 513 rows, more than the 512 of its table"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto file = dir.file(kModbusFileName);
    write_file(file, c.file);
    ModbusTables m;
    // Row 1 is filled before the load, so the next assertions can show the failed load cleared it.
    set_read(m, 1);  // whatever was shown before is gone
    const ModbusLoad r = load_modbus_set_access(file, m);
    EXPECT_FALSE(r.ok) << c.name;
    // The file exists, so missing stays false even though the load fails.
    EXPECT_FALSE(r.missing) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_EQ(m.read.text(1, rd::IP_Address), "") << c.name;
    // A failed load leaves the tables cleared, with Enable back at "Y".
    EXPECT_EQ(m.read.text(1, rd::Enable), "Y") << c.name;
    EXPECT_EQ(m.write.text(1, wr::IP_Address), "") << c.name;
    // A failed load must not rewrite the file on disk.
    EXPECT_EQ(read_file(file), c.file) << c.name;
  }
}

// Get_Index_From_Topic gives the name's position, or -1 when it is absent, the empty list
// included. Get_Topic_From_Index gives "" for an index outside the list on either side.
TEST(ModbusFile, TopicLink) {
  const std::vector<std::string> topics = {"a", "b"};
  EXPECT_EQ(Get_Index_From_Topic(topics, "b"), 1);
  EXPECT_EQ(Get_Index_From_Topic(topics, "c"), -1);
  EXPECT_EQ(Get_Index_From_Topic({}, ""), -1);
  EXPECT_EQ(Get_Topic_From_Index(topics, 1), "b");
  EXPECT_EQ(Get_Topic_From_Index(topics, 2), "");
  EXPECT_EQ(Get_Topic_From_Index(topics, -1), "");
}

// ---- tq520 check -------------------------------------------------------------------------

struct CheckRun {
  std::string out;
  // Stays -1 unless a run fills it with the program's exit code.
  int code = -1;
};

// Runs the built tq520 program with "check" and the directory, returning its standard output and
// exit code.
CheckRun run_check(const std::filesystem::path& dir) {
  const auto run = test::run_program(test::built_program("tq520"), {"check", dir.string()});
  return {run.out, run.exitCode};
}

// The file check judges exactly the rows the compiler reads: every row of the file, the
// enabled ones (a missing Enable counts as enabled), whatever stands above them.
TEST(ModbusFileCheck, JudgesEveryRowTheCompilerReads) {
  // The enable text is inserted verbatim, so passing "" leaves out the Enable attribute entirely.
  // The file check treats that row as enabled.
  const auto row = [](const std::string& enable, const std::string& ip, const std::string& type) {
    return "<row " + enable + " IP_Address=\"" + ip + "\" Port=\"502\" Slave_ID=\"1\" Type=\"" + type +
           "\" Address=\"0\" NPoint=\"1\" PollTime=\"1000\" OnChange=\"N\" MaxError=\"0\" Position=\"0\" "
           "Bit=\"\" Mnemonic=\"\"/>";
  };
  // A disabled row with every field empty. The cases expect it to be skipped.
  const std::string empty =
      "<row Enable=\"N\" IP_Address=\"\" Port=\"\" Slave_ID=\"\" Type=\"\" Address=\"\" NPoint=\"\" "
      "PollTime=\"\" OnChange=\"\" MaxError=\"\" Position=\"\" Bit=\"\" Mnemonic=\"\"/>";
  // No Enable attribute and an address of one blank, so the row counts as enabled. The cases
  // expect it to fail as a row with data but no address.
  const std::string emptyEnabled =
      "<row IP_Address=\" \" Port=\"\" Slave_ID=\"\" Type=\"\" Address=\"\" NPoint=\"\" "
      "PollTime=\"\" OnChange=\"\" MaxError=\"\" Position=\"\" Bit=\"\" Mnemonic=\"\"/>";
  const auto file = [](const std::string& reads, const std::string& writes = "") {
    return "<Root><Modbus_Read>" + reads + "</Modbus_Read><Modbus_Write>" + writes +
           "</Modbus_Write></Root>";
  };
  struct Case {
    const char* name;
    std::string xml;
    std::string first;  // "" passes
    int failures;
  };
  // The last case shows reads judged before writes. It also shows a disabled write row with no
  // address and a bogus type counted as a second failure, so the failure count includes disabled
  // rows that hold data.
  const Case cases[] = {
      {"a disabled empty row, then a bogus type",
       file(empty + row("Enable=\"Y\"", "10.0.0.1", "Bogus")),
       "Error row 2!! [Modbus Read] Type must be Coil Status or Input Status or Holding Register or "
       "Input Register",
       1},
      {"an enabled empty row is read by the compiler",
       file(row("", "10.0.0.1", "Input Register") + emptyEnabled),
       "Error row 2!! [Modbus Read] The row holds data but no Slave IP Address", 1},
      {"a disabled empty row is not read", file(empty + row("", "10.0.0.1", "Input Register")), "", 0},
      {"writes after reads", file(empty, emptyEnabled + row("Enable=\"N\"", "", "Bogus")),
       "Error row 1!! [Modbus Write] The row holds data but no Slave IP Address", 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir.file(kModbusFileName), c.xml);
    // check_modbus_file reports whether the file could be read, the first failure and the list of
    // all failures.
    const ModbusFileCheck r = check_modbus_file(dir.file(kModbusFileName));
    ASSERT_TRUE(r.readable) << c.name << ": " << r.error;
    EXPECT_EQ(r.failure ? rules::format_line(english(), r.failure->message) : "", c.first) << c.name;
    EXPECT_EQ(static_cast<int>(r.failures.size()), c.failures) << c.name;
  }
}

// Runs the real command on a directory and checks its third output line, the one for the Modbus
// file, along with the exit code.
TEST(ModbusCheckCommand, ThirdLineAsTheDialogLoadsAndChecks) {
  ModbusTables failing;
  set_read(failing, 1);
  set_read(failing, 2, {{rd::NPoint, "126"}});
  TempDir written;
  // The failing file is produced by the save function, so the command reads exactly what the
  // dialog writes.
  ASSERT_TRUE(save_modbus_set_access(failing, written.file(kModbusFileName)));
  const std::string failingFile = read_file(written.file(kModbusFileName));

  struct Case {
    const char* name;
    std::string parGen, modbus;  // empty: no file
    std::string line;
    int code;
  };
  // Exit codes: 0 when the Modbus file is absent (reported OK), 1 for a failing row, 2 for a file
  // that cannot be read. In the last case a ParGen.xml is also written, and the unreadable Modbus
  // file still sets code 2.
  const Case cases[] = {
      {"no file", "", "", "ModbusTCPM_SetAccess.xml: OK\n", 0},
      {"failing row", "", failingFile,
       "ModbusTCPM_SetAccess.xml: Error row 2!! [Modbus Read] NPoint must be between 1 and 125\n", 1},
      {"damaged", "", "<Root><Modbus_Read/></Root>",
       "ModbusTCPM_SetAccess.xml: error: Modbus_Write is missing below the root element\n", 2},
      {"a file that cannot be read wins over a failed check",
       "<Par_Gen><LoRaWAN_Diagostic_Position>1537</LoRaWAN_Diagostic_Position></Par_Gen>",
       "<Root>", "ModbusTCPM_SetAccess.xml: error: Start-end tags mismatch at line 1, column 6\n", 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // An empty string means the file is not written at all.
    if (!c.parGen.empty()) write_file(dir.file("ParGen.xml"), c.parGen);
    if (!c.modbus.empty()) write_file(dir.file(kModbusFileName), c.modbus);
    const CheckRun r = run_check(dir.path());
    // Lines in the order ParGen.xml, LoRaWAN_Gateway.xml, ModbusTCPM_SetAccess.xml.
    EXPECT_EQ(r.out.find("ParGen.xml: "), 0u) << c.name << "\n" << r.out;
    // Searching with a leading newline makes each file name start its own line. The ParGen line
    // must begin the output.
    const auto lora = r.out.find("\nLoRaWAN_Gateway.xml: ");
    const auto modbus = r.out.find("\nModbusTCPM_SetAccess.xml: ");
    ASSERT_NE(lora, std::string::npos) << c.name;
    ASSERT_NE(modbus, std::string::npos) << c.name;
    EXPECT_LT(lora, modbus) << c.name;
    // Everything from the Modbus line to the end must equal the expected line, so it is the last
    // line and ends with a newline.
    EXPECT_EQ(r.out.substr(modbus + 1), c.line) << c.name;
    EXPECT_EQ(r.code, c.code) << c.name;
  }
}

}  // namespace
}  // namespace tq520
