#include "core/frames/FrameInput.hpp"

#include <memory>
#include <optional>

#include "core/util/TextUtil.hpp"

namespace tq520::frames {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<Bytes> from_hex(std::string_view t) {
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.remove_prefix(2);
  std::string digits;
  for (char c : t) {
    if (is_blank(c)) continue;
    if (hex_value(c) < 0) return std::nullopt;
    digits.push_back(c);
  }
  if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
  Bytes out;
  for (std::size_t i = 0; i < digits.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(hex_value(digits[i]) * 16 + hex_value(digits[i + 1])));
  return out;
}

std::optional<Bytes> from_base64(std::string_view t) {
  const std::optional<std::string> bytes = base64_bytes(t);
  if (!bytes) return std::nullopt;
  return Bytes(bytes->begin(), bytes->end());
}

// The little JSON the packet forwarder writes, read into a tree: enough to walk to the
// frames' data strings. Depth is bounded so a hostile line cannot exhaust the stack.
struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  std::string text;
  std::vector<std::pair<std::string, std::unique_ptr<Json>>> members;  // objects
  std::vector<std::unique_ptr<Json>> items;                            // arrays
  const Json* member(std::string_view name) const {
    for (const auto& [k, v] : members)
      if (k == name) return v.get();
    return nullptr;
  }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view s) : s_(s) {}
  std::unique_ptr<Json> document() {
    auto v = value(0);
    skip();
    if (!v || at_ != s_.size()) return nullptr;
    return v;
  }

 private:
  void skip() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\r' || s_[at_] == '\n'))
      ++at_;
  }
  bool take(char c) {
    skip();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  static void put_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  std::optional<std::string> string() {
    if (!take('"')) return std::nullopt;
    std::string out;
    while (at_ < s_.size()) {
      const char c = s_[at_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at_ >= s_.size()) return std::nullopt;
      const char e = s_[at_++];
      switch (e) {
        case '"': case '\\': case '/': out.push_back(e); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          if (at_ + 4 > s_.size()) return std::nullopt;
          std::uint32_t cp = 0;
          for (int i = 0; i < 4; ++i) {
            const int v = hex_value(s_[at_++]);
            if (v < 0) return std::nullopt;
            cp = cp * 16 + static_cast<std::uint32_t>(v);
          }
          put_utf8(out, cp);
          break;
        }
        default: return std::nullopt;
      }
    }
    return std::nullopt;
  }
  std::unique_ptr<Json> value(int depth) {
    if (depth > 32) return nullptr;
    skip();
    if (at_ >= s_.size()) return nullptr;
    auto v = std::make_unique<Json>();
    const char c = s_[at_];
    if (c == '{') {
      ++at_;
      v->kind = Json::Object;
      if (take('}')) return v;
      do {
        auto key = string();
        if (!key || !take(':')) return nullptr;
        auto item = value(depth + 1);
        if (!item) return nullptr;
        v->members.emplace_back(std::move(*key), std::move(item));
      } while (take(','));
      return take('}') ? std::move(v) : nullptr;
    }
    if (c == '[') {
      ++at_;
      v->kind = Json::Array;
      if (take(']')) return v;
      do {
        auto item = value(depth + 1);
        if (!item) return nullptr;
        v->items.push_back(std::move(item));
      } while (take(','));
      return take(']') ? std::move(v) : nullptr;
    }
    if (c == '"') {
      auto s = string();
      if (!s) return nullptr;
      v->kind = Json::String;
      v->text = std::move(*s);
      return v;
    }
    if (word("true") || word("false")) {
      v->kind = Json::Bool;
      return v;
    }
    if (word("null")) return v;
    const std::size_t start = at_;
    while (at_ < s_.size() && (std::string_view("+-.eE").find(s_[at_]) != std::string_view::npos ||
                               (s_[at_] >= '0' && s_[at_] <= '9')))
      ++at_;
    if (at_ == start) return nullptr;
    v->kind = Json::Number;
    v->text = std::string(s_.substr(start, at_ - start));
    return v;
  }

  std::string_view s_;
  std::size_t at_ = 0;
};

void add_frame(std::vector<InputFrame>& out, int line, std::string text) {
  InputFrame f;
  f.line = line;
  auto bytes = decode_frame_text(text);
  f.text = std::move(text);
  if (bytes)
    f.bytes = std::move(*bytes);
  else
    f.fault = InputFault::NotAFrame;
  out.push_back(std::move(f));
}

void add_data_of(std::vector<InputFrame>& out, int line, const Json* packet) {
  if (!packet || packet->kind != Json::Object) return;
  const Json* data = packet->member("data");
  if (data && data->kind == Json::String) add_frame(out, line, data->text);
}

}  // namespace

std::optional<Bytes> decode_frame_text(std::string_view text) {
  const std::string_view t = trim_view(text);
  if (auto hex = from_hex(t)) return hex;
  return from_base64(t);
}

std::vector<InputFrame> read_frame_input(std::string_view input) {
  std::vector<InputFrame> out;
  int line = 0;
  std::size_t at = 0;
  while (at <= input.size()) {
    std::size_t end = input.find('\n', at);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view raw = input.substr(at, end - at);
    at = end + 1;
    ++line;
    std::string_view t = trim_view(raw);
    if (t.empty() || t.front() == '#') {
      if (end == input.size()) break;
      continue;
    }
    const std::size_t brace = t.find('{');
    if (brace == std::string_view::npos) {
      add_frame(out, line, std::string(t));
    } else {
      auto doc = JsonReader(t.substr(brace)).document();
      if (!doc || doc->kind != Json::Object) {
        InputFrame f;
        f.line = line;
        f.text = std::string(t);
        f.fault = InputFault::BadJson;
        out.push_back(std::move(f));
      } else {
        if (const Json* rxpk = doc->member("rxpk"); rxpk && rxpk->kind == Json::Array)
          for (const auto& p : rxpk->items) add_data_of(out, line, p.get());
        add_data_of(out, line, doc->member("txpk"));
      }
    }
    if (end == input.size()) break;
  }
  return out;
}

}  // namespace tq520::frames
