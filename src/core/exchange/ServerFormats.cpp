#include "core/exchange/ServerFormats.hpp"

#include <algorithm>

#include "core/exchange/DevicePlacement.hpp"
#include "core/text/Message.hpp"
#include "core/rules/ListEnd.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::rules::servers {

std::string say(const TextTable& texts, int index, std::initializer_list<std::string> values) {
  return fill_text(texts.text(index), values);
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool all_hex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return hex_digit_value(c) >= 0; });
}

// A boolean as the servers (written in Go) read it: 1 t T TRUE true True, 0 f F FALSE
// false False; an empty text is not given, so false. Nothing for anything else.
std::optional<bool> bool_of(std::string_view text) {
  const std::string_view t = trim_view(text);
  if (t.empty()) return false;
  for (std::string_view s : {"1", "t", "T", "TRUE", "true", "True"})
    if (t == s) return true;
  for (std::string_view s : {"0", "f", "F", "FALSE", "false", "False"})
    if (t == s) return false;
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


ServerDevice to_device(const Given& g, int place) {
  ServerDevice d;
  d.place = place;
  set(d, DeviceText::DeviceEUI, key_hex(g.devEui), g.devEuiField);
  const std::string join = key_hex(g.joinEui);
  set(d, DeviceText::JoinEUI, join.empty() ? std::string(16, '0') : join, g.joinEuiField);
  std::string name(g.name);
  if (trim_view(name).empty() && !default_id(g.id, g.devEui)) name = trim(g.id);
  // The server shows its default id for a device without a name; an export writes it
  // as the name of such a device.
  if (default_id(name, g.devEui)) name.clear();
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

std::vector<int> device_rows(const DeviceList& devices) {
  std::vector<int> rows;
  for (int r = 1, end = devices_in_use(devices); r <= end; ++r)
    if (devices[r].isDevice()) rows.push_back(r);
  return rows;
}

// ---- Export checks ---------------------------------------------------------------------

// A value the export writes, in hex digits: exactly `digits` of them, or nothing when
// the value may be left out (an empty Join EUI is written as zeros by the caller).
struct HexValue {
  DeviceText text;
  std::size_t digits;
};

// The values a device of the method must hold to be exported: a value the server would
// read as zeros, or refuse, is never written.
std::vector<HexValue> exported_values(bool otaa) {
  if (otaa) return {{DeviceText::DeviceEUI, 16}, {DeviceText::JoinEUI, 16}, {DeviceText::AppKey, 32}};
  return {{DeviceText::DeviceEUI, 16},
          {DeviceText::JoinEUI, 16},
          {DeviceText::DevAdd, 8},
          {DeviceText::AppSessKey, 32},
          {DeviceText::NetSessKey, 32}};
}

void check_exported(const TDeviceLoRa& d, int row, ServerExportResult& out, const TextTable& texts) {
  for (const HexValue& v : exported_values(is_otaa(d.ActMethod()))) {
    const std::string hex = key_hex(d.text(v.text));
    if (v.text == DeviceText::JoinEUI && hex.empty()) continue;
    if (hex.size() == v.digits && all_hex(hex)) continue;
    out.problems.push_back({row, kDeviceAttributes[static_cast<std::size_t>(v.text) + 1],
                            say(texts, kExportDigits, {std::to_string(v.digits), hex})});
  }
}

std::string join_eui_of(const TDeviceLoRa& d) {
  const std::string join = key_hex(d.JoinEUI());
  return join.empty() ? std::string(16, '0') : join;
}

bool has_high_byte(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// ChirpStack's answer to a device listing ({"totalCount": n, "result": [...]}): names
// and EUIs, but no keys.
bool list_without_keys(const JsonValue& v) {
  return v.isObject() && v.find("result") && (v.find("totalCount") || v.find("total_count"));
}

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
    if (list_without_keys(v)) {
      out.problems.push_back({0, "", say(texts, kListWithoutKeys)});
      return {};
    }
    if (v.isArray())
      for (const JsonValue& item : v.items) devices.push_back(&item);
    else
      devices.push_back(&v);
  }
  return devices;
}

bool for_each_top_object(std::string_view text, const std::function<bool(std::size_t begin, std::size_t end)>& each) {
  int depth = 0;
  bool inString = false, topArray = false;
  std::size_t start = std::string_view::npos;  // of the top object the scan is in
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '{':
        if (depth == 0 || (depth == 1 && topArray)) start = i;
        ++depth;
        break;
      case '[':
        if (depth == 0) topArray = true;
        ++depth;
        break;
      case '}':
      case ']':
        if (--depth < 0) return false;
        if (start != std::string_view::npos && depth == (topArray ? 1 : 0)) {
          if (!each(start, i + 1)) return true;
          start = std::string_view::npos;
        }
        if (depth == 0) topArray = false;
        break;
      default: break;
    }
  }
  if (start != std::string_view::npos) each(start, std::string_view::npos);
  return true;
}

// The device objects of a JSON text counted without reading them: a list longer than
// the table is refused before it is read into memory, at its first object too many.
bool too_many_objects(std::string_view bytes, ServerList& out, const TextTable& texts) {
  std::size_t objects = 0;
  if (!for_each_top_object(bytes, [&](std::size_t, std::size_t) {
        ++objects;
        return true;
      }))
    return false;  // malformed: the reader says where
  const auto capacity = static_cast<std::size_t>(DeviceList::size());
  if (objects <= capacity) return false;
  out.problems.push_back({static_cast<int>(capacity) + 1, "",
                          too_many_devices_text(texts, objects - capacity - 1)});
  return true;
}

ServerList read_json_devices(std::string_view bytes, const TextTable& texts,
                             const std::function<void(const JsonValue& o, int place, ServerList& out)>& read_one) {
  ServerList out;
  if (too_many_objects(bytes, out, texts)) return out;
  const JsonStream s = parse_json_stream(bytes);
  const auto objects = json_devices(s, out, texts);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const int place = static_cast<int>(i) + 1;
    if (!objects[i]->isObject()) out.problems.push_back({place, "", say(texts, kNotAnObject)});
    else read_one(*objects[i], place, out);
  }
  return out;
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

// A LoRaWAN 1.0.x session has one network session key, which a list may give in each
// of the fields that LoRaWAN 1.1 splits it into; keys that differ are a 1.1 session,
// which the device table cannot hold: a problem of the device, on its first such field.
void one_network_key(const JsonValue& o, std::initializer_list<std::string_view> paths, int place, ServerList& out,
                     const TextTable& texts) {
  std::string first;
  std::vector<std::string_view> given;
  bool differ = false;
  for (std::string_view p : paths) {
    const std::string_view t = text_at(o, p);
    if (trim_view(t).empty()) continue;
    const std::string key = key_hex(t);
    if (given.empty()) first = key;
    else differ = differ || key != first;
    given.push_back(p);
  }
  if (differ) {
    std::string fields;
    for (std::string_view p : given) fields += (fields.empty() ? "" : ", ") + std::string(p);
    out.problems.push_back({place, std::string(given.front()), say(texts, kSessionOfOneOne, {fields})});
  }
}

}  // namespace tq520::rules::servers
