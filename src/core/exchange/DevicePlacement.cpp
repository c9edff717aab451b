/*
 * Builds a new device table from an imported list: in replace mode the list starts at row 1 of an
 * empty table, and in append mode it starts after the last row of a copy of the table that holds
 * anything. Entries arrive one by one through the read callback and pass the checks in order:
 * table capacity, a Device EUI present, no repeat within the file, and, when appending, no EUI the
 * table already has. A replacing list can name a device the table holds just once; such a device
 * takes that table device's rules before settle completes it. Each placed device gets the next row
 * and is recorded in placed, so a caller can find it again.
 */
#include "core/exchange/DevicePlacement.hpp"

#include <map>
#include <utility>

#include "core/rules/ListEnd.hpp"
#include "core/text/Message.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::rules {

namespace {

// Text ids picked by how many entries follow the first one left out, one form for each count form.
constexpr CountForms kTooManyDevices{3720, 3721, 3065};
constexpr int kNoDeviceEUI = 3066, kEUIOnLine = 3079, kEUIInTable = 3080,
              kEUIOnObject = 3519;

// EUIs are compared trimmed and in upper case, so " ab12 " and "AB12" count as the same device.
std::string eui_key(std::string_view eui) { return to_upper_ascii(trim_view(eui)); }

}  // namespace

std::string too_many_devices_text(const TextTable& texts, std::size_t after) {
  // Fills in the table's capacity first and the number of entries left out after it second.
  return fill_text(texts.text(kTooManyDevices.of(after)), {std::to_string(DeviceList::size()), std::to_string(after)});
}

DevicePlacement place_devices(const DeviceList& table, const PlacementOptions& options, std::size_t count,
                              const ReadImportedDevice& read, const SettleImportedDevice& settle,
                              std::vector<ImportProblem>& problems, const TextTable& texts) {
  // The rows of each Device EUI of the table. Rows past those in use hold no device.
  std::map<std::string, std::vector<int>> rowsOfEui;
  // Rows are 1-based: only rows 1..inUse are indexed, and a row whose record is not a device has
  // no EUI to match.
  const int inUse = devices_in_use(table);
  for (int r = 1; r <= inUse; ++r)
    if (table[r].isDevice()) rowsOfEui[eui_key(table[r].DeviceEUI())].push_back(r);
  DevicePlacement out;
  int row = 1;
  // When replacing, out.table stays default-built and placing starts at row 1. When appending, it
  // starts one past the last row that has content. With rows 1–3 in use and only row 2 non-empty,
  // row is 3.
  if (options.append) {
    out.table = table;
    for (int r = 1; r <= inUse; ++r)
      if (device_content(table[r]) != RowContent::Empty) row = r + 1;
  }
  // Where each Device EUI of the file stands: a second device of an EUI would receive
  // the same rules and the same frames.
  std::map<std::string, int> placeOfEui;
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<ImportProblem> own;
    std::optional<ImportedDevice> entry = read(i, own);
    // An entry with no data takes no row and no place in placeOfEui.
    if (!entry) continue;
    // Checked before the entry's own problems are merged, so the first entry that does not fit is
    // reported once, without its field problems. With count 10 and i 7, the two entries after it
    // and every unread one are counted.
    if (row > DeviceList::size()) {
      problems.push_back({entry->place, "", too_many_devices_text(texts, count - i - 1 + options.unread)});
      break;
    }
    problems.insert(problems.end(), own.begin(), own.end());
    TDeviceLoRa& device = entry->device;
    if (!device.isDevice()) {
      problems.push_back({entry->place, entry->euiField, texts.text(kNoDeviceEUI)});
      continue;
    }
    const std::string key = eui_key(device.DeviceEUI());
    if (const auto seen = placeOfEui.find(key); seen != placeOfEui.end()) {
      problems.push_back({entry->place, entry->euiField,
                          fill_text(texts.text(options.objects ? kEUIOnObject : kEUIOnLine),
                                    {key, std::to_string(seen->second)})});
      continue;
    }
    // Recorded before the table check below, so a later repeat of an EUI that the appended table
    // already holds is reported as a repeat of this entry.
    placeOfEui[key] = entry->place;
    const TDeviceLoRa* old = nullptr;
    if (const auto same = rowsOfEui.find(key); same != rowsOfEui.end()) {
      if (options.append) {
        problems.push_back({entry->place, entry->euiField,
                            fill_text(texts.text(kEUIInTable), {key, std::to_string(same->second.front())})});
        continue;
      }
      // Two devices of the EUI in the table: which one's rules are meant is not known.
      if (same->second.size() == 1) old = &table[same->second.front()];
    }
    // Rules are copied before settle runs, so settle sees a device that already carries them.
    if (old) {
      device.UpLinkRules() = old->UpLinkRules();
      device.DownLinkRules() = old->DownLinkRules();
    }
    const PlacedDevice at{i, entry->place, row};
    if (settle) settle(device, old, at);
    out.table[row] = std::move(device);
    out.placed.push_back(at);
    // Only placed devices advance the row, so rejected entries leave no gaps.
    ++row;
  }
  return out;
}

}  // namespace tq520::rules
