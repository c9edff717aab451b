#pragma once
// The data map: which sources write and which read every bit of the device's data
// memory (positions 0 .. 1535). Uplink rules and Modbus read requests write into it;
// downlink rules and Modbus write requests read from it. Only what the compiler takes
// counts: in gateway mode the devices that are enabled, in end-node mode every device
// element; of those the rules, and of the Modbus lists the requests, that are enabled.
// A rule or request that fails its own check has no footprint (the check reports it).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/rules/DataMemory.hpp"
#include "core/rules/LoRaWAN.hpp"
#include "core/rules/Modbus.hpp"

namespace tq520::flow {

inline constexpr std::int64_t kMemoryBits = std::int64_t{kDataMemoryBytes} * 8;

enum class SourceKind { Uplink, Downlink, ModbusRead, ModbusWrite };
// "uplink", "downlink", "modbus-read", "modbus-write".
const char* source_name(SourceKind kind);
// Uplink rules and Modbus reads write; the others read.
constexpr bool writes(SourceKind kind) {
  return kind == SourceKind::Uplink || kind == SourceKind::ModbusRead;
}

// The bits one source touches, from position 0 bit 0 (a byte range p .. q is bits
// 8p .. 8q + 7), and how the tables show the source.
struct Footprint {
  SourceKind kind = SourceKind::Uplink;
  int device = 0;          // device row (1-based); 0 for a request
  std::string deviceEUI;   // as typed; empty for a request
  int row = 0;             // the rule's or the request's row (1-based)
  std::string mnemonic;
  std::int64_t firstBit = 0;
  std::int64_t lastBit = 0;
  // Uplink rules only: what tells their frames apart.
  std::int64_t port = -1;
  bool hasTest = false;
  std::int64_t startTest = -1, lenTest = -1;
  std::string expected;  // the bytes the test expects
};

// The bits of a rule of either kind: bytes PositionBit .. PositionBit + NumberBits - 1.
// Meaningful for a rule that passes its check.
Footprint rule_footprint(const TRuleLoRa& rule, RuleKind kind);

// Whether two uplink footprints of the same device can never take the same frame: their
// Ports differ, or both test the same bytes (Start Test and Len Test) for different values.
bool frames_exclusive(const Footprint& a, const Footprint& b);
// Whether two writers that share a bit are in conflict (every pair but the exclusive
// uplink rules of one device).
bool writers_conflict(const Footprint& a, const Footprint& b);

// Footprints of loaded records, devices first (in row order, uplink then downlink rules
// of each), then the read and the write requests. fileDevices, readRows and writeRows
// are the counts the loaders report (the rows the compiler reads).
std::vector<Footprint> lorawan_footprints(const DeviceList& devices, bool gatewayMode,
                                          int fileDevices);
std::vector<Footprint> modbus_footprints(const ModbusTables& tables, int readRows, int writeRows);

// A stretch of bits touched by the same sources (indices into the footprints, in order).
struct Segment {
  std::int64_t firstBit = 0;
  std::int64_t lastBit = 0;
  std::vector<int> writers;
  std::vector<int> readers;
};

enum class FindingKind { Conflict, Unwritten, Unread, DuplicateEUI, DuplicateDevAddr };
// "conflict", "unwritten", "unread", "duplicate-eui", "duplicate-dev-addr".
const char* finding_name(FindingKind kind);

struct Finding {
  FindingKind kind = FindingKind::Conflict;
  std::int64_t firstBit = 0;  // the bits at fault (not for a duplicate EUI)
  std::int64_t lastBit = 0;
  // Conflict: the writers of the bits; unwritten: the readers; unread: the writer.
  std::vector<int> sources;
  // Duplicate EUI or Device Address: the two device rows and the value as the later
  // one holds it (in deviceEUI or devAddr).
  int device = 0, earlierDevice = 0;
  std::string deviceEUI;
  std::string devAddr;
  bool duplicate() const { return kind == FindingKind::DuplicateEUI || kind == FindingKind::DuplicateDevAddr; }
};

struct DataMap {
  std::vector<Footprint> footprints;
  std::vector<Segment> segments;  // in bit order; untouched bits have none
  std::vector<Finding> findings;  // conflicts, unwritten, unread, then duplicate EUIs
  // Conflicts and unwritten reads: what makes tq520 map exit 1.
  bool hasProblems() const;
};

// The segments and findings of the footprints; duplicate EUIs are not found here.
DataMap build_data_map(std::vector<Footprint> footprints);

// The repeated Device EUIs and Device Addresses the editor's full check warns about: in
// gateway mode, each device (enabled or not: enabling it is one click) whose Device EUI,
// or Device Address, trimmed and upper-cased, repeats an earlier device's, in device
// order (the EUI's finding first); none in end-node mode.
std::vector<Finding> duplicate_euis(const DeviceList& devices, bool gatewayMode, int fileDevices);

// The footprints of one saved file of a project folder, loaded as its editor loads it
// (a missing file holds nothing); error names a file that cannot be read. The LoRaWAN
// side takes the mode from ParGen.xml and also gives its repeated Device EUIs. An editor
// joins its own side, as it is on screen, to the other side as saved.
struct SavedFootprints {
  std::string error;
  std::vector<Footprint> footprints;
  std::vector<Finding> duplicates;
};
SavedFootprints saved_lorawan_footprints(const std::filesystem::path& projectDir);
SavedFootprints saved_modbus_footprints(const std::filesystem::path& projectDir);

// The map of LoRaWAN footprints (devices first) and Modbus footprints, with the
// repeated Device EUIs at the end of the findings.
DataMap join_data_map(std::vector<Footprint> lorawan, std::vector<Footprint> modbus,
                      std::vector<Finding> duplicates = {});

// The map of a project folder: ParGen.xml for the mode, LoRaWAN_Gateway.xml and
// ModbusTCPM_SetAccess.xml loaded as the editors load them (a missing file holds
// nothing). error names a file that cannot be read; the map is then empty.
struct ProjectMap {
  std::string error;
  DataMap map;
};
ProjectMap map_project(const std::filesystem::path& projectDir);

// What touches one byte of the memory, for the map's picture. The fill says what the
// byte is coloured by, the worst first: a conflict, a read of bits nothing writes, else
// who writes it; `read` whether anything reads it.
enum class ByteFill { Free, LoRaWAN, Modbus, Unwritten, Conflict };
struct ByteUse {
  ByteFill fill = ByteFill::Free;
  bool read = false;
  std::vector<int> sources;  // footprints touching the byte, in order
};
inline constexpr int kMemoryBytes = kDataMemoryBytes;
std::vector<ByteUse> byte_uses(const DataMap& map);

// Each source taking part in a conflict with the conflict (indices into the footprints
// and the findings); a source in several conflicts is listed once per conflict.
struct ConflictPart {
  int footprint = 0;
  int finding = 0;
};
std::vector<ConflictPart> conflict_parts(const DataMap& map);

}  // namespace tq520::flow
