// The Things Stack's device CSV (its console's bulk import), read and written.
#include "core/exchange/ServerFormats.hpp"

#include <algorithm>
#include <map>

#include "core/exchange/Delimited.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::rules::servers {

// Where a CSV text's first `records` lines that hold more than blanks end (quoted line
// breaks belong to their field), and how many such lines follow: a list longer than the
// table is read no further than the first device too many.
struct CsvCut {
  std::size_t end = 0;
  std::size_t after = 0;
};
CsvCut cut_csv(std::string_view bytes, std::size_t records) {
  CsvCut cut{bytes.size(), 0};
  bool quoted = false, data = false;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '"') quoted = !quoted;
    if (quoted || (c != '\n' && c != '\r')) {
      data = data || static_cast<unsigned char>(c) > 32;
      continue;
    }
    if (!data) continue;
    data = false;
    if (++seen == records) cut.end = i + 1;
    else if (seen > records) ++cut.after;
  }
  if (data && ++seen > records && cut.end != bytes.size()) ++cut.after;
  return cut;
}

ServerList read_tts_csv(std::string_view bytes, const TextTable& texts) {
  ServerList out;
  // A "sep=" line, the header, the rows the table can hold and one more, which is
  // reported.
  const CsvCut cut = cut_csv(bytes, static_cast<std::size_t>(DeviceList::size()) + 3);
  out.unread = cut.after;
  const CsvDocument doc = parse_csv(bytes.substr(0, cut.end));
  for (const CsvProblem& p : doc.problems)
    out.problems.push_back({p.line, "", p.text >= 0 ? say(texts, p.text) : p.message});
  if (!doc.ok()) return out;
  std::size_t i = 0;
  while (i < doc.records.size() && blank_record(doc.records[i])) ++i;
  if (i == doc.records.size()) return out;
  // Header names are case-sensitive; unknown columns are passed by.
  std::map<std::string, std::size_t, std::less<>> column;
  const TextRecord& header = doc.records[i];
  out.columns.emplace();
  for (std::size_t f = 0; f < header.fields.size(); ++f) {
    column.try_emplace(std::string(trim_view(header.fields[f])), f);
    out.columns->emplace_back(trim_view(header.fields[f]));
  }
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

// The server's converter sets every column of the header on every row, so the file
// holds one activation method and only columns that are never empty. It reads the
// file as UTF-8 only when its first kilobyte shows a UTF-8 character (a byte-order
// mark is not taken away and would join the first column's name; pure ASCII there
// makes it Windows-1252): a device with such text goes first.
void write_tts_csv(const DeviceList& devices, const std::vector<int>& rows, std::string_view band,
                   ServerExportResult& out, const TextTable& texts) {
  bool otaa = false, abp = false, anyName = false, everyMnemonic = true, anyMnemonic = false;
  for (int r : rows) {
    const TDeviceLoRa& d = devices[r];
    (is_otaa(d.ActMethod()) ? otaa : abp) = true;
    anyName = anyName || !d.DeviceName().empty();
    everyMnemonic = everyMnemonic && !d.Mnemonic().empty();
    anyMnemonic = anyMnemonic || !d.Mnemonic().empty();
  }
  if (otaa && abp) {
    out.problems.push_back({0, "", say(texts, kOneMethodPerCsv)});
    out.mixedActivation = true;
    return;
  }
  std::vector<int> order = rows;
  const auto international = std::find_if(order.begin(), order.end(), [&](int r) {
    return has_high_byte(devices[r].DeviceName()) || has_high_byte(devices[r].Mnemonic());
  });
  if (international != order.end()) std::rotate(order.begin(), international, international + 1);
  std::vector<std::string> header{"id", "dev_eui", "join_eui"};
  if (anyName) header.push_back("name");
  if (everyMnemonic) header.push_back("description");
  if (otaa) {
    header.push_back("app_key");
  } else {
    for (const char* c : {"dev_addr", "app_s_key", "f_nwk_s_int_key"}) header.push_back(c);
  }
  header.push_back("supports_class_c");
  TextRows table{std::move(header)};
  std::set<std::string> ids;
  for (int r : order) {
    const TDeviceLoRa& d = devices[r];
    std::vector<std::string> cells{tts_device_id(d.DeviceName(), d.DeviceEUI(), ids), key_hex(d.DeviceEUI()),
                                   join_eui_of(d)};
    // A device without a name gets the server's default id as its name, which keeps
    // the cell from being empty and which an import reads back as no name.
    if (anyName) cells.push_back(d.DeviceName().empty() ? "eui-" + lower(cells[1]) : d.DeviceName());
    if (everyMnemonic) cells.push_back(d.Mnemonic());
    else if (anyMnemonic && !d.Mnemonic().empty()) out.notes.push_back({r, "", say(texts, kMnemonicNotCarried)});
    if (otaa) {
      cells.push_back(key_hex(d.AppKey()));
    } else {
      cells.push_back(key_hex(d.DevAdd()));
      cells.push_back(key_hex(d.AppSessKey()));
      cells.push_back(key_hex(d.NetSessKey()));
    }
    cells.push_back(d.ClassLoRa() == "C" ? "true" : "false");
    if (!trim_view(d.RX2Datarate()).empty())
      out.notes.push_back({r, "", say(texts, kRx2NotCarried, {std::string(trim_view(d.RX2Datarate()))})});
    table.push_back(std::move(cells));
  }
  (void)band;
  out.text = write_csv(table, ';');
}

}  // namespace tq520::rules::servers
