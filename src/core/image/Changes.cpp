/*
 * Compares two decoded images and appends what changed to one ImageChanges: parameters, then the
 * concentrator text, devices with their rules, and Modbus requests. Each decoded item becomes a
 * list of name/value views, which point into the decoded reports or into an Arena that lives as
 * long as one comparison. changed_fields matches these fields by name to find added, removed and
 * differing ones. Devices pair by Device EUI and requests by slave, ID, function code and register
 * address, the n-th of a repeated key with the n-th. Separately, alike_records reads the raw
 * banks, checks that both follow the layout, and flags index by index the records that are
 * byte-identical and unambiguously paired.
 */
#include "core/image/Changes.hpp"

#include <algorithm>
#include <charconv>
#include <deque>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/image/ByteReader.hpp"
#include "core/image/Layout.hpp"

namespace tq520::image {

namespace {

// A decoded item as the comparison sees it: its fields in the decoder's order, as views
// of the decoded texts or of texts made for the comparison (kept in an Arena).
using Fields = std::vector<std::pair<std::string_view, std::string_view>>;

// Owns the texts made during a comparison so the string_views in Fields stay valid. A deque never
// moves its elements on emplace_back, so earlier views survive later keeps.
class Arena {
 public:
  // Returns a view of the stored copy, not of the argument, so it stays valid until the Arena is
  // destroyed.
  std::string_view keep(std::string s) { return texts_.emplace_back(std::move(s)); }

 private:
  std::deque<std::string> texts_;
};

// These names are marked in each FieldChange built by field_change, so a change to a key or
// password carries the flag.
bool is_secret(std::string_view name) {
  return name == "network_session_key" || name == "application_session_key" ||
         name == "application_key" || name == "wifi_password";
}

// A decoded value as one line: a list is its items joined, a missing field a dash.
std::string value_text(const Report& r) {
  // Walks a value recursively. For example, a list [1, 2] gives "1, 2", and an object {a: 1, b:
  // null} gives "a=1, b=-".
  switch (r.kind()) {
    case Report::Kind::Array: {
      std::string s;
      for (const Report& item : r.items()) {
        if (!s.empty()) s += ", ";
        s += value_text(item);
      }
      return s;
    }
    case Report::Kind::Object: {
      std::string s;
      for (const auto& [name, v] : r.members()) {
        if (!s.empty()) s += ", ";
        s += name + "=" + value_text(v);
      }
      return s;
    }
    case Report::Kind::Null: return "-";
    default: return r.value();
  }
}

// The fields of a decoded object but those named in skip. A data rate is shown with its
// name ("3 (SF9BW125)"), as one field.
// A decoded value as a view: a text as it is, anything else made into a line.
std::string_view value_view(const Report& r, Arena& arena) {
  // Scalars are taken as their own value. Lists, objects and null are flattened by value_text and
  // kept in the arena, so the view outlives this call.
  switch (r.kind()) {
    case Report::Kind::Text:
    case Report::Kind::Number:
    case Report::Kind::Flag: return r.value();
    default: return arena.keep(value_text(r));
  }
}

// Keeps the decoded member order, which changed_fields relies on for its fast path. Names in skip
// are dropped.
template <std::size_t N>
Fields fields_of(const Report& item, const std::string_view (&skip)[N], Arena& arena) {
  Fields out;
  out.reserve(item.members().size());
  for (const auto& [name, v] : item.members()) {
    if (std::find(std::begin(skip), std::end(skip), name) != std::end(skip)) continue;
    // The name is not a field of its own; it is folded into rx2_datarate below, so it never shows
    // up as a separate change.
    if (name == "rx2_datarate_name") continue;
    if (name == "rx2_datarate") {
      const Report* n = item.find("rx2_datarate_name");
      out.emplace_back(name, arena.keep(value_text(v) + (n ? " (" + value_text(*n) + ")" : std::string())));
      continue;
    }
    out.emplace_back(name, value_view(v, arena));
  }
  return out;
}

// A missing member yields a shared empty default Report, so lookup chains such as
// member(member(root, "bank2"), ...) never need a null check.
const Report& member(const Report& r, std::string_view name) {
  static const Report kNone;
  const Report* m = r.find(name);
  return m ? *m : kNone;
}

// ---- Fields ------------------------------------------------------------------------

FieldChange field_change(std::string_view name, std::optional<std::string_view> before,
                         std::optional<std::string_view> after) {
  // A side that is nullopt means the field exists only on the other side: added when before is
  // empty, removed when after is empty.
  FieldChange f{std::string(name), std::nullopt, std::nullopt, is_secret(name)};
  if (before) f.before = std::string(*before);
  if (after) f.after = std::string(*after);
  return f;
}

// The fields that differ between two versions of an item (both normally list the same
// names in the same order).
std::vector<FieldChange> changed_fields(const Fields& before, const Fields& after) {
  std::vector<FieldChange> out;
  std::vector<bool> seen(before.size(), false);
  // The hint is the index after the last matched field. When both sides list the same names in the
  // same order, each lookup hits at the hint and the linear search below is skipped.
  std::size_t hint = 0;
  for (const auto& [name, value] : after) {
    // The hint is tried first; otherwise the first before-field with this name that is not yet
    // matched is taken. seen keeps a repeated name from matching the same before-field twice.
    std::size_t k = hint < before.size() && before[hint].first == name ? hint : before.size();
    if (k == before.size())
      for (std::size_t i = 0; i < before.size(); ++i)
        if (!seen[i] && before[i].first == name) {
          k = i;
          break;
        }
    // A name with no partner on the before side is reported as added.
    if (k == before.size()) {
      out.push_back(field_change(name, std::nullopt, value));
      continue;
    }
    seen[k] = true;
    hint = k + 1;
    // Equal values produce nothing. For example, before [a=1, b=2] and after [a=1, b=3, c=4] give
    // b changed from 2 to 3 and c added.
    if (before[k].second != value) out.push_back(field_change(name, before[k].second, value));
  }
  // Before-fields left unmatched are reported as removed, after all the after-side results.
  for (std::size_t i = 0; i < before.size(); ++i)
    if (!seen[i]) out.push_back(field_change(before[i].first, before[i].second, std::nullopt));
  return out;
}

// Used for whole items that exist on one side only: every field becomes an addition when added is
// true, and a removal otherwise.
std::vector<FieldChange> all_fields(const Fields& fields, bool added) {
  std::vector<FieldChange> out;
  out.reserve(fields.size());
  for (const auto& [name, value] : fields)
    out.push_back(added ? field_change(name, std::nullopt, value)
                        : field_change(name, value, std::nullopt));
  return out;
}

// ---- Parameters --------------------------------------------------------------------

struct Parameter {
  std::string name, value;
  ParameterGroup group;
};

// The group comes from the name's prefix alone. A name without a known prefix falls under Network.
ParameterGroup group_of(std::string_view name) {
  if (name.starts_with("modbus_")) return ParameterGroup::Modbus;
  if (name.starts_with("wifi_") || name.starts_with("ap_")) return ParameterGroup::WiFi;
  return ParameterGroup::Network;
}

// The two address-assignment switches are skipped as dhcp_flags in the bank1 list and are added
// back below as separate parameters. The LoRaWAN header fields follow, all grouped as LoRaWAN.
std::vector<Parameter> parameters_of(const Report& root, Arena& arena) {
  // Fixed values, the layout's own addresses and counts, and the checksum are no
  // settings: the counts follow from the lists compared below.
  static constexpr std::string_view kBank1Skip[] = {
      "size",     "fixed_0",  "fixed_4",  "fixed_8",          "fixed_12",
      "fixed_52", "fixed_54", "fixed_56", "modbus_request_count", "modbus_table_address",
      "fixed_436", "wifi_second_address", "lorawan_area_address", "checksum", "dhcp_flags"};
  static constexpr std::string_view kHeaderSkip[] = {
      "num_devices", "num_rules", "address_device_list", "address_rule_list",
      "address_concentrator_text"};
  std::vector<Parameter> out;
  const Report& bank1 = member(root, "bank1");
  for (const auto& [name, value] : fields_of(bank1, kBank1Skip, arena))
    out.push_back({std::string(name), std::string(value), group_of(name)});
  // The two address-assignment switches, each on its own.
  const Report& dhcp = member(bank1, "dhcp_flags");
  if (const Report* c = dhcp.find("cable_dhcp")) out.push_back({"cable_dhcp", value_text(*c), ParameterGroup::Network});
  if (const Report* w = dhcp.find("wifi_dhcp")) out.push_back({"wifi_dhcp", value_text(*w), ParameterGroup::WiFi});
  for (const auto& [name, value] :
       fields_of(member(member(root, "bank2"), "lorawan_header"), kHeaderSkip, arena))
    out.push_back({std::string(name), std::string(value), ParameterGroup::LoRaWAN});
  return out;
}

void compare_parameters(const Report& before, const Report& after, ImageChanges& out) {
  Arena arena;
  // Both lists share one arena, so the views in fa and fb stay valid through changed_fields.
  const std::vector<Parameter> a = parameters_of(before, arena), b = parameters_of(after, arena);
  Fields fa, fb;
  for (const Parameter& p : a) fa.emplace_back(p.name, p.value);
  for (const Parameter& p : b) fb.emplace_back(p.name, p.value);
  // A parameter's group comes from the after side when it exists there, otherwise from the before
  // side. Network is used only if neither side lists it.
  auto group = [&](const std::string& name) {
    for (const Parameter& p : b) if (p.name == name) return p.group;
    for (const Parameter& p : a) if (p.name == name) return p.group;
    return ParameterGroup::Network;
  };
  // The third value is false here; the concentrator settings below use true.
  for (FieldChange& f : changed_fields(fa, fb)) {
    const ParameterGroup g = group(f.name);
    out.parameters.push_back({g, std::move(f), false});
  }
}

// ---- The concentrator text ---------------------------------------------------------

class ConfParser {
 public:
  explicit ConfParser(std::string_view text) : s_(text) {}

  // Succeeds only if one value is parsed and nothing but blanks or comments follows it; otherwise
  // nothing is returned.
  std::optional<std::vector<std::pair<std::string, std::string>>> run() {
    skip();
    if (!value("", 0)) return std::nullopt;
    skip();
    if (i_ != s_.size()) return std::nullopt;
    return std::move(out_);
  }

 private:
  // Nesting deeper than this fails the parse, which bounds the recursion on hostile or broken
  // text.
  static constexpr int kMaxDepth = 64;

  // Blanks and comments.
  void skip() {
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++i_;
      } else if (s_.compare(i_, 2, "//") == 0) {
        const std::size_t nl = s_.find('\n', i_);
        i_ = nl == std::string_view::npos ? s_.size() : nl + 1;
      } else if (s_.compare(i_, 2, "/*") == 0) {
        const std::size_t end = s_.find("*/", i_ + 2);
        // An unclosed block comment sets bad_, so the next value() fails instead of parsing past
        // it.
        if (end == std::string_view::npos) {
          i_ = s_.size();
          bad_ = true;
          return;
        }
        i_ = end + 2;
      } else {
        return;
      }
    }
  }

  // Enters at the opening quote. A backslash skips the character after it, so an escaped quote
  // does not end the string. Reaching the end of the text or a line break fails.
  bool string(std::string_view& raw) {
    const std::size_t start = i_++;
    while (i_ < s_.size() && s_[i_] != '"') {
      if (s_[i_] == '\\') ++i_;
      if (i_ >= s_.size() || s_[i_] == '\n') return false;
      ++i_;
    }
    if (i_ >= s_.size()) return false;
    ++i_;
    // The raw view keeps both quotes and any escapes as they were written.
    raw = s_.substr(start, i_ - start);
    return true;
  }

  bool value(const std::string& path, int depth) {
    if (bad_ || i_ >= s_.size() || depth > kMaxDepth) return false;
    const char c = s_[i_];
    if (c == '{') return object(path, depth);
    if (c == '[') return array(path, depth);
    std::string_view raw;
    if (c == '"') {
      if (!string(raw)) return false;
    } else {
      const std::size_t start = i_;
      // A bare value runs up to a separator, a blank or a '/', so "1//note" reads as 1 followed by
      // a comment. An empty token, such as a stray comma, fails.
      while (i_ < s_.size() && std::string_view(",}] \t\r\n/").find(s_[i_]) == std::string_view::npos)
        ++i_;
      raw = s_.substr(start, i_ - start);
      if (raw.empty()) return false;
    }
    out_.emplace_back(path, std::string(raw));
    return true;
  }

  bool object(const std::string& path, int depth) {
    ++i_;
    for (;;) {
      skip();
      if (i_ >= s_.size()) return false;
      if (s_[i_] == '}') {
        ++i_;
        return true;
      }
      std::string_view key;
      if (s_[i_] != '"' || !string(key)) return false;
      skip();
      if (i_ >= s_.size() || s_[i_] != ':') return false;
      ++i_;
      skip();
      // The quotes are stripped from the key, but escapes inside it are kept as they stand.
      const std::string_view name = key.substr(1, key.size() - 2);
      if (!value(path.empty() ? std::string(name) : path + "." + std::string(name), depth + 1))
        return false;
      skip();
      // A comma is optional before the closing brace, which is how trailing commas pass. Anything
      // other than ',' or '}' after a member fails.
      if (i_ < s_.size() && s_[i_] == ',') ++i_;
      else if (i_ < s_.size() && s_[i_] != '}') return false;
    }
  }

  bool array(const std::string& path, int depth) {
    ++i_;
    for (std::size_t n = 0;; ++n) {
      skip();
      if (i_ >= s_.size()) return false;
      if (s_[i_] == ']') {
        ++i_;
        return true;
      }
      // Elements are named by index from 0, so a path such as "radio[2]" identifies one element.
      if (!value(path + "[" + std::to_string(n) + "]", depth + 1)) return false;
      skip();
      if (i_ < s_.size() && s_[i_] == ',') ++i_;
      else if (i_ < s_.size() && s_[i_] != ']') return false;
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
  bool bad_ = false;
  std::vector<std::pair<std::string, std::string>> out_;
};

// Splits on '\n' only, so any '\r' stays in the line. For example, "a\nb\n" gives ["a", "b"]: a
// final line break adds no empty line, and an empty text gives no lines.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

void compare_concentrator(const Report& before, const Report& after, ImageChanges& out) {
  const std::string a = value_text(member(member(before, "bank2"), "concentrator_text"));
  const std::string b = value_text(member(member(after, "bank2"), "concentrator_text"));
  // Identical texts produce no entries at all, even if neither side parses.
  if (a == b) return;
  auto add = [&](FieldChange f) {
    out.parameters.push_back({ParameterGroup::LoRaWAN, std::move(f), true});
  };
  // When both texts parse, the changes are per setting path, such as
  // "gateway_conf.server_address", rather than per line.
  const auto sa = concentrator_settings(a), sb = concentrator_settings(b);
  if (sa && sb) {
    auto views = [](const std::vector<std::pair<std::string, std::string>>& settings) {
      return Fields(settings.begin(), settings.end());
    };
    for (FieldChange& f : changed_fields(views(*sa), views(*sb))) add(std::move(f));
    return;
  }
  // A text that is not JSON (never one the compiler writes): the lines that differ.
  const auto la = lines_of(a), lb = lines_of(b);
  for (std::size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
    std::optional<std::string> x, y;
    if (i < la.size()) x = std::string(la[i]);
    if (i < lb.size()) y = std::string(lb[i]);
    if (x != y) add(FieldChange{"line " + std::to_string(i + 1), x, y, false});
  }
}

// ---- Devices and their rules -------------------------------------------------------

struct Device {
  std::string eui, name;
  Fields fields;
  std::vector<const Report*> rules[2];  // uplink, downlink, as decoded
};

// Fields left out of rule comparisons: these identify or locate a rule, or repeat what other
// fields say.
constexpr std::string_view kRuleSkip[] = {
    "index", "direction", "device", "test_data_address", "test_data_length", "test_data_text",
    "options_value"};

// Deep equality that depends on order: kind, value, every list item, and every member with its
// name, all at the same positions.
bool same_value(const Report& x, const Report& y) {
  if (x.kind() != y.kind() || x.value() != y.value() || x.items().size() != y.items().size() ||
      x.members().size() != y.members().size())
    return false;
  for (std::size_t i = 0; i < x.items().size(); ++i)
    if (!same_value(x.items()[i], y.items()[i])) return false;
  for (std::size_t i = 0; i < x.members().size(); ++i)
    if (x.members()[i].first != y.members()[i].first ||
        !same_value(x.members()[i].second, y.members()[i].second))
      return false;
  return true;
}

// Whether two decoded items hold the same fields but those named in skip: a walk over
// both at once, which looks at the names to skip only where values differ. Most rules of
// two versions of a project are the same, and there are thousands.
template <std::size_t N>
bool same_item(const Report& a, const Report& b, const std::string_view (&skip)[N]) {
  // Names must match position by position. A differing value is ignored only when its field is in
  // skip, and skip is looked up only then.
  const auto& ma = a.members();
  const auto& mb = b.members();
  if (ma.size() != mb.size()) return false;
  for (std::size_t i = 0; i < ma.size(); ++i) {
    if (ma[i].first != mb[i].first) return false;
    if (same_value(ma[i].second, mb[i].second)) continue;
    if (std::find(std::begin(skip), std::end(skip), ma[i].first) == std::end(skip)) return false;
  }
  return true;
}

// Rules are attached to devices by their decoded "device" index, in decoded order within each
// direction. changed_rules then compares them by their place in that list.
std::vector<Device> devices_of(const Report& root, Arena& arena) {
  static constexpr std::string_view kDeviceSkip[] = {"index", "dev_eui", "options"};
  const Report& bank2 = member(root, "bank2");
  std::vector<Device> out;
  const auto& devices = member(bank2, "devices").items();
  out.reserve(devices.size());
  for (const Report& d : devices) {
    Device& x = out.emplace_back();
    x.eui = value_text(member(d, "dev_eui"));
    x.name = value_text(member(d, "name"));
    x.fields = fields_of(d, kDeviceSkip, arena);
  }
  for (const Report& r : member(bank2, "rules").items()) {
    const Report* dev = r.find("device");
    std::size_t n = out.size();
    // When the field is missing or not a number, n stays at out.size() (from_chars leaves it
    // untouched on failure), so the rule is dropped just below.
    if (dev) std::from_chars(dev->value().data(), dev->value().data() + dev->value().size(), n);
    if (n >= out.size()) continue;  // the inspector reports it; a sound image has none
    // Any direction other than "downlink" is taken as uplink, slot 0.
    const bool down = member(r, "direction").value() == "downlink";
    out[n].rules[down].push_back(&r);
  }
  return out;
}

// Each direction is numbered from 1 on its own. Each rule gets a fresh arena, because all_fields
// copies the views into strings before the arena goes away.
std::vector<RuleChange> all_rules(const Device& d, ChangeKind kind) {
  Arena arena;
  std::vector<RuleChange> out;
  for (int dir = 0; dir < 2; ++dir)
    for (std::size_t i = 0; i < d.rules[dir].size(); ++i)
      out.push_back({dir == 1, i + 1, kind,
                     all_fields(fields_of(*d.rules[dir][i], kRuleSkip, arena), kind == ChangeKind::Added)});
  return out;
}

std::vector<RuleChange> changed_rules(const Device& a, const Device& b) {
  Arena arena;
  auto fields = [&](const Report* r) { return fields_of(*r, kRuleSkip, arena); };
  std::vector<RuleChange> out;
  for (int dir = 0; dir < 2; ++dir) {
    const auto& ra = a.rules[dir];
    const auto& rb = b.rules[dir];
    // Rules pair by position within each direction. For example, with 2 rules before and 3 after,
    // rule 3 is Added and rules 1 and 2 are compared field by field.
    for (std::size_t i = 0; i < std::max(ra.size(), rb.size()); ++i) {
      if (i >= ra.size()) {
        out.push_back({dir == 1, i + 1, ChangeKind::Added, all_fields(fields(rb[i]), true)});
      } else if (i >= rb.size()) {
        out.push_back({dir == 1, i + 1, ChangeKind::Removed, all_fields(fields(ra[i]), false)});
      } else if (same_item(*ra[i], *rb[i], kRuleSkip)) {
        continue;
      } else if (std::vector<FieldChange> f = changed_fields(fields(ra[i]), fields(rb[i])); !f.empty()) {
        out.push_back({dir == 1, i + 1, ChangeKind::Changed, std::move(f)});
      }
    }
  }
  return out;
}

void compare_devices(const Report& before, const Report& after, const SideFacts& beforeFacts,
                     const SideFacts& afterFacts, ImageChanges& out) {
  Arena arena;
  const std::vector<Device> a = devices_of(before, arena), b = devices_of(after, arena);
  // A Device EUI may repeat (the editors warn of it): the n-th device of an EUI meets the
  // n-th of the same EUI on the other side.
  std::unordered_map<std::string, std::vector<std::size_t>> byEui;
  // Every before-side index for each EUI, in order; taken counts how many of them are already
  // used.
  for (std::size_t i = 0; i < a.size(); ++i) byEui[a[i].eui].push_back(i);
  std::unordered_map<std::string, std::size_t> taken;
  std::vector<bool> matched(a.size(), false);
  for (const Device& d : b) {
    std::optional<std::size_t> k;
    if (const auto it = byEui.find(d.eui); it != byEui.end()) {
      // For example, before [X, X, Y] and after [X, Z]: the after-side X meets the first before X.
      // Z finds no partner, and the second X and Y are left over for the removal pass.
      std::size_t& n = taken[d.eui];
      if (n < it->second.size()) k = it->second[n++];
    }
    DeviceChange c{d.eui, d.name, std::nullopt, {}, {}};
    if (!k) {
      // An EUI that had no partner but was a disabled device on the before side is reported as
      // Enabled, without listing its fields or rules.
      if (beforeFacts.disabledDevices.count(d.eui)) {
        c.kind = ChangeKind::Enabled;
      } else {
        c.kind = ChangeKind::Added;
        c.fields = all_fields(d.fields, true);
        c.rules = all_rules(d, ChangeKind::Added);
      }
      out.devices.push_back(std::move(c));
      continue;
    }
    matched[*k] = true;
    c.fields = changed_fields(a[*k].fields, d.fields);
    c.rules = changed_rules(a[*k], d);
    // kind stays empty when only rules changed, so the entry carries rule changes without counting
    // as a changed device.
    if (!c.fields.empty()) c.kind = ChangeKind::Changed;
    if (c.kind || !c.rules.empty()) out.devices.push_back(std::move(c));
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (matched[i]) continue;
    DeviceChange c{a[i].eui, a[i].name, std::nullopt, {}, {}};
    // A before-side device with no partner that is disabled on the after side is reported as
    // Disabled; any other is Removed with all its fields and rules.
    if (afterFacts.disabledDevices.count(a[i].eui)) {
      c.kind = ChangeKind::Disabled;
    } else {
      c.kind = ChangeKind::Removed;
      c.fields = all_fields(a[i].fields, false);
      c.rules = all_rules(a[i], ChangeKind::Removed);
    }
    out.devices.push_back(std::move(c));
  }
}

// ---- Modbus requests ---------------------------------------------------------------

struct Request {
  std::string key;  // slave address, ID, function code and register address
  std::string slave, slaveId, function, address;
  Fields fields;
};

std::vector<Request> requests_of(const Report& root, Arena& arena) {
  static constexpr std::string_view kSkip[] = {"index", "function_code", "byte_count", "flags_value"};
  std::vector<Request> out;
  const auto& items = member(member(root, "bank2"), "modbus_requests").items();
  out.reserve(items.size());
  for (const Report& q : items) {
    Request& r = out.emplace_back();
    r.slave = value_text(member(q, "slave_ip_address"));
    r.slaveId = value_text(member(q, "slave_id"));
    r.function = value_text(member(q, "function"));
    r.address = value_text(member(q, "address"));
    // The raw function code makes up the key, so two requests with the same shown function but
    // different codes do not pair.
    r.key = r.slave + '|' + r.slaveId + '|' + value_text(member(q, "function_code")) + '|' + r.address;
    r.fields = fields_of(q, kSkip, arena);
  }
  return out;
}

void compare_requests(const Report& before, const Report& after, ImageChanges& out) {
  Arena arena;
  const std::vector<Request> a = requests_of(before, arena), b = requests_of(after, arena);
  std::unordered_map<std::string, std::vector<std::size_t>> byKey;
  for (std::size_t i = 0; i < a.size(); ++i) byKey[a[i].key].push_back(i);
  std::unordered_map<std::string, std::size_t> taken;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> matchOfNew(b.size(), kNone);
  std::vector<bool> matchedOld(a.size(), false);
  // First the same slave, ID, function and register address (the n-th such request meets
  // the n-th), then what is left at the same place in the table.
  for (std::size_t j = 0; j < b.size(); ++j) {
    const auto it = byKey.find(b[j].key);
    if (it == byKey.end()) continue;
    std::size_t& n = taken[b[j].key];
    if (n < it->second.size()) {
      matchOfNew[j] = it->second[n++];
      matchedOld[matchOfNew[j]] = true;
    }
  }
  // Second pass: an after-side request left over is compared with the before-side request at the
  // same index, if that one is still free. For example, before [A, B] and after [A, C] pair A with
  // A by key, then C with B by place, giving one change and nothing added or removed.
  for (std::size_t j = 0; j < b.size(); ++j)
    if (matchOfNew[j] == kNone && j < a.size() && !matchedOld[j]) {
      matchOfNew[j] = j;
      matchedOld[j] = true;
    }
  auto change = [](const Request& r, ChangeKind kind, std::vector<FieldChange> fields) {
    return RequestChange{kind, r.slave, r.slaveId, r.function, r.address, std::move(fields)};
  };
  // An added or removed request is named by what identifies it; its other fields follow.
  auto listed = [](const Request& r, bool added) {
    // The identifying fields are left out here because RequestChange already carries them.
    Fields rest;
    for (const auto& f : r.fields)
      if (f.first != "function" && f.first != "slave_ip_address" && f.first != "slave_id" &&
          f.first != "address")
        rest.push_back(f);
    return all_fields(rest, added);
  };
  for (std::size_t j = 0; j < b.size(); ++j) {
    if (matchOfNew[j] == kNone) {
      out.requests.push_back(change(b[j], ChangeKind::Added, listed(b[j], true)));
    } else if (auto f = changed_fields(a[matchOfNew[j]].fields, b[j].fields); !f.empty()) {
      out.requests.push_back(change(b[j], ChangeKind::Changed, std::move(f)));
    }
  }
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!matchedOld[i])
      out.requests.push_back(change(a[i], ChangeKind::Removed, listed(a[i], false)));
}

// ---- Records alike on both sides --------------------------------------------------

// Little-endian values of records already known to lie in the data.
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Built from two le16 reads of the low and high halves. Callers pass pointers into records whose
// size is already known to hold the value.
std::uint32_t le32(const std::uint8_t* p) { return std::uint32_t{le16(p)} | std::uint32_t{le16(p + 2)} << 16; }

// Where an image pair keeps its records, when it follows the layout.
struct RecordPlaces {
  std::span<const std::uint8_t> bank2;
  std::size_t requests = 0;
  std::uint32_t devices = 0, rules = 0;
  std::uint8_t band = 0;
  std::size_t deviceStart = 0, ruleStart = 0;
  std::vector<std::span<const std::uint8_t>> testData;  // of each rule

  std::span<const std::uint8_t> request(std::size_t i) const {
    return bank2.subspan(i * kModbusRecordSize, kModbusRecordSize);
  }
  std::span<const std::uint8_t> device(std::size_t i) const {
    return bank2.subspan(deviceStart + i * lorawan::kDeviceSize, lorawan::kDeviceSize);
  }
  std::span<const std::uint8_t> rule(std::size_t i) const {
    return bank2.subspan(ruleStart + i * lorawan::kRuleSize, lorawan::kRuleSize);
  }
};

// Accepts the pair of banks only if bank2's header addresses equal what the counts imply: the
// device list right after the header, and the rule list right after the devices. The rules and
// their test data must fit in bank2, and the requests must end before the LoRaWAN area. 64-bit
// arithmetic keeps count-times-size from wrapping.
std::optional<RecordPlaces> record_places(std::span<const std::uint8_t> bank1,
                                          std::span<const std::uint8_t> bank2) {
  RecordPlaces p;
  p.bank2 = bank2;
  const ByteReader r1(bank1), r2(bank2);
  const auto count = r1.u32(bank1::kModbusCount);
  const auto header = r2.record(kLoRaWANAreaOffset, lorawan::kHeaderSize);
  // The request count is limited before it is used as a size, and the header must lie whole in
  // bank2.
  if (!count || *count > kModbusMaxRequests || !header) return std::nullopt;
  p.requests = *count;
  p.devices = header->u32(lorawan::kNumDevices);
  p.rules = header->u32(lorawan::kNumRules);
  p.band = header->u8(lorawan::kRfBand);
  const std::uint64_t devList = kLoRaWANAreaAddress + lorawan::kHeaderSize;
  const std::uint64_t ruleList = devList + std::uint64_t{lorawan::kDeviceSize} * p.devices;
  const std::uint64_t rulesEnd = ruleList + std::uint64_t{lorawan::kRuleSize} * p.rules;
  const std::uint64_t confAddr = header->u32(lorawan::kAddressConfFile);
  if (header->u32(lorawan::kAddressDevList) != devList ||
      header->u32(lorawan::kAddressRuleList) != ruleList ||
      rulesEnd - kBank2DeviceAddress > bank2.size() ||
      p.requests * kModbusRecordSize > kLoRaWANAreaOffset)
    return std::nullopt;
  // Bus addresses become bank2 offsets by subtracting kBank2DeviceAddress.
  p.deviceStart = static_cast<std::size_t>(devList - kBank2DeviceAddress);
  p.ruleStart = static_cast<std::size_t>(ruleList - kBank2DeviceAddress);
  // A rule's test data runs from its address to the next rule's, the last one's to the
  // concentrator text; all of it in order after the rule records.
  p.testData.reserve(p.rules);
  // The test data must follow the rule records with no gap. For example, rule 0's data must start
  // at rulesEnd, and rule 1's must start where rule 0's ends; anything else rejects the layout.
  std::uint64_t from = rulesEnd;
  for (std::uint32_t i = 0; i < p.rules; ++i) {
    const std::uint64_t at = le32(p.rule(i).data() + lorawan::kRuleDataTestAdd);
    const std::uint64_t end =
        i + 1 < p.rules ? le32(p.rule(i + 1).data() + lorawan::kRuleDataTestAdd) : confAddr;
    if (at != from || end < at || end - kBank2DeviceAddress > bank2.size()) return std::nullopt;
    p.testData.push_back(bank2.subspan(static_cast<std::size_t>(at - kBank2DeviceAddress),
                                       static_cast<std::size_t>(end - at)));
    from = end;
  }
  return p;
}

bool same_bytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  // The empty case avoids calling memcmp with a span whose data pointer may be null, which is
  // undefined even for length 0.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// How often each key occurs among n records.
template <typename KeyOf>
std::unordered_map<std::uint64_t, std::size_t> occurrences(std::size_t n, KeyOf key) {
  std::unordered_map<std::uint64_t, std::size_t> out;
  out.reserve(n);
  // The count serves to tell unique keys apart: alike_records pairs records only when a key occurs
  // exactly once on each side.
  for (std::size_t i = 0; i < n; ++i) ++out[key(i)];
  return out;
}

std::uint64_t request_key(const RecordPlaces& p, std::size_t i) {
  const RecordReader r(p.request(i));
  // Packs the fields into separate bit ranges of one 64-bit key, so different fields can never
  // collide: IP address in bits 32..63, slave ID in 24..31, function in 16..23, register address
  // in 0..15.
  return std::uint64_t{r.u32(modbus::kIpAddress)} << 32 | std::uint64_t{r.u8(modbus::kSlaveId)} << 24 |
         std::uint64_t{r.u8(modbus::kFunction)} << 16 | r.u16(modbus::kAddress);
}

std::uint64_t device_eui(const RecordPlaces& p, std::size_t i) {
  std::uint64_t v = 0;
  // The 8 EUI bytes are copied as a host-order integer. Both sides are read the same way, so
  // equality and counting are unaffected by byte order.
  std::memcpy(&v, p.device(i).data() + lorawan::kDevEui, sizeof v);
  return v;
}

// For each rule, its position among the rules of its device and direction.
std::vector<std::size_t> rule_positions(const RecordPlaces& p) {
  // One counter per device and direction. The device field is 16 bits, so index (device << 1 |
  // down) stays below 2 * 65536. For example, a device's rules in the order up, down, up get
  // positions 0, 0 and 1.
  std::vector<std::size_t> next(2 * 65536);  // by device (16 bits) and direction
  std::vector<std::size_t> out(p.rules);
  for (std::uint32_t i = 0; i < p.rules; ++i) {
    const std::uint8_t* r = p.rule(i).data();
    const bool down = (le16(r + lorawan::kRuleOptions) & lorawan::kRuleDownlink) != 0;
    out[i] = next[std::uint32_t{le16(r + lorawan::kRuleDevice)} << 1 | down]++;
  }
  return out;
}

}  // namespace

BriefRecords alike_records(std::span<const std::uint8_t> beforeBank1,
                           std::span<const std::uint8_t> beforeBank2,
                           std::span<const std::uint8_t> afterBank1,
                           std::span<const std::uint8_t> afterBank2) {
  BriefRecords out;
  const auto a = record_places(beforeBank1, beforeBank2);
  const auto b = record_places(afterBank1, afterBank2);
  // When either side does not follow the layout, all three lists stay empty and no record is
  // marked alike.
  if (!a || !b) return out;

  // Only indices present on both sides are flagged. Records beyond the shorter side's count get no
  // entry.
  const std::size_t requests = std::min(a->requests, b->requests);
  const auto keysA = occurrences(a->requests, [&](std::size_t i) { return request_key(*a, i); });
  const auto keysB = occurrences(b->requests, [&](std::size_t i) { return request_key(*b, i); });
  out.requests.resize(requests);
  for (std::size_t i = 0; i < requests; ++i) {
    const std::uint64_t key = request_key(*a, i);
    // The order of the && terms matters. Equal bytes mean b's record i has the same key, so
    // keysB.at finds it; checked first, an absent key would make at throw.
    out.requests[i] = same_bytes(a->request(i), b->request(i)) && keysA.at(key) == 1 &&
                      keysB.at(key) == 1;
  }

  // A device is paired with the device at its own index when both have the same Device
  // EUI and it occurs once on each side.
  const std::size_t devices = std::min(a->devices, b->devices);
  const auto euisA = occurrences(a->devices, [&](std::size_t i) { return device_eui(*a, i); });
  const auto euisB = occurrences(b->devices, [&](std::size_t i) { return device_eui(*b, i); });
  std::vector<bool> paired(devices);
  out.devices.resize(devices);
  for (std::size_t i = 0; i < devices; ++i) {
    const std::uint64_t eui = device_eui(*a, i);
    // The EUIs are compared before euisB.at, so the lookup only runs for a key that b is known to
    // hold.
    paired[i] = eui == device_eui(*b, i) && euisA.at(eui) == 1 && euisB.at(eui) == 1;
    // A device is alike only if both sides use the same RF band, since that byte sits in the
    // header rather than in the device record.
    out.devices[i] = paired[i] && a->band == b->band && same_bytes(a->device(i), b->device(i));
  }

  const std::size_t rules = std::min(a->rules, b->rules);
  const std::vector<std::size_t> positionA = rule_positions(*a), positionB = rule_positions(*b);
  out.rules.resize(rules);
  for (std::size_t i = 0; i < rules; ++i) {
    const std::size_t device = le16(a->rule(i).data() + lorawan::kRuleDevice);
    // The rule's device comes from side a. Its device must be paired, the rule must hold the same
    // place in its device's list on both sides, and both the rule record and its test data must
    // match byte for byte.
    out.rules[i] = device < devices && paired[device] && positionA[i] == positionB[i] &&
                   same_bytes(a->rule(i), b->rule(i)) && same_bytes(a->testData[i], b->testData[i]);
  }
  return out;
}

ChangeCounts ImageChanges::counts() const {
  ChangeCounts c;
  for (const DeviceChange& d : devices) {
    // A device entry without a kind, where only rules changed, adds to no device count, but its
    // rules are still counted below.
    if (d.kind) {
      switch (*d.kind) {
        case ChangeKind::Added: ++c.devicesAdded; break;
        case ChangeKind::Removed: ++c.devicesRemoved; break;
        case ChangeKind::Changed: ++c.devicesChanged; break;
        case ChangeKind::Enabled: ++c.devicesEnabled; break;
        case ChangeKind::Disabled: ++c.devicesDisabled; break;
      }
    }
    // Any kind other than Added or Removed counts as changed.
    for (const RuleChange& r : d.rules) {
      if (r.kind == ChangeKind::Added) ++c.rulesAdded;
      else if (r.kind == ChangeKind::Removed) ++c.rulesRemoved;
      else ++c.rulesChanged;
    }
  }
  for (const RequestChange& r : requests) {
    if (r.kind == ChangeKind::Added) ++c.requestsAdded;
    else if (r.kind == ChangeKind::Removed) ++c.requestsRemoved;
    else ++c.requestsChanged;
  }
  return c;
}

std::optional<std::vector<std::pair<std::string, std::string>>> concentrator_settings(
    std::string_view text) {
  // The result is the same flat path/value list that compare_concentrator compares, or nothing
  // when the text does not parse.
  return ConfParser(text).run();
}

ImageChanges Compare_Images(const Report& before, const Report& after,
                            const SideFacts& beforeFacts, const SideFacts& afterFacts) {
  ImageChanges out;
  // The parameter changes come before the concentrator changes because both append to
  // out.parameters in this order.
  compare_parameters(before, after, out);
  compare_concentrator(before, after, out);
  compare_devices(before, after, beforeFacts, afterFacts, out);
  compare_requests(before, after, out);
  return out;
}

}  // namespace tq520::image
