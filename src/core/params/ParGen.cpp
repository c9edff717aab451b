#include "core/params/ParGen.hpp"

#include <system_error>

#include "core/util/TextUtil.hpp"
#include "core/util/XmlFile.hpp"
#include "core/params/Region.hpp"

namespace tq520 {

namespace fs = std::filesystem;

namespace {

const std::array<FieldDef, kParGenCount> kDefs{{
#define TQ520_PARGEN_FIELD(name, enc, def) FieldDef{#name, Encoding::enc, def},
    TQ520_PARGEN_FIELDS(TQ520_PARGEN_FIELD)
#undef TQ520_PARGEN_FIELD
}};

constexpr const char* kVersionComment = "SW_VERSION = 1.000";

// Reads one element into its field; a missing element keeps the field as it is.
void read_field(ParGen& v, P p, const pugi::xml_node& root) {
  const FieldDef& field = field_def(p);
  const pugi::xml_node el = root.child(field.element);
  if (!el) return;
  const std::string text = el.text().get();
  if (kept_as_read(p)) {
    v[p] = text;
    return;
  }
  switch (field.encoding) {
    case Encoding::Index: {
      // Not a number counts as 0 (the channel as 1); a position outside the list
      // falls back to the default so the list always has a selection.
      const int fallback = p == P::WiFi_Channel ? 1 : 0;
      const int n = parse_int32(text).value_or(fallback);
      v[p] = (n >= 0 && n < index_list_size(p)) ? std::to_string(n) : field.defaultValue;
      break;
    }
    case Encoding::Item: {
      const auto items = item_list(p, v[P::LoRaWAN_RF_Band]);
      const int i = find_item(items, text);
      v[p] = i >= 0 ? items[static_cast<std::size_t>(i)] : std::string();
      break;
    }
    case Encoding::Flag: v.setFlag(p, text == "1"); break;
    case Encoding::NFlag: v.setFlag(p, parse_int32(text) == 1); break;
    case Encoding::Text: v[p] = text; break;
    case Encoding::Hex: v[p] = to_upper_ascii(text); break;
    case Encoding::Mode: v[p] = text; break;
  }
}

}  // namespace

const std::array<FieldDef, kParGenCount>& field_defs() { return kDefs; }
const FieldDef& field_def(P p) { return kDefs[static_cast<std::size_t>(p)]; }

static_assert(static_cast<int>(P::WiFi_Channel) + 1 == kParGenCount);

ParGen::ParGen() {
  for (std::size_t i = 0; i < kDefs.size(); ++i) values[i] = kDefs[i].defaultValue;
  Change_LoRaWAN_DataRate(*this);
}

bool kept_as_read(P p) {
  switch (p) {
    case P::LoRaWAN_Mode:
    case P::LoRaWAN_Adaptive_DataRate:
    case P::LoRaWAN_DataRate:
    case P::LoRaWAN_Transmission_Type:
    case P::LoRaWAN_Join_EUI:
    case P::LoRaWAN_Activation_Method:
    case P::LoRaWAN_Device_Address:
    case P::LoRaWAN_Network_Session_Key:
    case P::LoRaWAN_Application_Session_Key:
    case P::LoRaWAN_Application_Key:
    case P::LoRaWAN_Class:
      return true;
    default:
      return p >= P::WiFi_IP2_IP1 && p <= P::WiFi_IP2_GAT4;
  }
}

int ParGen::index(P p) const { return parse_int32((*this)[p]).value_or(-1); }

ParGen read_par_gen(const pugi::xml_node& root) {
  ParGen v;
  // The band first: its lists decide what the stored data rate and RX2 can match.
  read_field(v, P::LoRaWAN_RF_Band, root);
  Change_LoRaWAN_DataRate(v);
  for (int i = 0; i < kParGenCount; ++i) {
    const P p = static_cast<P>(i);
    if (p == P::LoRaWAN_RF_Band) continue;
    read_field(v, p, root);
  }
  return v;
}

void write_par_gen(const ParGen& v, pugi::xml_document& doc) {
  doc.reset();
  pugi::xml_node root = doc.append_child("Par_Gen");
  doc.append_child(pugi::node_comment).set_value(kVersionComment);
  for (int i = 0; i < kParGenCount; ++i) {
    const P p = static_cast<P>(i);
    root.append_child(field_def(p).element).text().set(v[p].c_str());
  }
}

ParGenLoad load_par_gen(const fs::path& file) {
  ParGenLoad r;
  pugi::xml_document doc;
  // An element holding only blanks keeps them as its text (a password of blanks is
  // a password), as the image compiler reads it.
  const XmlLoadResult lr = load_xml_file(doc, file, kXmlParseOptions | pugi::parse_ws_pcdata_single);
  if (lr.missing) {
    r.missing = true;
    return r;
  }
  if (!lr.ok) {
    r.error = lr.error;
    return r;
  }
  const pugi::xml_node root = first_node(doc);
  r.values = read_par_gen(root);
  r.rootNotFirst = root.type() != pugi::node_element;
  r.ok = true;
  return r;
}

bool save_par_gen(const ParGen& v, const fs::path& file, std::string* error) {
  pugi::xml_document doc;
  write_par_gen(v, doc);
  return save_xml_atomic(doc, file, error);
}

}  // namespace tq520
