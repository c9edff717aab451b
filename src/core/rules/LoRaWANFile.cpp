#include "core/rules/LoRaWANFile.hpp"

#include <unordered_map>

#include "core/rules/ListEnd.hpp"
#include "core/util/TextUtil.hpp"
#include "core/util/XmlFile.hpp"

namespace tq520 {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRoot = "LoRaWAN_Gateway";
constexpr const char* kDeviceListElement = "LoRaWAN_Devices_List";
constexpr const char* kDeviceElement = "LoRaWAN_Device";
constexpr const char* kRulesElement = "LoRaWAN_Rules";
constexpr const char* kUplinkElement = "LoRaWAN_UpLink_Rules";
constexpr const char* kDownlinkElement = "LoRaWAN_DownLink_Rules";
constexpr const char* kRuleElement = "Rule";
constexpr const char* kVersionComment = "SW_VERSION = 1.000";

// Parse options of the project files: comments and declarations stay nodes, and an
// element holding only blanks keeps them (as the compiler loads every project file).
constexpr unsigned int kParseOptions = kProjectParseOptions;

std::vector<pugi::xml_node> element_children(pugi::xml_node parent) {
  // Counted first: one allocation of the right size costs less than growing the list.
  std::size_t count = 0;
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    count += c.type() == pugi::node_element;
  std::vector<pugi::xml_node> out;
  out.reserve(count);
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) out.push_back(c);
  return out;
}

std::string file_prefix() { return std::string(kLoRaWANFileName) + ": "; }

// Text content of an element: its direct text and CDATA children, joined.
std::string element_text(pugi::xml_node e) {
  std::string s;
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
  return s;
}

}  // namespace

// ---- The walk ------------------------------------------------------------------------

LoRaWANParse parse_lorawan_gateway(const pugi::xml_document& doc) {
  LoRaWANParse p;
  const pugi::xml_node root = doc.child(kRoot);
  if (!root) {
    p.error = file_prefix() + "the root element LoRaWAN_Gateway is missing";
    return p;
  }
  const pugi::xml_node list = root.child(kDeviceListElement);
  if (!list) {
    p.error = file_prefix() + "LoRaWAN_Devices_List is missing below LoRaWAN_Gateway";
    return p;
  }
  for (pugi::xml_node e : element_children(list)) {
    LoRaWANDeviceNodes d;
    d.element = e;
    d.rules = e.child(kRulesElement);
    if (d.rules) {
      d.uplink = d.rules.child(kUplinkElement);
      d.downlink = d.rules.child(kDownlinkElement);
      d.uplinkRules = element_children(d.uplink);
      d.downlinkRules = element_children(d.downlink);
    }
    p.devices.push_back(std::move(d));
  }
  return p;
}

std::string lorawan_device_where(std::size_t device) {
  return file_prefix() + "device " + std::to_string(device);
}

std::string lorawan_rule_where(std::size_t device, RuleKind kind, std::size_t rule) {
  return lorawan_device_where(device) + (kind == RuleKind::Uplink ? ", uplink" : ", downlink") +
         " rule " + std::to_string(rule);
}

// ---- Settings from ParGen.xml ------------------------------------------------------

LoRaWANSettings read_lorawan_settings(const fs::path& parGenFile) {
  LoRaWANSettings s;
  pugi::xml_document doc;
  if (!load_xml_file(doc, parGenFile, kParseOptions)) return s;
  // The parameters stand below the document's first element, as the compiler reads
  // them, so the editor and the compiled image agree on the mode and the band.
  const pugi::xml_node root = doc.document_element();
  if (const pugi::xml_node mode = root.child("LoRaWAN_Mode"))
    s.gatewayMode = to_upper_ascii(element_text(mode)) != "END NODE";
  if (const pugi::xml_node band = root.child("LoRaWAN_RF_Band")) s.band = element_text(band);
  return s;
}

bool Is_a_Master(const fs::path& parGenFile) { return read_lorawan_settings(parGenFile).gatewayMode; }

// ---- Reader --------------------------------------------------------------------------

namespace {

// A device element's attributes and those of its rules, each row found in one walk and
// used both to judge the element and to fill its record.
struct DeviceValues {
  AttributeValues<kDeviceAttributes.size()> device;
  std::vector<AttributeValues<kRuleColumnCount>> uplink, downlink;

  explicit DeviceValues(const LoRaWANDeviceNodes& d) : device(d.element, kDeviceAttributes) {}
  const std::vector<AttributeValues<kRuleColumnCount>>& rules(RuleKind kind) const {
    return kind == RuleKind::Uplink ? uplink : downlink;
  }
};

// Why a device element cannot be taken into a record, or an empty text; values is filled
// on the way. identity: the element's own attributes are read (a gateway's device, or an
// end node's record 1); the other device elements of an end node lend their rules only.
std::string device_problem(const LoRaWANDeviceNodes& d, std::size_t index, bool identity,
                           DeviceValues& values) {
  const std::string where = lorawan_device_where(index);
  if (identity)
    for (std::size_t i = 0; i < kDeviceAttributes.size(); ++i)
      if (!kDeviceAttributeOptional[i] && !values.device[i])
        return where + ": attribute " + kDeviceAttributes[i] + " is missing";
  if (!d.rules) return where + ": LoRaWAN_Rules is missing";
  if (!d.uplink) return where + ": LoRaWAN_UpLink_Rules is missing";
  if (!d.downlink) return where + ": LoRaWAN_DownLink_Rules is missing";
  for (const RuleKind kind : {RuleKind::Uplink, RuleKind::Downlink}) {
    const auto& rules = kind == RuleKind::Uplink ? d.uplinkRules : d.downlinkRules;
    if (rules.size() > kMaxRulesPerKind)
      return where + " has " + std::to_string(rules.size()) +
             (kind == RuleKind::Uplink ? " uplink" : " downlink") + " rules, more than the " +
             std::to_string(kMaxRulesPerKind) + " rows of its table";
    const RuleColumns& columns = rule_columns(kind);
    auto& kept = kind == RuleKind::Uplink ? values.uplink : values.downlink;
    kept.reserve(rules.size());
    for (std::size_t r = 0; r < rules.size(); ++r) {
      const AttributeValues<kRuleColumnCount>& rule = kept.emplace_back(rules[r], rule_attributes(kind));
      for (std::size_t c = 0; c < columns.size(); ++c)
        if (!columns[c].optional && !rule[c])
          return lorawan_rule_where(index, kind, r + 1) + ": attribute " + columns[c].attribute +
                 " is missing";
    }
  }
  return {};
}

// Takes away, below top, every text of white space alone that stands beside an element:
// layout, which a reader drops. Such a text can only come from a character reference
// (&#10;); written back, it is raw white space beside elements, which the next read
// drops, so the file would change from one save to the next. An element whose only
// content is white space keeps it, as it is read back. The walk keeps no stack of its
// own, for elements nested however deep.
void drop_layout_text(pugi::xml_node top) {
  const auto blank = [](const char* t) {
    for (; *t; ++t)
      if (*t != ' ' && *t != '\t' && *t != '\n' && *t != '\r') return false;
    return true;
  };
  std::vector<pugi::xml_node> layout;
  // Whether an element holds an element, looked at once for each.
  std::unordered_map<std::size_t, bool> holdsElements;
  const auto holds_elements = [&holdsElements](pugi::xml_node parent) {
    const auto [at, added] = holdsElements.try_emplace(parent.hash_value(), false);
    if (added)
      for (pugi::xml_node c = parent.first_child(); c && !at->second; c = c.next_sibling())
        at->second = c.type() == pugi::node_element;
    return at->second;
  };
  pugi::xml_node n = top.first_child();
  while (n) {
    if (n.type() == pugi::node_pcdata && blank(n.value()) && holds_elements(n.parent()))
      layout.push_back(n);
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != top && !n.next_sibling()) n = n.parent();
    n = n == top ? pugi::xml_node() : n.next_sibling();
  }
  for (pugi::xml_node t : layout) t.parent().remove_child(t);
}

void read_device(const DeviceValues& values, TDeviceLoRa& dev) {
  const auto& device = values.device;
  dev.setEnable(device[0] && std::string_view(device[0]) == "Y");
  for (std::size_t i = 0; i < kDeviceTextCount; ++i)
    dev.setText(static_cast<DeviceText>(i), device[i + 1] ? device[i + 1] : "");
  for (const RuleKind kind : {RuleKind::Uplink, RuleKind::Downlink}) {
    const auto& rows = values.rules(kind);
    std::vector<TRuleLoRa>& rules = dev.rules(kind);
    rules.clear();
    rules.reserve(rows.size());
    const RuleColumns& columns = rule_columns(kind);
    for (const auto& row : rows) {
      TRuleLoRa& rule = rules.emplace_back();
      // A missing optional attribute gives an empty text, or a flag that is off.
      for (std::size_t c = 0; c < columns.size(); ++c) set_rule_cell(rule, columns[c], row[c] ? row[c] : "");
    }
  }
}

}  // namespace

namespace {

void end_node_placeholder(bool gatewayMode, DeviceList& devices) {
  if (!gatewayMode && !devices[1].isDevice())
    devices[1].setText(DeviceText::DeviceEUI, kEndNodePlaceholderEUI);
}

}  // namespace

LoRaWANLoad load_lorawan_gateway(const fs::path& file, bool gatewayMode, DeviceList& devices) {
  pugi::xml_document doc;
  const XmlLoadResult lr = load_xml_file(doc, file, kParseOptions);
  if (!lr) {
    LoRaWANLoad r;
    r.missing = lr.missing;
    if (!lr.missing) r.error = lr.error;
    end_node_placeholder(gatewayMode, devices);
    return r;
  }
  return read_lorawan_gateway(doc, gatewayMode, devices);
}

LoRaWANLoad read_lorawan_gateway(const pugi::xml_document& doc, bool gatewayMode, DeviceList& devices) {
  return read_lorawan_gateway(parse_lorawan_gateway(doc), gatewayMode, devices);
}

LoRaWANLoad read_lorawan_gateway(const LoRaWANParse& p, bool gatewayMode, DeviceList& devices) {
  LoRaWANLoad r;
  auto placeholder = [&] { end_node_placeholder(gatewayMode, devices); };
  if (!p.ok()) {
    r.error = p.error;
    placeholder();
    return r;
  }
  if (p.devices.size() > static_cast<std::size_t>(kDeviceCount)) {
    r.error = file_prefix() + "holds " + std::to_string(p.devices.size()) +
              " devices, more than the " + std::to_string(kDeviceCount) + " rows of the device table";
    placeholder();
    return r;
  }
  // Every device element is read: an end node shows and edits record 1 (the node), and
  // its check judges the rules of the others too, since the compiler takes them all.
  const std::size_t count = p.devices.size();
  // Everything is looked at before any record is filled, so a file that cannot be read
  // leaves the records new.
  std::vector<DeviceValues> values;
  values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string problem =
        device_problem(p.devices[i], i + 1, gatewayMode || i == 0, values.emplace_back(p.devices[i]));
    if (!problem.empty()) {
      r.error = std::move(problem);
      placeholder();
      return r;
    }
  }
  for (std::size_t i = 0; i < count; ++i) read_device(values[i], devices[static_cast<int>(i) + 1]);
  if (!gatewayMode && count > 1) {
    // The elements after the node are kept as they are, to be written back unchanged.
    auto kept = std::make_shared<pugi::xml_document>();
    pugi::xml_node holder = kept->append_child(kDeviceListElement);
    for (std::size_t i = 1; i < count; ++i) holder.append_copy(p.devices[i].element);
    drop_layout_text(holder);
    devices.keepElements(std::move(kept));
  }
  r.devices = static_cast<int>(count);
  placeholder();
  r.ok = true;
  return r;
}

// ---- Writer --------------------------------------------------------------------------

namespace {

void write_device(const TDeviceLoRa& dev, pugi::xml_node list) {
  pugi::xml_node e = list.append_child(kDeviceElement);
  e.append_attribute(kDeviceAttributes[0]).set_value(dev.Enable() ? "Y" : "N");
  for (std::size_t i = 0; i < kDeviceTextCount; ++i)
    e.append_attribute(kDeviceAttributes[i + 1]).set_value(dev.text(static_cast<DeviceText>(i)).c_str());
  pugi::xml_node rules = e.append_child(kRulesElement);
  for (const RuleKind kind : {RuleKind::Uplink, RuleKind::Downlink}) {
    pugi::xml_node kindList =
        rules.append_child(kind == RuleKind::Uplink ? kUplinkElement : kDownlinkElement);
    for (const TRuleLoRa& rule : dev.rules(kind)) {
      if (rule_content(rule, kind) == RowContent::Empty) continue;  // the rules below move up
      pugi::xml_node re = kindList.append_child(kRuleElement);
      for (const RuleColumn& c : rule_columns(kind))
        re.append_attribute(c.attribute).set_value(rule_cell(rule, c).c_str());
    }
  }
}

}  // namespace

void write_lorawan_gateway(const DeviceList& devices, bool gatewayMode, pugi::xml_document& doc) {
  doc.reset();
  pugi::xml_node root = doc.append_child(kRoot);
  doc.append_child(pugi::node_comment).set_value(kVersionComment);
  pugi::xml_node list = root.append_child(kDeviceListElement);
  if (gatewayMode) {
    for (int n = 1; n <= DeviceList::size(); ++n)
      if (device_content(devices[n]) != RowContent::Empty) write_device(devices[n], list);
    return;
  }
  // End node: record 1 is the node; the other device elements go back as they were read.
  const auto& kept = devices.keptElements();
  if (device_content(devices[1]) != RowContent::Empty || kept) write_device(devices[1], list);
  if (kept)
    for (pugi::xml_node e = kept->first_child().first_child(); e; e = e.next_sibling())
      list.append_copy(e);
}

bool save_lorawan_gateway(const DeviceList& devices, bool gatewayMode, const fs::path& file,
                          std::string* error) {
  pugi::xml_document doc;
  write_lorawan_gateway(devices, gatewayMode, doc);
  return save_xml_atomic(doc, file, error);
}

// ---- Check of a project's file -----------------------------------------------------

LoRaWANFileCheck check_lorawan_file(const fs::path& projectDir, const LoRaWANParse* parsed) {
  LoRaWANFileCheck c;
  const bool gatewayMode = Is_a_Master(projectDir / "ParGen.xml");
  DeviceList devices;
  const LoRaWANLoad load = parsed ? read_lorawan_gateway(*parsed, gatewayMode, devices)
                                  : load_lorawan_gateway(projectDir / kLoRaWANFileName, gatewayMode, devices);
  if (!load.ok && !load.missing) {
    c.readable = false;
    c.error = load.error;
    return c;
  }
  c.failures = check_lorawan_rows(devices, gatewayMode, load.devices);
  for (const LoRaWANCheckFailure& f : c.failures)
    if (!f.warning) {
      c.failure = f;
      break;
    }
  return c;
}

}  // namespace tq520
