#include "core/image/ChangesText.hpp"

#include <string_view>

#include "core/text/Message.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::image {

namespace {

// Texts of the summary: for each count the form for one and the form for more.
constexpr int kTextDevicesAdded = 3810;     // 3810 one, 3811 more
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
constexpr int kTextGroupNetwork = 3836;  // Network, Modbus TCP master, Wi-Fi, LoRaWAN
constexpr int kTextDevice = 3841;        // "Device %s "%s": %s"
constexpr int kTextAdded = 3842;         // added, removed, changed, enabled, disabled
constexpr int kTextRulesOnly = 3847;     // "rules changed"
constexpr int kTextUplinkRule = 3848;
constexpr int kTextDownlinkRule = 3849;
constexpr int kTextRequest = 3808;       // "Modbus request %s, slave %s, %s, address %s: %s"

int kind_index(ChangeKind k) { return static_cast<int>(k); }
const std::string& kind_text(const TextTable& t, ChangeKind k) {
  return t.text(kTextAdded + kind_index(k));
}
const char* kind_name(ChangeKind k) {
  static const char* names[] = {"added", "removed", "changed", "enabled", "disabled"};
  return names[kind_index(k)];
}
const char* group_name(ParameterGroup g) {
  static const char* names[] = {"network", "modbus", "wifi", "lorawan"};
  return names[static_cast<int>(g)];
}

// A value from an image as one line of text; an empty one as "".
std::string shown(const std::string& v) {
  return v.empty() ? std::string("\"\"") : escape_text(v, Escaping::OneLine);
}

// The name a parameter goes by in the summary: a concentrator setting by its last part.
std::string short_name(const ParameterChange& p) {
  if (!p.concentrator) return p.field.name;
  std::string_view n = p.field.name;
  while (!n.empty() && n.back() == ']') {
    const std::size_t open = n.rfind('[');
    if (open == std::string_view::npos) break;
    n = n.substr(0, open);
  }
  const std::size_t dot = n.rfind('.');
  return std::string(dot == std::string_view::npos ? n : n.substr(dot + 1));
}

// One field as a line of the tree, or nothing for a secret that cannot be shown.
// In an item that is itself added or removed (plain), its fields are listed as values.
std::optional<std::string> field_line(const TextTable& t, const FieldChange& f, bool showSecrets,
                                      bool plain) {
  const bool hide = f.secret && !showSecrets;
  if (f.before && f.after) {
    if (hide) return f.name + ": " + kind_text(t, ChangeKind::Changed);
    return f.name + ": " + shown(*f.before) + " \u2192 " + shown(*f.after);
  }
  if (hide) return std::nullopt;
  const std::string& v = f.after ? *f.after : *f.before;
  if (plain) {
    // An added or removed item lists what it holds; an empty field holds nothing.
    if (v.empty()) return std::nullopt;
    return f.name + ": " + shown(v);
  }
  return f.name + ": " + shown(v) + " (" +
         kind_text(t, f.after ? ChangeKind::Added : ChangeKind::Removed) + ")";
}

void add_fields(const TextTable& t, const std::vector<FieldChange>& fields, bool showSecrets,
                bool plain, std::vector<ChangeNode>& into) {
  for (const FieldChange& f : fields)
    if (auto line = field_line(t, f, showSecrets, plain)) into.push_back({std::move(*line), {}});
}

bool plain_kind(ChangeKind k) { return k == ChangeKind::Added || k == ChangeKind::Removed; }

void append_count(std::vector<std::string>& parts, const TextTable& t, int index, std::size_t n) {
  if (n == 0) return;
  parts.push_back(format_message(t.text(n == 1 ? index : index + 1), {static_cast<std::int64_t>(n)}));
}

Report field_json(const FieldChange& f, bool showSecrets) {
  Report o = Report::object();
  o.set("name", f.name);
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
  if (changes.empty()) return t.text(kTextNoChanges);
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
  if (changes.parameters.size() > kNamedParameters) {
    parts.push_back(format_message(t.text(kTextParametersChanged),
                                   {static_cast<std::int64_t>(changes.parameters.size())}));
  } else {
    for (const ParameterChange& p : changes.parameters)
      parts.push_back(fill_text(t.text(kTextParameterChanged), {short_name(p)}));
  }
  std::string line;
  for (const std::string& p : parts) line += (line.empty() ? "" : ", ") + p;
  return line;
}

std::vector<ChangeNode> changes_tree(const TextTable& t, const ImageChanges& changes,
                                     bool showSecrets) {
  std::vector<ChangeNode> tree;
  for (ParameterGroup g : {ParameterGroup::Network, ParameterGroup::Modbus, ParameterGroup::WiFi,
                           ParameterGroup::LoRaWAN}) {
    ChangeNode node{t.text(kTextGroupNetwork + static_cast<int>(g)), {}};
    for (const ParameterChange& p : changes.parameters)
      if (p.group == g)
        if (auto line = field_line(t, p.field, showSecrets, false))
          node.children.push_back({std::move(*line), {}});
    if (!node.children.empty()) tree.push_back(std::move(node));
  }
  if (!changes.devices.empty()) {
    ChangeNode node{t.text(kTextDevices), {}};
    for (const DeviceChange& d : changes.devices) {
      const std::string state = d.kind ? kind_text(t, *d.kind) : t.text(kTextRulesOnly);
      ChangeNode dev{fill_text(t.text(kTextDevice), {d.devEui, shown(d.name), state}), {}};
      add_fields(t, d.fields, showSecrets, d.kind && plain_kind(*d.kind), dev.children);
      for (const RuleChange& r : d.rules) {
        ChangeNode rule{fill_text(t.text(r.downlink ? kTextDownlinkRule : kTextUplinkRule),
                                  {std::to_string(r.position), kind_text(t, r.kind)}),
                        {}};
        add_fields(t, r.fields, showSecrets, plain_kind(r.kind), rule.children);
        dev.children.push_back(std::move(rule));
      }
      node.children.push_back(std::move(dev));
    }
    tree.push_back(std::move(node));
  }
  if (!changes.requests.empty()) {
    ChangeNode node{t.text(kTextRequests), {}};
    for (const RequestChange& r : changes.requests) {
      ChangeNode q{fill_text(t.text(kTextRequest),
                             {r.slave, r.slaveId, r.function, r.address, kind_text(t, r.kind)}),
                   {}};
      add_fields(t, r.fields, showSecrets, plain_kind(r.kind), q.children);
      node.children.push_back(std::move(q));
    }
    tree.push_back(std::move(node));
  }
  return tree;
}

namespace {
void tree_lines(const std::vector<ChangeNode>& nodes, int depth, std::string& out) {
  for (const ChangeNode& n : nodes) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += n.text;
    out += '\n';
    tree_lines(n.children, depth + 1, out);
  }
}
}  // namespace

std::string changes_text(const TextTable& t, const ImageChanges& changes, bool showSecrets) {
  std::string out = changes_summary(t, changes) + "\n";
  const std::vector<ChangeNode> tree = changes_tree(t, changes, showSecrets);
  if (!tree.empty()) {
    out += '\n';
    tree_lines(tree, 0, out);
  }
  return out;
}

std::string changes_json(const TextTable& t, const ImageChanges& changes, bool showSecrets) {
  Report root = Report::object();
  root.set_flag("changed", !changes.empty());
  root.set("summary", changes_summary(t, changes));
  Report params = Report::array();
  for (const ParameterChange& p : changes.parameters) {
    Report o = field_json(p.field, showSecrets);
    o.set("group", p.concentrator ? "concentrator" : group_name(p.group));
    params.push(std::move(o));
  }
  root.set("parameters", std::move(params));
  Report devices = Report::array();
  for (const DeviceChange& d : changes.devices) {
    Report o = Report::object();
    o.set("dev_eui", d.devEui);
    o.set("name", d.name);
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
