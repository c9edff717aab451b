#pragma once
// The frame tester: captured LoRaWAN frames through the keys and the uplink rules of a
// configuration's devices. For each frame it finds the device (by Device EUI for a
// join-request, by the join-request before it for a join-accept, by address for data),
// checks the MIC with that device's key, decrypts the payload, and for data up walks the
// device's uplink rules in order, saying why each applies or not and what each writes
// into the data memory. The rules are read by the field meanings of the rule tables; the
// device's timing and the order in which it applies its rules are not simulated.
#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <map>
#include <utility>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/frames/Frame.hpp"
#include "core/rules/DataMemory.hpp"
#include "core/frames/FrameInput.hpp"
#include "core/rules/LoRaWAN.hpp"

namespace tq520::frames {

inline constexpr int kMemorySize = kDataMemoryBytes;

// An uplink or downlink rule as the tester reads it.
struct TesterRule {
  int row = 0;  // 1-based, as the table numbers it
  std::string mnemonic;
  bool enabled = false;
  bool passesCheck = false;  // a rule that fails its own check is never applied
  int port = -1;
  bool hasTest = false;
  int startTest = 0, lenTest = 0;
  Bytes expected;  // the bytes the test compares, as the compiler stores them
  int startByte = 0, numBytes = 0, position = 0;
};

// One device the compiler takes, with the keys the tester can use.
struct TesterDevice {
  int row = 0;
  std::string deviceEUI;  // as typed
  std::string name, mnemonic;
  bool otaa = false;
  std::optional<std::uint64_t> devEUI, joinEUI;
  std::optional<std::uint32_t> devAddr;  // ABP only
  std::optional<Key> appKey, nwkSKey, appSKey;
  std::vector<TesterRule> uplink, downlink;
};

// The devices of a configuration as the compiler takes them (gateway mode: the enabled
// device elements), indexed by address and by Device EUI.
class TesterProject {
 public:
  TesterProject() = default;
  // From loaded records; fileDevices as the loader reports it.
  TesterProject(const DeviceList& devices, int fileDevices);
  const std::vector<TesterDevice>& devices() const { return devices_; }
  const TesterDevice* byRow(int row) const;
  // Indices into devices() of the ABP devices with this address, in row order.
  std::vector<int> byAddress(std::uint32_t addr) const;
  std::vector<int> byDevEUI(std::uint64_t eui) const;

 private:
  std::vector<TesterDevice> devices_;
  std::unordered_multimap<std::uint32_t, int> byAddr_;
  std::unordered_multimap<std::uint64_t, int> byEUI_;
};

// A project folder read as the compiler reads it: error names what cannot be read, and
// a configuration in end-node mode (the node's keys are its parameters, not a device's)
// is refused with endNode set.
struct LoadedTesterProject {
  std::string error;
  bool endNode = false;
  TesterProject project;
};
LoadedTesterProject load_tester_project(const std::filesystem::path& projectDir);

// The device's data memory as far as the run knows it.
struct Memory {
  std::array<std::uint8_t, kMemorySize> bytes{};
  std::bitset<kMemorySize> known;
};
// A memory file: hexadecimal digits, two a byte from position 0, blanks and line breaks
// between them allowed; at most 1536 bytes. Nothing when the text is not such digits.
std::optional<Memory> parse_memory_text(std::string_view text);

enum class Verdict {
  MicOk,
  MicFailed,        // a device was found, every candidate's key fails
  NoDevice,         // no device has the frame's Device EUI or address
  NoJoinRequest,    // a join-accept with no join-request before it whose key opens it
  NotAFrame,        // the input is no frame (see fault / inputFault)
  Unsupported,      // rejoin-request or proprietary
};
const char* verdict_name(Verdict v);  // "mic-ok", "mic-failed", ...

enum class RuleReason {
  Applies, Disabled, FailsCheck, PortDiffers, NoPayload, TestShort, TestDiffers, FrameShort
};
const char* reason_name(RuleReason r);

struct RuleResult {
  int row = 0;
  RuleReason reason = RuleReason::Applies;
  bool applies() const { return reason == RuleReason::Applies; }
  int rulePort = 0;
  int framePort = 0;
  int startTest = 0;
  Bytes expected, found;  // TestDiffers
  int needed = 0, length = 0;  // TestShort / FrameShort: bytes needed, payload length
};

struct Write {
  int row = 0;  // the uplink rule
  int position = 0;
  Bytes bytes;
};

struct DownlinkResult {
  int row = 0;
  int port = 0;
  int startByte = 0;  // where the bytes stand in the payload
  int position = 0;   // where they come from in the memory
  Bytes bytes;
  bool known = false;  // every byte came from the memory file or an uplink of the run
};

struct FrameResult {
  int line = 0;
  std::string text;
  InputFault inputFault = InputFault::None;
  FrameFault fault = FrameFault::None;
  Frame frame;
  Verdict verdict = Verdict::NotAFrame;
  int device = 0;  // device row; 0 when none
  std::string deviceEUI;
  std::vector<int> tried;  // device rows whose key failed the MIC
  // Data frames.
  std::uint32_t fcnt = 0;
  Bytes payload;  // decrypted FRMPayload
  std::vector<MacCommand> fopts, portZeroCommands;
  // Join-accept: the derived session keys.
  std::optional<JoinAccept> accept;
  std::optional<SessionKeys> session;
  std::vector<RuleResult> rules;
  std::vector<Write> writes;
  std::vector<DownlinkResult> downlinks;
  bool good() const { return verdict == Verdict::MicOk; }
};

// One run over the frames of an input: join sessions and the memory carry from frame to
// frame.
class FrameRun {
 public:
  // fcntHigh: the upper 16 bits of each device's frame counters before its first frame
  // of the run; from then on they are rebuilt per device and direction.
  FrameRun(const TesterProject& project, std::uint32_t fcntHigh = 0,
           std::optional<Memory> memory = std::nullopt);
  FrameResult trace(const InputFrame& in);
  FrameResult trace(std::span<const std::uint8_t> phy);
  std::vector<FrameResult> traceAll(const std::vector<InputFrame>& input);
  const Memory& memory() const { return memory_; }

 private:
  void traceJoinRequest(FrameResult& r);
  void traceJoinAccept(FrameResult& r);
  void traceData(FrameResult& r);
  void applyUplinkRules(FrameResult& r, const TesterDevice& d);
  void listDownlinks(FrameResult& r, const TesterDevice& d) const;

  struct Session {
    std::uint32_t devAddr = 0;
    SessionKeys keys;
  };
  struct PendingJoin {
    int device = 0;  // index into the project's devices
    std::uint16_t devNonce = 0;
  };
  const TesterProject& project_;
  std::uint32_t fcntHigh_ = 0;
  Memory memory_;
  std::vector<PendingJoin> pending_;
  std::unordered_map<int, Session> sessions_;  // by device index
  // The last 32-bit frame counter with a good MIC, by device index and uplink.
  std::map<std::pair<int, bool>, std::uint32_t> lastFcnt_;
};

// What a run's exit code says: every frame matched to a device with a good MIC.
bool all_good(const std::vector<FrameResult>& results);

}  // namespace tq520::frames
