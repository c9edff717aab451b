// ChirpStack's device JSON (an array of objects with device, deviceKeys and deviceActivation,
// in camelCase or snake_case), read.
#include "core/exchange/ServerFormats.hpp"

#include <algorithm>
#include <map>

#include "core/exchange/Delimited.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::rules::servers {

ServerList read_chirpstack_json(std::string_view bytes, const TextTable& texts) {
  return read_json_devices(bytes, texts, [&texts](const JsonValue& o, int place, ServerList& out) {
    Given g;
    // The REST interface writes camelCase, the gRPC JSON snake_case; the EUI may also
    // stand in the keys' or the activation's object.
    std::tie(g.devEui, g.devEuiField) =
        first_of(o, {"device.devEui", "device.dev_eui", "deviceKeys.devEui", "device_keys.dev_eui",
                     "deviceActivation.devEui", "device_activation.dev_eui"});
    std::tie(g.joinEui, g.joinEuiField) = first_of(o, {"device.joinEui", "device.join_eui"});
    std::tie(g.name, g.nameField) = first_of(o, {"device.name"});
    std::tie(g.description, g.descriptionField) = first_of(o, {"device.description"});
    // For LoRaWAN 1.0.x the Application Key is in nwkKey; appKey serves 1.1 devices.
    std::tie(g.rootKey, g.rootKeyField) = first_of(
        o, {"deviceKeys.nwkKey", "device_keys.nwk_key", "deviceKeys.appKey", "device_keys.app_key"});
    std::tie(g.devAddr, g.devAddrField) =
        first_of(o, {"deviceActivation.devAddr", "device_activation.dev_addr"});
    std::tie(g.appSKey, g.appSKeyField) =
        first_of(o, {"deviceActivation.appSKey", "device_activation.app_s_key"});
    std::tie(g.nwkSKey, g.nwkSKeyField) =
        first_of(o, {"deviceActivation.fNwkSIntKey", "device_activation.f_nwk_s_int_key",
                     "deviceActivation.nwkSEncKey", "device_activation.nwk_s_enc_key",
                     "deviceActivation.sNwkSIntKey", "device_activation.s_nwk_s_int_key"});
    one_network_key(o,
                    {"deviceActivation.fNwkSIntKey", "device_activation.f_nwk_s_int_key", "deviceActivation.sNwkSIntKey",
                     "device_activation.s_nwk_s_int_key", "deviceActivation.nwkSEncKey", "device_activation.nwk_s_enc_key"},
                    place, out, texts);
    ServerDevice d = to_device(g, place);
    d.carriesClass = false;  // the class is the device profile's, not the device's
    for (std::string_view path : {"device.isDisabled", "device.is_disabled"}) {
      const JsonValue* v = o.path(path);
      if (v && v->kind != JsonValue::Kind::Null) {
        d.enable = !flag_at(o, path, place, out, texts);
        break;
      }
    }
    out.devices.push_back(std::move(d));
  });
}

}  // namespace tq520::rules::servers
