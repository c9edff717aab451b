/*
 * Builds a map of which sources write and read each bit of a memory of kMemoryBits bits. The
 * sources are LoRaWAN uplink and downlink rules and Modbus read and write rows. It reports
 * conflicts, unwritten reads, unread writes and duplicate device identities. Footprints are
 * gathered per project file, keeping only enabled, keyed rows that pass their own check, and then
 * joined. build_data_map sweeps them in bit order: it keeps the active writers and readers and
 * emits one Segment per stretch where these stay the same. byte_uses and conflict_parts read a
 * finished map.
 */
#include "core/flow/DataMap.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/rules/LoRaWANFile.hpp"
#include "core/rules/ListEnd.hpp"
#include "core/rules/Table.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::flow {

namespace fs = std::filesystem;

namespace {

constexpr const char* kParGenFileName = "ParGen.xml";

// Empty or unparsable text becomes -1, so a missing position or count gives a negative bit range
// instead of an error.
std::int64_t num(std::string_view s) { return parse_int64(s).value_or(-1); }


// The bytes a test expects: a hexadecimal test's digits taken in pairs, a text test's
// characters as they are.
std::string expected_bytes(const TRuleLoRa& rule) {
  // For a hex test, "0a1B" is upper-cased to "0A1B" and gives bytes 0x0A and 0x1B. An odd trailing
  // digit is dropped by the i + 1 bound.
  if (!rule.HexTest()) return rule.ValueTest();
  const std::string digits = to_upper_ascii(trim_view(rule.ValueTest()));
  std::string bytes;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    bytes.push_back(static_cast<char>(hex_digit_value(digits[i]) * 16 + hex_digit_value(digits[i + 1])));
  return bytes;
}

// Removable in constant time, for the sweep's sets of active sources.
class ActiveSet {
 public:
  // where_ maps ids 0 to n-1 to their index in items_, with -1 for an id that was never added.
  explicit ActiveSet(std::size_t n) : where_(n, -1) {}
  void add(int i) {
    where_[static_cast<std::size_t>(i)] = static_cast<int>(items_.size());
    items_.push_back(i);
  }
  // Moves the last item into the freed slot in constant time; i must be in the set. Removing 4
  // from {4, 7, 9} leaves {9, 7}, so order is lost, and sorted() sorts a copy.
  void remove(int i) {
    const int at = where_[static_cast<std::size_t>(i)];
    const int moved = items_.back();
    items_[static_cast<std::size_t>(at)] = moved;
    where_[static_cast<std::size_t>(moved)] = at;
    items_.pop_back();
  }
  std::vector<int> sorted() const {
    std::vector<int> v = items_;
    std::sort(v.begin(), v.end());
    return v;
  }
  bool empty() const { return items_.empty(); }

 private:
  std::vector<int> where_;
  std::vector<int> items_;
};

// Fewer than two writers never conflict. A writer from another device, or any writer that is not
// an uplink, makes a conflict at once. Otherwise one clashing pair is enough.
bool any_conflict(const std::vector<Footprint>& fp, const std::vector<int>& writers) {
  if (writers.size() < 2) return false;
  const Footprint& first = fp[static_cast<std::size_t>(writers.front())];
  for (int w : writers) {
    const Footprint& f = fp[static_cast<std::size_t>(w)];
    if (f.kind != SourceKind::Uplink || f.device != first.device) return true;
  }
  // Uplink rules of one device only: each pair may still be told apart by its frames.
  for (std::size_t i = 0; i < writers.size(); ++i)
    for (std::size_t j = i + 1; j < writers.size(); ++j)
      if (writers_conflict(fp[static_cast<std::size_t>(writers[i])],
                           fp[static_cast<std::size_t>(writers[j])]))
        return true;
  return false;
}

Finding range_finding(FindingKind kind, std::int64_t first, std::int64_t last,
                      std::vector<int> sources) {
  Finding f;
  f.kind = kind;
  f.firstBit = first;
  f.lastBit = last;
  f.sources = std::move(sources);
  return f;
}

// Both vectors must be sorted. set_union keeps each id once, so a reader already named by an
// earlier stretch is not added again.
void merge_sorted(std::vector<int>& into, const std::vector<int>& more) {
  std::vector<int> out;
  std::set_union(into.begin(), into.end(), more.begin(), more.end(), std::back_inserter(out));
  into = std::move(out);
}

}  // namespace

const char* source_name(SourceKind kind) {
  switch (kind) {
    case SourceKind::Uplink: return "uplink";
    case SourceKind::Downlink: return "downlink";
    case SourceKind::ModbusRead: return "modbus-read";
    case SourceKind::ModbusWrite: return "modbus-write";
  }
  // A value outside the listed enumerators falls through to the empty string.
  return "";
}

const char* finding_name(FindingKind kind) {
  switch (kind) {
    case FindingKind::Conflict: return "conflict";
    case FindingKind::Unwritten: return "unwritten";
    case FindingKind::Unread: return "unread";
    case FindingKind::DuplicateEUI: return "duplicate-eui";
    case FindingKind::DuplicateDevAddr: return "duplicate-dev-addr";
  }
  return "";
}

Footprint rule_footprint(const TRuleLoRa& rule, RuleKind kind) {
  Footprint f;
  f.kind = kind == RuleKind::Uplink ? SourceKind::Uplink : SourceKind::Downlink;
  f.mnemonic = rule.Mnemonic();
  const std::int64_t pos = num(rule.PosBit()), count = num(rule.NumBits());
  // PosBit and NumBits count bytes. Position 3 with 2 bytes gives bits 24 to 39.
  f.firstBit = pos * 8;
  f.lastBit = (pos + count) * 8 - 1;
  if (kind == RuleKind::Uplink) {
    f.port = num(rule.Port());
    // Frame tests apply to uplinks only. A rule with an empty Start Test has no test and is told
    // apart from others by port alone.
    f.hasTest = !trim_view(rule.StartTest()).empty();
    if (f.hasTest) {
      f.startTest = num(rule.StartTest());
      f.lenTest = num(rule.LenTest());
      f.expected = expected_bytes(rule);
    }
  }
  return f;
}

// Two frames are exclusive when their ports differ, or when both test the same start and length
// for different bytes. Tests at different places could match one frame, so they do not make frames
// exclusive.
bool frames_exclusive(const Footprint& a, const Footprint& b) {
  if (a.port != b.port) return true;
  return a.hasTest && b.hasTest && a.startTest == b.startTest && a.lenTest == b.lenTest &&
         a.expected != b.expected;
}

// Writers of different kinds or devices always conflict on shared bits. Only two uplinks of one
// device can be kept apart by their frames.
bool writers_conflict(const Footprint& a, const Footprint& b) {
  if (a.kind == SourceKind::Uplink && b.kind == SourceKind::Uplink && a.device == b.device)
    return !frames_exclusive(a, b);
  return true;
}

std::vector<Footprint> lorawan_footprints(const DeviceList& devices, bool gatewayMode,
                                          int fileDevices) {
  // Each rule is judged by its own check, as the file check judges it: a rule that holds
  // no Port (or Start Test) fails there as missing its key, so only keyed rules count.
  std::vector<Footprint> out;
  // Devices are 1-based and limited to those the file held, never more than the list's capacity.
  const int last = std::min(fileDevices, DeviceList::size());
  for (int d = 1; d <= last; ++d) {
    const TDeviceLoRa& dev = devices[d];
    if (gatewayMode && !dev.Enable()) continue;
    for (const RuleKind kind : {RuleKind::Uplink, RuleKind::Downlink}) {
      const auto& rules = dev.rules(kind);
      for (std::size_t i = 0; i < rules.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const TRuleLoRa& rule = rules[i];
        if (!rule.Enable() || rule_content(rule, kind) != RowContent::Keyed) continue;
        // Rows are 1-based for the checks. A rule that fails its own check adds no footprint.
        const bool fails = kind == RuleKind::Uplink ? check_uplink_rule(rule, d, row).has_value()
                                                    : check_downlink_rule(rule, d, row).has_value();
        if (fails) continue;
        Footprint f = rule_footprint(rule, kind);
        f.device = d;
        f.deviceEUI = dev.DeviceEUI();
        f.row = row;
        out.push_back(std::move(f));
      }
    }
  }
  return out;
}

std::vector<Footprint> modbus_footprints(const ModbusTables& tables, int readRows, int writeRows) {
  // One flag per row for each table, with 0 for read and 1 for write; slot 0 is unused. A failure
  // outside those ranges is ignored.
  std::vector<bool> failed[2];
  failed[0].assign(static_cast<std::size_t>(kModbusTableRows) + 1, false);
  failed[1].assign(static_cast<std::size_t>(kModbusTableRows) + 1, false);
  for (const ModbusFailure& f : check_modbus_rows(tables, readRows, writeRows))
    if (f.table >= 0 && f.table <= 1 && f.row >= 1 && f.row <= kModbusTableRows)
      failed[f.table][static_cast<std::size_t>(f.row)] = true;

  std::vector<Footprint> out;
  // Holds each table's column numbers and status types, so one loop serves both tables. Read
  // treats COIL STATUS and INPUT STATUS as status types; write treats only COIL STATUS.
  struct List {
    const rules::Table& table;
    int rows;
    SourceKind kind;
    int enable, type, npoint, position, bit, mnemonic;
    std::vector<std::string> statusTypes;
  };
  const List lists[] = {
      {tables.read, readRows, SourceKind::ModbusRead, modbus_read::Enable, modbus_read::Type,
       modbus_read::NPoint, modbus_read::Position, modbus_read::Bit, modbus_read::Mnemonic,
       {"COIL STATUS", "INPUT STATUS"}},
      {tables.write, writeRows, SourceKind::ModbusWrite, modbus_write::Enable, modbus_write::Type,
       modbus_write::NPoint, modbus_write::Position, modbus_write::Bit, modbus_write::Mnemonic,
       {"COIL STATUS"}},
  };
  for (int l = 0; l < 2; ++l) {
    const List& list = lists[l];
    // Only rows that both the file and the table hold are looked at.
    const int end = std::min(list.rows, list.table.rows());
    for (int r = 1; r <= end; ++r) {
      const rules::Table& t = list.table;
      if (!rules::check_text_on(t.text(r, list.enable))) continue;
      if (rules::modbus_row_content(t, r) != RowContent::Keyed) continue;
      if (failed[l][static_cast<std::size_t>(r)]) continue;
      const std::string type = to_upper_ascii(t.text(r, list.type));
      const bool status = std::find(list.statusTypes.begin(), list.statusTypes.end(), type) !=
                          list.statusTypes.end();
      // A status type passes its Bit column and the status flag to modbus_request_bits; any other
      // type passes bit 0.
      const ModbusBits bits =
          modbus_request_bits(num(t.text(r, list.position)), num(t.text(r, list.npoint)),
                              status ? num(t.text(r, list.bit)) : 0, status);
      Footprint f;
      f.kind = list.kind;
      f.row = r;
      f.mnemonic = t.text(r, list.mnemonic);
      f.firstBit = bits.firstBit;
      f.lastBit = bits.lastBit;
      out.push_back(std::move(f));
    }
  }
  return out;
}

// Unread findings and duplicate identities do not count as problems.
bool DataMap::hasProblems() const {
  return std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
    return f.kind == FindingKind::Conflict || f.kind == FindingKind::Unwritten;
  });
}

DataMap build_data_map(std::vector<Footprint> footprints) {
  DataMap map;
  map.footprints = std::move(footprints);
  const auto& fp = map.footprints;
  const std::size_t n = fp.size();

  // Each source enters at its first bit and leaves after its last; between two event
  // positions the active sources do not change.
  struct Event {
    std::int64_t bit;
    int source;
    bool enter;
  };
  // Events ordered by bit with a counting sort: the bits lie in 0 .. kMemoryBits (a
  // source's leaving may fall just after the memory's end), and this is the map's
  // hottest step on a large project.
  std::vector<int> start(static_cast<std::size_t>(kMemoryBits) + 2, 0);
  // Clamping gives a slot to bits outside 0 to kMemoryBits, while each event keeps its real bit.
  const auto slot = [](std::int64_t bit) {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(bit, 0, kMemoryBits));
  };
  for (const Footprint& f : fp) {
    // Counts are stored one slot ahead, so after the prefix sum start[b] is the first event index
    // for slot b. Footprints 0..7 and 4..11 count slots 0, 8, 4 and 12, and their events come out
    // ordered 0, 4, 8, 12.
    ++start[slot(f.firstBit) + 1];
    ++start[slot(f.lastBit + 1) + 1];
  }
  for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
  std::vector<Event> events(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    const int src = static_cast<int>(i);
    events[static_cast<std::size_t>(start[slot(fp[i].firstBit)]++)] = {fp[i].firstBit, src, true};
    events[static_cast<std::size_t>(start[slot(fp[i].lastBit + 1)]++)] = {fp[i].lastBit + 1, src, false};
  }

  ActiveSet writers(n), readers(n);
  std::vector<bool> read(n, false);
  std::vector<Finding> conflicts, unwritten, unread;
  // All events at one bit are applied before the stretch is measured, so a source leaving where
  // another enters makes no zero-width segment.
  for (std::size_t e = 0; e < events.size();) {
    const std::int64_t bit = events[e].bit;
    for (; e < events.size() && events[e].bit == bit; ++e) {
      const Event& ev = events[e];
      ActiveSet& set = writes(fp[static_cast<std::size_t>(ev.source)].kind) ? writers : readers;
      if (ev.enter)
        set.add(ev.source);
      else
        set.remove(ev.source);
    }
    // The last group has no next event to end a stretch, and a stretch with no active source is
    // not a segment.
    if (e == events.size() || (writers.empty() && readers.empty())) continue;
    // A stretch runs to the bit before the next event: with events at 0, 4 and 8, the first
    // segment is 0 to 3.
    Segment s{bit, events[e].bit - 1, writers.sorted(), readers.sorted()};
    // A writer counts as read if a reader overlaps it in any stretch.
    if (!s.readers.empty())
      for (int w : s.writers) read[static_cast<std::size_t>(w)] = true;
    if (any_conflict(fp, s.writers)) {
      // The same writers over adjacent stretches (split only where readers change) make
      // one finding.
      if (!conflicts.empty() && conflicts.back().lastBit + 1 == s.firstBit &&
          conflicts.back().sources == s.writers)
        conflicts.back().lastBit = s.lastBit;
      else
        conflicts.push_back(range_finding(FindingKind::Conflict, s.firstBit, s.lastBit, s.writers));
    }
    if (s.writers.empty() && !s.readers.empty()) {
      // Unwritten bits in one stretch make one finding, naming every reader of them.
      if (!unwritten.empty() && unwritten.back().lastBit + 1 == s.firstBit) {
        unwritten.back().lastBit = s.lastBit;
        merge_sorted(unwritten.back().sources, s.readers);
      } else {
        unwritten.push_back(range_finding(FindingKind::Unwritten, s.firstBit, s.lastBit, s.readers));
      }
    }
    map.segments.push_back(std::move(s));
  }
  // Each writer no reader ever overlapped becomes one Unread finding over its full range. These
  // are sorted by first bit, and ties keep footprint order.
  for (std::size_t i = 0; i < n; ++i)
    if (writes(fp[i].kind) && !read[i])
      unread.push_back(
          range_finding(FindingKind::Unread, fp[i].firstBit, fp[i].lastBit, {static_cast<int>(i)}));
  std::stable_sort(unread.begin(), unread.end(),
                   [](const Finding& a, const Finding& b) { return a.firstBit < b.firstBit; });

  // Findings come in three groups: conflicts, then unwritten, then unread, each group in its own
  // order.
  map.findings = std::move(conflicts);
  for (auto* more : {&unwritten, &unread})
    map.findings.insert(map.findings.end(), std::make_move_iterator(more->begin()),
                        std::make_move_iterator(more->end()));
  return map;
}

// Devices are compared in order. The first holder of a value is the earlierDevice of every later
// device that repeats it.
std::vector<Finding> duplicate_euis(const DeviceList& devices, bool gatewayMode, int fileDevices) {
  std::vector<Finding> out;
  std::unordered_map<std::string, int> first, firstAddress;
  if (!gatewayMode) return out;  // an end node's identity comes from the parameter file
  const int last = std::min(fileDevices, DeviceList::size());
  // A finding when the value, trimmed and upper-cased, was an earlier device's.
  const auto repeated = [&](std::unordered_map<std::string, int>& seen, const std::string& value, int d,
                            FindingKind kind) {
    const std::string key = to_upper_ascii(trim_view(value));
    // An empty value is never compared, and the lambda returns false for it.
    if (key.empty()) return false;
    const auto [it, added] = seen.emplace(key, d);
    if (added) return true;
    Finding f;
    f.kind = kind;
    f.device = d;
    f.earlierDevice = it->second;
    (kind == FindingKind::DuplicateEUI ? f.deviceEUI : f.devAddr) = value;
    out.push_back(std::move(f));
    return true;
  };
  for (int d = 1; d <= last; ++d) {
    const TDeviceLoRa& dev = devices[d];
    // An empty EUI skips the device, so its DevAdd is not checked. A repeated EUI still lets the
    // address be checked.
    if (!repeated(first, dev.DeviceEUI(), d, FindingKind::DuplicateEUI)) continue;  // no device
    repeated(firstAddress, dev.DevAdd(), d, FindingKind::DuplicateDevAddr);
  }
  return out;
}

SavedFootprints saved_lorawan_footprints(const fs::path& projectDir) {
  SavedFootprints result;
  // Gateway mode comes from ParGen.xml. It decides which devices count and whether duplicates are
  // looked for.
  const bool gatewayMode = Is_a_Master(projectDir / kParGenFileName);
  DeviceList devices;
  const LoRaWANLoad lora = load_lorawan_gateway(projectDir / kLoRaWANFileName, gatewayMode, devices);
  // A missing file is no error. Only a failed load of an existing file returns, with its error and
  // no footprints.
  if (!lora.ok && !lora.missing) {
    result.error = lora.error;
    return result;
  }
  result.footprints = lorawan_footprints(devices, gatewayMode, lora.devices);
  result.duplicates = duplicate_euis(devices, gatewayMode, lora.devices);
  return result;
}

SavedFootprints saved_modbus_footprints(const fs::path& projectDir) {
  SavedFootprints result;
  ModbusTables tables;
  const ModbusLoad modbus = load_modbus_set_access(projectDir / kModbusFileName, tables);
  if (!modbus.ok && !modbus.missing) {
    result.error = modbus.error;
    return result;
  }
  result.footprints = modbus_footprints(tables, modbus.readRows, modbus.writeRows);
  return result;
}

DataMap join_data_map(std::vector<Footprint> lorawan, std::vector<Footprint> modbus,
                      std::vector<Finding> duplicates) {
  // Modbus footprints follow the LoRaWAN ones, so the source indices in findings and byte uses
  // refer to this joined list. Duplicates are added after the sweep's findings.
  lorawan.insert(lorawan.end(), std::make_move_iterator(modbus.begin()),
                 std::make_move_iterator(modbus.end()));
  DataMap map = build_data_map(std::move(lorawan));
  for (Finding& f : duplicates) map.findings.push_back(std::move(f));
  return map;
}

ProjectMap map_project(const fs::path& projectDir) {
  ProjectMap result;
  // A LoRaWAN error ends the call before the Modbus file is read.
  SavedFootprints lora = saved_lorawan_footprints(projectDir);
  if (!lora.error.empty()) {
    result.error = lora.error;
    return result;
  }
  SavedFootprints modbus = saved_modbus_footprints(projectDir);
  if (!modbus.error.empty()) {
    result.error = modbus.error;
    return result;
  }
  result.map = join_data_map(std::move(lora.footprints), std::move(modbus.footprints),
                             std::move(lora.duplicates));
  return result;
}

std::vector<ByteUse> byte_uses(const DataMap& map) {
  // One entry per memory byte. Footprints wholly outside the memory are skipped, and the rest are
  // clamped to it.
  std::vector<ByteUse> bytes(kMemoryBytes);
  const auto clamp_byte = [](std::int64_t bit) {
    return static_cast<int>(std::clamp<std::int64_t>(bit / 8, 0, kMemoryBytes - 1));
  };
  for (std::size_t i = 0; i < map.footprints.size(); ++i) {
    const Footprint& f = map.footprints[i];
    if (f.lastBit < 0 || f.firstBit >= kMemoryBits) continue;
    for (int b = clamp_byte(f.firstBit); b <= clamp_byte(f.lastBit); ++b) {
      ByteUse& u = bytes[static_cast<std::size_t>(b)];
      u.sources.push_back(static_cast<int>(i));
      if (!writes(f.kind)) {
        u.read = true;
      } else {
        const ByteFill by = f.kind == SourceKind::Uplink ? ByteFill::LoRaWAN : ByteFill::Modbus;
        // A LoRaWAN writer replaces a Modbus fill, but never the reverse. Readers only set read.
        if (u.fill == ByteFill::Free || (u.fill == ByteFill::Modbus && by == ByteFill::LoRaWAN))
          u.fill = by;
      }
    }
  }
  // The findings colour over the writers: a conflict over all, then unwritten bits.
  for (FindingKind kind : {FindingKind::Unwritten, FindingKind::Conflict})
    for (const Finding& f : map.findings) {
      if (f.kind != kind) continue;
      // Conflict is painted second, so a byte covered by both kinds of finding shows as a
      // conflict.
      for (int b = clamp_byte(f.firstBit); b <= clamp_byte(f.lastBit); ++b)
        bytes[static_cast<std::size_t>(b)].fill =
            kind == FindingKind::Conflict ? ByteFill::Conflict : ByteFill::Unwritten;
    }
  return bytes;
}

std::vector<ConflictPart> conflict_parts(const DataMap& map) {
  std::vector<ConflictPart> parts;
  // k is the finding's index in map.findings. A writer that appears in several conflict findings
  // gives one part per finding.
  for (std::size_t k = 0; k < map.findings.size(); ++k) {
    const Finding& f = map.findings[k];
    if (f.kind != FindingKind::Conflict) continue;
    // A writer takes part when it clashes with another writer of the bits: of three
    // uplink rules of one device on Ports 1, 2 and 1, the one on Port 2 clashes with none.
    for (int s : f.sources) {
      const Footprint& a = map.footprints[static_cast<std::size_t>(s)];
      const bool clashes = std::any_of(f.sources.begin(), f.sources.end(), [&](int t) {
        return t != s && writers_conflict(a, map.footprints[static_cast<std::size_t>(t)]);
      });
      if (clashes) parts.push_back({s, static_cast<int>(k)});
    }
  }
  return parts;
}

}  // namespace tq520::flow
