#pragma once
// LoRaWAN regions and the lists that depend on them, and the items of the other
// fixed lists of the communication parameters.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/params/ParGen.hpp"

namespace tq520 {

// The LoRaWAN regions, numbered as the images store them.
enum class RfBand : std::uint8_t { EU868 = 0, US915 = 1, KR920 = 2, AS923 = 3 };

// An RX2 data rate: its name in the files and lists, and its code in the images.
struct Rx2Rate {
  std::string_view name;
  std::uint8_t code;
};

// One region: its name in the files and lists, its data-rate list as the parameter
// dialog shows it (empty where the region has none) and its RX2 data rates.
struct Region {
  RfBand band;
  std::string_view name;
  std::span<const std::string_view> data_rates;
  std::span<const Rx2Rate> rx2;
};

// The table every reader of regions uses, in list order.
std::span<const Region> regions();
// The region named exactly text (letter case matters), or nullptr.
const Region* find_region(std::string_view text);
// The region of an image's band code, or nullptr.
const Region* region_of_code(std::uint32_t code);
const Region& region_of(RfBand band);

// The band a compilation uses for a band text: the region named exactly text, EU868
// for any other text.
RfBand compiled_band(std::optional<std::string_view> text);
// The RX2 code of a data-rate name (trimmed, upper-cased) in the band's list, or the
// fallback when the name is not in it.
std::uint8_t DataRate_Code(std::string_view text, RfBand band, std::uint8_t fallback);
// The RX2 name of an image's code under an image's band code (an unknown band reads
// as EU868), or empty when the band has no such code.
std::string_view rx2_name(std::uint32_t band, std::uint8_t code);

// The four regions in list order.
const std::vector<std::string>& rf_band_items();
// Data-rate list of a band (EU868 and US915 only; empty for the others).
std::vector<std::string> data_rate_items(std::string_view band);
// RX2 data-rate list of a band (empty for a text that is none of the four).
std::vector<std::string> rx2_items(std::string_view band);

// Items of an Item field's list; the band decides the data-rate and RX2 lists.
std::vector<std::string> item_list(P p, std::string_view band);
// Number of items of an Index field's list.
int index_list_size(P p);

// Position of text in items compared without regard to ASCII letter case, or -1.
int find_item(const std::vector<std::string>& items, std::string_view text);

// Sets the band and rebuilds its lists: data rate and RX2 take the first item of the
// new lists (empty when the list is empty). The frequency sub-band is left alone.
void Change_LoRaWAN_DataRate(ParGen& v);

}  // namespace tq520
