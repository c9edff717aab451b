#pragma once
// Decoding of compiled images back into readable form. Any byte sequence is accepted:
// whatever does not fit the layout (a short file, an address outside the file, counts
// that do not add up, a wrong checksum) is reported as a problem, never trusted.
#include <cstdint>
#include <string>
#include <vector>

#include "core/image/Report.hpp"

namespace tq520::image {

struct Inspection {
  Report report;                      // "bank1", "bank2", "problems"
  std::vector<std::string> problems;  // empty for a sound pair of images
  bool ok() const { return problems.empty(); }
};

// Records of bank 2, by index, that need only what identifies them in the report: a
// comparison that knows them to be the same on its other side asks for no more. They are
// checked as fully as any other record; their report holds only, for a request,
// "function_code", "function", "slave_ip_address", "slave_id" and "address"; for a device
// "dev_eui" and "name"; for a rule "direction" and "device".
struct BriefRecords {
  std::vector<bool> requests, devices, rules;
};

// Either bank may be absent (nullptr); the request count of bank 1 is used to decode
// bank 2 when bank 1 is there.
Inspection Inspect_Banks(const std::vector<std::uint8_t>* bank1,
                         const std::vector<std::uint8_t>* bank2, const BriefRecords* brief = nullptr);

}  // namespace tq520::image
