/*
 * Reads a stream of JSON values with a single-pass recursive reader, and looks values up by name
 * or dotted path. run() first checks that the whole text is UTF-8 and then reads values one after
 * another. value() hands each value to object, array, string, literal or number by its first
 * character. These share the position, the line counter, the closed_ flag of next() and the fault
 * stored by fail(). The first failure returns false up through run(), which reports it with the
 * current line.
 */
#include "core/util/Json.hpp"

#include <algorithm>
#include <cstdint>

#include "core/util/TextUtil.hpp"

namespace tq520 {

// Scans members in order, so a repeated name yields its first value; arrays and scalars have no
// members and give nullptr.
const JsonValue* JsonValue::find(std::string_view name) const {
  for (const JsonMember& m : members)
    if (m.first == name) return &m.second;
  return nullptr;
}

// Looks up each dot-separated part in turn: "a.b" finds a, then b inside it. A missing part ends
// the loop with nullptr, and a name that holds a dot cannot be reached.
const JsonValue* JsonValue::path(std::string_view dotted) const {
  const JsonValue* v = this;
  while (v) {
    const std::size_t dot = dotted.find('.');
    v = v->find(dotted.substr(0, dot));
    if (dot == std::string_view::npos) return v;
    dotted.remove_prefix(dot + 1);
  }
  return nullptr;
}

namespace {

// Depth counts from 0 at the top value, so 64 nested empty arrays are accepted and a 65th fails as
// TooDeep.
constexpr int kMaxDepth = 64;

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  JsonStream run() {
    JsonStream out;
    // Reading starts after a byte-order mark, but the UTF-8 check below still covers the whole
    // text, where those three bytes are valid.
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    std::size_t bad = 0;
    if (!is_utf8(s_, &bad)) {
      // Lines before the bad byte.
      out.fault = JsonFault::NotUtf8;
      out.faultLine = 1 + static_cast<int>(std::count(s_.begin(), s_.begin() + static_cast<long>(bad), '\n'));
      return out;
    }
    // Blanks between and after values are allowed; an empty or all-blank text gives no values and
    // no fault.
    for (skip(); pos_ < s_.size(); skip()) {
      JsonValue v;
      if (!value(v, 0)) {
        out.fault = fault_;
        out.faultLine = line_;
        return out;
      }
      out.values.push_back(std::move(v));
    }
    return out;
  }

 private:
  bool fail(JsonFault f) {
    fault_ = f;
    return false;
  }
  // Lines are counted only here; strings cannot hold a raw newline because string() fails on
  // control bytes, so line_ stays exact.
  void skip() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '\n') ++line_;
      else if (c != ' ' && c != '\t' && c != '\r') return;
      ++pos_;
    }
  }
  bool literal(std::string_view word) {
    // The fault is UnexpectedEnd when the text stops inside a correct prefix, such as "tr" at the
    // end, and BadCharacter otherwise, such as "trux".
    if (s_.substr(pos_, word.size()) != word) return fail(pos_ + word.size() > s_.size() &&
                                                                  word.starts_with(s_.substr(pos_))
                                                              ? JsonFault::UnexpectedEnd
                                                              : JsonFault::BadCharacter);
    pos_ += word.size();
    return true;
  }

  bool value(JsonValue& v, int depth) {
    if (depth >= kMaxDepth) return fail(JsonFault::TooDeep);
    skip();
    if (pos_ >= s_.size()) return fail(JsonFault::UnexpectedEnd);
    v.line = line_;
    const char c = s_[pos_];
    switch (c) {
      case '{': return object(v, depth);
      case '[': return array(v, depth);
      case '"':
        v.kind = JsonValue::Kind::String;
        return string(v.text);
      case 't':
        v.kind = JsonValue::Kind::Bool;
        v.boolean = true;
        return literal("true");
      case 'f':
        v.kind = JsonValue::Kind::Bool;
        return literal("false");
      case 'n': return literal("null");
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return number(v);
        return fail(JsonFault::BadCharacter);
    }
  }

  bool object(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::Object;
    ++pos_;
    skip();
    // The empty object is handled here, because the loop below demands a quoted name and would
    // reject "{}".
    if (pos_ < s_.size() && s_[pos_] == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      skip();
      if (pos_ >= s_.size()) return fail(JsonFault::UnexpectedEnd);
      // A trailing comma, as in {"a":1,}, reaches here with '}' and fails as BadCharacter.
      if (s_[pos_] != '"') return fail(JsonFault::BadCharacter);
      std::string name;
      if (!string(name)) return false;
      skip();
      if (pos_ >= s_.size()) return fail(JsonFault::UnexpectedEnd);
      if (s_[pos_] != ':') return fail(JsonFault::BadCharacter);
      ++pos_;
      JsonValue member;
      if (!value(member, depth + 1)) return false;
      v.members.push_back({std::move(name), std::move(member)});
      // closed_ must be read right after next(), because the value() calls for later members
      // overwrite it.
      if (!next('}')) return false;
      if (closed_) return true;
    }
  }

  bool array(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::Array;
    ++pos_;
    skip();
    if (pos_ < s_.size() && s_[pos_] == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      JsonValue item;
      // As in objects, a trailing comma fails: value() meets ']' and reports BadCharacter.
      if (!value(item, depth + 1)) return false;
      v.items.push_back(std::move(item));
      if (!next(']')) return false;
      if (closed_) return true;
    }
  }

  // After a member or an item: a comma (closed_ false) or the closing bracket.
  bool next(char close) {
    skip();
    if (pos_ >= s_.size()) return fail(JsonFault::UnexpectedEnd);
    const char c = s_[pos_++];
    if (c == ',') {
      closed_ = false;
      return true;
    }
    if (c == close) {
      closed_ = true;
      return true;
    }
    return fail(JsonFault::BadCharacter);
  }


  bool hex4(std::uint32_t& u) {
    // Four characters must remain, so a text that ends in the middle of an escape is UnexpectedEnd
    // rather than BadString.
    if (pos_ + 4 > s_.size()) return fail(JsonFault::UnexpectedEnd);
    u = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = hex_digit_value(s_[pos_++]);
      if (d < 0) return fail(JsonFault::BadString);
      u = u * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
  }

  // Encodes a code point of at most 0x10FFFF, the largest a surrogate pair can form; for example,
  // 0xE9 takes the second branch and becomes the bytes 0xC3 0xA9.
  static void put_utf8(std::string& out, std::uint32_t u) {
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (u >> 18));
      out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }

  bool string(std::string& out) {
    ++pos_;  // the opening quote
    for (;;) {
      if (pos_ >= s_.size()) return fail(JsonFault::UnexpectedEnd);
      const char c = s_[pos_++];
      if (c == '"') return true;
      // Control bytes, raw newlines included, must be escaped inside a string.
      if (static_cast<unsigned char>(c) < 0x20) return fail(JsonFault::BadString);
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) return fail(JsonFault::UnexpectedEnd);
      const char e = s_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t u = 0;
          if (!hex4(u)) return false;
          if (u >= 0xDC00 && u <= 0xDFFF) return fail(JsonFault::BadString);
          if (u >= 0xD800 && u <= 0xDBFF) {
            std::uint32_t low = 0;
            if (s_.substr(pos_, 2) != "\\u") return fail(JsonFault::BadString);
            pos_ += 2;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail(JsonFault::BadString);
            // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
          }
          put_utf8(out, u);
          break;
        }
        default: return fail(JsonFault::BadString);
      }
    }
  }

  bool number(JsonValue& v) {
    v.kind = JsonValue::Kind::Number;
    const std::size_t start = pos_;
    auto digits = [&] {
      const std::size_t from = pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      return pos_ > from;
    };
    if (s_[pos_] == '-') ++pos_;
    // A leading 0 ends the integer part. Otherwise at least one digit must follow the optional
    // minus, and a lone "-" at the end is UnexpectedEnd.
    if (pos_ < s_.size() && s_[pos_] == '0') {
      ++pos_;
    } else if (!digits()) {
      return fail(pos_ >= s_.size() ? JsonFault::UnexpectedEnd : JsonFault::BadNumber);
    }
    if (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      // A point or an exponent mark needs at least one digit after it, so "1." and "1e" are
      // BadNumber.
      if (!digits()) return fail(JsonFault::BadNumber);
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      if (!digits()) return fail(JsonFault::BadNumber);
    }
    // The text is kept exactly as written, so "-0.50E+2" stays as it is.
    v.text = std::string(s_.substr(start, pos_ - start));
    return true;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  // next() sets this: true when it consumed the closing bracket, false after a comma.
  bool closed_ = false;
  JsonFault fault_ = JsonFault::None;
};

}  // namespace

JsonStream parse_json_stream(std::string_view text) { return Reader(text).run(); }

// Uses escape_text in terminal mode, so control characters and DEL come out as escapes.
std::string json_quote(std::string_view text) {
  return '"' + escape_text(text, Escaping::JsonStringForTerminal) + '"';
}

}  // namespace tq520
