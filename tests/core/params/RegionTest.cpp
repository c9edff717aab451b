#include <gtest/gtest.h>

#include "core/params/ParGen.hpp"
#include "core/params/Region.hpp"
#include "support/TempDir.hpp"

namespace tq520 {
namespace {

TEST(Region, ChangingTheBandRebuildsBothListsAndKeepsTheSubBand) {
  ParGen v;
  v[P::LoRaWAN_Frequency_Sub_Band] = "3";
  v[P::LoRaWAN_RX2_Datarate] = "SF7BW250";

  v[P::LoRaWAN_RF_Band] = "US915";
  Change_LoRaWAN_DataRate(v);
  EXPECT_EQ(rx2_items("US915"),
            (std::vector<std::string>{"SF12BW500", "SF11BW500", "SF10BW500", "SF9BW500",
                                      "SF8BW500", "SF7BW500"}));
  EXPECT_EQ(v[P::LoRaWAN_RX2_Datarate], "SF12BW500");
  EXPECT_EQ(v[P::LoRaWAN_DataRate], "0  -\tLoRa: SF10/125kHz 980 [bit/s]");
  EXPECT_EQ(v[P::LoRaWAN_Frequency_Sub_Band], "3");

  v[P::LoRaWAN_RF_Band] = "AS923";
  Change_LoRaWAN_DataRate(v);
  EXPECT_EQ(rx2_items("AS923").size(), 6u);
  EXPECT_EQ(rx2_items("AS923").back(), "SF7BW125");
  EXPECT_EQ(v[P::LoRaWAN_RX2_Datarate], "SF12BW125");
  EXPECT_EQ(v[P::LoRaWAN_DataRate], "");  // AS923 has no data-rate list

  v[P::LoRaWAN_RF_Band] = "EU868";
  Change_LoRaWAN_DataRate(v);
  EXPECT_EQ(rx2_items("EU868").size(), 7u);
  EXPECT_EQ(rx2_items("EU868").back(), "SF7BW250");
  EXPECT_EQ(v[P::LoRaWAN_DataRate], "0 -\tLoRa: SF12/125kHz 250 [bit/s]");
  EXPECT_EQ(v[P::LoRaWAN_RX2_Datarate], "SF12BW125");
}

TEST(Region, CompilerCodesOfBandsAndRx2Rates) {
  // The band is taken by its exact name; any other text compiles as EU868.
  EXPECT_EQ(compiled_band("US915"), RfBand::US915);
  EXPECT_EQ(compiled_band("AS923"), RfBand::AS923);
  EXPECT_EQ(compiled_band("us915"), RfBand::EU868);
  EXPECT_EQ(compiled_band(std::nullopt), RfBand::EU868);

  // RX2 names are read in any case, in the band's own list only.
  EXPECT_EQ(DataRate_Code(" sf9bw125 ", RfBand::EU868, 0), 3);
  EXPECT_EQ(DataRate_Code("SF7BW250", RfBand::EU868, 0), 6);
  EXPECT_EQ(DataRate_Code("SF7BW250", RfBand::US915, 0), 0);
  EXPECT_EQ(DataRate_Code("SF7BW250", RfBand::AS923, 9), 9);
  EXPECT_EQ(DataRate_Code("sf12bw500", RfBand::US915, 0), 8);
  EXPECT_EQ(DataRate_Code("SF12BW500", RfBand::EU868, 4), 4);
  EXPECT_EQ(DataRate_Code("SF8BW125", RfBand::KR920, 0), 4);

  // Image codes read back: bands 0 to 3, and every RX2 code to the name it came from.
  EXPECT_EQ(region_of_code(2)->name, "KR920");
  EXPECT_EQ(region_of_code(4), nullptr);
  EXPECT_EQ(rx2_name(1, 13), "SF7BW500");
  EXPECT_EQ(rx2_name(1, 5), "");
  EXPECT_EQ(rx2_name(3, 6), "");    // no SF7BW250 outside EU868
  EXPECT_EQ(rx2_name(77, 6), "SF7BW250");  // an unknown band reads as EU868
  for (const Region& region : regions())
    for (const std::string& name : rx2_items(region.name))
      EXPECT_EQ(rx2_name(static_cast<std::uint32_t>(region.band),
                         DataRate_Code(name, region.band, 99)),
                name);
}

TEST(Region, DataRateListsHoldTheirNumbersAndSeparators) {
  const auto eu = data_rate_items("EU868");
  ASSERT_EQ(eu.size(), 8u);
  EXPECT_EQ(eu[5], "5 -\tLoRa: SF7/125kHz 5470 [bit/s]");
  EXPECT_EQ(eu[6], "6 - LoRa: SF7/250kHz 11000 [bit/s]");
  EXPECT_EQ(eu[7], "7 - FSK: 50kbps 50000 [bit/s]");
  const auto us = data_rate_items("US915");
  ASSERT_EQ(us.size(), 11u);
  EXPECT_EQ(us[4], "4  -\tLoRa: SF8/500kHz 12500 [bit/s]");
  EXPECT_EQ(us[5], "8  -\tLoRa: SF12/500kHz 980 [bit/s]");  // no data rates 5 to 7
  EXPECT_EQ(us[10], "13 - LoRa: SF7/500kHz 21900 [bit/s]");
  EXPECT_TRUE(data_rate_items("KR920").empty());
  EXPECT_TRUE(data_rate_items("eu868").empty());  // the band is compared as exact text
}

TEST(Region, StoredRatesAreMatchedAgainstTheLoadedBandsLists) {
  // RX2 is matched against the loaded band's list; the data rate, which has no control,
  // is kept as the file holds it.
  struct Case {
    const char* band;
    const char* rx2;
    const char* dataRate;
    const char* bandLoaded;
    const char* rx2Loaded;
  };
  const Case cases[] = {
      {"KR920", "SF7BW250", "0 -\tLoRa: SF12/125kHz 250 [bit/s]", "KR920", ""},
      {"KR920", "sf9bw125", "", "KR920", "SF9BW125"},
      {"EU868", "SF7BW250", "7 - FSK: 50kbps 50000 [bit/s]", "EU868", "SF7BW250"},
      {"US915", "SF12BW125", "7 - FSK: 50kbps 50000 [bit/s]", "US915", ""},
      {"CN470", "SF12BW125", "", "", ""},  // no band: empty lists
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::write_file(dir.file("ParGen.xml"),
                     std::string("<Par_Gen><LoRaWAN_DataRate>") + c.dataRate +
                         "</LoRaWAN_DataRate><LoRaWAN_RX2_Datarate>" + c.rx2 +
                         "</LoRaWAN_RX2_Datarate><LoRaWAN_RF_Band>" + c.band +
                         "</LoRaWAN_RF_Band></Par_Gen>");
    const ParGenLoad r = load_par_gen(dir.file("ParGen.xml"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values[P::LoRaWAN_RF_Band], c.bandLoaded) << c.band;
    EXPECT_EQ(r.values[P::LoRaWAN_RX2_Datarate], c.rx2Loaded) << c.band << " " << c.rx2;
    EXPECT_EQ(r.values[P::LoRaWAN_DataRate], c.dataRate) << c.band;
  }
}

}  // namespace
}  // namespace tq520
