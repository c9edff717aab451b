#pragma once
// What the frame tester reads: PHYPayloads as hexadecimal digits or base64, one a line,
// or the packet forwarder's JSON (PUSH_DATA bodies, one object a line, each giving the
// frames of its rxpk[].data; a PULL_RESP body's txpk.data gives the downlink it sends).
// Text before the first '{' of a line (a log's own prefix) is passed by. Blank lines and
// lines starting with '#' hold nothing.
#include <string>
#include <string_view>
#include <vector>

#include "core/frames/Frame.hpp"

namespace tq520::frames {

enum class InputFault {
  None,
  NotAFrame,  // neither hexadecimal digits nor base64
  BadJson,    // a line with '{' that is no JSON object
};

struct InputFrame {
  int line = 0;      // 1-based line of the input
  std::string text;  // the frame as written (one rxpk's data for JSON)
  InputFault fault = InputFault::None;
  Bytes bytes;
};

std::vector<InputFrame> read_frame_input(std::string_view input);

// One frame's text: an even number of hexadecimal digits (blanks between them allowed,
// an optional 0x in front), else base64 (standard or URL alphabet, padding optional).
// Nothing when it is neither or holds no byte.
std::optional<Bytes> decode_frame_text(std::string_view text);

}  // namespace tq520::frames
