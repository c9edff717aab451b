#include "core/exchange/NetworkServers.hpp"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <utility>

#include "core/text/Message.hpp"
#include "core/exchange/Delimited.hpp"
#include "core/exchange/Json.hpp"
#include "core/params/Region.hpp"
#include "core/rules/BlockEdit.hpp"
#include "core/rules/ListEnd.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::rules {

namespace {

// The texts of the reports.
constexpr int kLineColumnMessage = 3050, kLineMessage = 3051;
constexpr int kColumnMissing = 3075, kTooManyDevices = 3065, kEUIOnLine = 3079, kEUIInTable = 3080;
constexpr int kNoDeviceEUI = 3066;
constexpr int kObjectFieldMessage = 3500, kObjectMessage = 3501, kUnknownContent = 3502,
              kNoDevice = 3503, kJsonBadCharacter = 3504, kJsonEnd = 3505, kJsonBadString = 3506,
              kJsonBadNumber = 3507, kJsonTooDeep = 3508, kNotUtf8 = 3509, kNotAnObject = 3510,
              kNotABool = 3511, kNotAnIndex = 3512, kIndexNotInBand = 3513, kClassB = 3514,
              kAddressGiven = 3515, kNoFreeAddress = 3516, kEUIOnObject = 3519;

std::string say(const TextTable& texts, int index, std::initializer_list<std::string> values = {}) {
  return fill_text(texts.text(index), values);
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool all_hex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

std::string hex_of_bytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    out += kHex[u >> 4];
    out += kHex[u & 15];
  }
  return out;
}

// "true"/"false" and their usual spreadsheet forms; nothing for anything else.
std::optional<bool> bool_of(std::string_view text) {
  const std::string t = to_upper_ascii(trim_view(text));
  if (t.empty() || t == "FALSE" || t == "0" || t == "NO" || t == "N") return false;
  if (t == "TRUE" || t == "1" || t == "YES" || t == "Y") return true;
  return std::nullopt;
}

// A data-rate index: a number, or the enumeration's name "DATA_RATE_3".
std::optional<std::int64_t> index_of(std::string_view text) {
  std::string_view t = trim_view(text);
  constexpr std::string_view kPrefix = "DATA_RATE_";
  if (t.size() > kPrefix.size() && equals_ignore_case_ascii(t.substr(0, kPrefix.size()), kPrefix))
    t.remove_prefix(kPrefix.size());
  if (t.empty() || t.front() == '+' || t.front() == '-') return std::nullopt;
  const auto n = parse_int64(t);
  if (!n || *n < 0) return std::nullopt;
  return n;
}

// The RX2 list the device table offers for a band: the 500 kHz rates of US915, the
// 125/250 kHz rates (with SF7BW250) for any other band.
const Region& rx2_region(std::string_view band) {
  return region_of(compiled_band(band) == RfBand::US915 ? RfBand::US915 : RfBand::EU868);
}

std::string rx2_name(std::int64_t index, std::string_view band) {
  for (const Rx2Rate& r : rx2_region(band).rx2)
    if (r.code == index) return std::string(r.name);
  return {};
}

std::optional<int> rx2_index(std::string_view name, std::string_view band) {
  const std::string want = to_upper_ascii(trim_view(name));
  for (const Rx2Rate& r : rx2_region(band).rx2)
    if (r.name == want) return r.code;
  return std::nullopt;
}

void set(ServerDevice& d, DeviceText t, std::string value, std::string_view field) {
  d.text[static_cast<std::size_t>(t)] = std::move(value);
  d.field[static_cast<std::size_t>(t)] = field;
}

// The server's default device id for an EUI, which names nothing.
bool default_id(std::string_view id, std::string_view eui) {
  const std::string_view t = trim_view(id);
  return t.size() >= 4 && equals_ignore_case_ascii(t.substr(0, 4), "eui-") &&
         equals_ignore_case_ascii(t.substr(4), key_hex(eui));
}

// The fields every format shares, in the table's terms. Empty texts are "not given".
// The values stand in the reader's document; the field names are the readers' own.
struct Given {
  std::string_view devEui, joinEui, id, name, description, rootKey, devAddr, appSKey, nwkSKey;
  std::string_view devEuiField, joinEuiField, nameField, descriptionField, rootKeyField, devAddrField,
      appSKeyField, nwkSKeyField;
};

ServerDevice to_device(const Given& g, int place) {
  ServerDevice d;
  d.place = place;
  set(d, DeviceText::DeviceEUI, key_hex(g.devEui), g.devEuiField);
  const std::string join = key_hex(g.joinEui);
  set(d, DeviceText::JoinEUI, join.empty() ? std::string(16, '0') : join, g.joinEuiField);
  std::string name(g.name);
  if (trim_view(name).empty() && !default_id(g.id, g.devEui)) name = trim(g.id);
  set(d, DeviceText::DeviceName, std::move(name), g.nameField);
  const bool otaa = !trim_view(g.rootKey).empty();
  set(d, DeviceText::ActMethod, otaa ? kActMethodOTAA : kActMethodABP, g.rootKeyField);
  if (otaa) {
    set(d, DeviceText::AppKey, key_hex(g.rootKey), g.rootKeyField);
  } else {
    set(d, DeviceText::NetSessKey, key_hex(g.nwkSKey), g.nwkSKeyField);
    set(d, DeviceText::AppSessKey, key_hex(g.appSKey), g.appSKeyField);
  }
  set(d, DeviceText::DevAdd, key_hex(g.devAddr), g.devAddrField);
  set(d, DeviceText::Mnemonic, std::string(g.description), g.descriptionField);
  return d;
}

void set_class(ServerDevice& d, bool classB, bool classC, std::string_view field) {
  set(d, DeviceText::ClassLoRa, classC ? "C" : "A", field);
  d.classB = classB && !classC;
}

// ---- The Things Stack CSV --------------------------------------------------------------

ServerList read_tts_csv(std::string_view bytes, const TextTable& texts) {
  ServerList out;
  const CsvDocument doc = parse_csv(bytes);
  for (const CsvProblem& p : doc.problems)
    out.problems.push_back({p.line, "", p.text >= 0 ? say(texts, p.text) : p.message});
  if (!doc.ok()) return out;
  std::size_t i = 0;
  while (i < doc.records.size() && blank_record(doc.records[i])) ++i;
  if (i == doc.records.size()) return out;
  // Header names are case-sensitive; unknown columns are passed by.
  std::map<std::string, std::size_t, std::less<>> column;
  const TextRecord& header = doc.records[i];
  for (std::size_t f = 0; f < header.fields.size(); ++f)
    column.try_emplace(std::string(trim_view(header.fields[f])), f);
  if (!column.count("dev_eui")) {
    out.problems.push_back({header.line, "", say(texts, kColumnMissing, {"dev_eui"})});
    return out;
  }
  const std::string_view joinName = column.count("join_eui") ? "join_eui" : "app_eui";
  const std::string_view rx2Name =
      column.count("mac_settings.rx2_data_rate_index") ? "mac_settings.rx2_data_rate_index" : "rx2_data_rate_index";
  // A column named in the header and its place, found once for all rows; a column the
  // header lacks reads as empty.
  struct Column {
    std::string_view name;
    std::size_t place;
  };
  const auto named = [&column](std::string_view name) {
    const auto c = column.find(name);
    return Column{name, c != column.end() ? c->second : static_cast<std::size_t>(-1)};
  };
  const Column devEui = named("dev_eui"), joinEui = named(joinName), id = named("id"),
               name = named("name"), description = named("description"),
               version = named("lorawan_version"), nwkKey = named("nwk_key"), appKey = named("app_key"),
               devAddr = named("dev_addr"), appSKey = named("app_s_key"),
               fNwkSIntKey = named("f_nwk_s_int_key"), nwkSKey = named("nwk_s_key"),
               classB = named("supports_class_b"), classC = named("supports_class_c"), rx2Index = named(rx2Name);
  out.devices.reserve(doc.records.size() - i - 1);
  for (++i; i < doc.records.size(); ++i) {
    const TextRecord& r = doc.records[i];
    if (blank_record(r)) continue;
    const auto field = [&r](const Column& c) -> std::string_view {
      return c.place < r.fields.size() ? std::string_view(r.fields[c.place]) : std::string_view();
    };
    const auto flag = [&](const Column& c) {
      const auto b = bool_of(field(c));
      if (!b) out.problems.push_back({r.line, std::string(c.name), say(texts, kNotABool, {std::string(field(c))})});
      return b.value_or(false);
    };
    Given g;
    g.devEui = field(devEui);
    g.devEuiField = devEui.name;
    g.joinEui = field(joinEui);
    g.joinEuiField = joinEui.name;
    g.id = field(id);
    g.name = field(name);
    g.nameField = g.name.empty() && !g.id.empty() ? "id" : "name";
    g.description = field(description);
    g.descriptionField = description.name;
    // A LoRaWAN 1.1 device joins with its Network Key; a 1.0.x one with its AppKey.
    const std::string_view lorawanVersion = trim_view(field(version));
    const bool v11 = lorawanVersion.find("1.1") != std::string_view::npos ||
                     lorawanVersion.find("1_1") != std::string_view::npos;
    const Column& first = v11 ? nwkKey : appKey;
    const Column& second = v11 ? appKey : nwkKey;
    const Column& rootKey = trim_view(field(first)).empty() && !trim_view(field(second)).empty() ? second : first;
    g.rootKeyField = rootKey.name;
    g.rootKey = field(rootKey);
    g.devAddr = field(devAddr);
    g.devAddrField = devAddr.name;
    g.appSKey = field(appSKey);
    g.appSKeyField = appSKey.name;
    const Column& networkKey =
        trim_view(field(fNwkSIntKey)).empty() && !trim_view(field(nwkSKey)).empty() ? nwkSKey : fNwkSIntKey;
    g.nwkSKeyField = networkKey.name;
    g.nwkSKey = field(networkKey);
    ServerDevice d = to_device(g, r.line);
    set_class(d, flag(classB), flag(classC), "supports_class_c");
    const std::string rx2(field(rx2Index));
    if (!trim_view(rx2).empty()) {
      if (const auto n = index_of(rx2)) {
        d.carriesRx2 = true;
        d.rx2Index = *n;
        d.field[static_cast<std::size_t>(DeviceText::RX2Datarate)] = rx2Name;
      } else {
        out.problems.push_back({r.line, std::string(rx2Name), say(texts, kNotAnIndex, {rx2})});
      }
    }
    out.devices.push_back(std::move(d));
  }
  return out;
}

std::string tts_device_id(const TDeviceLoRa& d, std::set<std::string>& used) {
  std::string id;
  for (char c : lower(trim_view(d.DeviceName()))) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (keep) id += c;
    else if (!id.empty() && id.back() != '-') id += '-';
  }
  while (!id.empty() && id.back() == '-') id.pop_back();
  if (id.size() > 36) id.resize(36);
  while (!id.empty() && id.back() == '-') id.pop_back();
  if (id.empty() || used.count(id)) id = "eui-" + lower(key_hex(d.DeviceEUI()));
  used.insert(id);
  return id;
}

std::vector<int> device_rows(const DeviceList& devices) {
  std::vector<int> rows;
  for (int r = 1, end = devices_in_use(devices); r <= end; ++r)
    if (devices[r].isDevice()) rows.push_back(r);
  return rows;
}

std::string write_tts_csv(const DeviceList& devices, std::string_view band) {
  TextRows rows{{"id", "dev_eui", "join_eui", "name", "description", "app_key", "dev_addr",
                 "app_s_key", "f_nwk_s_int_key", "supports_join", "supports_class_c",
                 "mac_settings.rx2_data_rate_index"}};
  std::set<std::string> ids;
  for (int r : device_rows(devices)) {
    const TDeviceLoRa& d = devices[r];
    const bool otaa = is_otaa(d.ActMethod());
    const auto rx2 = rx2_index(d.RX2Datarate(), band);
    rows.push_back({tts_device_id(d, ids), key_hex(d.DeviceEUI()), key_hex(d.JoinEUI()),
                    d.DeviceName(), d.Mnemonic(), otaa ? key_hex(d.AppKey()) : "",
                    otaa ? "" : key_hex(d.DevAdd()), otaa ? "" : key_hex(d.AppSessKey()),
                    otaa ? "" : key_hex(d.NetSessKey()), otaa ? "true" : "false",
                    d.ClassLoRa() == "C" ? "true" : "false",
                    rx2 ? std::to_string(*rx2) : ""});
  }
  return write_csv(rows, ';');
}

// ---- JSON formats ----------------------------------------------------------------------

int json_fault_text(JsonFault f) {
  switch (f) {
    case JsonFault::UnexpectedEnd: return kJsonEnd;
    case JsonFault::BadString: return kJsonBadString;
    case JsonFault::BadNumber: return kJsonBadNumber;
    case JsonFault::TooDeep: return kJsonTooDeep;
    case JsonFault::NotUtf8: return kNotUtf8;
    default: return kJsonBadCharacter;
  }
}

// The device objects of a JSON text: the values of a stream, or the items of arrays in
// it. A problem of the text is reported with its line (place 0 keeps it apart from
// object numbers: the message says the line).
std::vector<const JsonValue*> json_devices(const JsonStream& s, ServerList& out, const TextTable& texts) {
  std::vector<const JsonValue*> devices;
  if (!s.ok()) {
    out.problems.push_back({0, "", say(texts, kLineMessage, {std::to_string(s.faultLine),
                                                             say(texts, json_fault_text(s.fault))})});
    return devices;
  }
  for (const JsonValue& v : s.values) {
    if (v.isArray())
      for (const JsonValue& item : v.items) devices.push_back(&item);
    else
      devices.push_back(&v);
  }
  return devices;
}

// A member's text: a string as it stands, a number's digits, a boolean's word.
std::string_view text_at(const JsonValue& o, std::string_view path) {
  const JsonValue* v = o.path(path);
  if (!v) return {};
  switch (v->kind) {
    case JsonValue::Kind::String:
    case JsonValue::Kind::Number: return v->text;
    case JsonValue::Kind::Bool: return v->boolean ? "true" : "false";
    default: return {};
  }
}

// The first of the paths that holds text, and that path (the first path when none).
std::pair<std::string_view, std::string_view> first_of(const JsonValue& o,
                                                       std::initializer_list<std::string_view> paths) {
  for (std::string_view p : paths)
    if (const std::string_view t = text_at(o, p); !trim_view(t).empty()) return {t, p};
  return {std::string_view(), *paths.begin()};
}

bool flag_at(const JsonValue& o, std::string_view path, int place, ServerList& out,
             const TextTable& texts) {
  const JsonValue* v = o.path(path);
  if (!v || v->kind == JsonValue::Kind::Null) return false;
  if (v->kind == JsonValue::Kind::Bool) return v->boolean;
  const auto b = v->kind == JsonValue::Kind::String ? bool_of(v->text) : std::nullopt;
  if (!b) out.problems.push_back({place, std::string(path), say(texts, kNotABool, {std::string(text_at(o, path))})});
  return b.value_or(false);
}

ServerList read_tts_json(std::string_view bytes, const TextTable& texts) {
  ServerList out;
  const JsonStream s = parse_json_stream(bytes);
  const auto objects = json_devices(s, out, texts);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const int place = static_cast<int>(i) + 1;
    const JsonValue& o = *objects[i];
    if (!o.isObject()) {
      out.problems.push_back({place, "", say(texts, kNotAnObject)});
      continue;
    }
    Given g;
    g.devEui = text_at(o, "ids.dev_eui");
    g.devEuiField = "ids.dev_eui";
    std::tie(g.joinEui, g.joinEuiField) = first_of(o, {"ids.join_eui", "ids.app_eui"});
    g.id = text_at(o, "ids.device_id");
    g.name = text_at(o, "name");
    g.nameField = g.name.empty() && !g.id.empty() ? "ids.device_id" : "name";
    g.description = text_at(o, "description");
    g.descriptionField = "description";
    const std::string_view version = text_at(o, "lorawan_version");
    const bool v11 = version.find("1_1") != std::string_view::npos || version.find("1.1") != std::string_view::npos;
    std::tie(g.rootKey, g.rootKeyField) =
        v11 ? first_of(o, {"root_keys.nwk_key.key", "root_keys.app_key.key"})
            : first_of(o, {"root_keys.app_key.key", "root_keys.nwk_key.key"});
    g.devAddr = text_at(o, "session.dev_addr");
    g.devAddrField = "session.dev_addr";
    g.appSKey = text_at(o, "session.keys.app_s_key.key");
    g.appSKeyField = "session.keys.app_s_key.key";
    std::tie(g.nwkSKey, g.nwkSKeyField) =
        first_of(o, {"session.keys.f_nwk_s_int_key.key", "session.keys.nwk_s_enc_key.key"});
    ServerDevice d = to_device(g, place);
    set_class(d, flag_at(o, "supports_class_b", place, out, texts),
              flag_at(o, "supports_class_c", place, out, texts), "supports_class_c");
    constexpr std::string_view kRx2 = "mac_settings.rx2_data_rate_index";
    const JsonValue* rx2 = o.path(kRx2);
    // The index may stand alone or, as newer servers write it, in {"value": n}.
    if (rx2 && rx2->isObject()) rx2 = rx2->find("value");
    if (rx2 && rx2->kind != JsonValue::Kind::Null) {
      const std::string t = rx2->kind == JsonValue::Kind::String || rx2->kind == JsonValue::Kind::Number
                                ? rx2->text
                                : std::string();
      if (const auto n = index_of(t)) {
        d.carriesRx2 = true;
        d.rx2Index = *n;
        d.field[static_cast<std::size_t>(DeviceText::RX2Datarate)] = kRx2;
      } else {
        out.problems.push_back({place, std::string(kRx2), say(texts, kNotAnIndex, {t})});
      }
    }
    out.devices.push_back(std::move(d));
  }
  return out;
}

std::string write_tts_json(const DeviceList& devices, std::string_view band) {
  std::string out;
  std::set<std::string> ids;
  const auto key = [](std::string_view k) { return "{\"key\": " + json_quote(key_hex(k)) + "}"; };
  for (int r : device_rows(devices)) {
    const TDeviceLoRa& d = devices[r];
    const bool otaa = is_otaa(d.ActMethod());
    out += "{\n  \"ids\": {\"device_id\": " + json_quote(tts_device_id(d, ids)) +
           ", \"dev_eui\": " + json_quote(key_hex(d.DeviceEUI())) +
           ", \"join_eui\": " + json_quote(key_hex(d.JoinEUI())) + "},\n";
    if (!d.DeviceName().empty()) out += "  \"name\": " + json_quote(d.DeviceName()) + ",\n";
    if (!d.Mnemonic().empty()) out += "  \"description\": " + json_quote(d.Mnemonic()) + ",\n";
    if (d.ClassLoRa() == "C") out += "  \"supports_class_c\": true,\n";
    if (const auto rx2 = rx2_index(d.RX2Datarate(), band))
      out += "  \"mac_settings\": {\"rx2_data_rate_index\": " + std::to_string(*rx2) + "},\n";
    if (otaa) {
      out += "  \"supports_join\": true,\n  \"root_keys\": {\"app_key\": " + key(d.AppKey()) + "}\n";
    } else {
      out += "  \"supports_join\": false,\n  \"session\": {\"dev_addr\": " + json_quote(key_hex(d.DevAdd())) +
             ", \"keys\": {\"app_s_key\": " + key(d.AppSessKey()) +
             ", \"f_nwk_s_int_key\": " + key(d.NetSessKey()) + "}}\n";
    }
    out += "}\n";
  }
  return out;
}

ServerList read_chirpstack_json(std::string_view bytes, const TextTable& texts) {
  ServerList out;
  const JsonStream s = parse_json_stream(bytes);
  const auto objects = json_devices(s, out, texts);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const int place = static_cast<int>(i) + 1;
    const JsonValue& o = *objects[i];
    if (!o.isObject()) {
      out.problems.push_back({place, "", say(texts, kNotAnObject)});
      continue;
    }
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
    ServerDevice d = to_device(g, place);
    d.carriesClass = false;  // the class is the device profile's, not the device's
    out.devices.push_back(std::move(d));
  }
  return out;
}

constexpr ServerConverter kConverters[] = {
    {ServerFormat::TtsCsv, false, read_tts_csv, write_tts_csv},
    {ServerFormat::TtsJson, true, read_tts_json, write_tts_json},
    {ServerFormat::ChirpStackJson, true, read_chirpstack_json, nullptr},
};
constexpr const char* kFormatNames[] = {"tts-csv", "tts-json", "chirpstack-json"};

// ---- Placing the devices ---------------------------------------------------------------

std::string hex8(std::uint32_t v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kHex[v & 15];
  return out;
}

std::string field_of_failure(const ServerDevice& d, const LoRaWANCheckFailure& f) {
  if (f.column < 2 || f.column > static_cast<int>(kDeviceTextCount) + 1) return {};
  const std::string_view field = d.field[static_cast<std::size_t>(f.column - 2)];
  return field.empty() ? kDeviceAttributes[static_cast<std::size_t>(f.column - 1)] : std::string(field);
}

}  // namespace

const char* server_format_name(ServerFormat format) { return kFormatNames[static_cast<int>(format)]; }

std::optional<ServerFormat> server_format_from_name(std::string_view name) {
  for (const ServerConverter& c : kConverters)
    if (name == server_format_name(c.format)) return c.format;
  return std::nullopt;
}

bool server_format_writable(ServerFormat format) { return server_converter(format).write != nullptr; }

const ServerConverter& server_converter(ServerFormat format) {
  return kConverters[static_cast<int>(format)];
}

std::optional<ServerFormat> detect_server_format(std::string_view bytes) {
  std::string_view t = bytes;
  if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
  t = trim_view(t);
  if (t.empty()) return std::nullopt;
  if (t.front() == '{' || t.front() == '[') {
    const JsonStream s = parse_json_stream(t);
    if (s.values.empty()) return std::nullopt;
    const JsonValue* first = &s.values.front();
    if (first->isArray()) {
      if (first->items.empty()) return std::nullopt;
      first = &first->items.front();
    }
    if (first->find("ids")) return ServerFormat::TtsJson;
    for (const char* k : {"device", "deviceKeys", "deviceActivation", "device_keys", "device_activation"})
      if (first->find(k)) return ServerFormat::ChirpStackJson;
    return std::nullopt;
  }
  // Only the header decides: the rows after it are not read.
  const CsvDocument doc = parse_csv_head(bytes);
  for (const TextRecord& r : doc.records) {
    if (blank_record(r)) continue;
    for (const std::string& f : r.fields)
      if (trim_view(f) == "dev_eui") return ServerFormat::TtsCsv;
    break;
  }
  return std::nullopt;
}

std::string key_hex(std::string_view text) {
  const std::string_view t = trim_view(text);
  if (all_hex(t)) return to_upper_ascii(t);
  // Base64 only in the lengths of an address, an EUI or a key (with or without its
  // padding), so that a mistyped hex key is reported as such.
  std::string_view bare = t;
  while (!bare.empty() && bare.back() == '=') bare.remove_suffix(1);
  const std::size_t n = bare.size();
  if (n == 6 || n == 11 || n == 22)
    if (const auto bytes = base64_bytes(t)) return hex_of_bytes(*bytes);
  return std::string(t);
}

std::string format_server_problem(const ImportProblem& p, bool objects, const TextTable& texts) {
  if (!objects || p.line <= 0) return format_problem(p, texts);
  if (!p.column.empty())
    return say(texts, kObjectFieldMessage, {std::to_string(p.line), p.column, p.message});
  return say(texts, kObjectMessage, {std::to_string(p.line), p.message});
}

std::vector<std::string> server_report_lines(const ServerImportResult& r, const TextTable& texts) {
  std::vector<std::string> lines;
  for (const ImportProblem& p : r.problems) lines.push_back(format_server_problem(p, r.objects, texts));
  for (const ImportProblem& p : r.notes) lines.push_back(format_server_problem(p, r.objects, texts));
  return lines;
}

ServerImportResult import_server_devices(std::string_view bytes, ServerFormat format,
                                         const ServerImportOptions& options, DeviceList& devices,
                                         std::string_view band, const TextTable& texts) {
  const ServerConverter& converter = server_converter(format);
  ServerImportResult result;
  result.objects = converter.objects;
  ServerList list = converter.read(bytes, texts);
  result.problems = std::move(list.problems);
  if (list.devices.empty()) {
    // Replacing the table with nothing is never what an import of a list means.
    if (result.problems.empty()) result.problems.push_back({0, "", say(texts, kNoDevice)});
    return result;
  }
  const DeviceList& current = devices;  // read only: reading makes no record
  std::map<std::string, std::vector<int>> byEui;
  // Rows past those in use hold no device and no data: they are passed over unread.
  const int inUse = devices_in_use(current);
  for (int r = 1; r <= inUse; ++r)
    if (current[r].isDevice()) byEui[to_upper_ascii(trim_view(current[r].DeviceEUI()))].push_back(r);
  DeviceList work;
  int row = 1;
  if (options.append) {
    work = devices;
    for (int r = 1; r <= inUse; ++r)
      if (device_content(current[r]) != RowContent::Empty) row = r + 1;
  }
  const int eui = static_cast<int>(DeviceText::DeviceEUI);
  std::map<std::string, int> placeOfEui;
  struct Placed {
    const ServerDevice* source;
    int row;
  };
  std::vector<Placed> placed;
  for (std::size_t i = 0; i < list.devices.size(); ++i) {
    const ServerDevice& s = list.devices[i];
    const std::string euiField(s.field[eui]);
    if (row > DeviceList::size()) {
      result.problems.push_back({s.place, "", say(texts, kTooManyDevices,
                                                  {std::to_string(DeviceList::size()),
                                                   std::to_string(list.devices.size() - i - 1)})});
      break;
    }
    TDeviceLoRa device;
    for (std::size_t t = 0; t < kDeviceTextCount; ++t) {
      const std::string& text = s.text[t];
      if (const auto bad = cell_text_problem(text)) {
        result.problems.push_back({s.place, std::string(s.field[t]), format_message(texts, *bad)});
        continue;
      }
      device.setText(static_cast<DeviceText>(t), text);
    }
    if (!device.isDevice()) {
      result.problems.push_back({s.place, euiField, say(texts, kNoDeviceEUI)});
      continue;
    }
    const std::string key = to_upper_ascii(trim_view(device.DeviceEUI()));
    if (const auto seen = placeOfEui.find(key); seen != placeOfEui.end()) {
      result.problems.push_back({s.place, euiField, say(texts, converter.objects ? kEUIOnObject : kEUIOnLine,
                                                         {key, std::to_string(seen->second)})});
      continue;
    }
    placeOfEui[key] = s.place;
    const TDeviceLoRa* old = nullptr;
    if (const auto same = byEui.find(key); same != byEui.end()) {
      if (options.append) {
        result.problems.push_back({s.place, euiField,
                                   say(texts, kEUIInTable, {key, std::to_string(same->second.front())})});
        continue;
      }
      if (same->second.size() == 1) old = &current[same->second.front()];
    }
    // What the list does not say stays as the table has it.
    if (old) {
      device.setEnable(old->Enable());
      device.UpLinkRules() = old->UpLinkRules();
      device.DownLinkRules() = old->DownLinkRules();
      // The compiler takes exactly "C" as class C and any other text as class A: the
      // table keeps its own text when the list says the same class.
      if (!s.carriesClass || (device.ClassLoRa() == "C") == (old->ClassLoRa() == "C"))
        device.setText(DeviceText::ClassLoRa, old->ClassLoRa());
      if (!s.carriesRx2) device.setText(DeviceText::RX2Datarate, old->RX2Datarate());
      if (is_otaa(device.ActMethod()) && trim_view(device.DevAdd()).empty())
        device.setText(DeviceText::DevAdd, old->DevAdd());
    }
    device.setText(DeviceText::DiagTimeOut,
                   options.diagTimeOut ? std::to_string(*options.diagTimeOut)
                   : old               ? old->DiagTimeOut()
                                       : "0");
    if (s.carriesRx2) {
      const std::string name = rx2_name(s.rx2Index, band);
      device.setText(DeviceText::RX2Datarate, name);
      if (name.empty())
        result.notes.push_back({s.place, std::string(s.field[static_cast<std::size_t>(DeviceText::RX2Datarate)]),
                                say(texts, kIndexNotInBand, {std::to_string(s.rx2Index),
                                                             std::string(rx2_region(band).name)})});
    }
    if (s.classB) result.notes.push_back({s.place, "supports_class_b", say(texts, kClassB)});
    work[row] = std::move(device);
    placed.push_back({&s, row});
    ++row;
  }
  // Addresses for the devices that have not joined yet: the next one no device of the
  // table uses, counting up from the first.
  std::set<std::string> used;
  for (int r = 1, end = devices_in_use(work); r <= end; ++r) {
    const DeviceList& w = work;
    if (!trim_view(w[r].DevAdd()).empty()) used.insert(to_upper_ascii(trim_view(w[r].DevAdd())));
  }
  std::uint64_t next = options.firstDevAddr;
  for (const Placed& p : placed) {
    TDeviceLoRa& d = work[p.row];
    if (!is_otaa(d.ActMethod()) || !trim_view(d.DevAdd()).empty()) continue;
    while (next <= 0xFFFFFFFFu && used.count(hex8(static_cast<std::uint32_t>(next)))) ++next;
    const int addrField = static_cast<int>(DeviceText::DevAdd);
    if (next > 0xFFFFFFFFu) {
      result.problems.push_back({p.source->place, std::string(p.source->field[addrField]),
                                 say(texts, kNoFreeAddress, {hex8(options.firstDevAddr)})});
      continue;
    }
    const std::string address = hex8(static_cast<std::uint32_t>(next++));
    d.setText(DeviceText::DevAdd, address);
    used.insert(address);
    result.notes.push_back({p.source->place, "", say(texts, kAddressGiven, {address})});
  }
  for (const Placed& p : placed) {
    const DeviceList& w = work;
    if (const auto failure = check_device(w[p.row], p.row))
      result.problems.push_back({p.source->place, field_of_failure(*p.source, *failure),
                                 format_message(texts, failure->message)});
  }
  std::stable_sort(result.problems.begin(), result.problems.end(),
                   [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
  std::stable_sort(result.notes.begin(), result.notes.end(),
                   [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
  result.imported = static_cast<int>(placed.size());
  devices = std::move(work);
  return result;
}

std::string export_server_devices(const DeviceList& devices, ServerFormat format,
                                  std::string_view band) {
  const ServerConverter& c = server_converter(format);
  return c.write ? c.write(devices, band) : std::string();
}

}  // namespace tq520::rules
