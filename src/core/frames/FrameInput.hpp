#pragma once
// What the frame tester reads: PHYPayloads as hexadecimal digits or base64, one a line,
// or the packet forwarder's JSON (PUSH_DATA bodies, one object a line, each giving the
// frames of its rxpk[].data; a PULL_RESP body's txpk.data gives the downlink it sends).
// Text before the first '{' of a line (a log's own prefix) is passed by. Blank lines and
// lines starting with '#' hold nothing.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "core/frames/Frame.hpp"

namespace tq520::frames {

enum class InputFault {
  None,
  NotAFrame,    // neither hexadecimal digits nor base64
  BadJson,      // a line with '{' that is no JSON object
  OddHex,       // hexadecimal digits, but an odd number of them
  DataNotText,  // a forwarder packet whose data is no string
};

struct InputFrame {
  int line = 0;      // 1-based line of the input
  std::string text;  // the frame as written (one rxpk's data for JSON), as shown_text shows it
  InputFault fault = InputFault::None;
  Bytes bytes;
};

// The frames of a whole input (a UTF-8 byte-order mark at its start is passed over).
std::vector<InputFrame> read_frame_input(std::string_view input);
// The frames of one line of the input (line: its 1-based number), added to out; for
// reading a log a line at a time.
void read_frame_line(std::string_view text, int line, std::vector<InputFrame>& out);

// A log read a line at a time from a stream, in memory bounded by the longest line
// kept (kMaxLogLine bytes: a longer line is read through and is no frame).
inline constexpr std::size_t kMaxLogLine = 1 << 20;
// A log is text: one with a NUL byte in its first kLogTextProbe bytes is not.
inline constexpr std::size_t kLogTextProbe = 4096;
bool looks_like_text(std::string_view head);

class FrameLogReader {
 public:
  explicit FrameLogReader(std::istream& in) : in_(in) {}
  // Adds the frames of the next line to out (none for a blank or comment line); false
  // at the end of the stream.
  bool next(std::vector<InputFrame>& out);
  std::uint64_t bytesRead() const { return bytes_; }
  int line() const { return line_; }

 private:
  std::istream& in_;
  std::string buffer_;
  std::uint64_t bytes_ = 0;
  int line_ = 0;
};

// One frame's text into out: hexadecimal when it is an even number of hexadecimal digits
// (blanks between them allowed, an optional 0x in front; an odd number is OddHex), else
// base64 (standard or URL alphabet, padding optional). The forwarder's data is always
// base64 (forwarder). NotAFrame when it is neither or holds no byte.
InputFault decode_frame(std::string_view text, bool forwarder, Bytes& out);
// The same for a typed frame; nothing when it is no frame.
std::optional<Bytes> decode_frame_text(std::string_view text);

// A text of the input as it may be shown on a terminal or written into JSON: control
// characters (C0, DEL and C1) and bytes that are no UTF-8 as \xNN, the rest as it stands.
std::string shown_text(std::string_view text);

}  // namespace tq520::frames
