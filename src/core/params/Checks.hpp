#pragma once
// The checks the parameter dialog runs on OK, in their fixed order.
#include <optional>
#include <string_view>

#include "core/text/Message.hpp"
#include "core/params/ParGen.hpp"

namespace tq520 {

// Upper bound of the diagnostic position (and the placeholder of its message).
inline constexpr int kDiagnosticPositionMax = 1536;

// The network server the concentrator sends its frames to: the checks' messages, and
// the ranges of the ports and of the keep-alive interval (seconds).
inline constexpr int kServerAddressMessage = 3701;
inline constexpr int kServerPortUpMessage = 3702;
inline constexpr int kServerPortDownMessage = 3703;
inline constexpr int kKeepAliveMessage = 3704;
inline constexpr int kServerPortMin = 1, kServerPortMax = 65535;
inline constexpr int kKeepAliveMin = 1, kKeepAliveMax = 3600;

// A host name (letters, digits and hyphens in dot-separated labels of at most 63
// characters, no label starting or ending with a hyphen, 253 characters at most, one
// final dot allowed) or an IPv4 address in dotted decimal (four numbers 0 to 255,
// without leading zeros, which some resolvers read as octal). A text of digits and dots
// only is judged as an address. No blanks anywhere.
bool is_host_name_or_ipv4(std::string_view text);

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
