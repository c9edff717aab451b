/*
 * Replays captured LoRaWAN frames against a project's device table and reports, per frame, which
 * device it belongs to, whether its MIC holds and what the device's rules would do with it.
 * TesterProject is built once from the loaded device list: it keeps enabled devices with their
 * parsed keys and rules, plus indexes by DevAddr and DevEUI. FrameRun then traces frames in input
 * order and holds the state that links them: pending join-requests, sessions from accepted joins,
 * the last frame counter per device and direction, and a Memory that uplink rules write into and
 * downlink rules read from. The order of frames therefore changes the results.
 */
#include "core/frames/FrameTester.hpp"

#include <algorithm>

#include "core/image/TextConv.hpp"
#include "core/rules/ListEnd.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::frames {

namespace fs = std::filesystem;

namespace {

// Returns -1 for any text parse_int32 rejects, so unparsed fields show as -1.
int num(std::string_view s) {
  const auto v = parse_int32(s);
  return v ? *v : -1;
}

// The bytes a test compares, as the compiler stores them: the hexadecimal digits in
// pairs (a leading 0 when their count is odd), or the text's 8-bit characters.
Bytes expected_bytes(const TRuleLoRa& rule) {
  // "ABC" is padded to "0ABC" and compared as bytes 0x0A 0xBC.
  if (rule.HexTest()) {
    std::string digits(trim_view(rule.ValueTest()));
    if (digits.size() % 2 != 0) digits.insert(digits.begin(), '0');
    return image::Hex_Pairs(digits);
  }
  const std::string eight = image::To_8Bit(rule.ValueTest());
  return Bytes(eight.begin(), eight.end());
}

TesterRule read_rule(const TRuleLoRa& rule, RuleKind kind, int device, int row) {
  TesterRule r;
  r.row = row;
  r.mnemonic = rule.Mnemonic();
  r.enabled = rule.Enable();
  // Uplink and downlink rules are validated by different checks; any reported problem makes the
  // rule fail.
  const bool fails = kind == RuleKind::Uplink ? check_uplink_rule(rule, device, row).has_value()
                                              : check_downlink_rule(rule, device, row).has_value();
  // A rule is usable only when its row's content is Keyed and the check found nothing.
  r.passesCheck = rule_content(rule, kind) == RowContent::Keyed && !fails;
  r.port = num(rule.Port());
  r.startByte = num(rule.StartBit());
  r.numBytes = num(rule.NumBits());
  r.position = num(rule.PosBit());
  // Only uplink rules with a non-blank StartTest carry a byte test; the others apply on port and
  // length alone.
  if (kind == RuleKind::Uplink && !trim_view(rule.StartTest()).empty()) {
    r.hasTest = true;
    r.startTest = num(rule.StartTest());
    r.lenTest = num(rule.LenTest());
    r.expected = expected_bytes(rule);
  }
  return r;
}

Bytes slice(const Bytes& b, int from, int count) {
  // Callers must keep from and from + count within b; applyUplinkRules checks the lengths first.
  return Bytes(b.begin() + from, b.begin() + from + count);
}

}  // namespace

// ---- The project ----------------------------------------------------------------------

TesterProject::TesterProject(const DeviceList& devices, int fileDevices) {
  // Rows are 1-based and limited both by the count read from the file and by the list's capacity.
  const int last = std::min(fileDevices, DeviceList::size());
  for (int row = 1; row <= last; ++row) {
    const TDeviceLoRa& dev = devices[row];
    // Disabled devices are skipped, so indexes into devices_ and table rows differ; results report
    // the row.
    if (!dev.Enable()) continue;
    TesterDevice d;
    d.row = row;
    d.deviceEUI = dev.DeviceEUI();
    d.name = dev.DeviceName();
    d.mnemonic = dev.Mnemonic();
    d.otaa = is_otaa(dev.ActMethod());
    d.devEUI = number_from_text(dev.DeviceEUI(), 8);
    d.joinEUI = number_from_text(dev.JoinEUI(), 8);
    // OTAA devices get their address and session keys only from a traced join, ABP devices from
    // the table.
    if (d.otaa) {
      d.appKey = key_from_text(dev.AppKey());
    } else {
      if (auto a = number_from_text(dev.DevAdd(), 4)) d.devAddr = static_cast<std::uint32_t>(*a);
      d.nwkSKey = key_from_text(dev.NetSessKey());
      d.appSKey = key_from_text(dev.AppSessKey());
    }
    const auto& up = dev.UpLinkRules();
    for (std::size_t i = 0; i < up.size(); ++i)
      d.uplink.push_back(read_rule(up[i], RuleKind::Uplink, row, static_cast<int>(i) + 1));
    const auto& down = dev.DownLinkRules();
    for (std::size_t i = 0; i < down.size(); ++i)
      d.downlink.push_back(read_rule(down[i], RuleKind::Downlink, row, static_cast<int>(i) + 1));
    const int index = static_cast<int>(devices_.size());
    // An unparsable key or address stays empty, and a device without DevAddr or DevEUI is left out
    // of that index.
    if (d.devAddr) byAddr_.emplace(*d.devAddr, index);
    if (d.devEUI) byEUI_.emplace(*d.devEUI, index);
    devices_.push_back(std::move(d));
  }
}

const TesterDevice* TesterProject::byRow(int row) const {
  for (const TesterDevice& d : devices_)
    if (d.row == row) return &d;
  return nullptr;
}

std::vector<int> TesterProject::byAddress(std::uint32_t addr) const {
  std::vector<int> out;
  // Indexes are returned sorted so candidates are tried in table order.
  auto [a, b] = byAddr_.equal_range(addr);
  for (; a != b; ++a) out.push_back(a->second);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<int> TesterProject::byDevEUI(std::uint64_t eui) const {
  std::vector<int> out;
  auto [a, b] = byEUI_.equal_range(eui);
  for (; a != b; ++a) out.push_back(a->second);
  std::sort(out.begin(), out.end());
  return out;
}

LoadedTesterProject load_tester_project(const fs::path& projectDir) {
  LoadedTesterProject result;
  // A project that is not a master is reported as an end node with no device table loaded.
  if (!Is_a_Master(projectDir / "ParGen.xml")) {
    result.endNode = true;
    return result;
  }
  DeviceList devices;
  const LoRaWANLoad lora = load_lorawan_gateway(projectDir / kLoRaWANFileName, true, devices);
  // A missing LoRaWAN file is not an error; the project is then built from whatever the load left
  // in devices.
  if (!lora.ok && !lora.missing) {
    result.error = lora.error;
    return result;
  }
  result.project = TesterProject(devices, lora.devices);
  return result;
}

std::optional<Memory> parse_memory_text(std::string_view text) {
  Memory m;
  int n = 0, half = -1;
  // Blanks are allowed anywhere, even between the two digits of a byte, so "A B" gives 0xAB.
  for (char c : text) {
    if (is_blank(c)) continue;
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (v < 0) return std::nullopt;
    if (half < 0) {
      half = v;
      continue;
    }
    // More bytes than kMemorySize reject the whole text.
    if (n >= kMemorySize) return std::nullopt;
    m.bytes[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(half * 16 + v);
    // Bytes given here count as known, so downlinks reading them are reported as known.
    m.known.set(static_cast<std::size_t>(n));
    ++n;
    half = -1;
  }
  // A trailing half byte rejects the text.
  if (half >= 0) return std::nullopt;
  return m;
}

const char* verdict_name(Verdict v) {
  switch (v) {
    case Verdict::MicOk: return "mic-ok";
    case Verdict::MicFailed: return "mic-failed";
    case Verdict::NoDevice: return "no-device";
    case Verdict::NoJoinRequest: return "no-join-request";
    case Verdict::NotAFrame: return "not-a-frame";
    case Verdict::Unsupported: return "unsupported";
  }
  return "";
}

const char* reason_name(RuleReason r) {
  switch (r) {
    case RuleReason::Applies: return "applies";
    case RuleReason::Disabled: return "disabled";
    case RuleReason::FailsCheck: return "fails-check";
    case RuleReason::PortDiffers: return "port-differs";
    case RuleReason::NoPayload: return "no-payload";
    case RuleReason::TestShort: return "test-short";
    case RuleReason::TestDiffers: return "test-differs";
    case RuleReason::FrameShort: return "frame-short";
  }
  return "";
}

bool all_good(const std::vector<FrameResult>& results) {
  return std::all_of(results.begin(), results.end(), [](const FrameResult& r) { return r.good(); });
}

// ---- The run ------------------------------------------------------------------------

FrameRun::FrameRun(const TesterProject& project, std::uint32_t fcntHigh, std::optional<Memory> memory)
    : project_(project), fcntHigh_(fcntHigh & 0xFFFF) {
  // Without a memory text, the run starts from the default Memory.
  if (memory) memory_ = *memory;
}

std::vector<FrameResult> FrameRun::traceAll(const std::vector<InputFrame>& input) {
  std::vector<FrameResult> out;
  out.reserve(input.size());
  // Frames are traced in order because joins and counters carry state from one frame to the next.
  for (const InputFrame& in : input) out.push_back(trace(in));
  return out;
}

FrameResult FrameRun::trace(std::span<const std::uint8_t> phy) {
  InputFrame in;
  in.bytes.assign(phy.begin(), phy.end());
  in.text = hex_text(phy);
  return trace(in);
}

FrameResult FrameRun::trace(const InputFrame& in) {
  FrameResult r;
  r.line = in.line;
  r.text = in.text;
  r.inputFault = in.fault;
  // A frame that could not be decoded from text is not parsed at all.
  if (in.fault != InputFault::None) return r;
  r.frame = parse_frame(in.bytes);
  r.fault = r.frame.fault;
  if (r.fault == FrameFault::Unsupported) {
    r.verdict = Verdict::Unsupported;
    return r;
  }
  // Other parse faults return with only the fault set.
  if (r.fault != FrameFault::None) return r;
  switch (r.frame.mtype) {
    case MType::JoinRequest: traceJoinRequest(r); break;
    case MType::JoinAccept: traceJoinAccept(r); break;
    default: traceData(r); break;
  }
  return r;
}

void FrameRun::traceJoinRequest(FrameResult& r) {
  const Frame& f = r.frame;
  const auto& devices = project_.devices();
  bool any = false;
  // Devices with this DevEUI in table order; a device with a JoinEUI must also match it, one
  // without JoinEUI matches any.
  for (int i : project_.byDevEUI(f.devEUI)) {
    const TesterDevice& d = devices[static_cast<std::size_t>(i)];
    // A JoinEUI mismatch neither counts as a match nor lands in tried.
    if (d.joinEUI && *d.joinEUI != f.joinEUI) continue;
    any = true;
    // The first device whose AppKey reproduces the MIC wins; devices without an AppKey are
    // recorded as tried.
    if (d.appKey && join_request_mic(*d.appKey, f) == f.mic) {
      r.verdict = Verdict::MicOk;
      r.device = d.row;
      r.deviceEUI = d.deviceEUI;
      // A new request of the device replaces its earlier one.
      std::erase_if(pending_, [&](const PendingJoin& p) { return p.device == i; });
      // The DevNonce is kept so a later accept can derive the session keys.
      pending_.push_back({i, f.devNonce});
      return;
    }
    r.tried.push_back(d.row);
  }
  // MicFailed means some device matched the EUIs but no key fit; NoDevice means none matched.
  r.verdict = any ? Verdict::MicFailed : Verdict::NoDevice;
}

void FrameRun::traceJoinAccept(FrameResult& r) {
  const auto& devices = project_.devices();
  if (pending_.empty()) {
    r.verdict = Verdict::NoJoinRequest;
    return;
  }
  // The latest request first: an accept answers the request just before it.
  for (auto p = pending_.rbegin(); p != pending_.rend(); ++p) {
    const TesterDevice& d = devices[static_cast<std::size_t>(p->device)];
    // Devices with no AppKey are skipped without being listed as tried.
    if (!d.appKey) continue;
    JoinAccept ja = open_join_accept(*d.appKey, r.frame);
    if (!ja.micOk) {
      r.tried.push_back(d.row);
      continue;
    }
    r.verdict = Verdict::MicOk;
    r.device = d.row;
    r.deviceEUI = d.deviceEUI;
    r.frame.devAddr = ja.devAddr;
    const SessionKeys keys = derive_session_keys(*d.appKey, ja, p->devNonce);
    r.accept = ja;
    r.session = keys;
    // The session replaces any earlier one of this device, so its data frames are checked under
    // the new address and keys.
    sessions_[p->device] = {ja.devAddr, keys};
    // Counters reset to 0 rather than to the run's upper half, so frames after the join start a
    // new count.
    lastFcnt_[{p->device, true}] = 0;  // a new session counts from 0 both ways
    lastFcnt_[{p->device, false}] = 0;
    // Converting the reverse iterator with std::next(p).base() yields a forward iterator to the
    // same pending entry, which is removed once answered.
    pending_.erase(std::next(p).base());
    return;
  }
  r.verdict = Verdict::MicFailed;
}

void FrameRun::traceData(FrameResult& r) {
  const Frame& f = r.frame;
  const auto& devices = project_.devices();
  const bool uplink = is_uplink(f.mtype);
  // The 32-bit counter a network server rebuilds for the device and direction: the
  // upper half of the last counter seen, one more when the frame's 16 bits went back
  // below it; before any frame, the run's upper half (a join starts again from 0).
  const auto counter_for = [&](int index) {
    const auto last = lastFcnt_.find({index, uplink});
    // First frame for this device and direction: with fcntHigh_ 3 and FCnt 0x0010 the counter is
    // 0x00030010.
    if (last == lastFcnt_.end()) return (fcntHigh_ << 16) | f.fcnt16;
    std::uint32_t high = last->second >> 16;
    // A wrap is assumed when the 16 bits fall below the last ones: last 0x0001FFF0 and FCnt 0x0005
    // give 0x00020005.
    if (f.fcnt16 < (last->second & 0xFFFF)) ++high;
    return (high << 16) | f.fcnt16;
  };
  // A frame that matches no device still reports a counter built from the run's upper half.
  r.fcnt = (fcntHigh_ << 16) | f.fcnt16;

  struct Candidate {
    int index;
    const Key* nwk;
    const Key* app;
  };
  std::vector<Candidate> candidates;
  // Table keys come first for devices with this address, even when a key is missing, so they are
  // listed as tried.
  for (int i : project_.byAddress(f.devAddr)) {
    const TesterDevice& d = devices[static_cast<std::size_t>(i)];
    candidates.push_back({i, d.nwkSKey ? &*d.nwkSKey : nullptr, d.appSKey ? &*d.appSKey : nullptr});
  }
  // Sessions from joins in this run are added; a device can then appear twice, once with its table
  // keys and once with its session keys.
  for (const auto& [i, s] : sessions_)
    if (s.devAddr == f.devAddr) candidates.push_back({i, &s.keys.nwkSKey, &s.keys.appSKey});
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.index < b.index; });
  if (candidates.empty()) {
    r.verdict = Verdict::NoDevice;
    return;
  }
  // Each candidate uses its own counter history; the first whose NwkSKey reproduces the MIC wins.
  for (const Candidate& c : candidates) {
    const TesterDevice& d = devices[static_cast<std::size_t>(c.index)];
    const std::uint32_t fcnt = counter_for(c.index);
    if (!c.nwk || data_mic(*c.nwk, f, fcnt) != f.mic) {
      r.tried.push_back(d.row);
      continue;
    }
    r.fcnt = fcnt;
    // Only a matching frame updates the counter, so failed frames do not move later
    // reconstructions.
    lastFcnt_[{c.index, uplink}] = fcnt;
    r.verdict = Verdict::MicOk;
    // Devices tried before the match are dropped from the report.
    r.tried.clear();
    r.device = d.row;
    r.deviceEUI = d.deviceEUI;
    r.fopts = mac_commands(f.fopts, uplink);
    if (f.fport) {
      // Port 0 payloads are encrypted with the network key, other ports with the application key;
      // with no key the payload stays empty.
      const Key* key = *f.fport == 0 ? c.nwk : c.app;
      if (key) r.payload = crypt_payload(*key, uplink, f.devAddr, r.fcnt, f.frmPayload);
      // On port 0 the decrypted payload is itself a list of MAC commands.
      if (*f.fport == 0) r.portZeroCommands = mac_commands(r.payload, uplink);
    }
    // Uplink rules may write memory; downlinks are listed after them so they see this frame's
    // writes.
    if (uplink) applyUplinkRules(r, d);
    listDownlinks(r, d);
    return;
  }
  r.verdict = Verdict::MicFailed;
}

void FrameRun::applyUplinkRules(FrameResult& r, const TesterDevice& d) {
  const int length = static_cast<int>(r.payload.size());
  const int framePort = r.frame.fport.value_or(-1);
  r.rules.reserve(d.uplink.size());
  // Every uplink rule yields one result; the first failing condition in the chain below decides
  // its reason.
  for (const TesterRule& rule : d.uplink) {
    RuleResult res;
    res.row = rule.row;
    res.rulePort = rule.port;
    res.framePort = framePort;
    res.length = length;
    if (!rule.enabled) {
      res.reason = RuleReason::Disabled;
    } else if (!rule.passesCheck) {
      res.reason = RuleReason::FailsCheck;
    } else if (!r.frame.fport) {
      res.reason = RuleReason::NoPayload;
    } else if (rule.port != framePort) {
      res.reason = RuleReason::PortDiffers;
    } else if (rule.hasTest && std::int64_t{rule.startTest} + rule.lenTest > length) {
      res.reason = RuleReason::TestShort;
      res.needed = rule.startTest + rule.lenTest;
    } else if (rule.hasTest && slice(r.payload, rule.startTest, rule.lenTest) != rule.expected) {
      res.reason = RuleReason::TestDiffers;
      res.startTest = rule.startTest;
      res.expected = rule.expected;
      res.found = slice(r.payload, rule.startTest, rule.lenTest);
    } else if (std::int64_t{rule.startByte} + rule.numBytes > length) {
      res.reason = RuleReason::FrameShort;
      res.needed = rule.startByte + rule.numBytes;
    } else {
      Write w;
      w.row = rule.row;
      w.position = rule.position;
      w.bytes = slice(r.payload, rule.startByte, rule.numBytes);
      // The bytes land in memory and are marked known, so later rules of this frame and later
      // frames see them.
      std::copy(w.bytes.begin(), w.bytes.end(), memory_.bytes.begin() + rule.position);
      for (int k = 0; k < rule.numBytes; ++k) memory_.known.set(static_cast<std::size_t>(rule.position + k));
      r.writes.push_back(std::move(w));
    }
    r.rules.push_back(std::move(res));
  }
}

void FrameRun::listDownlinks(FrameResult& r, const TesterDevice& d) const {
  r.downlinks.reserve(d.downlink.size());
  for (const TesterRule& rule : d.downlink) {
    // Downlink rules that are disabled or fail their check are left out entirely rather than given
    // a reason.
    if (!rule.enabled || !rule.passesCheck) continue;
    DownlinkResult dl;
    dl.row = rule.row;
    dl.port = rule.port;
    dl.startByte = rule.startByte;
    dl.position = rule.position;
    // The value is whatever memory holds now, from the memory text or an earlier uplink write.
    dl.bytes.assign(memory_.bytes.begin() + rule.position,
                    memory_.bytes.begin() + rule.position + rule.numBytes);
    dl.known = true;
    // Known only when every byte has been set; a rule of zero bytes counts as known.
    for (int k = 0; k < rule.numBytes; ++k)
      dl.known = dl.known && memory_.known.test(static_cast<std::size_t>(rule.position + k));
    r.downlinks.push_back(std::move(dl));
  }
}

}  // namespace tq520::frames
