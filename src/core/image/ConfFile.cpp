// The concentrator configuration text: a JSON text with C-style comments, built from one
// of four regional templates (conf/<region>.txt, compiled in) with the project's network
// server settings in their slots. Every blank of the templates is significant: the
// device's packet forwarder receives this text byte for byte.
#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>

#include "core/util/TextUtil.hpp"
#include "core/image/CompileSteps.hpp"
#include "core/image/TextConv.hpp"

namespace tq520::image {

namespace {

struct Template {
  std::string_view band;  // the region's name
  std::string_view text;  // lines ending with a line feed, with {{slot}} markers
};

constexpr Template kTemplates[] = {
#include "conf_templates.inc"
};

struct Slot {
  std::string_view name;
  std::optional<std::string> value;  // none: the line holding the slot is left out
};

// A port or interval inserted as a JSON number: the decimal value of the text, or the
// default when the text is not a number.
std::string json_number(std::string_view text, const char* def) {
  const auto v = parse_int64(text);
  return v ? std::to_string(*v) : std::string(def);
}

// The lines of a template with every {{slot}} replaced by its value, in one pass over
// the template so that a value is never read as a marker. A slot the template names
// but the list lacks is a fault of the template.
std::vector<std::string> fill(std::string_view text, std::span<const Slot> slots) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view rest = text.substr(0, eol);
    text.remove_prefix(eol + 1);
    std::string line;
    bool keep = true;
    for (std::size_t open; (open = rest.find("{{")) != std::string_view::npos;) {
      const std::size_t close = rest.find("}}", open);
      const std::string_view name = rest.substr(open + 2, close - open - 2);
      const auto slot = std::find_if(slots.begin(), slots.end(),
                                     [&](const Slot& s) { return s.name == name; });
      if (close == std::string_view::npos || slot == slots.end())
        throw std::logic_error("concentrator template: unknown slot in " + std::string(rest));
      line.append(rest.substr(0, open));
      if (slot->value) line.append(*slot->value);
      else keep = false;
      rest.remove_prefix(close + 2);
    }
    line.append(rest);
    if (keep) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

std::vector<std::string> Build_Conf_File(const TLoRaWAN_ParGen& pargen,
                                         std::uint8_t freqSubBand) {
  const std::string_view band = region_of(pargen.RF_Band).name;
  const auto t = std::find_if(std::begin(kTemplates), std::end(kTemplates),
                              [&](const Template& x) { return x.band == band; });
  if (t == std::end(kTemplates))
    throw std::logic_error("no concentrator template for " + std::string(band));

  // The US915 radios follow the frequency sub-band (1 to 8, 1.6 MHz apart); for any other
  // sub-band their "freq" lines are left out.
  std::optional<std::string> radio0, radio1;
  if (freqSubBand >= 1 && freqSubBand <= 8) {
    const std::int64_t f0 = 902700000 + (std::int64_t{freqSubBand} - 1) * 1600000;
    radio0 = std::to_string(f0);
    radio1 = std::to_string(f0 + 700000);
  }
  const Slot slots[] = {
      {"lorawan_public", To_8Bit(pargen.NetworkType)},
      // Escaped after the reduction to 8 bits, so that no stored byte can end the string
      // or break it (a character such as U+0122 is stored as the quote 0x22).
      {"server_address", escape_text(To_8Bit(pargen.Server_Add), Escaping::JsonString)},
      {"serv_port_up", json_number(pargen.Server_Port_Up, kDefaultServerPortUp)},
      {"serv_port_down", json_number(pargen.Server_Port_Down, kDefaultServerPortDown)},
      {"keepalive_interval", json_number(pargen.KA_Interval, kDefaultKeepAliveInterval)},
      {"radio_0_freq", radio0},
      {"radio_1_freq", radio1},
  };
  return fill(t->text, slots);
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
