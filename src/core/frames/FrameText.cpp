/*
 * Turns the frame tester's results into words, every text taken from the text table by its id.
 * verdict_text reports the first thing that went wrong: an input fault, then a frame fault, then
 * the verdict. frame_details builds one "label: value" line per field and stops early for faulty
 * input, join-requests, join-accepts and data frames whose MIC failed. mac_commands_text and
 * write_text feed it, and run_summary counts the results whose verdict is MicOk.
 */
#include "core/frames/FrameText.hpp"

#include "core/text/Message.hpp"
#include "core/flow/MapText.hpp"
#include "core/text/TextTable.hpp"

namespace tq520::frames {

namespace {

// Text table ids. mtype_text adds an MType's underlying value to kFirstMType, so the texts for the
// message types must stand at consecutive ids in the enum's order.
constexpr int kMicOk = 3402, kMicFails = 3403, kNoEUI = 3404, kNoAddress = 3405,
              kNoJoinRequest = 3406, kOddHex = 3668, kDataNotText = 3669, kTooLong = 3670, kFOptsPortZero = 3671, kNotHex = 3407, kBadJson = 3408, kTooShort = 3409,
              kMajor = 3410, kUnsupported = 3411, kBadFOpts = 3412, kJoinLength = 3413,
              kDevice = 3414;
constexpr int kApplies = 3415, kDisabled = 3416, kFailsCheck = 3417, kPortDiffers = 3418,
              kNoPort = 3419, kTestShort = 3420, kTestDiffers = 3421, kFrameShort = 3422,
              kUplinkRule = 3423, kWrites = 3424, kDownlink = 3425, kUnknownBytes = 3426;
constexpr int kType = 3427, kDeviceLabel = 3428, kDevEUI = 3429, kJoinEUI = 3430,
              kDevNonce = 3431, kAddress = 3432, kFCnt = 3433, kFPort = 3434, kFOpts = 3435,
              kPayload = 3436, kMic = 3437, kSession = 3438, kAccept = 3439, kUplinkRules = 3440,
              kDownlinkRules = 3441, kMacCommands = 3455, kSummary = 3456, kSummaryOne = 3714, kNothing = 3459,
              kFirstMType = 3461, kLineLabel = 3448;

std::string n(std::int64_t v) { return std::to_string(v); }

// One detail line: the label's text, ": ", the value, and a line break, so callers just
// concatenate lines.
std::string line(const TextTable& texts, int label, const std::string& value) {
  return texts.text(label) + ": " + value + "\n";
}

// Rows are device rows, not indices into devices(). Each one is shown by device_text and joined
// with ", ", and an empty list gives an empty string.
std::string devices_text(const TextTable& texts, const TesterProject& project,
                         const std::vector<int>& rows) {
  std::string s;
  for (std::size_t i = 0; i < rows.size(); ++i)
    s += (i ? ", " : "") + device_text(texts, project, rows[i]);
  return s;
}

// Turns a byte span of the data memory into the bit range that flow::range_text shows. For
// example, position 2 and 3 bytes give bits 16 to 39. The 64-bit arithmetic keeps the product from
// overflowing int.
std::string bytes_range(const TextTable& texts, int position, std::size_t count) {
  return flow::range_text(texts, std::int64_t{position} * 8,
                          (std::int64_t{position} + static_cast<std::int64_t>(count)) * 8 - 1);
}

}  // namespace

std::string mtype_text(const TextTable& texts, MType t) {
  return texts.text(kFirstMType + static_cast<int>(t));
}

// A row the project does not know still gets a text, with an empty EUI in place of the Device EUI.
std::string device_text(const TextTable& texts, const TesterProject& project, int row) {
  const TesterDevice* d = project.byRow(row);
  return fill_text(texts.text(kDevice), {n(row), d ? d->deviceEUI : std::string()});
}

// Input faults are checked first, because such input never reaches frame parsing. Frame faults
// come next, since a malformed frame keeps its default verdict NotAFrame. So the verdict is read
// only when both are None.
std::string verdict_text(const TextTable& texts, const TesterProject& project, const FrameResult& r) {
  switch (r.inputFault) {
    case InputFault::NotAFrame: return texts.text(kNotHex);
    case InputFault::BadJson: return texts.text(kBadJson);
    case InputFault::OddHex: return texts.text(kOddHex);
    case InputFault::DataNotText: return texts.text(kDataNotText);
    case InputFault::None: break;
  }
  switch (r.fault) {
    case FrameFault::TooShort: return texts.text(kTooShort);
    case FrameFault::Major: return texts.text(kMajor);
    case FrameFault::Unsupported: return texts.text(kUnsupported);
    case FrameFault::BadFOptsLen: return texts.text(kBadFOpts);
    case FrameFault::JoinLength: return texts.text(kJoinLength);
    case FrameFault::TooLong: return texts.text(kTooLong);
    case FrameFault::FOptsWithPortZero: return texts.text(kFOptsPortZero);
    case FrameFault::None: break;
  }
  switch (r.verdict) {
    case Verdict::MicOk: return texts.text(kMicOk);
    case Verdict::MicFailed: return fill_text(texts.text(kMicFails), {devices_text(texts, project, r.tried)});
    // A join-request is matched by its EUIs, so those are reported (8 bytes each). Any other frame
    // reaches NoDevice only through its 4-byte address.
    case Verdict::NoDevice:
      if (r.frame.mtype == MType::JoinRequest)
        return fill_text(texts.text(kNoEUI), {number_text(r.frame.devEUI, 8), number_text(r.frame.joinEUI, 8)});
      return fill_text(texts.text(kNoAddress), {number_text(r.frame.devAddr, 4)});
    case Verdict::NoJoinRequest: return texts.text(kNoJoinRequest);
    case Verdict::NotAFrame: return texts.text(kNotHex);
    case Verdict::Unsupported: return texts.text(kUnsupported);
  }
  // Reached only for a value outside the enumerators; the result is then an empty text.
  return {};
}

std::string reason_text(const TextTable& texts, const RuleResult& r) {
  switch (r.reason) {
    case RuleReason::Applies: return texts.text(kApplies);
    case RuleReason::Disabled: return texts.text(kDisabled);
    case RuleReason::FailsCheck: return texts.text(kFailsCheck);
    // Both ports are named, the rule's first, as the two fill-in values of the message.
    case RuleReason::PortDiffers: return fill_text(texts.text(kPortDiffers), {n(r.rulePort), n(r.framePort)});
    case RuleReason::NoPayload: return texts.text(kNoPort);
    case RuleReason::TestShort: return fill_text(texts.text(kTestShort), {n(r.needed), n(r.length)});
    case RuleReason::TestDiffers: {
      return fill_text(texts.text(kTestDiffers), {n(r.startTest), hex_text(r.expected), hex_text(r.found)});
    }
    case RuleReason::FrameShort: return fill_text(texts.text(kFrameShort), {n(r.needed), n(r.length)});
  }
  return {};
}

// The written bytes in hex, followed by the bit range of the data memory they land on.
std::string write_text(const TextTable& texts, const Write& w) {
  return fill_text(texts.text(kWrites), {hex_text(w.bytes), bytes_range(texts, w.position, w.bytes.size())});
}

std::string downlink_text(const TextTable& texts, const DownlinkResult& d) {
  std::string s = fill_text(texts.text(kDownlink), {n(d.row), n(d.port), hex_text(d.bytes), n(d.startByte),
                                                    bytes_range(texts, d.position, d.bytes.size())});
  // Flags a downlink whose bytes are not all known from the memory file or from an earlier uplink
  // of the run.
  if (!d.known) s += "; " + texts.text(kUnknownBytes);
  return s;
}

std::string mac_commands_text(const std::vector<MacCommand>& commands) {
  std::string s;
  for (const MacCommand& c : commands) {
    if (!s.empty()) s += ", ";
    // A command with no name is shown by its CID as "0x" and two hex digits; any arguments follow
    // in hex after a space.
    s += c.name.empty() ? "0x" + hex_text(std::span(&c.cid, 1)) : c.name;
    if (!c.args.empty()) s += " " + hex_text(c.args);
  }
  return s;
}

// Lines always come in this order: the input line (when it has one), type, device, MIC, then the
// fields of the frame's type. A faulty input or frame gets only its line and the fault text.
std::string frame_details(const TextTable& texts, const TesterProject& project, const FrameResult& r) {
  std::string s;
  if (r.line > 0) s += line(texts, kLineLabel, n(r.line));
  if (r.inputFault != InputFault::None || r.fault != FrameFault::None) {
    s += verdict_text(texts, project, r) + "\n";
    return s;
  }
  const Frame& f = r.frame;
  s += line(texts, kType, mtype_text(texts, f.mtype));
  if (r.device) s += line(texts, kDeviceLabel, device_text(texts, project, r.device));
  s += line(texts, kMic, verdict_text(texts, project, r));
  // A join-request ends after its EUIs and DevNonce; it has no payload or rules to show.
  if (f.mtype == MType::JoinRequest) {
    s += line(texts, kDevEUI, number_text(f.devEUI, 8));
    s += line(texts, kJoinEUI, number_text(f.joinEUI, 8));
    s += line(texts, kDevNonce, number_text(f.devNonce, 2));
    return s;
  }
  if (f.mtype == MType::JoinAccept) {
    if (r.accept) {
      // The AppNonce and NetID are printed in the reverse of their stored byte order; the device
      // address goes through number_text as a 4-byte number.
      s += fill_text(texts.text(kAccept), {hex_text(std::vector<std::uint8_t>(r.accept->appNonce.rbegin(), r.accept->appNonce.rend())),
                                           hex_text(std::vector<std::uint8_t>(r.accept->netID.rbegin(), r.accept->netID.rend())),
                                           number_text(r.accept->devAddr, 4)}) + "\n";
    }
    if (r.session)
      s += fill_text(texts.text(kSession), {hex_text(r.session->nwkSKey), hex_text(r.session->appSKey)}) + "\n";
    return s;
  }
  s += line(texts, kAddress, number_text(f.devAddr, 4));
  s += line(texts, kFCnt, n(r.fcnt));
  if (!f.fopts.empty()) s += line(texts, kFOpts, hex_text(f.fopts) + " (" + mac_commands_text(r.fopts) + ")");
  if (f.fport) s += line(texts, kFPort, n(*f.fport));
  // Header fields are shown for any data frame, but the decrypted payload, MAC commands and rule
  // results only when the MIC checked. Without a key that matched, they would be meaningless.
  if (r.verdict != Verdict::MicOk) return s;
  s += line(texts, kPayload, r.payload.empty() ? texts.text(kNothing) : hex_text(r.payload));
  if (!r.portZeroCommands.empty()) s += line(texts, kMacCommands, mac_commands_text(r.portZeroCommands));
  if (!r.rules.empty()) {
    s += texts.text(kUplinkRules) + ":\n";
    // Index of the next unused write. The w-th write is paired with the w-th rule that applies, so
    // writes must be listed in rule order, one per applying rule. The bound check stops pairing
    // once the list runs out.
    std::size_t w = 0;
    for (const RuleResult& rule : r.rules) {
      s += "  " + fill_text(texts.text(kUplinkRule), {n(rule.row)}) + ": " + reason_text(texts, rule);
      if (rule.applies() && w < r.writes.size()) s += "; " + write_text(texts, r.writes[w++]);
      s += "\n";
    }
  }
  if (!r.downlinks.empty()) {
    s += texts.text(kDownlinkRules) + ":\n";
    for (const DownlinkResult& d : r.downlinks) s += "  " + downlink_text(texts, d) + "\n";
  }
  return s;
}

// A frame counts as good only with verdict MicOk; faulty inputs and unmatched frames count only
// toward the total.
std::string run_summary(const TextTable& texts, const std::vector<FrameResult>& results) {
  std::size_t good = 0;
  for (const FrameResult& r : results) good += r.good() ? 1 : 0;
  return run_summary(texts, results.size(), good);
}

std::string run_summary(const TextTable& texts, std::size_t frames, std::size_t good) {
  // Exactly one frame picks the singular text; zero or several use the plural one.
  return fill_text(texts.text(frames == 1 ? kSummaryOne : kSummary),
                   {n(static_cast<std::int64_t>(frames)), n(static_cast<std::int64_t>(good))});
}

}  // namespace tq520::frames
