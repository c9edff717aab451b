#pragma once
// LoRaWAN regions and the lists that depend on them, and the items of the other
// fixed lists of the communication parameters.
#include <string>
#include <string_view>
#include <vector>

#include "core/params/ParGen.hpp"

namespace tq520 {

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
