#include "core/params/Region.hpp"

#include "core/util/TextUtil.hpp"

namespace tq520 {

namespace {

// Separators between the data-rate number and its description.
constexpr std::string_view kS1 = " -\t";
constexpr std::string_view kS2 = "  -\t";
constexpr std::string_view kS3 = " - ";

std::string dr(std::string_view number, std::string_view sep, std::string_view text) {
  std::string s(number);
  s += sep;
  s += text;
  return s;
}

}  // namespace

const std::vector<std::string>& rf_band_items() {
  static const std::vector<std::string> items{"EU868", "US915", "KR920", "AS923"};
  return items;
}

std::vector<std::string> data_rate_items(std::string_view band) {
  if (band == "EU868") {
    return {dr("0", kS1, "LoRa: SF12/125kHz 250 [bit/s]"),
            dr("1", kS1, "LoRa: SF11/125kHz 440 [bit/s]"),
            dr("2", kS1, "LoRa: SF10/125kHz 980 [bit/s]"),
            dr("3", kS1, "LoRa: SF9/125kHz 1760 [bit/s]"),
            dr("4", kS1, "LoRa: SF8/125kHz 3125 [bit/s]"),
            dr("5", kS1, "LoRa: SF7/125kHz 5470 [bit/s]"),
            dr("6", kS3, "LoRa: SF7/250kHz 11000 [bit/s]"),
            dr("7", kS3, "FSK: 50kbps 50000 [bit/s]")};
  }
  if (band == "US915") {
    return {dr("0", kS2, "LoRa: SF10/125kHz 980 [bit/s]"),
            dr("1", kS2, "LoRa: SF9/125kHz 1760 [bit/s]"),
            dr("2", kS2, "LoRa: SF8/125kHz 3125 [bit/s]"),
            dr("3", kS2, "LoRa: SF7/125kHz 5470 [bit/s]"),
            dr("4", kS2, "LoRa: SF8/500kHz 12500 [bit/s]"),
            dr("8", kS2, "LoRa: SF12/500kHz 980 [bit/s]"),
            dr("9", kS2, "LoRa: SF11/500kHz 1760 [bit/s]"),
            dr("10", kS3, "LoRa: SF10/500kHz 3900 [bit/s]"),
            dr("11", kS3, "LoRa: SF9/500kHz 7000 [bit/s]"),
            dr("12", kS3, "LoRa: SF8/500kHz 12500 [bit/s]"),
            dr("13", kS3, "LoRa: SF7/500kHz 21900 [bit/s]")};
  }
  return {};
}

std::vector<std::string> rx2_items(std::string_view band) {
  if (band == "EU868")
    return {"SF12BW125", "SF11BW125", "SF10BW125", "SF9BW125", "SF8BW125", "SF7BW125", "SF7BW250"};
  if (band == "US915")
    return {"SF12BW500", "SF11BW500", "SF10BW500", "SF9BW500", "SF8BW500", "SF7BW500"};
  if (band == "KR920" || band == "AS923")
    return {"SF12BW125", "SF11BW125", "SF10BW125", "SF9BW125", "SF8BW125", "SF7BW125"};
  return {};
}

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

int find_item(const std::vector<std::string>& items, std::string_view text) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (equals_ignore_case_ascii(items[i], text)) return static_cast<int>(i);
  return -1;
}

void Change_LoRaWAN_DataRate(ParGen& v) {
  const std::string& band = v[P::LoRaWAN_RF_Band];
  const auto rates = data_rate_items(band);
  v[P::LoRaWAN_DataRate] = rates.empty() ? std::string() : rates.front();
  const auto rx2 = rx2_items(band);
  v[P::LoRaWAN_RX2_Datarate] = rx2.empty() ? std::string() : rx2.front();
}

}  // namespace tq520
