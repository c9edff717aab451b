#pragma once
// The checks the parameter dialog runs on OK, in their fixed order.
#include <optional>

#include "core/text/Message.hpp"
#include "core/params/ParGen.hpp"

namespace tq520 {

// Upper bound of the diagnostic position (and the placeholder of its message).
inline constexpr int kDiagnosticPositionMax = 1536;

// Runs every check in order and answers the first failure, or nothing when all pass.
std::optional<Message> Controllo_Dati(const ParGen& v);

}  // namespace tq520

#include <filesystem>
#include <string>

namespace tq520 {

// A ParGen.xml loaded as the dialog loads it when shown (a missing file gives the
// defaults), then checked as the dialog checks it on OK.
struct ParGenFileCheck {
  bool readable = true;          // false: the file exists but cannot be read or parsed
  std::string error;             // why it cannot be read
  std::optional<Message> failure;  // the first check that fails
};
ParGenFileCheck check_par_gen_file(const std::filesystem::path& file);

}  // namespace tq520
