#pragma once
// The changes of an update in words, from the text table: the summary line, the tree the
// window shows, the same tree as indented text (tq520 diff, the saved change record), and
// JSON for machines. A secret's values appear only with showSecrets.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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

// The tree of the changes, addressed node by node without being built: a view asks how
// many lines a node holds and what one of them says, and the answer comes from the changes
// themselves, so a tree of many thousands of lines costs nothing until it is shown.
// Groups of parameters, then Devices (each with its changed fields and rules), then Modbus
// requests; a group without changes is left out.
//
// A node that can hold lines (the root, a group, a device, a rule, a request) is a Node
// number; a line is addressed by the node it belongs to and its row there. The texts and
// the changes must outlive the outline.
class ChangeOutline {
 public:
  using Node = std::uint64_t;
  static constexpr Node kRoot = 0;

  ChangeOutline(const TextTable& texts, const ImageChanges& changes, bool showSecrets);

  // The number of lines of node.
  std::size_t rows(Node node) const;
  // The text of line row of node (row < rows(node)).
  std::string text(Node node, std::size_t row) const;
  // The node that line row of node is, when it can hold lines; nothing for a plain line.
  std::optional<Node> child(Node node, std::size_t row) const;
  // The node that holds node, and node's row there (node is not the root).
  std::pair<Node, std::size_t> parent(Node node) const;
  // The number of lines of the whole tree, counted up to limit + 1 at most.
  std::size_t lines(std::size_t limit) const;

 private:
  enum class Section { Parameters, Devices, Requests };
  struct Top {
    Section section;
    int title;
    std::vector<std::size_t> parameters;  // the shown ones of the group
  };
  std::size_t count_lines(Node node, std::size_t limit, std::size_t counted) const;

  const TextTable& texts_;
  const ImageChanges& changes_;
  bool showSecrets_;
  std::vector<Top> top_;
  std::size_t devicesRow_ = 0, requestsRow_ = 0;
};

// The summary line, an empty line, then the tree indented by two blanks a level.
std::string changes_text(const TextTable& texts, const ImageChanges& changes, bool showSecrets);

// {"changed", "summary", "parameters", "devices", "modbus_requests"}; the summary in the
// given table's language, every other name fixed.
std::string changes_json(const TextTable& texts, const ImageChanges& changes, bool showSecrets);

}  // namespace tq520::image
