/*
 * Holds a constant table of four LoRaWAN regions and answers lookups over it. Each row pairs a
 * band code and name with its data-rate texts and RX2 rates. Lookups by name are exact; lookups by
 * image code that find no row fall back to the first row, EU868. The list builders copy names into
 * new strings for the dialog, item_list picks a list per field, and Change_LoRaWAN_DataRate resets
 * the data rate and RX2 to the first items of the stored band's lists.
 */
#include "core/params/Region.hpp"

#include "core/util/TextUtil.hpp"

namespace tq520 {

namespace {

// The data-rate lists keep the separators the lists have always had: a tab after
// one-digit numbers of the plain LoRa rates, a blank from the wider rates on.
constexpr std::string_view kEuDataRates[] = {
    "0 -\tLoRa: SF12/125kHz 250 [bit/s]",  "1 -\tLoRa: SF11/125kHz 440 [bit/s]",
    "2 -\tLoRa: SF10/125kHz 980 [bit/s]",  "3 -\tLoRa: SF9/125kHz 1760 [bit/s]",
    "4 -\tLoRa: SF8/125kHz 3125 [bit/s]",  "5 -\tLoRa: SF7/125kHz 5470 [bit/s]",
    "6 - LoRa: SF7/250kHz 11000 [bit/s]",  "7 - FSK: 50kbps 50000 [bit/s]"};
// The leading numbers jump from 4 to 8, so from the sixth item on an item's list position differs
// from the number it starts with: position 5 is the "8" item.
constexpr std::string_view kUsDataRates[] = {
    "0  -\tLoRa: SF10/125kHz 980 [bit/s]",  "1  -\tLoRa: SF9/125kHz 1760 [bit/s]",
    "2  -\tLoRa: SF8/125kHz 3125 [bit/s]",  "3  -\tLoRa: SF7/125kHz 5470 [bit/s]",
    "4  -\tLoRa: SF8/500kHz 12500 [bit/s]", "8  -\tLoRa: SF12/500kHz 980 [bit/s]",
    "9  -\tLoRa: SF11/500kHz 1760 [bit/s]", "10 - LoRa: SF10/500kHz 3900 [bit/s]",
    "11 - LoRa: SF9/500kHz 7000 [bit/s]",   "12 - LoRa: SF8/500kHz 12500 [bit/s]",
    "13 - LoRa: SF7/500kHz 21900 [bit/s]"};

// The 125 kHz rates and, in EU868 only, SF7 at 250 kHz; the 500 kHz rates of US915.
constexpr Rx2Rate kRx2Bw125[] = {{"SF12BW125", 0}, {"SF11BW125", 1}, {"SF10BW125", 2},
                                 {"SF9BW125", 3},  {"SF8BW125", 4},  {"SF7BW125", 5},
                                 {"SF7BW250", 6}};
// US915's RX2 codes are 8 to 13, so none of them matches a 125 kHz code.
constexpr Rx2Rate kRx2Bw500[] = {{"SF12BW500", 8}, {"SF11BW500", 9}, {"SF10BW500", 10},
                                 {"SF9BW500", 11}, {"SF8BW500", 12}, {"SF7BW500", 13}};

// Rows are in list order, and the fallbacks depend on EU868 being first. KR920 and AS923 take the
// first six 125 kHz rates, which leaves SF7BW250 (code 6) to EU868 alone.
const Region kRegions[] = {
    {RfBand::EU868, "EU868", kEuDataRates, kRx2Bw125},
    {RfBand::US915, "US915", kUsDataRates, kRx2Bw500},
    {RfBand::KR920, "KR920", {}, std::span(kRx2Bw125).first(6)},
    {RfBand::AS923, "AS923", {}, std::span(kRx2Bw125).first(6)},
};

// Builds a new string from whatever name returns for each item, in order.
template <class Items, class Name>
std::vector<std::string> names(const Items& items, Name name) {
  std::vector<std::string> out;
  out.reserve(std::size(items));
  for (const auto& item : items) out.emplace_back(name(item));
  return out;
}

}  // namespace

std::span<const Region> regions() { return kRegions; }

// The compare is case-sensitive, so "eu868" finds nothing, unlike find_item.
const Region* find_region(std::string_view text) {
  for (const Region& r : kRegions)
    if (r.name == text) return &r;
  return nullptr;
}

const Region* region_of_code(std::uint32_t code) {
  for (const Region& r : kRegions)
    if (static_cast<std::uint32_t>(r.band) == code) return &r;
  return nullptr;
}

// A band with no row gives kRegions[0], which is EU868.
const Region& region_of(RfBand band) {
  const Region* r = region_of_code(static_cast<std::uint32_t>(band));
  return r ? *r : kRegions[0];
}

// Both nullopt and any unknown text give EU868.
RfBand compiled_band(std::optional<std::string_view> text) {
  const Region* r = text ? find_region(*text) : nullptr;
  return r ? r->band : RfBand::EU868;
}

// Example: " sf9bw125 " under EU868 becomes "SF9BW125" and gives 3. Under US915 the same text is
// not in the 500 kHz list, so fallback is returned.
std::uint8_t DataRate_Code(std::string_view text, RfBand band, std::uint8_t fallback) {
  const std::string key = to_upper_ascii(trim_view(text));
  for (const Rx2Rate& rate : region_of(band).rx2)
    if (key == rate.name) return rate.code;
  return fallback;
}

// Examples: band 7 with code 6 reads EU868's list and gives "SF7BW250". Band 1 with code 6 gives
// an empty view. A name points into the static tables.
std::string_view rx2_name(std::uint32_t band, std::uint8_t code) {
  const Region* r = region_of_code(band);
  for (const Rx2Rate& rate : (r ? *r : kRegions[0]).rx2)
    if (rate.code == code) return rate.name;
  return {};
}

// Built on the first call; every later call returns the same vector.
const std::vector<std::string>& rf_band_items() {
  static const std::vector<std::string> items =
      names(regions(), [](const Region& r) { return r.name; });
  return items;
}

// Each call makes a new copy. An unknown band, or a band in the wrong letter case, gives an empty
// list.
std::vector<std::string> data_rate_items(std::string_view band) {
  const Region* r = find_region(band);
  return r ? names(r->data_rates, [](std::string_view s) { return s; })
           : std::vector<std::string>{};
}

std::vector<std::string> rx2_items(std::string_view band) {
  const Region* r = find_region(band);
  return r ? names(r->rx2, [](const Rx2Rate& rate) { return rate.name; })
           : std::vector<std::string>{};
}

// Only Item fields have lists here; Index fields and all others get an empty list.
std::vector<std::string> item_list(P p, std::string_view band) {
  switch (p) {
    case P::LoRaWAN_RF_Band: return rf_band_items();
    case P::LoRaWAN_Network_Type: return {"Private", "Public"};
    case P::LoRaWAN_DataRate: return data_rate_items(band);
    case P::LoRaWAN_Transmission_Type: return {"Unconfirmed", "Confirmed"};
    case P::LoRaWAN_Activation_Method:
      return {"Activation by Personalization [ABP]", "Over-the-Air Activation [OTAA]"};
    case P::LoRaWAN_Class: return {"A", "B", "C"};
    case P::LoRaWAN_RX2_Datarate: return rx2_items(band);
    case P::LoRaWAN_Frequency_Sub_Band: return {"1", "2", "3", "4", "5", "6", "7", "8"};
    default: return {};
  }
}

int index_list_size(P p) {
  switch (p) {
    case P::Select_Device: return 2;
    case P::WiFi_Type: return 2;
    case P::WiFi_Secure_Type: return 4;
    case P::WiFi_Max_Client: return 10;
    case P::WiFi_Channel: return 12;
    default: return 0;
  }
}

// The first match wins.
int find_item(const std::vector<std::string>& items, std::string_view text) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (equals_ignore_case_ascii(items[i], text)) return static_cast<int>(i);
  return -1;
}

// Reads the band already stored in v. For example, "KR920" leaves the data rate empty and sets RX2
// to "SF12BW125".
void Change_LoRaWAN_DataRate(ParGen& v) {
  const std::string& band = v[P::LoRaWAN_RF_Band];
  const auto rates = data_rate_items(band);
  v[P::LoRaWAN_DataRate] = rates.empty() ? std::string() : rates.front();
  const auto rx2 = rx2_items(band);
  v[P::LoRaWAN_RX2_Datarate] = rx2.empty() ? std::string() : rx2.front();
}

}  // namespace tq520
