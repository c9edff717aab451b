// The concentrator configuration text: a JSON text with C-style comments, built from one
// of four regional templates (EU868, US915, KR920, AS923) with the project's network
// server settings inserted. Every blank of the templates is significant: the device's
// packet forwarder receives this text byte for byte.
#include "core/util/TextUtil.hpp"
#include "core/image/CompileSteps.hpp"
#include "core/image/TextConv.hpp"

namespace tq520::image {

namespace {

class Lines {
 public:
  void add(int indent, std::string_view text) {
    std::string line(static_cast<std::size_t>(indent), ' ');
    line.append(text);
    lines_.push_back(std::move(line));
  }
  void empty() { lines_.emplace_back(); }
  std::vector<std::string> take() { return std::move(lines_); }

 private:
  std::vector<std::string> lines_;
};

std::string num(std::int64_t v) { return std::to_string(v); }

// A port or interval inserted as a JSON number: the decimal value of the text, or the
// default when the text is not a number.
std::string json_number(std::string_view text, const char* def) {
  const auto v = parse_int64(text);
  return v ? std::to_string(*v) : std::string(def);
}

struct Gain {
  int pa_gain;
  int pwr_idx;
};
// rf_power 12 to 27.
constexpr Gain kGainA[16] = {{0, 15}, {0, 16}, {0, 17}, {0, 19}, {0, 20}, {0, 22},
                             {1, 1},  {1, 2},  {1, 3},  {1, 4},  {1, 5},  {1, 6},
                             {1, 7},  {1, 9},  {1, 11}, {1, 14}};
constexpr Gain kGainB[16] = {{1, 4},  {1, 5},  {1, 6},  {1, 7},  {1, 8},  {1, 9},
                             {1, 10}, {1, 11}, {1, 12}, {1, 13}, {1, 14}, {1, 15},
                             {1, 16}, {1, 17}, {1, 19}, {1, 20}};

struct Channel {
  int radio;
  int if_hz;
  const char* mhz;  // US915 comment only
};

constexpr const char* kRssiTcomp =
    "\"rssi_tcomp\": {\"coeff_a\": 0, \"coeff_b\": 0, \"coeff_c\": 20.41, \"coeff_d\": 2162.56, "
    "\"coeff_e\": 0},";

}  // namespace

std::vector<std::string> Build_Conf_File(const TLoRaWAN_ParGen& pargen,
                                         std::uint8_t freqSubBand) {
  const RfBand band = pargen.RF_Band;
  const bool eu = band == RfBand::EU868;
  const bool us = band == RfBand::US915;
  const bool kr = band == RfBand::KR920;
  const bool as = band == RfBand::AS923;

  Lines L;
  L.add(0, "{");

  // ---- SX130x_conf
  L.add(4, "\"SX130x_conf\": {");
  L.add(8, "\"com_type\": \"SPI\",");
  L.add(8, "\"com_path\": \"/dev/spidev0.0\",");
  if (as)
    L.add(8, "\"lorawan_public\": true,");
  else
    L.add(8, "\"lorawan_public\": " + To_8Bit(pargen.NetworkType) + ",");
  L.add(8, "\"clksrc\": 0,");
  L.add(8, "\"antenna_gain\": 0, /* antenna gain, in dBi */");
  L.add(8, "\"full_duplex\": false,");
  L.add(8, "\"fine_timestamp\": {");
  L.add(12, "\"enable\": false,");
  L.add(12, "\"mode\": \"all_sf\" /* high_capacity or all_sf */");
  L.add(8, "},");

  if (eu || us) {
    L.add(8, "\"sx1261_conf\": {");
    L.add(12, "\"spi_path\": \"/dev/spidev0.1\",");
    L.add(12, "\"rssi_offset\": 0, /* dB */");
    L.add(12, "\"spectral_scan\": {");
    L.add(16, "\"enable\": false,");
    L.add(16, std::string("\"freq_start\": ") + (us ? "903900000" : "867100000") + ",");
    L.add(16, "\"nb_chan\": 8,");
    L.add(16, "\"nb_scan\": 2000,");
    L.add(16, "\"pace_s\": 10");
    L.add(12, "},");
    L.add(12, "\"lbt\": {");
    if (eu) {
      struct Lbt {
        const char* freq;
        const char* bw;
        const char* scan;
        const char* tx;
      };
      static constexpr Lbt kLbt[10] = {
          {"867100000", "125000", "128", "400"},  {"867300000", "125000", "128", "400"},
          {"867500000", "125000", "128", "400"},  {"867700000", "125000", "128", "400"},
          {"867900000", "125000", "128", "400"},  {"868100000", "125000", "128", "400"},
          {"868300000", "125000", "128", "400"},  {"868500000", "125000", "128", "400"},
          {"869525000", "125000", "5000", "4000"}, {"868300000", "250000", "128", "400"}};
      L.add(16, "\"enable\": false,");
      L.add(16, "\"rssi_target\": -70, /* dBm */");
      L.add(16, "\"channels\":[ /* 16 channels maximum */");
      for (int i = 0; i < 10; ++i) {
        const Lbt& c = kLbt[i];
        const std::string scan = c.scan;
        L.add(20, std::string("{ \"freq_hz\": ") + c.freq + ", \"bandwidth\": " + c.bw +
                      ", \"scan_time_us\": " + scan + (scan == "128" ? ",  " : ", ") +
                      "\"transmit_time_ms\": " + c.tx + (i == 9 ? " }" : " },"));
      }
      L.add(16, "]");
    } else {
      L.add(16, "\"enable\": false /* LBT for 500 Khz channels is not supported */");
    }
    L.add(12, "}");
    L.add(8, "},");
  }

  // Radio frequencies; the US915 ones follow the frequency sub-band (1 to 8), and for any
  // other sub-band the "freq" lines are left out.
  bool freq = true;
  std::int64_t f0 = 0, f1 = 0, txMin = 0, txMax = 0;
  const Gain* gain = kGainA;
  int memberIndent = 12, gainIndent = 16;
  if (eu) {
    f0 = 867500000; f1 = 868500000; txMin = 863000000; txMax = 870000000;
  } else if (us) {
    freq = freqSubBand >= 1 && freqSubBand <= 8;
    f0 = 902700000 + (static_cast<std::int64_t>(freqSubBand) - 1) * 1600000;
    f1 = f0 + 700000;
    txMin = 923000000; txMax = 928000000;
  } else if (kr) {
    f0 = 922400000; f1 = 923000000; txMin = 920900000; txMax = 923300000;
    gain = kGainB;
    gainIndent = 17;
  } else {  // AS923
    f0 = 923500000; f1 = 924300000; txMin = 915000000; txMax = 928000000;
    gain = kGainB;
    memberIndent = 10;
    gainIndent = 14;
  }

  L.add(8, "\"radio_0\": {");
  L.add(memberIndent, "\"enable\": true,");
  L.add(memberIndent, "\"type\": \"SX1250\",");
  if (freq) L.add(memberIndent, "\"freq\": " + num(f0) + ",");
  L.add(memberIndent, "\"rssi_offset\": -215.4,");
  L.add(memberIndent, kRssiTcomp);
  L.add(memberIndent, "\"tx_enable\": true,");
  L.add(memberIndent, "\"tx_freq_min\": " + num(txMin) + ",");
  L.add(memberIndent, "\"tx_freq_max\": " + num(txMax) + ",");
  L.add(memberIndent, "\"tx_gain_lut\":[");
  for (int i = 0; i < 16; ++i)
    L.add(gainIndent, "{\"rf_power\": " + num(12 + i) + ", \"pa_gain\": " + num(gain[i].pa_gain) +
                          ", \"pwr_idx\": " + num(gain[i].pwr_idx) + (i == 15 ? "}" : "},"));
  L.add(memberIndent, "]");
  L.add(8, "},");

  L.add(8, "\"radio_1\": {");
  L.add(12, "\"enable\": true,");
  L.add(12, "\"type\": \"SX1250\",");
  if (freq) L.add(12, "\"freq\": " + num(f1) + ",");
  L.add(12, "\"rssi_offset\": -215.4,");
  L.add(12, kRssiTcomp);
  L.add(12, "\"tx_enable\": false");
  L.add(8, "},");

  if (eu || us)
    L.add(8, "\"chan_multiSF_All\": {\"spreading_factor_enable\": [ 5, 6, 7, 8, 9, 10, 11, 12 ]},");

  static constexpr Channel kEuCh[8] = {{1, -400000, ""}, {1, -200000, ""}, {1, 0, ""},
                                       {0, -400000, ""}, {0, -200000, ""}, {0, 0, ""},
                                       {0, 200000, ""},  {0, 400000, ""}};
  static constexpr Channel kUsCh[8] = {{0, -400000, "903.9"}, {0, -200000, "904.1"},
                                       {0, 0, "904.3"},       {0, 200000, "904.5"},
                                       {1, -300000, "904.7"}, {1, -100000, "904.9"},
                                       {1, 100000, "905.1"},  {1, 300000, "905.3"}};
  static constexpr Channel kKrCh[8] = {{0, -300000, ""}, {0, -100000, ""}, {0, 100000, ""},
                                       {0, 300000, ""},  {1, -100000, ""}, {1, 100000, ""},
                                       {1, 300000, ""},  {0, 0, ""}};
  static constexpr Channel kAsCh[8] = {{0, -300000, ""}, {0, -100000, ""}, {0, 100000, ""},
                                       {0, 300000, ""},  {1, -300000, ""}, {1, -100000, ""},
                                       {1, 100000, ""},  {1, 300000, ""}};
  const Channel* ch = eu ? kEuCh : us ? kUsCh : kr ? kKrCh : kAsCh;
  for (int k = 0; k < 8; ++k) {
    const std::string name = "\"chan_multiSF_" + num(k) + "\": ";
    if (kr && k == 7) {
      L.add(8, name + "{\"enable\": false},");
      continue;
    }
    // Values of 0 and above get two blanks after the colon (one in the KR920 template).
    const std::string ifSep = ch[k].if_hz >= 0 && !kr ? "  " : " ";
    const std::string open = kr && k == 4 ? "{ \"enable\": true" : "{\"enable\": true";
    std::string line = name + open + ", \"radio\": " + num(ch[k].radio) + ", \"if\":" + ifSep +
                       num(ch[k].if_hz) + "},";
    if (us) line += std::string(ch[k].if_hz == 0 ? 7 : 2, ' ') + "/* Freq : " + ch[k].mhz + " MHz*/";
    L.add(8, line);
  }

  if (eu) {
    L.add(8,
          "\"chan_Lora_std\":  {\"enable\": true, \"radio\": 1, \"if\": -200000, \"bandwidth\": "
          "250000, \"spread_factor\": 7,");
    L.add(27,
          "\"implicit_hdr\": false, \"implicit_payload_length\": 17, \"implicit_crc_en\": false, "
          "\"implicit_coderate\": 1},");
    L.add(8,
          "\"chan_FSK\":       {\"enable\": true, \"radio\": 1, \"if\":  300000, \"bandwidth\": "
          "125000, \"datarate\": 50000}");
  } else if (us) {
    L.add(8,
          "\"chan_Lora_std\":  {\"enable\": true, \"radio\": 0, \"if\":  300000, \"bandwidth\": "
          "500000, \"spread_factor\": 8,\t\t\t\t\t\t/* Freq : 904.6 MHz*/");
    L.add(27,
          "\"implicit_hdr\": false, \"implicit_payload_length\": 17, \"implicit_crc_en\": false, "
          "\"implicit_coderate\": 1},");
    L.add(8,
          "\"chan_FSK\":       {\"enable\": false, \"radio\": 1, \"if\":  300000, \"bandwidth\": "
          "125000, \"datarate\": 50000}\t\t\t\t\t\t/* Freq : 868.8 MHz*/");
  } else {
    L.add(8, "\"chan_Lora_std\": { \"enable\": false},");
    L.add(8,
          "\"chan_FSK\": {\"enable\": false, \"radio\": 0, \"if\": -600000, \"bandwidth\": 250000, "
          "\"datarate\": 100000}");
  }
  L.add(4, "},");
  if (!eu) L.empty();

  // ---- gateway_conf
  L.add(4, "\"gateway_conf\": {");
  L.add(8, eu ? "\"gateway_ID\": \"DCA632FFFFB3DC2B\"," : "\"gateway_ID\": \"AA555A0000000000\",");
  L.add(8, "/* change with default server address/ports */");
  // Escaped after the reduction to 8 bits, so that no stored byte can end the string
  // or break it (a character such as U+0122 is stored as the quote 0x22).
  L.add(8, "\"server_address\": \"" + escape_text(To_8Bit(pargen.Server_Add), Escaping::JsonString) + "\",");
  L.add(8, "\"serv_port_up\": " + json_number(pargen.Server_Port_Up, kDefaultServerPortUp) + ",");
  L.add(8, "\"serv_port_down\": " + json_number(pargen.Server_Port_Down, kDefaultServerPortDown) +
               ",");
  L.add(8, "/* adjust the following parameters for your network */");
  L.add(8, "\"keepalive_interval\": " +
               json_number(pargen.KA_Interval, kDefaultKeepAliveInterval) + ",");
  L.add(8, "\"stat_interval\": 30,");
  L.add(8, "\"push_timeout_ms\": 100,");
  L.add(8, "/* forward only valid packets */");
  L.add(8, "\"forward_crc_valid\": true,");
  L.add(8, "\"forward_crc_error\": false,");
  L.add(8, "\"forward_crc_disabled\": false,");
  L.add(8, "/* GPS configuration */");
  L.add(8, "\"gps_tty_path\": \"/dev/ttyS0\",");
  L.add(8, "/* GPS reference coordinates */");
  L.add(8, "\"ref_latitude\": 0.0,");
  L.add(8, "\"ref_longitude\": 0.0,");
  L.add(8, "\"ref_altitude\": 0,");
  L.add(8, "/* Beaconing parameters */");
  L.add(8, us ? "\"beacon_period\": 0, /* disable class B beacon */" : "\"beacon_period\": 0,");
  L.add(8, std::string("\"beacon_freq_hz\": ") +
               (kr ? "923100000" : as ? "923400000" : "869525000") + ",");
  L.add(8, "\"beacon_datarate\": 9,");
  L.add(8, "\"beacon_bw_hz\": 125000,");
  L.add(8, "\"beacon_power\": 14,");
  L.add(8, "\"beacon_infodesc\": 0");
  L.add(4, "},");
  L.empty();

  // ---- debug_conf
  L.add(4, "\"debug_conf\": {");
  L.add(8, "\"ref_payload\":[");
  L.add(12, "{\"id\": \"0xCAFE1234\"},");
  L.add(12, "{\"id\": \"0xCAFE2345\"}");
  L.add(8, "],");
  L.add(8, "\"log_file\": \"loragw_hal.log\"");
  L.add(4, "}");
  L.add(0, "}");
  return L.take();
}

std::vector<std::uint8_t> Conf_File_Bytes(const std::vector<std::string>& lines) {
  std::size_t n = 1;
  for (const std::string& l : lines) n += l.size() + 1;
  std::vector<std::uint8_t> out;
  out.reserve(n);
  for (const std::string& l : lines) {
    out.insert(out.end(), l.begin(), l.end());
    out.push_back('\n');
  }
  out.push_back(0);
  return out;
}

}  // namespace tq520::image
