#pragma once
// The device's data memory: the bytes uplink rules and Modbus reads write into and
// downlink rules and Modbus writes take from. Its one size for the checks, the map, the
// compiler's readers and the frame tester.
namespace tq520 {

inline constexpr int kDataMemoryBytes = 1536;

}  // namespace tq520
