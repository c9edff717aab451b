// The Things Stack's device JSON (a stream of end-device objects or one array), read and written.
#include "core/exchange/ServerFormats.hpp"

#include <algorithm>
#include <map>

#include "core/exchange/Delimited.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::rules::servers {

ServerList read_tts_json(std::string_view bytes, const TextTable& texts) {
  // The lambda turns one end-device object into a device. It uses place as the line of each
  // problem it adds to out.
  return read_json_devices(bytes, texts, [&texts](const JsonValue& o, int place, ServerList& out) {
    Given g;
    g.devEui = text_at(o, "ids.dev_eui");
    g.devEuiField = "ids.dev_eui";
    // first_of returns a value together with the path it came from, so a problem names the field
    // actually used. join_eui is tried before app_eui.
    std::tie(g.joinEui, g.joinEuiField) = first_of(o, {"ids.join_eui", "ids.app_eui"});
    g.id = text_at(o, "ids.device_id");
    g.name = text_at(o, "name");
    // When the name is empty and a device id exists, nameField points at ids.device_id instead of
    // name.
    g.nameField = g.name.empty() && !g.id.empty() ? "ids.device_id" : "name";
    g.description = text_at(o, "description");
    g.descriptionField = "description";
    const std::string_view version = text_at(o, "lorawan_version");
    // Both spellings of a 1.1 version are taken: dotted such as "1.1.0", and underscored such as
    // MAC_V1_1.
    const bool v11 = version.find("1_1") != std::string_view::npos || version.find("1.1") != std::string_view::npos;
    // A 1.1 device looks for its root key in nwk_key first and falls back to app_key; any other
    // version searches in the opposite order.
    std::tie(g.rootKey, g.rootKeyField) =
        v11 ? first_of(o, {"root_keys.nwk_key.key", "root_keys.app_key.key"})
            : first_of(o, {"root_keys.app_key.key", "root_keys.nwk_key.key"});
    g.devAddr = text_at(o, "session.dev_addr");
    g.devAddrField = "session.dev_addr";
    g.appSKey = text_at(o, "session.keys.app_s_key.key");
    g.appSKeyField = "session.keys.app_s_key.key";
    std::tie(g.nwkSKey, g.nwkSKeyField) =
        first_of(o, {"session.keys.f_nwk_s_int_key.key", "session.keys.nwk_s_enc_key.key"});
    // one_network_key is given all three session network key paths and may add problems to out.
    // nwkSKey above takes only the first or the third of them.
    one_network_key(o, {"session.keys.f_nwk_s_int_key.key", "session.keys.s_nwk_s_int_key.key",
                        "session.keys.nwk_s_enc_key.key"},
                    place, out, texts);
    ServerDevice d = to_device(g, place);
    // flag_at may add a problem to out when a flag is not a boolean; set_class receives whatever
    // value it returns.
    set_class(d, flag_at(o, "supports_class_b", place, out, texts),
              flag_at(o, "supports_class_c", place, out, texts), "supports_class_c");
    constexpr std::string_view kRx2 = "mac_settings.rx2_data_rate_index";
    const JsonValue* rx2 = o.path(kRx2);
    // The index may stand alone or, as newer servers write it, in {"value": n}.
    if (rx2 && rx2->isObject()) rx2 = rx2->find("value");
    // A missing or null index is neither a value nor a problem. A string or number is judged by
    // its text; any other kind passes empty text to index_of and is reported if refused.
    if (rx2 && rx2->kind != JsonValue::Kind::Null) {
      const std::string t = rx2->kind == JsonValue::Kind::String || rx2->kind == JsonValue::Kind::Number
                                ? rx2->text
                                : std::string();
      if (const auto n = index_of(t)) {
        d.carriesRx2 = true;
        d.rx2Index = *n;
        // field records which path gave the RX2 value.
        d.field[static_cast<std::size_t>(DeviceText::RX2Datarate)] = kRx2;
      } else {
        out.problems.push_back({place, std::string(kRx2), say(texts, kNotAnIndex, {t})});
      }
    }
    out.devices.push_back(std::move(d));
  });
}

// Writes one end-device object per row, one after another with no array brackets or separating
// commas.
void write_tts_json(const DeviceList& devices, const std::vector<int>& rows, std::string_view band,
                    ServerExportResult& out, const TextTable& texts) {
  // Shared across rows and passed to tts_device_id on each call.
  std::set<std::string> ids;
  // Each key is wrapped as {"key": "..."}, the form the reader's .key paths read.
  const auto key = [](std::string_view k) { return "{\"key\": " + json_quote(key_hex(k)) + "}"; };
  for (int r : rows) {
    const TDeviceLoRa& d = devices[r];
    const bool otaa = is_otaa(d.ActMethod());
    out.text += "{\n  \"ids\": {\"device_id\": " + json_quote(tts_device_id(d.DeviceName(), d.DeviceEUI(), ids)) +
                ", \"dev_eui\": " + json_quote(key_hex(d.DeviceEUI())) +
                ", \"join_eui\": " + json_quote(join_eui_of(d)) + "},\n";
    // Optional members end with a comma and a line break. Every object closes with supports_join
    // and its key block, which carry no trailing comma.
    if (!d.DeviceName().empty()) out.text += "  \"name\": " + json_quote(d.DeviceName()) + ",\n";
    if (!d.Mnemonic().empty()) out.text += "  \"description\": " + json_quote(d.Mnemonic()) + ",\n";
    if (d.ClassLoRa() == "C") out.text += "  \"supports_class_c\": true,\n";
    const std::string_view rx2Name = trim_view(d.RX2Datarate());
    // rx2_index maps the datarate name to an index in the band. A name the band lacks is left out
    // of the object and noted instead.
    if (const auto rx2 = rx2_index(rx2Name, band))
      out.text += "  \"mac_settings\": {\"rx2_data_rate_index\": " + std::to_string(*rx2) + "},\n";
    else if (!rx2Name.empty())
      out.notes.push_back(
          {r, "", say(texts, kRx2NotInBand, {std::string(rx2Name), std::string(rx2_region(band).name)})});
    // OTAA writes only app_key as root key. ABP writes a session whose f_nwk_s_int_key holds the
    // device's NetSessKey.
    if (otaa) {
      out.text += "  \"supports_join\": true,\n  \"root_keys\": {\"app_key\": " + key(d.AppKey()) + "}\n";
    } else {
      out.text += "  \"supports_join\": false,\n  \"session\": {\"dev_addr\": " + json_quote(key_hex(d.DevAdd())) +
                  ", \"keys\": {\"app_s_key\": " + key(d.AppSessKey()) +
                  ", \"f_nwk_s_int_key\": " + key(d.NetSessKey()) + "}}\n";
    }
    out.text += "}\n";
  }
}

}  // namespace tq520::rules::servers
