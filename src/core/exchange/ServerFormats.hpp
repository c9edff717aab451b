#pragma once
// What the converters of the network servers' device lists share, one file per format
// beside it (TtsCsv.cpp, TtsJson.cpp, ChirpStackJson.cpp): the texts of the reports,
// reading the fields every format has into the table's terms, and the JSON walk.
// Private to core/exchange.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/exchange/NetworkServers.hpp"
#include "core/params/Region.hpp"
#include "core/util/Json.hpp"

namespace tq520::rules::servers {

// The texts of the reports.
inline constexpr int kLineColumnMessage = 3050, kLineMessage = 3051;
inline constexpr int kColumnMissing = 3075;
inline constexpr int kObjectFieldMessage = 3500, kObjectMessage = 3501, kUnknownContent = 3502,
              kNoDevice = 3503, kJsonBadCharacter = 3504, kJsonEnd = 3505, kJsonBadString = 3506,
              kJsonBadNumber = 3507, kJsonTooDeep = 3508, kNotUtf8 = 3509, kNotAnObject = 3510,
              kNotABool = 3511, kNotAnIndex = 3512, kIndexNotInBand = 3513, kClassB = 3514,
              kAddressGiven = 3515, kNoFreeAddress = 3516;
inline constexpr int kDeviceRowMessage = 3650, kDeviceRowColumnMessage = 3651, kExportDigits = 3652,
              kOneMethodPerCsv = 3653, kRx2NotCarried = 3656, kRx2NotInBand = 3657, kMnemonicNotCarried = 3658,
              kNothingToExport = 3659, kSessionOfOneOne = 3662, kListWithoutKeys = 3663,
              kNoSuchColumn = 3664;


std::string say(const TextTable& texts, int index, std::initializer_list<std::string> values = {});
std::string lower(std::string_view s);
bool all_hex(std::string_view s);
// A boolean as the servers (written in Go) read it: 1 t T TRUE true True, 0 f F FALSE
// false False; an empty text is not given, so false. Nothing for anything else.
std::optional<bool> bool_of(std::string_view text);
// A data-rate index: a number, or the enumeration's name "DATA_RATE_3".
std::optional<std::int64_t> index_of(std::string_view text);
// The RX2 list the device table offers for a band, a rate's name by index and back.
const Region& rx2_region(std::string_view band);
std::string rx2_name(std::int64_t index, std::string_view band);
std::optional<int> rx2_index(std::string_view name, std::string_view band);
void set(ServerDevice& d, DeviceText t, std::string value, std::string_view field);
// The server's default device id for an EUI, which names nothing.
bool default_id(std::string_view id, std::string_view eui);

// The fields every format shares, in the table's terms. Empty texts are "not given".
// The values stand in the reader's document; the field names are the readers' own.
struct Given {
  std::string_view devEui, joinEui, id, name, description, rootKey, devAddr, appSKey, nwkSKey;
  std::string_view devEuiField, joinEuiField, nameField, descriptionField, rootKeyField, devAddrField,
      appSKeyField, nwkSKeyField;
};
ServerDevice to_device(const Given& g, int place);
void set_class(ServerDevice& d, bool classB, bool classC, std::string_view field);

// The rows of the devices of the table, in order.
std::vector<int> device_rows(const DeviceList& devices);
// A device whose EUI, key or address the server would misread is a problem of the export.
void check_exported(const TDeviceLoRa& d, int row, ServerExportResult& out, const TextTable& texts);
std::string join_eui_of(const TDeviceLoRa& d);
bool has_high_byte(std::string_view s);

// ChirpStack's answer to a device listing: names and EUIs, but no keys.
bool list_without_keys(const JsonValue& v);
// The device objects of a JSON text (values of a stream, or items of arrays in it); a
// fault of the text is a problem with its line.
std::vector<const JsonValue*> json_devices(const JsonStream& s, ServerList& out, const TextTable& texts);
// The objects at the top of a JSON text (the values of a stream, or the items of an
// array at its top), found by their brackets without reading the text: each gets the
// offset of an object's '{' and the offset after its '}' (npos when the text ends
// inside it) and returns whether to go on. False when a bracket closes one that was
// never opened (the reader says where).
bool for_each_top_object(std::string_view text, const std::function<bool(std::size_t begin, std::size_t end)>& each);
// A list longer than the table, refused from the count of its objects before it is read.
bool too_many_objects(std::string_view bytes, ServerList& out, const TextTable& texts);
// The walk of both JSON formats: a list too long for the table refused from its count,
// a fault of the text, each device that is no object reported; read_one gets every
// device object with its 1-based number.
ServerList read_json_devices(std::string_view bytes, const TextTable& texts,
                             const std::function<void(const JsonValue& o, int place, ServerList& out)>& read_one);
// A member's text: a string as it stands, a number's digits, a boolean's word.
std::string_view text_at(const JsonValue& o, std::string_view path);
// The first of the paths that holds text, and that path (the first path when none).
std::pair<std::string_view, std::string_view> first_of(const JsonValue& o, std::initializer_list<std::string_view> paths);
bool flag_at(const JsonValue& o, std::string_view path, int place, ServerList& out, const TextTable& texts);
// Network session keys that differ are a LoRaWAN 1.1 session: a problem of the device.
void one_network_key(const JsonValue& o, std::initializer_list<std::string_view> paths, int place, ServerList& out,
                     const TextTable& texts);

// The converters.
ServerList read_tts_csv(std::string_view bytes, const TextTable& texts);
void write_tts_csv(const DeviceList& devices, const std::vector<int>& rows, std::string_view band,
                   ServerExportResult& out, const TextTable& texts);
ServerList read_tts_json(std::string_view bytes, const TextTable& texts);
void write_tts_json(const DeviceList& devices, const std::vector<int>& rows, std::string_view band,
                    ServerExportResult& out, const TextTable& texts);
ServerList read_chirpstack_json(std::string_view bytes, const TextTable& texts);

}  // namespace tq520::rules::servers
