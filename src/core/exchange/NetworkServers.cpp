/*
 * Carries out the import and export of network-server device lists. A table of converters indexed
 * by ServerFormat supplies each format's reader and writer. import_server_devices runs the
 * reader's devices through place_devices. It does so with a read lambda that turns each device's
 * texts into a TDeviceLoRa and a settle lambda that takes what the list leaves unsaid from the
 * table's old device. It then gives Device Addresses to OTAA devices without one and runs
 * check_device on every placed row. Finally it sorts problems and notes by place and moves the
 * worked table into the caller's devices. Export filters rows by activation and checks them all
 * before calling the writer.
 */
#include "core/exchange/NetworkServers.hpp"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <utility>

#include "core/text/Message.hpp"
#include "core/exchange/Delimited.hpp"
#include "core/exchange/DevicePlacement.hpp"
#include "core/exchange/ServerFormats.hpp"
#include "core/util/Json.hpp"
#include "core/params/Region.hpp"
#include "core/rules/BlockEdit.hpp"
#include "core/rules/ListEnd.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::rules {

namespace {

using namespace servers;

// Both arrays are indexed by the ServerFormat value, so their entries must stay in the enum's
// order.
constexpr ServerConverter kConverters[] = {
    {ServerFormat::TtsCsv, false, read_tts_csv, write_tts_csv},
    {ServerFormat::TtsJson, true, read_tts_json, write_tts_json},
    {ServerFormat::ChirpStackJson, true, read_chirpstack_json, nullptr},
};
constexpr const char* kFormatNames[] = {"tts-csv", "tts-json", "chirpstack-json"};

// ---- Placing the devices ---------------------------------------------------------------

std::string hex8(std::uint32_t v) { return hex_number(v, 8); }

// The text of the first object of a JSON text: the first value of a stream, or the first
// item of an array at its top, found without reading the rest; the whole text when it
// holds no such object to its end.
std::string_view first_json_object(std::string_view t) {
  // Starts as the whole text, so a first object that runs to the end without closing hands the
  // parser everything.
  std::string_view first = t;
  for_each_top_object(t, [&](std::size_t begin, std::size_t end) {
    if (end != std::string_view::npos) first = t.substr(begin, end - begin);
    // Returning false stops the walk after the first object.
    return false;
  });
  return first;
}

std::string field_of_failure(const ServerDevice& d, const LoRaWANCheckFailure& f) {
  // Only failure columns 2 through kDeviceTextCount + 1 map to a device text; any other column
  // gives no field. Column 2 maps to field 0 and, when the file named no field, to attribute 1.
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
  // A UTF-8 byte-order mark is dropped before the first character is looked at.
  if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
  t = trim_view(t);
  if (t.empty()) return std::nullopt;
  if (t.front() == '{' || t.front() == '[') {
    // The first device alone decides: a long list is not read here.
    const JsonStream s = parse_json_stream(first_json_object(t));
    if (s.values.empty()) return std::nullopt;
    const JsonValue* first = &s.values.front();
    if (first->isArray()) {
      // An empty top-level array names no device and so decides nothing.
      if (first->items.empty()) return std::nullopt;
      first = &first->items.front();
    }
    if (first->find("ids")) return ServerFormat::TtsJson;
    if (list_without_keys(*first)) return ServerFormat::ChirpStackJson;  // reported by the reader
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
    // Only the first non-blank record is taken as the header.
    break;
  }
  return std::nullopt;
}

std::string key_hex(std::string_view text) {
  const std::string_view t = trim_view(text);
  // Hex text is only upper-cased. Its length is left for the device checks.
  if (all_hex(t)) return to_upper_ascii(t);
  // Base64 only in the lengths of an address, an EUI or a key (with or without its
  // padding), so that a mistyped hex key is reported as such.
  std::string_view bare = t;
  while (!bare.empty() && bare.back() == '=') bare.remove_suffix(1);
  const std::size_t n = bare.size();
  // Unpadded base64 lengths: 4 bytes are 6 characters before "==", 8 bytes are 11 before "=", and
  // 16 bytes are 22 before "==".
  if (n == 6 || n == 11 || n == 22)
    if (const auto bytes = base64_bytes(t)) return hex_upper(*bytes);
  return std::string(t);
}

std::string format_server_problem(const ImportProblem& p, bool objects, const TextTable& texts) {
  // Line places, and problems of the whole file (place 0), use the table's own problem format.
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
  // The table is left untouched here, and the reader's own problems stand alone when it gave any.
  if (list.devices.empty()) {
    // Replacing the table with nothing is never what an import of a list means.
    if (result.problems.empty()) result.problems.push_back({0, "", say(texts, kNoDevice)});
    return result;
  }
  const auto read = [&](std::size_t i, std::vector<ImportProblem>& problems) -> std::optional<ImportedDevice> {
    const ServerDevice& s = list.devices[i];
    ImportedDevice entry{{}, s.place, std::string(s.field[static_cast<std::size_t>(DeviceText::DeviceEUI)])};
    for (std::size_t t = 0; t < kDeviceTextCount; ++t) {
      const std::string& text = s.text[t];
      // A value that cannot go into a cell is reported and left out, so the device keeps that
      // text's default.
      if (const auto bad = cell_text_problem(text)) {
        problems.push_back({s.place, std::string(s.field[t]), format_message(texts, *bad)});
        continue;
      }
      entry.device.setText(static_cast<DeviceText>(t), text);
    }
    return entry;
  };
  // What the list does not say stays as the table has it.
  const auto settle = [&](TDeviceLoRa& device, const TDeviceLoRa* old, const PlacedDevice& at) {
    const ServerDevice& s = list.devices[at.entry];
    // Applied before old is looked at. A device the table holds gets the old Enable only when the
    // list says nothing.
    if (s.enable) device.setEnable(*s.enable);
    if (old) {
      device.setEnable(s.enable.value_or(old->Enable()));
      // The compiler takes exactly "C" as class C and any other text as class A: the
      // table keeps its own text when the list says the same class.
      if (!s.carriesClass || (device.ClassLoRa() == "C") == (old->ClassLoRa() == "C"))
        device.setText(DeviceText::ClassLoRa, old->ClassLoRa());
      if (!s.carriesRx2) device.setText(DeviceText::RX2Datarate, old->RX2Datarate());
      if (is_otaa(device.ActMethod()) && trim_view(device.DevAdd()).empty())
        device.setText(DeviceText::DevAdd, old->DevAdd());
    }
    // The option wins over the table's value, and the table's value wins over 0.
    device.setText(DeviceText::DiagTimeOut,
                   options.diagTimeOut ? std::to_string(*options.diagTimeOut)
                   : old               ? old->DiagTimeOut()
                                       : "0");
    // Runs after the old values are copied, so an index the list gives replaces the table's RX2
    // text, even with an empty name when the index is outside the band.
    if (s.carriesRx2) {
      const std::string name = rx2_name(s.rx2Index, band);
      device.setText(DeviceText::RX2Datarate, name);
      if (name.empty())
        result.notes.push_back({s.place, std::string(s.field[static_cast<std::size_t>(DeviceText::RX2Datarate)]),
                                say(texts, kIndexNotInBand, {std::to_string(s.rx2Index),
                                                             std::string(rx2_region(band).name)})});
    }
    if (s.classB) result.notes.push_back({s.place, "supports_class_b", say(texts, kClassB)});
  };
  PlacementOptions placing;
  placing.append = options.append;
  placing.objects = converter.objects;
  placing.unread = list.unread;
  DevicePlacement placement =
      place_devices(devices, placing, list.devices.size(), read, settle, result.problems, texts);
  // Everything after placement works on this copy, so devices changes only at the end.
  DeviceList& work = placement.table;
  // Addresses for the devices that have not joined yet: the next one no device of the
  // table uses, counting up from the first.
  std::set<std::string> used;
  // Every address of the worked table counts as used, including those of devices just placed and
  // those settle carried over, compared trimmed and in upper case.
  for (int r = 1, end = devices_in_use(work); r <= end; ++r) {
    const DeviceList& w = work;
    if (!trim_view(w[r].DevAdd()).empty()) used.insert(to_upper_ascii(trim_view(w[r].DevAdd())));
  }
  // Held in 64 bits so that counting past FFFFFFFF stops the search instead of wrapping to 0.
  std::uint64_t next = options.firstDevAddr;
  std::set<int> withoutAddress;  // rows already reported: the device checks would say it again
  const std::size_t addressField = static_cast<std::size_t>(DeviceText::DevAdd);
  for (const PlacedDevice& p : placement.placed) {
    TDeviceLoRa& d = work[p.row];
    if (!is_otaa(d.ActMethod()) || !trim_view(d.DevAdd()).empty()) continue;
    while (next <= 0xFFFFFFFFu && used.count(hex8(static_cast<std::uint32_t>(next)))) ++next;
    if (next > 0xFFFFFFFFu) {
      result.problems.push_back({p.place, std::string(list.devices[p.entry].field[addressField]),
                                 say(texts, kNoFreeAddress, {hex8(options.firstDevAddr)})});
      // Only devices given no address are left out of the checks below.
      withoutAddress.insert(p.row);
      continue;
    }
    // The address is marked used at once, so the next device gets the next free one.
    const std::string address = hex8(static_cast<std::uint32_t>(next++));
    d.setText(DeviceText::DevAdd, address);
    used.insert(address);
    result.notes.push_back({p.place, "", say(texts, kAddressGiven, {address})});
  }
  for (const PlacedDevice& p : placement.placed) {
    const DeviceList& w = work;
    if (withoutAddress.count(p.row)) continue;
    if (const auto failure = check_device(w[p.row], p.row)) {
      std::string field = field_of_failure(list.devices[p.entry], *failure);
      std::string message = format_message(texts, failure->message);
      // A value the file has no column for: the message names the columns it has.
      if (list.columns && !field.empty() &&
          std::find(list.columns->begin(), list.columns->end(), field) == list.columns->end()) {
        std::string names;
        for (const std::string& c : *list.columns)
          if (!c.empty()) names += (names.empty() ? "" : ", ") + c;
        message += " " + say(texts, kNoSuchColumn, {field, names});
        field.clear();
      }
      result.problems.push_back({p.place, std::move(field), std::move(message)});
    }
  }
  std::stable_sort(result.problems.begin(), result.problems.end(),
                   [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
  std::stable_sort(result.notes.begin(), result.notes.end(),
                   [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
  result.imported = static_cast<int>(placement.placed.size());
  // The worked table replaces devices whether or not problems were found.
  devices = std::move(work);
  return result;
}

std::optional<ExportActivation> export_activation_from_name(std::string_view name) {
  if (name == "otaa") return ExportActivation::OTAA;
  if (name == "abp") return ExportActivation::ABP;
  return std::nullopt;
}

bool valid_tts_device_id(std::string_view id) {
  // A letter or digit, then at least two more, each after at most one hyphen.
  if (id.empty() || id.size() > 36) return false;
  // Upper-case letters are not accepted.
  const auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (!alnum(id.front())) return false;
  int more = 0;
  // A hyphen is stepped over and the character after it must be alphanumeric, so "a--b" and "ab-"
  // fail. more counts the characters after the first: "a-bc" gives 2 and passes.
  for (std::size_t i = 1; i < id.size(); ++i, ++more) {
    if (id[i] == '-') ++i;
    if (i >= id.size() || !alnum(id[i])) return false;
  }
  return more >= 2;
}

std::string tts_device_id(std::string_view name, std::string_view devEui, std::set<std::string>& used) {
  std::string id;
  for (char c : lower(trim_view(name))) {
    // Each run of other characters becomes one hyphen, and none is placed first: "My Sensor #1"
    // gives "my-sensor-1".
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) id += c;
    else if (!id.empty() && id.back() != '-') id += '-';
  }
  if (id.size() > 36) id.resize(36);
  while (!id.empty() && id.back() == '-') id.pop_back();
  if (!valid_tts_device_id(id) || used.count(id)) {
    std::string base = "eui-" + lower(key_hex(devEui));
    if (!valid_tts_device_id(base)) base = "eui-device";  // an EUI that is no hex text
    id = base;
    // The first free form is chosen: "base", then "base-2", "base-3" and so on.
    for (int n = 2; used.count(id); ++n) id = base + "-" + std::to_string(n);
  }
  used.insert(id);
  return id;
}

std::string format_export_problem(const ImportProblem& p, const TextTable& texts) {
  if (p.line <= 0) return p.message;
  if (!p.column.empty()) return say(texts, kDeviceRowColumnMessage, {std::to_string(p.line), p.column, p.message});
  return say(texts, kDeviceRowMessage, {std::to_string(p.line), p.message});
}

ServerExportResult export_server_devices(const DeviceList& devices, ServerFormat format, std::string_view band,
                                         ExportActivation activation, const TextTable& texts) {
  ServerExportResult out;
  const ServerConverter& c = server_converter(format);
  if (!c.write) return out;
  std::vector<int> rows;
  for (int r : device_rows(devices)) {
    const bool otaa = is_otaa(devices[r].ActMethod());
    // With a filter, a row is kept when its method matches: an ABP row under the ABP filter gives
    // false == false.
    if (activation == ExportActivation::All || otaa == (activation == ExportActivation::OTAA)) rows.push_back(r);
  }
  if (rows.empty()) {
    out.problems.push_back({0, "", say(texts, kNothingToExport)});
    return out;
  }
  // Every row is checked before anything is written, so one report lists all the problems.
  for (int r : rows) check_exported(devices[r], r, out, texts);
  if (!out.ok()) return out;
  c.write(devices, rows, band, out, texts);
  // Problems found by the writer discard the text it produced.
  if (!out.ok()) out.text.clear();
  else out.exported = static_cast<int>(rows.size());
  return out;
}

}  // namespace tq520::rules
