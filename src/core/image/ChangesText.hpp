#pragma once
// The changes of an update in words, from the text table: the summary line, the tree the
// window shows, the same tree as indented text (tq520 diff, the saved change record), and
// JSON for machines. A secret's values appear only with showSecrets.
#include <string>
#include <vector>

#include "core/image/Changes.hpp"

namespace tq520 {
class TextTable;
}

namespace tq520::image {

// Texts of the change summary and its window.
inline constexpr int kTextChangesTitle = 3800;       // "Changes since the last update"
inline constexpr int kTextNoChanges = 3801;
inline constexpr int kTextFirstUpdate = 3802;
inline constexpr int kTextChangesContinue = 3803;
inline constexpr int kTextChangesCancel = 3804;
inline constexpr int kTextChangesSave = 3805;
inline constexpr int kTextChangesFilter = 3806;
inline constexpr int kTextChangesNotSaved = 3807;    // %s: the reason
inline constexpr int kTextSentUnreadable = 3809;     // %s: the reason

// "3 devices added, 1 device removed, 12 rules changed, server_address changed", or
// "No changes since the last update."
std::string changes_summary(const TextTable& texts, const ImageChanges& changes);

struct ChangeNode {
  std::string text;
  std::vector<ChangeNode> children;
};
// Groups of parameters, then Devices (each with its changed fields and rules), then
// Modbus requests; a group without changes is left out.
std::vector<ChangeNode> changes_tree(const TextTable& texts, const ImageChanges& changes,
                                     bool showSecrets);

// The summary line, an empty line, then the tree indented by two blanks a level.
std::string changes_text(const TextTable& texts, const ImageChanges& changes, bool showSecrets);

// {"changed", "summary", "parameters", "devices", "modbus_requests"}; the summary in the
// given table's language, every other name fixed.
std::string changes_json(const TextTable& texts, const ImageChanges& changes, bool showSecrets);

}  // namespace tq520::image
