#pragma once
// The checks the parameter dialog runs on OK, in their fixed order.
#include <optional>

#include "core/app/Message.hpp"
#include "core/params/ParGen.hpp"

namespace tq520 {

// Upper bound of the diagnostic position (and the placeholder of its message).
inline constexpr int kDiagnosticPositionMax = 1536;

// Runs every check in order and answers the first failure, or nothing when all pass.
std::optional<Message> Controllo_Dati(const ParGen& v);

}  // namespace tq520
