/*
 * Turns the tester's input text into raw frame bytes, one InputFrame per frame with its line
 * number and a display-safe copy of its text. read_frame_input splits a whole buffer into lines
 * and FrameLogReader does the same from a stream with a cap on line length; both pass each line to
 * read_frame_line. That function sends plain lines to decode_frame as hex or base64, and JSON
 * lines through add_data_of, which decodes each rxpk and txpk data string as base64. Faults are
 * recorded in the InputFrame instead of stopping the read, so later lines are still processed.
 */
#include "core/frames/FrameInput.hpp"

#include <istream>
#include <optional>

#include "core/util/Json.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::frames {

namespace {


std::optional<Bytes> from_hex(std::string_view t) {
  // The 0x prefix is removed only when something follows it, so "0x" alone fails on its 'x'.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.remove_prefix(2);
  std::string digits;
  for (char c : t) {
    if (is_blank(c)) continue;
    if (hex_digit_value(c) < 0) return std::nullopt;
    digits.push_back(c);
  }
  // Empty or odd counts are rejected here; decode_frame reports the odd case separately before
  // calling this.
  if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
  Bytes out;
  for (std::size_t i = 0; i < digits.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(hex_digit_value(digits[i]) * 16 + hex_digit_value(digits[i + 1])));
  return out;
}

std::optional<Bytes> from_base64(std::string_view t) {
  const std::optional<std::string> bytes = base64_bytes(t);
  if (!bytes) return std::nullopt;
  return Bytes(bytes->begin(), bytes->end());
}

// The fault and bytes come from decode_frame; the text is always kept so a failing frame can still
// be shown.
void add_frame(std::vector<InputFrame>& out, int line, std::string_view text, bool forwarder) {
  InputFrame f;
  f.line = line;
  f.fault = decode_frame(text, forwarder, f.bytes);
  f.text = shown_text(text);
  out.push_back(std::move(f));
}

void add_data_of(std::vector<InputFrame>& out, int line, const JsonValue* packet) {
  // A missing or non-object packet adds nothing.
  if (!packet || !packet->isObject()) return;
  const JsonValue* data = packet->find("data");
  if (!data) return;  // a packet without data (a status or an empty slot) holds no frame
  if (data->kind == JsonValue::Kind::String) {
    add_frame(out, line, data->text, true);
    return;
  }
  // A data field of another JSON kind still produces an entry, with empty text, so the line's
  // fault is reported.
  InputFrame f;
  f.line = line;
  f.fault = InputFault::DataNotText;
  out.push_back(std::move(f));
}

}  // namespace

InputFault decode_frame(std::string_view text, bool forwarder, Bytes& out) {
  out.clear();
  const std::string_view t = trim_view(text);
  // Forwarder data skips the hex check because base64 text like "ABCD" is also valid hexadecimal.
  if (!forwarder) {
    std::string_view digits = t;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
    // Hex only when every non-blank character after an optional 0x is a hex digit; a single other
    // character sends the text to base64.
    bool hex = !digits.empty();
    std::size_t count = 0;
    for (char c : digits) {
      if (is_blank(c)) continue;
      if (hex_digit_value(c) < 0) {
        hex = false;
        break;
      }
      ++count;
    }
    // An odd digit count is reported as OddHex instead of trying base64.
    if (hex && count % 2 != 0) return InputFault::OddHex;
    if (hex) {
      if (auto bytes = from_hex(digits)) out = std::move(*bytes);
      // from_hex fails only on no digits, which leaves out empty and gives NotAFrame.
      return out.empty() ? InputFault::NotAFrame : InputFault::None;
    }
  }
  auto bytes = from_base64(t);
  // A text that decodes to zero bytes counts as no frame.
  if (!bytes || bytes->empty()) return InputFault::NotAFrame;
  out = std::move(*bytes);
  return InputFault::None;
}

std::optional<Bytes> decode_frame_text(std::string_view text) {
  Bytes bytes;
  // Typed text is never treated as forwarder data, so hexadecimal is tried first.
  if (decode_frame(text, false, bytes) != InputFault::None) return std::nullopt;
  return bytes;
}

std::string shown_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto escape = [&](unsigned char b) { out += "\\x" + hex_number(b, 2); };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      // C0 controls and DEL are escaped; printable ASCII is copied.
      if (b < 0x20 || b == 0x7F) escape(b);
      else out += static_cast<char>(b);
      ++i;
      continue;
    }
    // A whole UTF-8 sequence stands as it is, but for the C1 controls (U+0080..U+009F),
    // which some terminals obey too.
    const std::size_t n = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    // Lead bytes 0xC0, 0xC1 and above 0xF4 cannot start a valid sequence and are escaped.
    bool whole = n != 0 && i + n <= text.size() && b >= 0xC2 && b <= 0xF4;
    for (std::size_t k = 1; whole && k < n; ++k)
      whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (whole && n == 3) {
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      // A three-byte sequence may neither encode a value below U+0800 nor a UTF-16 surrogate.
      whole = !(b == 0xE0 && b1 < 0xA0) && !(b == 0xED && b1 >= 0xA0);  // overlong, surrogate
    }
    if (whole && n == 4) {
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      // Rejects four-byte overlongs below U+10000 and values above U+10FFFF.
      whole = !(b == 0xF0 && b1 < 0x90) && !(b == 0xF4 && b1 >= 0x90);
    }
    // C2 80..C2 9F are U+0080..U+009F; e.g. C2 85 becomes \xC2 for the lead byte, then \x85 for
    // the lone continuation byte on the next pass.
    if (whole && n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) whole = false;  // C1
    if (!whole) {
      escape(b);
      ++i;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

void read_frame_line(std::string_view raw, int line, std::vector<InputFrame>& out) {
  const std::string_view t = trim_view(raw);
  // Blank lines and '#' comments add nothing, not even a faulted entry.
  if (t.empty() || t.front() == '#') return;
  const std::size_t brace = t.find('{');
  // Without '{', the whole trimmed line is one frame.
  if (brace == std::string_view::npos) {
    add_frame(out, line, t, false);
    return;
  }
  const JsonStream doc = parse_json_stream(t.substr(brace));
  // The part from '{' must be exactly one JSON object; anything else becomes a single BadJson
  // entry for the line.
  if (!doc.ok() || doc.values.size() != 1 || !doc.values.front().isObject()) {
    InputFrame f;
    f.line = line;
    f.text = shown_text(t);
    f.fault = InputFault::BadJson;
    out.push_back(std::move(f));
    return;
  }
  const JsonValue& o = doc.values.front();
  // Every rxpk entry is read in order, then txpk, so one line can yield several frames sharing its
  // line number.
  if (const JsonValue* rxpk = o.find("rxpk"); rxpk && rxpk->isArray())
    for (const JsonValue& p : rxpk->items) add_data_of(out, line, &p);
  add_data_of(out, line, o.find("txpk"));
}

bool looks_like_text(std::string_view head) {
  // Only the first kLogTextProbe bytes are scanned; a NUL after that goes unnoticed.
  return head.substr(0, kLogTextProbe).find('\0') == std::string_view::npos;
}

bool FrameLogReader::next(std::vector<InputFrame>& out) {
  // The buffer is reused between calls, so the view passed on below is only valid until the next
  // call.
  buffer_.clear();
  bool tooLong = false, any = false;
  std::streambuf* sb = in_.rdbuf();
  for (;;) {
    // A stream without a buffer behaves like an empty one.
    const int c = sb ? sb->sbumpc() : std::char_traits<char>::eof();
    if (c == std::char_traits<char>::eof()) break;
    // Set on any byte, so a last line with no trailing newline is still returned, and an empty
    // stream returns false straight away.
    any = true;
    // Counts every byte consumed, including the newline and bytes past the cap.
    ++bytes_;
    if (c == '\n') break;
    // Bytes past kMaxLogLine are read through and dropped, which bounds memory per line.
    if (buffer_.size() < kMaxLogLine) buffer_.push_back(static_cast<char>(c));
    else tooLong = true;
  }
  if (!any) return false;
  ++line_;
  std::string_view text = buffer_;
  // A byte-order mark is skipped only on the first line.
  if (line_ == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (tooLong) {
    InputFrame f;
    f.line = line_;
    // An over-long line yields one NotAFrame entry showing its first 64 bytes.
    f.text = shown_text(text.substr(0, 64)) + "...";
    f.fault = InputFault::NotAFrame;
    out.push_back(std::move(f));
    return true;
  }
  read_frame_line(text, line_, out);
  return true;
}

std::vector<InputFrame> read_frame_input(std::string_view input) {
  std::vector<InputFrame> out;
  if (input.starts_with("\xEF\xBB\xBF")) input.remove_prefix(3);
  int line = 0;
  std::size_t at = 0;
  // Uses <= so empty input and a trailing newline both produce one last empty line, which
  // read_frame_line ignores as blank.
  while (at <= input.size()) {
    std::size_t end = input.find('\n', at);
    if (end == std::string_view::npos) end = input.size();
    read_frame_line(input.substr(at, end - at), ++line, out);
    // Stops after the line that reaches the end; otherwise continues past the newline.
    if (end == input.size()) break;
    at = end + 1;
  }
  return out;
}

}  // namespace tq520::frames
