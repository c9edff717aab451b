// The network servers' device lists: the JSON reader on any bytes (a string it reads
// must read back the same from its quoted form), then the import of each format into a
// table that already holds a device; the first input byte chooses the format, the band
// and appending. A list that imports cleanly must come back the same through both of
// The Things Stack's forms (checked on one input in four).
#include <cstdint>
#include <string_view>
#include <utility>

#include "FuzzSupport.hpp"
#include "core/util/Json.hpp"
#include "core/exchange/NetworkServers.hpp"
#include "core/text/TextTable.hpp"

namespace {

void strings_read_back(const tq520::JsonValue& v) {
  using tq520::JsonValue;
  if (v.kind == JsonValue::Kind::String) {
    const auto again = tq520::parse_json_stream(tq520::json_quote(v.text));
    if (!again.ok() || again.values.size() != 1 || again.values[0].text != v.text) __builtin_trap();
  }
  for (const JsonValue& item : v.items) strings_read_back(item);
  for (const auto& member : v.members) strings_read_back(member.second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq520::rules;
  using tq520::JsonValue;
  using tq520::parse_json_stream;
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  for (const JsonValue& v : parse_json_stream(bytes).values) strings_read_back(v);

  const tq520::TextTable& english = tq520::built_in_english_texts();
  const ServerFormat formats[] = {ServerFormat::TtsCsv, ServerFormat::TtsJson, ServerFormat::ChirpStackJson};
  const ServerFormat format = formats[choice % 3];
  const std::string_view band = (choice & 4) ? "US915" : "EU868";
  ServerImportOptions options;
  options.append = (choice & 8) != 0;
  options.firstDevAddr = (choice & 16) ? 0xFFFFFFF0u : 1u;
  // Emptied after each input too, so that an input frees what it made (libFuzzer runs an
  // input twice over when it ends holding more memory than it began with).
  static tq520::DeviceList devices, again;
  struct Emptied {
    ~Emptied() { devices.reset(), again.reset(); }
  } emptied;
  devices.reset();
  // A whole ABP device, as an import would leave it, so that an appended list that
  // imports cleanly must come back whole, this device included.
  using tq520::DeviceText;
  devices[1].setText(DeviceText::DeviceEUI, "70B3D57ED0041A01");
  devices[1].setText(DeviceText::JoinEUI, "0000000000000000");
  devices[1].setText(DeviceText::ActMethod, tq520::kActMethodABP);
  devices[1].setText(DeviceText::NetSessKey, "2B7E151628AED2A6ABF7158809CF4F3C");
  devices[1].setText(DeviceText::AppSessKey, "000102030405060708090A0B0C0D0E0F");
  devices[1].setText(DeviceText::DevAdd, "00000002");
  devices[1].setText(DeviceText::ClassLoRa, "A");
  devices[1].setText(DeviceText::DiagTimeOut, "0");
  (void)detect_server_format(bytes);
  const ServerImportResult r = import_server_devices(bytes, format, options, devices, band, english);
  if (!r.ok() || !tq520::fuzz::run_costly_checks(data, size, 4)) return 0;
  for (const ServerFormat out : {ServerFormat::TtsCsv, ServerFormat::TtsJson}) {
    const auto exported = export_server_devices(devices, out, band, tq520::rules::ExportActivation::All, english);
    // The CSV holds one activation method and notes what it cannot carry: only a file
    // that says nothing was left out must come back whole. The JSON carries everything.
    if (out == ServerFormat::TtsCsv && (!exported.ok() || !exported.notes.empty())) continue;
    if (!exported.ok()) __builtin_trap();
    again = devices;
    const ServerImportResult back = import_server_devices(exported.text, out, {}, again, band, english);
    for (int row = 1; row <= tq520::DeviceList::size(); ++row)
      if (!(std::as_const(again)[row] == std::as_const(devices)[row]) || !back.ok()) __builtin_trap();
  }
  return 0;
}
