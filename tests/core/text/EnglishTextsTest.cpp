// The built-in English table: size, exact wording of texts the windows and checks use,
// and single blanks everywhere else.
#include <gtest/gtest.h>

#include <string>

#include "core/text/TextTable.hpp"

namespace tq520 {
namespace {

// The table starts with a leftover entry and another limit, so the fill must replace both: 5600
// entries, not 5601, and limit 5500.
TEST(EnglishTexts, FillGivesExactly5600EntriesAndTheOverrideLimit) {
  TextTable table;
  table.append("left over");
  table.setOverrideLimit(12);
  Fill_English_Texts(table);
  EXPECT_EQ(table.size(), 5600);
  // 5500 is the bound that LanguageFileTest shows at work: STR5499 is the last entry a language
  // file replaces.
  EXPECT_EQ(table.overrideLimit(), 5500);
  EXPECT_EQ(table[0], "Begin");
  // ASSERT stops at the first index where the filled table and english_text disagree, instead of
  // reporting thousands of failures.
  for (int i = 0; i < table.size(); ++i) ASSERT_EQ(table[i], english_text(i)) << "index " << i;
}

// One expected text and the index it must stand at.
struct Quoted {
  int index;
  const char* text;
};

// A sample across every window and message group, blanks at either end included.
const Quoted kQuoted[] = {
    {0, "Begin"},
    {5, "Step 5"},
    {9, "None Configuration Opened "},
    {10, "Use Step1 to open or create new configuration"},
    {11, "Opened Configuration of the Converter : "},
    {18, "Error! Project not Valid"},
    {23, "Open an exists configuration"},
    {26, "Update the actual Firmware and/or Configuration in the device"},
    {105, "Error! Name project is not valid"},
    {107, "Error! Name Project is not valid"},
    {202, "List of Avaliable Configurations"},
    {304, "Selected Language : "},
    {305, "Page "},
    {306, " / "},
    {316, "Do you want to change the Language from "},
    {317, " to "},
    {318, "?"},
    {321, "Enable Auto Size of Table Columns by Double Click"},
    {401, "Set Communication Setting"},
    {418, "Insert Third byte of Primary DNS"},
    {735, " "},
    {754, "Insert Fourth byte of Default Gateway (IP1)"},
    {811, "11"},
    {1037, "Select if device has ethernet connection only via cable or both cable and Wi-Fi"},
    {1051, "Error Primary DNS!! DNS 1 must be between 0 and 255"},
    {1071, "Error Modbus TCP Master!! SUBNET Mask 3 must be between 0 and 255"},
    {1077, "Error Modbus TCP Master!! TimeOut must be between 0 and 100000ms"},
    {1204, "Error WiFi!! Lease Time must be between 1 and 99999999 seconds"},
    {1224, "Error WiFi - IP Address 2 !! SubNet Mask 4 must be between 0 and 255"},
    {1336, "Do you want to exit without saving changes?"},
    {1396, "Error LoRaWAN!! RF Band cannot be empty"},
    {1408, "Error LoRaWAN!! Diagnostic Position must be between 0 and %d"},
    {1412, "Select the Frequency Sub-Band og LoRaWAN"},
    {1500, "Row Already used. Do you want to overwrite the values?"},
    {1501, "Error in the Copy values!!! Copy a valid row before Paste it"},
    {1502, "Error!!! Copy a valid row before Paste it"},
    {1602, "Update Device by Ethernet (UDP)"},
    {1615, "Firmware + Configuration"},
    {1624, "Insert fourth byte of IP Address"},
    {1636, "Device Not Found!"},
    {1637, "Error!!! Check the Ip Address"},
    {1800, "Set Modbus TCP Master Access"},
    {1838, "Error row "},
    {1844, "!! [Modbus Read] NPoint must be between 1 and "},
    {1861, "Are you sure to delete the Row number "},
    {1892, "Enable or Disable the Possibility to Send the Write Modbus Request when Arrive a Commnad"},
    {1899, "!! [Modbus Read] Poll Time must be between 1 and 100000000"},
    {1903, "Enable or Disable the Swap Word of Data"},
    {3346, "Are you sure to delete the Row number %d in Devices List Grid?"},
    {3348, "Are you sure to delete the Row number %d in Downlink Grid?"},
    {5400, "LoRaWAN Gateway Access"},
    {5486, "Error Device %d!! Device EUI must have only valid chatacter (0..9 and A..F)"},
    {5499, "Error Device %d, UpLink Rule %d!! Start Test must be a valid numeric value"},
    {5500, "Error Device %d, UpLink Rule %d!! Len Test must be a valid numeric value"},
    {5501, "Error Device %d, UpLink Rule %d!! Value Test must have %d bytes (%d characters)"},
    {5513, "Error Device %d, DownLink Rule %d!! Position Byte plus Number Bytes must be minor of %d"},
    {5514, "Error Device %d!! Device Address must have only valid chatacter (0..9 and A..F)"},
    {5516, "Select the RX2 Datarate of LoRaWAN Device"},
};

TEST(EnglishTexts, QuotedTextsHaveTheirExactWording) {
  // Blanks at either end are part of the wording: pieces such as 305 and 306 are joined into
  // composed messages and rely on them.
  for (const auto& q : kQuoted) EXPECT_EQ(english_text(q.index), q.text) << "index " << q.index;
}

// Unused indices in the gaps between groups, and -1 and 5600 outside the table, all give a single
// blank, so a lookup never fails and never returns an empty text.
TEST(EnglishTexts, UnusedIndicesAndOutOfRangeHoldASingleBlank) {
  for (int index : {29, 82, 99, 111, 208, 322, 502, 1503, 1600, 1700, 1845, 2000, 3345, 3349,
                    5517, 5599, -1, 5600})
    EXPECT_EQ(english_text(index), " ") << "index " << index;
}

// Every index below kTextTableSize is checked, blanks included: none is empty and none holds CR or
// LF.
TEST(EnglishTexts, NoTextIsEmptyOrHoldsALineBreak) {
  for (int i = 0; i < kTextTableSize; ++i) {
    const auto t = english_text(i);
    EXPECT_FALSE(t.empty()) << "index " << i;
    EXPECT_EQ(t.find_first_of("\r\n"), std::string_view::npos) << "index " << i;
  }
}

}  // namespace
}  // namespace tq520
