// The readers of the three project files: ParGen.xml into the parameter block and the
// LoRaWAN settings, LoRaWAN_Gateway.xml into devices and rules, ModbusTCPM_SetAccess.xml
// into the request table.
#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "core/util/TextUtil.hpp"
#include "core/util/XmlFile.hpp"
#include "core/image/ByteWriter.hpp"
#include "core/image/CompileSteps.hpp"
#include "core/image/TextConv.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/rules/Modbus.hpp"

namespace tq520::image {

namespace {

// Text content of an element: its direct text and CDATA children, joined.
std::string element_text(pugi::xml_node e) {
  std::string s;
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
  return s;
}

std::string quoted(std::string_view s) {
  std::string r = "\"";
  r.append(s);
  r += '"';
  return r;
}

// A hexadecimal text of a field of `digits` digits: 8-bit, trimmed, padded with leading
// zeros. Longer than the field is an error, unless `cut` allows keeping the first digits.
// what() names the field in the message; it is called only for one.
template <typename What>
std::vector<std::uint8_t> hex_field(std::string_view text, std::size_t digits, bool cut, const What& what) {
  // A field of exactly its digits in printable ASCII, as the editor writes every key, is
  // its own 8-bit text with nothing to trim or pad: its pairs are read as it stands.
  if (text.size() == digits &&
      std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; }))
    return Hex_Pairs(text);
  std::string t = trim(To_8Bit(text));
  if (t.size() > digits) {
    if (!cut)
      throw CompileError(what() + " " + quoted(trim_view(text)) + " has " + std::to_string(t.size()) +
                         " characters, more than the " + std::to_string(digits) +
                         " hexadecimal digits of its field");
    t.resize(digits);
  }
  return Hex_Pairs(Pad_Hex(t, digits));
}

template <std::size_t N, typename What>
void hex_written_order(std::array<std::uint8_t, N>& field, std::string_view text, bool cut,
                       const What& what) {
  const auto bytes = hex_field(text, N * 2, cut, what);
  std::copy_n(bytes.begin(), N, field.begin());
}
template <std::size_t N>
void hex_written_order(std::array<std::uint8_t, N>& field, std::string_view text, bool cut,
                       const std::string& what) {
  hex_written_order(field, text, cut, [&what] { return what; });
}

template <std::size_t N, typename What>
void hex_reversed(std::array<std::uint8_t, N>& field, std::string_view text, const What& what) {
  const auto bytes = hex_field(text, N * 2, false, what);
  for (std::size_t i = 0; i < N; ++i) field[i] = bytes[N - 1 - i];
}
template <std::size_t N>
void hex_reversed(std::array<std::uint8_t, N>& field, std::string_view text, const std::string& what) {
  hex_reversed(field, text, [&what] { return what; });
}

template <std::size_t N>
void text_field(std::array<std::uint8_t, N>& field, std::string_view utf8) {
  ByteWriter(field).put_text(0, N, To_8Bit(utf8));
}

const std::string kOtaa = "OVER-THE-AIR ACTIVATION [OTAA]";

bool yes_upper_trimmed(std::string_view v) { return is_yes(v); }

}  // namespace

// ---- Bank 1 reset values ----------------------------------------------------------

void Reset_Parameters(ParameterBlock& block) {
  block.fill(0);
  ByteWriter w(block);
  w.put_u32(bank1::kFixed0, bank1::kFixed0Value);
  w.put_u32(bank1::kFixed4, bank1::kFixed4Value);
  w.put_u32(bank1::kFixed8, bank1::kFixed8Value);
  w.put_u32(bank1::kFixed12, bank1::kFixed12Value);
  const std::uint8_t ip[4] = {192, 168, 2, 205};
  const std::uint8_t mask[4] = {255, 255, 255, 0};
  w.put_bytes(bank1::kCableIp, ip);
  w.put_bytes(bank1::kCableMask, mask);
  w.fill(bank1::kCableGateway, 4, 255);
  w.put_u16(bank1::kFixed52, bank1::kFixed52Value);
  w.put_u16(bank1::kFixed54, bank1::kFixed54Value);
  w.put_u16(bank1::kFixed56, bank1::kFixed56Value);
  w.fill(bank1::kFixed436, bank1::kFixed436Length, bank1::kFixed436Value);
}

// ---- ParGen.xml ---------------------------------------------------------------------

void Read_ParGen(const pugi::xml_document& doc, ParameterBlock& block, TLoRaWAN_ParGen& pargen,
                 TLoRaWAN_Infos& infos) {
  ByteWriter w(block);
  w.put_text(bank1::kVersionText, bank1::kVersionTextLength, bank1::kVersion);

  // The root is the document's first top-level element: a declaration or comment in
  // front of it does not hide the parameters that reach the device.
  const pugi::xml_node root = doc.document_element();
  // Elements are found by the parameter table's names. A missing element, or a number
  // that does not read, gives the table's default unless the compiler has its own.
  // The first child of each name, as root.child(name) finds it, collected in one walk:
  // every parameter is looked up, and a file may hold many elements.
  std::unordered_map<std::string_view, pugi::xml_node> children;
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
    if (*c.name()) children.try_emplace(c.name(), c);
  auto text = [&](P p) -> std::optional<std::string> {
    const auto found = children.find(field_def(p).element);
    if (found == children.end()) return std::nullopt;
    const pugi::xml_node e = found->second;
    return element_text(e);
  };
  auto text_or_default = [&](P p) { return text(p).value_or(field_def(p).defaultValue); };
  auto number = [&](P p, std::optional<std::int64_t> compilerDefault = std::nullopt) {
    const std::int64_t def = compilerDefault ? *compilerDefault
                                             : parse_int64(field_def(p).defaultValue).value_or(0);
    const auto t = text(p);
    if (!t) return def;
    return parse_int64(*t).value_or(def);
  };
  auto where = [](P p) { return std::string("ParGen.xml: ") + field_def(p).element; };
  auto is_one = [&](P p) { return text(p) == std::optional<std::string>("1"); };
  // Four octet fields in file order, from `first` on.
  auto octets = [&](std::size_t offset, P first,
                    std::optional<std::array<std::int64_t, 4>> compilerDefaults = std::nullopt) {
    for (int i = 0; i < 4; ++i) {
      const std::optional<std::int64_t> def =
          compilerDefaults ? std::optional((*compilerDefaults)[static_cast<std::size_t>(i)])
                           : std::nullopt;
      w.put_u8(offset + static_cast<std::size_t>(i), static_cast<std::uint8_t>(number(first + i, def)));
    }
  };
  auto packed = [&](std::size_t offset, P first) {
    // IP1 + IP2 * 256 + IP3 * 65536 + IP4 * 16777216, in 32-bit arithmetic.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v * 256u + static_cast<std::uint32_t>(number(first + i));
    w.put_u32(offset, v);
  };

  // Ethernet connection.
  {
    std::string name = To_8Bit(text_or_default(P::Eth_Conn_Device_Name));
    if (name.size() > bank1::kDeviceNameMaxChars) name.resize(bank1::kDeviceNameMaxChars);
    w.put_text(bank1::kDeviceName, bank1::kDeviceNameLength, name);
  }
  std::uint16_t dhcp = 0;
  if (is_one(P::Eth_Conn_DHCP_Cable)) dhcp |= bank1::kDhcpCable;
  if (is_one(P::Eth_Conn_DHCP_WiFi)) dhcp |= bank1::kDhcpWiFi;
  w.put_u16(bank1::kDhcpFlags, dhcp);
  if (is_one(P::Eth_Conn_Enable_DNS)) {
    octets(bank1::kPrimaryDns, P::Eth_Conn_Primary_DNS1);
    // A missing secondary server element reads as 8.8.4.4, unlike the dialog.
    octets(bank1::kSecondaryDns, P::Eth_Conn_Secondary_DNS1, {{8, 8, 4, 4}});
  }

  // LoRaWAN.
  {
    const auto mode = text(P::LoRaWAN_Mode);
    pargen.ModeMaster = !(mode && to_upper_ascii(*mode) == "END NODE");
  }
  {
    const auto band = text(P::LoRaWAN_RF_Band);
    pargen.RF_Band = compiled_band(band);
    infos.RF_Band = static_cast<std::uint8_t>(pargen.RF_Band);
  }
  auto network_type = [&] {
    const auto t = text(P::LoRaWAN_Network_Type);
    pargen.NetworkType = t && to_upper_ascii(trim_view(*t)) == "PUBLIC" ? "true" : "false";
  };

  if (pargen.ModeMaster) {
    infos.opzioni_funzionamento = lorawan::kModeGateway;
    pargen.Server_Add = text_or_default(P::LoRaWAN_Server_Address);
    pargen.Server_Port_Up = text_or_default(P::LoRaWAN_Server_Port_Up);
    pargen.Server_Port_Down = text_or_default(P::LoRaWAN_Server_Port_Down);
    pargen.KA_Interval = text_or_default(P::LoRaWAN_KeepAlive_Interval);
    network_type();
  } else {
    infos.opzioni_funzionamento = lorawan::kModeEndNode;
    pargen.Server_Add = kDefaultServerAddress;
    pargen.Server_Port_Up = kDefaultServerPortUp;
    pargen.Server_Port_Down = kDefaultServerPortDown;
    pargen.KA_Interval = kDefaultKeepAliveInterval;
    network_type();
    infos.Adaptive_DataRate = static_cast<std::uint8_t>(number(P::LoRaWAN_Adaptive_DataRate));
    infos.Transmission_Type =
        text(P::LoRaWAN_Transmission_Type) == std::optional<std::string>("Confirmed") ? 1 : 0;
    pargen.JoinEUI.fill(0);
    pargen.DevNAME.fill(0);
    pargen.Dev_Address.fill(0);
    pargen.NwkSKey.fill(0);
    pargen.AppSKey.fill(0);
    pargen.AppKey.fill(0);
    hex_reversed(pargen.JoinEUI, text_or_default(P::LoRaWAN_Join_EUI),
                 where(P::LoRaWAN_Join_EUI));
    const auto method = text(P::LoRaWAN_Activation_Method);
    pargen.Activation_method = method && to_upper_ascii(trim_view(*method)) == kOtaa ? 1 : 0;
    if (pargen.Activation_method == 1) {
      if (const auto t = text(P::LoRaWAN_Application_Key))
        hex_written_order(pargen.AppKey, *t, false, where(P::LoRaWAN_Application_Key));
    } else {
      if (const auto t = text(P::LoRaWAN_Device_Address))
        hex_reversed(pargen.Dev_Address, *t, where(P::LoRaWAN_Device_Address));
      if (const auto t = text(P::LoRaWAN_Network_Session_Key))
        hex_written_order(pargen.NwkSKey, *t, false, where(P::LoRaWAN_Network_Session_Key));
      if (const auto t = text(P::LoRaWAN_Application_Session_Key))
        hex_written_order(pargen.AppSKey, *t, false,
                          where(P::LoRaWAN_Application_Session_Key));
    }
    const std::string cls = to_upper_ascii(trim_view(text(P::LoRaWAN_Class).value_or("")));
    pargen.LoRaWAN_Class = cls == "B" ? 1 : cls == "C" ? 2 : 0;
  }

  infos.position_diagnostic =
      static_cast<std::uint32_t>(number(P::LoRaWAN_Diagostic_Position));
  infos.DataRate = DataRate_Code(text_or_default(P::LoRaWAN_RX2_Datarate), pargen.RF_Band, 0);
  infos.Freq_SubBand = static_cast<std::uint8_t>(number(P::LoRaWAN_Frequency_Sub_Band));

  // Modbus TCP master side of the cable port.
  octets(bank1::kCableIp, P::Modbus_TCP_Master_IP1);
  octets(bank1::kCableMask, P::Modbus_TCP_Master_SM1);
  octets(bank1::kCableGateway, P::Modbus_TCP_Master_GAT1);
  if (!is_one(P::Modbus_TCP_Master_EN_GAT)) w.fill(bank1::kCableGateway, 4, 255);
  w.put_u32(bank1::kModbusTimeout,
            static_cast<std::uint32_t>(number(P::Modbus_TCP_Master_TimeOut)));
  w.put_u32(bank1::kModbusCyclic,
            static_cast<std::uint32_t>(number(P::Modbus_TCP_Master_Cyclic)));

  // Wi-Fi.
  const auto role = static_cast<std::uint8_t>(number(P::WiFi_Type));
  w.put_u8(bank1::kWiFiRole, role);
  octets(bank1::kWiFiIp, P::WiFi_IP1);
  octets(bank1::kWiFiMask, P::WiFi_SM1);
  octets(bank1::kWiFiGateway, P::WiFi_GAT1);
  if (!is_one(P::WiFi_EN_Gateway)) w.fill(bank1::kWiFiGateway, 4, 255);
  // The second Wi-Fi address is used only by devices with two protocols on Wi-Fi.
  w.fill(bank1::kWiFiSecond, bank1::kWiFiSecondLength, 0);
  w.put_text(bank1::kWiFiSsid, bank1::kWiFiSsidLength, To_8Bit(text_or_default(P::WiFi_SSID)));
  w.put_text(bank1::kWiFiPassword, bank1::kWiFiPasswordLength,
             To_8Bit(text_or_default(P::WiFi_PWD)));

  if (role == 0) {  // access point
    w.put_u8(bank1::kApSecurity, static_cast<std::uint8_t>(number(P::WiFi_Secure_Type)));
    w.put_u8(bank1::kApDhcpEnable, static_cast<std::uint8_t>(number(P::WiFi_EN_DHCP)));
    packed(bank1::kApDhcpFirst, P::WiFi_DHCP_First_IP1);
    packed(bank1::kApDhcpMask, P::WiFi_DHCP_SM1);
    w.put_u32(bank1::kApLeaseTime, static_cast<std::uint32_t>(number(P::WiFi_Lease_Time)));
    // The file holds the number of clients minus one; a missing element reads as 9
    // (ten clients), unlike the dialog.
    w.put_u8(bank1::kApMaxClients,
             static_cast<std::uint8_t>(static_cast<std::uint8_t>(number(P::WiFi_Max_Client, 9)) + 1));
    const auto channel = static_cast<std::uint8_t>(number(P::WiFi_Channel));
    w.put_u8(bank1::kApChannel, channel);
    w.put_u8(bank1::kApAutoChannel, channel == 0 ? 1 : 0);
  }
}

// ---- LoRaWAN_Gateway.xml ------------------------------------------------------------

namespace {

// A row of the LoRaWAN file whose attributes were found in one walk, read by column: a
// device row (rule 0) or a rule row. It is named only when a message needs it: a project
// has thousands of rows and nearly all read cleanly.
template <std::size_t N>
class ColumnRow {
 public:
  ColumnRow(pugi::xml_node row, const std::array<const char*, N>& names, std::size_t device,
            RuleKind kind = RuleKind::Uplink, std::size_t rule = 0)
      : names_(names), values_(row, names), device_(device), kind_(kind), rule_(rule) {}

  std::optional<std::string_view> get(std::size_t c) const {
    return values_[c] ? std::optional<std::string_view>(values_[c]) : std::nullopt;
  }
  std::string_view get_or(std::size_t c, std::string_view def) const {
    return values_[c] ? std::string_view(values_[c]) : def;
  }
  std::string_view required(std::size_t c) const {
    if (!values_[c]) throw CompileError(where() + ": attribute " + names_[c] + " is missing");
    return values_[c];
  }
  std::int64_t integer(std::size_t c) const {
    const std::string_view v = required(c);
    const auto n = parse_int64(v);
    if (!n) throw CompileError(where() + ": " + names_[c] + " " + quoted(v) + " is not a whole number");
    return *n;
  }
  std::int64_t number_or(std::size_t c, std::int64_t def) const {
    if (!values_[c]) return def;
    const auto n = parse_int64(values_[c]);
    return n ? *n : def;
  }
  // Present but not a number gives the fallback; absent is an error.
  std::int64_t required_number_or(std::size_t c, std::int64_t def) const {
    const auto n = parse_int64(required(c));
    return n ? *n : def;
  }
  std::string where() const {
    return rule_ ? lorawan_rule_where(device_, kind_, rule_) : lorawan_device_where(device_);
  }
  // The text naming column c of this row in a message.
  std::string field(std::size_t c) const { return where() + ": " + names_[c]; }

 private:
  const std::array<const char*, N>& names_;
  AttributeValues<N> values_;
  std::size_t device_;
  RuleKind kind_;
  std::size_t rule_;
};

// Where each field of a rule of one kind stands among its columns (rule_columns, whose
// order rule_attributes and a row's values follow), found once.
class RuleFieldColumns {
 public:
  explicit RuleFieldColumns(RuleKind kind) {
    text_.fill(kNone);
    flag_.fill(kNone);
    const RuleColumns& columns = rule_columns(kind);
    for (std::size_t c = 0; c < columns.size(); ++c)
      (columns[c].isFlag ? flag_.at(static_cast<std::size_t>(columns[c].field))
                         : text_.at(static_cast<std::size_t>(columns[c].field))) = c;
  }
  std::size_t operator[](RuleText t) const { return column(text_[static_cast<std::size_t>(t)]); }
  std::size_t operator[](RuleFlag f) const { return column(flag_[static_cast<std::size_t>(f)]); }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static std::size_t column(std::size_t c) {
    if (c == kNone) throw std::logic_error("internal error: a rule field its kind does not have");
    return c;
  }
  std::array<std::size_t, kRuleTextCount> text_{};
  std::array<std::size_t, kRuleFlagCount> flag_{};
};

const RuleFieldColumns& field_columns(RuleKind kind) {
  static const RuleFieldColumns up(RuleKind::Uplink), down(RuleKind::Downlink);
  return kind == RuleKind::Uplink ? up : down;
}

// The column of a device attribute in kDeviceAttributes.
constexpr std::size_t device_column(DeviceText t) { return static_cast<std::size_t>(t) + 1; }

template <typename F>
void for_each_element(pugi::xml_node parent, F&& f) {
  std::size_t index = 0;
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) f(c, ++index);
}

}  // namespace

void Read_LoRaWAN_Gateway(const pugi::xml_document& doc, const TLoRaWAN_ParGen& pargen,
                          TLoRaWAN_Infos& infos) {
  // The editor's walk of the file; what is taken and how it converts is the compiler's.
  Read_LoRaWAN_Gateway(parse_lorawan_gateway(doc), pargen, infos);
}

void Read_LoRaWAN_Gateway(const LoRaWANParse& parse, const TLoRaWAN_ParGen& pargen,
                          TLoRaWAN_Infos& infos) {
  if (!parse.ok()) throw CompileError(parse.error);
  using DT = DeviceText;
  constexpr RuleKind kUp = RuleKind::Uplink;
  constexpr RuleKind kDown = RuleKind::Downlink;

  const RuleFieldColumns& up = field_columns(kUp);
  const RuleFieldColumns& down = field_columns(kDown);
  // Room for every device and rule the file holds, taken or not.
  std::size_t ruleElements = 0;
  for (const LoRaWANDeviceNodes& nodes : parse.devices)
    ruleElements += nodes.uplinkRules.size() + nodes.downlinkRules.size();
  infos.Devices_List.reserve(infos.Devices_List.size() + parse.devices.size());
  infos.Rules_List.reserve(infos.Rules_List.size() + ruleElements);
  std::size_t devIndex = 0;
  for (const LoRaWANDeviceNodes& nodes : parse.devices) {
    const pugi::xml_node dev = nodes.element;
    ++devIndex;
    TLoRaWAN_Device d;
    if (pargen.ModeMaster) {
      const ColumnRow r(dev, kDeviceAttributes, devIndex);
      if (r.get_or(0, "") != "Y") continue;  // not taken, nor its rules
      if (r.get(device_column(DT::ClassLoRa)) == std::optional<std::string_view>("C")) d.options += 2;
      auto field = [&r](DT t) { return [&r, t] { return r.field(device_column(t)); }; };
      hex_reversed(d.DevEUI, r.required(device_column(DT::DeviceEUI)), field(DT::DeviceEUI));
      hex_reversed(d.JoinEUI, r.required(device_column(DT::JoinEUI)), field(DT::JoinEUI));
      text_field(d.DevNAME, r.required(device_column(DT::DeviceName)));
      const bool otaa =
          to_upper_ascii(trim_view(r.required(device_column(DT::ActMethod)))) == kOtaa;
      if (otaa) d.options |= lorawan::kDevOptionOtaa;
      // A key the activation method does not use is never checked by the editor nor read
      // by the device: it is cut to its field instead of rejected.
      hex_written_order(d.NwkSKey, r.required(device_column(DT::NetSessKey)), otaa, field(DT::NetSessKey));
      hex_written_order(d.AppSKey, r.required(device_column(DT::AppSessKey)), otaa, field(DT::AppSessKey));
      hex_written_order(d.AppKey, r.required(device_column(DT::AppKey)), !otaa, field(DT::AppKey));
      hex_reversed(d.DevADDR, r.required(device_column(DT::DevAdd)), field(DT::DevAdd));
      d.timeout = static_cast<std::uint32_t>(r.number_or(device_column(DT::DiagTimeOut), 0));
      // An absent or unknown name is not in the table and gives the header's RX2 code.
      d.DL_settings = DataRate_Code(r.get_or(device_column(DT::RX2Datarate), ""), pargen.RF_Band,
                                    infos.DataRate);
    } else {
      // An end node is one device whose identity comes from the parameter file.
      d.options = pargen.LoRaWAN_Class;
      d.JoinEUI = pargen.JoinEUI;
      d.NwkSKey = pargen.NwkSKey;
      d.AppSKey = pargen.AppSKey;
      d.AppKey = pargen.AppKey;
      d.DevADDR = pargen.Dev_Address;
      if (pargen.Activation_method == 1) d.options |= lorawan::kDevOptionOtaa;
    }
    d.options |= lorawan::kDevOptionAlways;

    if (!nodes.rules) throw CompileError(lorawan_device_where(devIndex) + ": LoRaWAN_Rules is missing");
    if (!nodes.uplink) throw CompileError(lorawan_device_where(devIndex) + ": LoRaWAN_UpLink_Rules is missing");
    if (!nodes.downlink)
      throw CompileError(lorawan_device_where(devIndex) + ": LoRaWAN_DownLink_Rules is missing");

    const auto deviceNumber = static_cast<std::uint16_t>(infos.Num_Devices);
    infos.Devices_List.push_back(d);

    std::size_t ruleIndex = 0;
    for (const pugi::xml_node rule : nodes.uplinkRules) {
      const ColumnRow r(rule, rule_attributes(kUp), devIndex, kUp, ++ruleIndex);
      if (!yes_upper_trimmed(r.required(up[RuleFlag::Enable]))) continue;
      TLoRaWAN_Rule& u = infos.Rules_List.emplace_back();
      u.num_device = deviceNumber;
      u.port = static_cast<std::uint16_t>(r.required_number_or(up[RuleText::Port], 65535));
      u.start_test = static_cast<std::uint16_t>(r.number_or(up[RuleText::StartTest], 65535));
      u.len_test = static_cast<std::uint16_t>(r.number_or(up[RuleText::LenTest], 65535));
      const std::string_view value = r.get_or(up[RuleText::ValueTest], "");
      if (yes_upper_trimmed(r.get_or(up[RuleFlag::HexTest], ""))) {
        std::string hex = trim(To_8Bit(value));
        if (hex.size() % 2 != 0) hex.insert(hex.begin(), '0');
        u.data_test = Hex_Pairs(hex);
      } else {
        const std::string bytes = To_8Bit(value);
        u.data_test.assign(bytes.begin(), bytes.end());
      }
      u.byte_offset_frame = static_cast<std::uint16_t>(r.integer(up[RuleText::StartBit]));
      u.num_bytes = static_cast<std::uint16_t>(r.integer(up[RuleText::NumBits]));
      u.byte_offset_memory = static_cast<std::uint16_t>(r.integer(up[RuleText::PosBit]));
      ++infos.Num_Rules;
    }

    ruleIndex = 0;
    for (const pugi::xml_node rule : nodes.downlinkRules) {
      const ColumnRow r(rule, rule_attributes(kDown), devIndex, kDown, ++ruleIndex);
      if (!yes_upper_trimmed(r.required(down[RuleFlag::Enable]))) continue;
      TLoRaWAN_Rule& dl = infos.Rules_List.emplace_back();
      dl.num_device = deviceNumber;
      dl.options = lorawan::kRuleDownlink;
      dl.port = static_cast<std::uint16_t>(r.integer(down[RuleText::Port]));
      dl.byte_offset_frame = static_cast<std::uint16_t>(r.integer(down[RuleText::StartBit]));
      dl.num_bytes = static_cast<std::uint16_t>(r.integer(down[RuleText::NumBits]));
      if (yes_upper_trimmed(r.required(down[RuleFlag::OnChange]))) dl.options |= lorawan::kRuleOnChange;
      if (yes_upper_trimmed(r.required(down[RuleFlag::OnCMD]))) dl.options |= lorawan::kRuleOnCommand;
      if (yes_upper_trimmed(r.required(down[RuleFlag::OnTimer]))) dl.options |= lorawan::kRuleOnTimer;
      dl.time_poll = static_cast<std::uint32_t>(r.required_number_or(down[RuleText::Time], 0));
      dl.byte_offset_memory = static_cast<std::uint16_t>(r.integer(down[RuleText::PosBit]));
      ++infos.Num_Rules;
    }

    ++infos.Num_Devices;
  }
}

void Compute_LoRaWAN_Addresses(TLoRaWAN_Infos& infos, std::uint32_t base) {
  const std::uint64_t devices = infos.Num_Devices, rules = infos.Num_Rules;
  std::uint64_t a = base + lorawan::kHeaderSize;
  infos.Address_DevList = static_cast<std::uint32_t>(a);
  a += lorawan::kDeviceSize * devices;
  infos.Address_RuleList = static_cast<std::uint32_t>(a);
  a += lorawan::kRuleSize * rules;
  for (TLoRaWAN_Rule& r : infos.Rules_List) {
    r.data_test_add = static_cast<std::uint32_t>(a);
    a += r.data_test.size();
  }
  infos.Address_ConfFile = static_cast<std::uint32_t>(a);
}

// ---- ModbusTCPM_SetAccess.xml -------------------------------------------------------

namespace {

const char* kModbusFile = "ModbusTCPM_SetAccess.xml";

// A request row, its attributes found in one walk and read by column (the table's
// column numbers, from 1). It is named only when a message needs it.
template <std::size_t N>
class RequestRow {
 public:
  RequestRow(pugi::xml_node row, const std::array<const char*, N>& names, const char* list, std::size_t index)
      : names_(names), values_(row, names), list_(list), index_(index) {}

  // A row without Enable is taken, as are those whose Enable is "Y" (blanks and case aside).
  bool taken() const {
    const char* en = values_[0];
    return !en || is_yes(en);
  }
  std::optional<std::string_view> get(int column) const {
    const char* v = values_[static_cast<std::size_t>(column - 1)];
    return v ? std::optional<std::string_view>(v) : std::nullopt;
  }
  std::string_view required(int column) const {
    const auto v = get(column);
    if (!v) throw CompileError(where() + ": attribute " + name(column) + " is missing");
    return *v;
  }
  std::int64_t integer(int column) const {
    const std::string_view v = required(column);
    const auto n = parse_int64(v);
    if (!n) throw CompileError(where() + ": " + name(column) + " " + quoted(v) + " is not a whole number");
    return *n;
  }
  std::int64_t number_or(int column, std::int64_t def) const {
    const auto v = get(column);
    if (!v) return def;
    const auto n = parse_int64(*v);
    return n ? *n : def;
  }
  std::string where() const {
    return std::string(kModbusFile) + ": " + list_ + " row " + std::to_string(index_);
  }
  int index() const { return static_cast<int>(index_); }

 private:
  const char* name(int column) const { return names_[static_cast<std::size_t>(column - 1)]; }
  const std::array<const char*, N>& names_;
  AttributeValues<N> values_;
  const char* list_;
  std::size_t index_;
};

// Four dot-separated numbers from 0 to 255, first octet in the most significant byte.
template <std::size_t N>
std::uint32_t ip_address(const RequestRow<N>& r, int column) {
  const std::string_view text = r.required(column);
  std::uint32_t value = 0;
  std::size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = part < 3 ? text.find('.', start) : text.size();
    const bool ok_dot = dot != std::string_view::npos;
    const auto n = ok_dot ? parse_int64(text.substr(start, dot - start)) : std::nullopt;
    if (!n || *n < 0 || *n > 255 ||
        (part == 3 && text.substr(start).find('.') != std::string_view::npos))
      throw CompileError(r.where() + ": IP_Address " + quoted(text) +
                         " is not four dot-separated numbers from 0 to 255");
    value = (value << 8) | static_cast<std::uint32_t>(*n);
    start = dot + 1;
  }
  return value;
}

// What both tables hold in the same columns, read in the same order: the slave's address,
// port and ID and the number of points.
static_assert(int{modbus_read::IP_Address} == int{modbus_write::IP_Address} &&
              int{modbus_read::Port} == int{modbus_write::Port} &&
              int{modbus_read::Slave_ID} == int{modbus_write::Slave_ID} &&
              int{modbus_read::NPoint} == int{modbus_write::NPoint});
template <std::size_t N>
ModbusRequestRecord slave_fields(const RequestRow<N>& r) {
  ModbusRequestRecord m;
  m.ip_address = ip_address(r, modbus_read::IP_Address);
  m.port = static_cast<std::uint16_t>(r.number_or(modbus_read::Port, 502));
  m.slave_id = static_cast<std::uint8_t>(r.integer(modbus_read::Slave_ID));
  m.points = static_cast<std::uint16_t>(r.integer(modbus_read::NPoint));
  return m;
}

}  // namespace

std::vector<ModbusRequestRecord> Read_Modbus_Requests(const pugi::xml_document& doc,
                                                      std::vector<ModbusRequestSource>* sources) {
  // The editor's walk of the file; which rows are taken and how they convert is the
  // compiler's.
  const ModbusParse parse = parse_modbus_set_access(doc);
  if (!parse.ok()) throw CompileError(parse.error);

  std::vector<RequestRow<modbus_read::kColumns>> reads;
  std::vector<RequestRow<modbus_write::kColumns>> writes;
  reads.reserve(parse.reads.size());
  writes.reserve(parse.writes.size());
  std::size_t taken = 0;
  for (pugi::xml_node row : parse.reads)
    taken += reads.emplace_back(row, kModbusReadAttributes, "Modbus_Read", reads.size() + 1).taken();
  for (pugi::xml_node row : parse.writes)
    taken += writes.emplace_back(row, kModbusWriteAttributes, "Modbus_Write", writes.size() + 1).taken();
  if (taken > kModbusMaxRequests)
    throw CompileError(std::string(kModbusFile) + " holds " + std::to_string(taken) +
                       " enabled Modbus requests, more than the limit of " +
                       std::to_string(kModbusMaxRequests));

  std::vector<ModbusRequestRecord> table;
  table.reserve(taken);

  {
    using namespace modbus_read;
    for (const auto& r : reads) {
      if (!r.taken()) continue;
      ModbusRequestRecord m = slave_fields(r);
      const std::string type = to_upper_ascii(r.get(Type).value_or(""));
      m.function = type == "COIL STATUS"        ? 1
                   : type == "INPUT STATUS"     ? 2
                   : type == "HOLDING REGISTER" ? 3
                   : type == "INPUT REGISTER"   ? 4
                                                : 0;
      m.byte_count = modbus::byte_count(m.function, m.points);
      m.address = static_cast<std::uint16_t>(r.integer(Address));
      m.poll_time = static_cast<std::uint32_t>(r.integer(PollTime));
      m.max_error = static_cast<std::uint32_t>(r.integer(MaxError));
      m.position = static_cast<std::uint16_t>(r.number_or(Position, 0));
      m.bit = static_cast<std::uint16_t>(r.number_or(Bit, 0));
      m.flags = 0;
      if (r.get(Swap) == std::optional<std::string_view>("Y")) m.flags |= modbus::kFlagSwapBytes;
      if (to_upper_ascii(r.get(SwapWord).value_or("")) == "Y") m.flags |= modbus::kFlagSwapWords;
      m.topic = static_cast<std::uint16_t>(r.number_or(Topic, 0));
      table.push_back(m);
      if (sources) sources->push_back({false, r.index(), std::string(r.get(Mnemonic).value_or(""))});
    }
  }

  {
    using namespace modbus_write;
    for (const auto& r : writes) {
      if (!r.taken()) continue;
      ModbusRequestRecord m = slave_fields(r);
      const std::string type = to_upper_ascii(r.get(Type).value_or(""));
      if (type == "COIL STATUS") m.function = m.points == 1 ? 5 : 15;
      else if (type == "HOLDING REGISTER") m.function = m.points == 1 ? 6 : 16;
      m.byte_count = modbus::byte_count(m.function, m.points);
      m.address = static_cast<std::uint16_t>(r.integer(Address));
      m.poll_time = static_cast<std::uint32_t>(r.number_or(PollTime, 0));
      m.max_error = static_cast<std::uint32_t>(r.number_or(MaxError, 0));
      m.position = static_cast<std::uint16_t>(r.integer(Position));
      m.bit = static_cast<std::uint16_t>(r.number_or(Bit, 0));
      m.flags = 0;
      auto yes = [&](int column) { return to_upper_ascii(r.get(column).value_or("")) == "Y"; };
      if (yes(Swap)) m.flags |= modbus::kFlagSwapBytes;
      if (yes(SwapWord)) m.flags |= modbus::kFlagSwapWords;
      if (yes(OnChange)) m.flags |= modbus::kFlagOnChange;
      if (yes(OnCMD)) m.flags |= modbus::kFlagOnCommand;
      table.push_back(m);
      if (sources) sources->push_back({true, r.index(), std::string(r.get(Mnemonic).value_or(""))});
    }
  }
  return table;
}

}  // namespace tq520::image
