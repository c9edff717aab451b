/*
 * Puts an ImageChanges into words in three forms: a one-line summary of counts and parameter
 * names, indented text, and JSON. The indented text and a line count come from ChangeOutline, a
 * tree built from the changes and a showSecrets choice. Its top rows are one section for each
 * parameter group that has a visible parameter, then Devices and Requests when there are any. Each
 * node is a 64-bit integer that packs its kind and up to two indexes; rows, child, parent and text
 * answer from those indexes, rescanning fields on each call to skip hidden ones. Secret values
 * appear only when showSecrets is set.
 */
#include "core/image/ChangesText.hpp"

#include <algorithm>
#include <string_view>

#include "core/text/Message.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::image {

namespace {

// Texts of the summary: for each count the form for one and the form for more.
constexpr int kTextDevicesAdded = 3810;     // 3810 one, 3811 more
// Each count has an even id with its plural form at the next id; append_count reads id for one and
// id + 1 for more, so the pairs must stay adjacent.
constexpr int kTextDevicesRemoved = 3812;
constexpr int kTextDevicesChanged = 3814;
constexpr int kTextDevicesEnabled = 3816;
constexpr int kTextDevicesDisabled = 3818;
constexpr int kTextRulesAdded = 3820;
constexpr int kTextRulesRemoved = 3822;
constexpr int kTextRulesChanged = 3824;
constexpr int kTextRequestsAdded = 3826;
constexpr int kTextRequestsRemoved = 3828;
constexpr int kTextRequestsChanged = 3830;
constexpr int kTextParameterChanged = 3832;    // "%s changed"
constexpr int kTextParametersChanged = 3833;   // "%d parameters changed"
// Parameters are named in the summary up to this many; more are counted.
constexpr std::size_t kNamedParameters = 3;

// Texts of the tree.
constexpr int kTextDevices = 3834;
constexpr int kTextRequests = 3835;
// The four group titles sit at consecutive ids in ParameterGroup order; the constructor adds the
// group's enum value to this id.
constexpr int kTextGroupNetwork = 3836;  // Network, Modbus TCP master, Wi-Fi, LoRaWAN
constexpr int kTextDevice = 3841;        // "Device %s "%s": %s"
// The kind texts follow ChangeKind's order over five ids; kind_text adds the enum value, so Added
// reads 3842 and Disabled 3846.
constexpr int kTextAdded = 3842;         // added, removed, changed, enabled, disabled
constexpr int kTextRulesOnly = 3847;     // "rules changed"
constexpr int kTextUplinkRule = 3848;
constexpr int kTextDownlinkRule = 3849;
constexpr int kTextRequest = 3808;       // "Modbus request %s, slave %s, %s, address %s: %s"

// This relies on declaration order, Added = 0 through Disabled = 4, which is also the order of
// kind_name's array and the kind text ids.
int kind_index(ChangeKind k) { return static_cast<int>(k); }
const std::string& kind_text(const TextTable& t, ChangeKind k) {
  return t.text(kTextAdded + kind_index(k));
}
const char* kind_name(ChangeKind k) {
  // These are the JSON "change" values, indexed in ChangeKind's order.
  static const char* names[] = {"added", "removed", "changed", "enabled", "disabled"};
  return names[kind_index(k)];
}
const char* group_name(ParameterGroup g) {
  // These are the JSON group values, in ParameterGroup order.
  static const char* names[] = {"network", "modbus", "wifi", "lorawan"};
  return names[static_cast<int>(g)];
}

// A value from an image as one line of text; an empty one as "".
std::string shown(const std::string& v) {
  // An empty value becomes two quote marks so that an emptied field still shows something; any
  // other value goes through escape_text in its one-line mode.
  return v.empty() ? std::string("\"\"") : escape_text(v, Escaping::OneLine);
}

// The name a parameter goes by in the summary: a concentrator setting by its last part.
std::string short_name(const ParameterChange& p) {
  // Bank and header parameters keep their full name. A concentrator path loses its trailing array
  // indexes, then everything up to its last dot: "SX130x_conf.radio_0.freq" gives "freq",
  // "a.b[1][2]" gives "b", and "...channels[2].freq_hz" gives "freq_hz".
  if (!p.concentrator) return p.field.name;
  std::string_view n = p.field.name;
  while (!n.empty() && n.back() == ']') {
    const std::size_t open = n.rfind('[');
    // A ']' with no '[' before it ends the stripping, and the dot split works on what is left.
    if (open == std::string_view::npos) break;
    n = n.substr(0, open);
  }
  const std::size_t dot = n.rfind('.');
  return std::string(dot == std::string_view::npos ? n : n.substr(dot + 1));
}

// Whether a field is a line of the tree: a secret whose values cannot be shown is named
// only when it changed; in an item that is itself added or removed (plain), an empty field
// holds nothing and is left out.
bool field_shown(const FieldChange& f, bool showSecrets, bool plain) {
  // A field with both sides is always a line, even a hidden secret, which then reads only as
  // changed.
  if (f.before && f.after) return true;
  if (!f.before && !f.after) return false;
  if (f.secret && !showSecrets) return false;
  // Only plain items drop empty values; in a changed item, a field that appears or disappears is
  // shown even when empty, as "" with its added or removed note.
  return !plain || !(f.after ? *f.after : *f.before).empty();
}

// The line of a shown field. In a plain item its fields are listed as values.
std::string field_text(const TextTable& t, const FieldChange& f, bool showSecrets, bool plain) {
  if (f.before && f.after) {
    if (f.secret && !showSecrets) return f.name + ": " + kind_text(t, ChangeKind::Changed);
    return f.name + ": " + shown(*f.before) + " \u2192 " + shown(*f.after);
  }
  const std::string& v = f.after ? *f.after : *f.before;
  // A plain item carries its kind on its parent line, so its fields need only their values.
  if (plain) return f.name + ": " + shown(v);
  return f.name + ": " + shown(v) + " (" +
         kind_text(t, f.after ? ChangeKind::Added : ChangeKind::Removed) + ")";
}

// rows, child and text compare row numbers against this count, so it must get the same showSecrets
// and plain flags as shown_field.
std::size_t shown_fields(const std::vector<FieldChange>& fields, bool showSecrets, bool plain) {
  std::size_t n = 0;
  for (const FieldChange& f : fields) n += field_shown(f, showSecrets, plain) ? 1 : 0;
  return n;
}

// The row'th shown field (row < shown_fields).
const FieldChange& shown_field(const std::vector<FieldChange>& fields, std::size_t row,
                               bool showSecrets, bool plain) {
  for (const FieldChange& f : fields)
    if (field_shown(f, showSecrets, plain) && row-- == 0) return f;
  return fields.back();  // not reached while row < shown_fields
}

bool plain_kind(ChangeKind k) { return k == ChangeKind::Added || k == ChangeKind::Removed; }
// A device with no kind (only its rules differ) is not plain, so its one-sided fields get added or
// removed notes.
bool plain_device(const DeviceChange& d) { return d.kind && plain_kind(*d.kind); }

void append_count(std::vector<std::string>& parts, const TextTable& t, int index, std::size_t n) {
  // A zero count adds nothing; a count of 1 uses id and any other count uses id + 1, so 3 devices
  // removed read text 3813 filled with 3.
  if (n == 0) return;
  parts.push_back(format_message(t.text(n == 1 ? index : index + 1), {static_cast<std::int64_t>(n)}));
}

Report field_json(const FieldChange& f, bool showSecrets) {
  Report o = Report::object();
  o.set("name", f.name);
  // Without showSecrets, before_set and after_set tell which sides hold a value without giving it.
  // Unlike the tree, the JSON keeps every field, whether empty or one-sided.
  if (f.secret) o.set_flag("secret", true);
  if (!f.secret || showSecrets) {
    if (f.before) o.set("before", *f.before);
    if (f.after) o.set("after", *f.after);
  } else {
    o.set_flag("before_set", f.before.has_value());
    o.set_flag("after_set", f.after.has_value());
  }
  return o;
}

Report fields_json(const std::vector<FieldChange>& fields, bool showSecrets) {
  Report a = Report::array();
  for (const FieldChange& f : fields) a.push(field_json(f, showSecrets));
  return a;
}

}  // namespace

std::string changes_summary(const TextTable& t, const ImageChanges& changes) {
  // When nothing changed, one fixed text is the whole summary.
  if (changes.empty()) return t.text(kTextNoChanges);
  // ChangeCounts holds no parameter count; parameters are taken below from the list itself.
  const ChangeCounts c = changes.counts();
  std::vector<std::string> parts;
  append_count(parts, t, kTextDevicesAdded, c.devicesAdded);
  append_count(parts, t, kTextDevicesRemoved, c.devicesRemoved);
  append_count(parts, t, kTextDevicesChanged, c.devicesChanged);
  append_count(parts, t, kTextDevicesEnabled, c.devicesEnabled);
  append_count(parts, t, kTextDevicesDisabled, c.devicesDisabled);
  append_count(parts, t, kTextRulesAdded, c.rulesAdded);
  append_count(parts, t, kTextRulesRemoved, c.rulesRemoved);
  append_count(parts, t, kTextRulesChanged, c.rulesChanged);
  append_count(parts, t, kTextRequestsAdded, c.requestsAdded);
  append_count(parts, t, kTextRequestsRemoved, c.requestsRemoved);
  append_count(parts, t, kTextRequestsChanged, c.requestsChanged);
  // The summary takes every parameter, including secrets the tree leaves out. Up to three are
  // named by short_name; four or more become one count text filled with the number.
  if (changes.parameters.size() > kNamedParameters) {
    parts.push_back(format_message(t.text(kTextParametersChanged),
                                   {static_cast<std::int64_t>(changes.parameters.size())}));
  } else {
    for (const ParameterChange& p : changes.parameters)
      parts.push_back(fill_text(t.text(kTextParameterChanged), {short_name(p)}));
  }
  std::string line;
  // Parts are joined with ", " in the order they were added: device counts, rule counts, request
  // counts, then parameters.
  for (const std::string& p : parts) line += (line.empty() ? "" : ", ") + p;
  return line;
}

// A node: what it is in the top four bits, then two indexes (a device and its rule).
namespace {
// The kind fills the top four bits; Root is 0, so a root node with zero indexes is the integer 0.
enum class NodeKind : std::uint64_t { Root, Top, Device, Rule, Request };
constexpr int kKindShift = 60;
// Bits 60 to 63 hold the kind, bits 28 to 59 the first index (32 bits) and bits 0 to 27 the second
// (28 bits). For example, make_node(Rule, 5, 2) is 3<<60 | 5<<28 | 2; bits above a field's mask
// are cut off.
constexpr int kFirstShift = 28;
constexpr std::uint64_t kSecondMask = (std::uint64_t{1} << kFirstShift) - 1;
constexpr std::uint64_t kFirstMask = (std::uint64_t{1} << (kKindShift - kFirstShift)) - 1;

ChangeOutline::Node make_node(NodeKind k, std::size_t first, std::size_t second = 0) {
  return static_cast<std::uint64_t>(k) << kKindShift |
         (static_cast<std::uint64_t>(first) & kFirstMask) << kFirstShift |
         (static_cast<std::uint64_t>(second) & kSecondMask);
}
NodeKind kind_of(ChangeOutline::Node n) { return static_cast<NodeKind>(n >> kKindShift); }
std::size_t first_of(ChangeOutline::Node n) { return (n >> kFirstShift) & kFirstMask; }
std::size_t second_of(ChangeOutline::Node n) { return n & kSecondMask; }
}  // namespace

ChangeOutline::ChangeOutline(const TextTable& texts, const ImageChanges& changes, bool showSecrets)
    : texts_(texts), changes_(changes), showSecrets_(showSecrets) {
  // Groups are visited in enum order, so sections appear as Network, Modbus, Wi-Fi, LoRaWAN
  // whatever the order of changes.parameters; a group with no shown parameter gets no section.
  for (ParameterGroup g : {ParameterGroup::Network, ParameterGroup::Modbus, ParameterGroup::WiFi,
                           ParameterGroup::LoRaWAN}) {
    Top top{Section::Parameters, kTextGroupNetwork + static_cast<int>(g), {}};
    for (std::size_t i = 0; i < changes.parameters.size(); ++i)
      if (changes.parameters[i].group == g && field_shown(changes.parameters[i].field, showSecrets, false))
        top.parameters.push_back(i);
    if (!top.parameters.empty()) top_.push_back(std::move(top));
  }
  if (!changes.devices.empty()) {
    // The row is recorded so that parent() can rebuild the Top node of a device or request without
    // searching.
    devicesRow_ = top_.size();
    top_.push_back({Section::Devices, kTextDevices, {}});
  }
  if (!changes.requests.empty()) {
    requestsRow_ = top_.size();
    top_.push_back({Section::Requests, kTextRequests, {}});
  }
}

std::size_t ChangeOutline::rows(Node node) const {
  switch (kind_of(node)) {
    case NodeKind::Root: return top_.size();
    case NodeKind::Top: {
      const Top& top = top_[first_of(node)];
      switch (top.section) {
        case Section::Parameters: return top.parameters.size();
        case Section::Devices: return changes_.devices.size();
        case Section::Requests: return changes_.requests.size();
      }
      return 0;
    }
    case NodeKind::Device: {
      const DeviceChange& d = changes_.devices[first_of(node)];
      // A device's rows are its shown fields first, then every rule; each rule is one row however
      // many of its fields show.
      return shown_fields(d.fields, showSecrets_, plain_device(d)) + d.rules.size();
    }
    case NodeKind::Rule: {
      const RuleChange& r = changes_.devices[first_of(node)].rules[second_of(node)];
      return shown_fields(r.fields, showSecrets_, plain_kind(r.kind));
    }
    case NodeKind::Request: {
      const RequestChange& r = changes_.requests[first_of(node)];
      return shown_fields(r.fields, showSecrets_, plain_kind(r.kind));
    }
  }
  return 0;
}

std::optional<ChangeOutline::Node> ChangeOutline::child(Node node, std::size_t row) const {
  switch (kind_of(node)) {
    // Root rows map one to one to Top nodes that carry the section's row.
    case NodeKind::Root: return make_node(NodeKind::Top, row);
    case NodeKind::Top:
      switch (top_[first_of(node)].section) {
        // Parameter lines have no children.
        case Section::Parameters: return std::nullopt;
        case Section::Devices: return make_node(NodeKind::Device, row);
        case Section::Requests: return make_node(NodeKind::Request, row);
      }
      return std::nullopt;
    case NodeKind::Device: {
      const DeviceChange& d = changes_.devices[first_of(node)];
      const std::size_t fields = shown_fields(d.fields, showSecrets_, plain_device(d));
      // Field rows have no children, and the rows after them are rules: with three shown fields,
      // row 4 is the device's rule at index 1.
      if (row < fields) return std::nullopt;
      return make_node(NodeKind::Rule, first_of(node), row - fields);
    }
    case NodeKind::Rule:
    case NodeKind::Request: return std::nullopt;
  }
  return std::nullopt;
}

// parent is the inverse of child: it gives the parent node and the row the node holds there, so
// child(parent, row) gives back the node. Root has no parent and gets kRoot with row 0.
std::pair<ChangeOutline::Node, std::size_t> ChangeOutline::parent(Node node) const {
  switch (kind_of(node)) {
    case NodeKind::Root: break;
    case NodeKind::Top: return {kRoot, first_of(node)};
    case NodeKind::Device: return {make_node(NodeKind::Top, devicesRow_), first_of(node)};
    case NodeKind::Request: return {make_node(NodeKind::Top, requestsRow_), first_of(node)};
    case NodeKind::Rule: {
      const DeviceChange& d = changes_.devices[first_of(node)];
      return {make_node(NodeKind::Device, first_of(node)),
              shown_fields(d.fields, showSecrets_, plain_device(d)) + second_of(node)};
    }
  }
  return {kRoot, 0};
}

std::string ChangeOutline::text(Node node, std::size_t row) const {
  const TextTable& t = texts_;
  switch (kind_of(node)) {
    // Root rows are section titles.
    case NodeKind::Root: return t.text(top_[row].title);
    case NodeKind::Top: {
      const Top& top = top_[first_of(node)];
      switch (top.section) {
        case Section::Parameters:
          // Parameters are never plain, so a one-sided parameter carries its added or removed
          // note.
          return field_text(t, changes_.parameters[top.parameters[row]].field, showSecrets_, false);
        case Section::Devices: {
          const DeviceChange& d = changes_.devices[row];
          // A device whose own fields are the same but whose rules differ shows the rules-only
          // text in place of a kind.
          const std::string state = d.kind ? kind_text(t, *d.kind) : t.text(kTextRulesOnly);
          return fill_text(t.text(kTextDevice), {d.devEui, shown(d.name), state});
        }
        case Section::Requests: {
          const RequestChange& r = changes_.requests[row];
          return fill_text(t.text(kTextRequest),
                           {r.slave, r.slaveId, r.function, r.address, kind_text(t, r.kind)});
        }
      }
      return {};
    }
    case NodeKind::Device: {
      const DeviceChange& d = changes_.devices[first_of(node)];
      const bool plain = plain_device(d);
      const std::size_t fields = shown_fields(d.fields, showSecrets_, plain);
      // This is the same split as in child: field lines first, then rule lines with their
      // position, counted from 1, and their kind.
      if (row < fields) return field_text(t, shown_field(d.fields, row, showSecrets_, plain), showSecrets_, plain);
      const RuleChange& r = d.rules[row - fields];
      return fill_text(t.text(r.downlink ? kTextDownlinkRule : kTextUplinkRule),
                       {std::to_string(r.position), kind_text(t, r.kind)});
    }
    case NodeKind::Rule: {
      const RuleChange& r = changes_.devices[first_of(node)].rules[second_of(node)];
      const bool plain = plain_kind(r.kind);
      return field_text(t, shown_field(r.fields, row, showSecrets_, plain), showSecrets_, plain);
    }
    case NodeKind::Request: {
      const RequestChange& r = changes_.requests[first_of(node)];
      const bool plain = plain_kind(r.kind);
      return field_text(t, shown_field(r.fields, row, showSecrets_, plain), showSecrets_, plain);
    }
  }
  return {};
}

std::size_t ChangeOutline::count_lines(Node node, std::size_t limit, std::size_t counted) const {
  const std::size_t n = rows(node);
  // Counts depth-first the lines the tree would print, one for each row plus its subtree. No new
  // row is started once counted passes limit, so a large tree is not walked to its end.
  for (std::size_t row = 0; row < n && counted <= limit; ++row) {
    ++counted;
    if (const std::optional<Node> c = child(node, row)) counted = count_lines(*c, limit, counted);
  }
  return counted;
}

std::size_t ChangeOutline::lines(std::size_t limit) const {
  // The result is at most limit + 1, and a value above limit only means more than limit lines: a
  // 50-line tree with limit 10 gives 11.
  return std::min(count_lines(kRoot, limit, 0), limit + 1);
}

namespace {
// Writes rows in preorder with two spaces of indent for each depth level; the rows under the root
// are at depth 0.
void tree_lines(const ChangeOutline& tree, ChangeOutline::Node node, int depth, std::string& out) {
  const std::size_t n = tree.rows(node);
  for (std::size_t row = 0; row < n; ++row) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += tree.text(node, row);
    out += '\n';
    if (const std::optional<ChangeOutline::Node> c = tree.child(node, row)) tree_lines(tree, *c, depth + 1, out);
  }
}
}  // namespace

std::string changes_text(const TextTable& t, const ImageChanges& changes, bool showSecrets) {
  // The summary line comes first; a blank line and the tree follow only when there is at least one
  // section. When every change is a hidden one-sided secret parameter, only the summary is
  // printed.
  std::string out = changes_summary(t, changes) + "\n";
  const ChangeOutline tree(t, changes, showSecrets);
  if (tree.rows(ChangeOutline::kRoot) > 0) {
    out += '\n';
    tree_lines(tree, ChangeOutline::kRoot, 0, out);
  }
  return out;
}

// Builds an object with a changed flag, the summary, and arrays of parameters, devices and
// requests.
std::string changes_json(const TextTable& t, const ImageChanges& changes, bool showSecrets) {
  Report root = Report::object();
  root.set_flag("changed", !changes.empty());
  root.set("summary", changes_summary(t, changes));
  Report params = Report::array();
  for (const ParameterChange& p : changes.parameters) {
    Report o = field_json(p.field, showSecrets);
    // Concentrator settings are grouped as "concentrator" whatever their group field holds.
    o.set("group", p.concentrator ? "concentrator" : group_name(p.group));
    params.push(std::move(o));
  }
  root.set("parameters", std::move(params));
  Report devices = Report::array();
  for (const DeviceChange& d : changes.devices) {
    Report o = Report::object();
    o.set("dev_eui", d.devEui);
    o.set("name", d.name);
    // "rules" marks a device whose only differences are in its rules.
    o.set("change", d.kind ? kind_name(*d.kind) : "rules");
    o.set("fields", fields_json(d.fields, showSecrets));
    Report rules = Report::array();
    for (const RuleChange& r : d.rules) {
      Report x = Report::object();
      x.set("direction", r.downlink ? "downlink" : "uplink");
      x.set_number("position", static_cast<std::int64_t>(r.position));
      x.set("change", kind_name(r.kind));
      x.set("fields", fields_json(r.fields, showSecrets));
      rules.push(std::move(x));
    }
    o.set("rules", std::move(rules));
    devices.push(std::move(o));
  }
  root.set("devices", std::move(devices));
  Report requests = Report::array();
  for (const RequestChange& r : changes.requests) {
    Report o = Report::object();
    o.set("change", kind_name(r.kind));
    // These keys identify the request as RequestChange does, taken from the newer side where it
    // has the request.
    o.set("slave_ip_address", r.slave);
    o.set("slave_id", r.slaveId);
    o.set("function", r.function);
    o.set("address", r.address);
    o.set("fields", fields_json(r.fields, showSecrets));
    requests.push(std::move(o));
  }
  root.set("modbus_requests", std::move(requests));
  return root.to_json();
}

}  // namespace tq520::image
