/*
 * Renders a Report tree in two forms: JSON with two more spaces per nesting level, and an indented
 * readable text where each name precedes its value and array items start with a dash. Both
 * renderings recurse through members_ and items_, passing down an indent that grows by two per
 * level, and both keep object members in insertion order. set and find scan the member list in
 * order, so lookup cost grows with the member count.
 */
#include "core/image/Report.hpp"

#include "core/util/Json.hpp"

namespace tq520::image {

// Replacing an existing name keeps its original position. The returned reference lives in a
// vector, so a later set that appends a member can invalidate it.
Report& Report::set(std::string_view name, Report v) {
  for (auto& m : members_)
    if (m.first == name) {
      m.second = std::move(v);
      return m.second;
    }
  members_.emplace_back(std::string(name), std::move(v));
  return members_.back().second;
}

const Report* Report::find(std::string_view name) const {
  for (const auto& m : members_)
    if (m.first == name) return &m.second;
  return nullptr;
}

void Report::json(std::string& out, int indent) const {
  // pad indents children two beyond their container, and close puts the closing bracket back at
  // the container's own indent: at indent 2, members get 4 spaces and the brace gets 2.
  const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
  const std::string close(static_cast<std::size_t>(indent), ' ');
  switch (kind_) {
    case Kind::Object:
      if (members_.empty()) {
        out += "{}";
        return;
      }
      out += "{\n";
      for (std::size_t i = 0; i < members_.size(); ++i) {
        out += pad + json_quote(members_[i].first) + ": ";
        // The child writes no leading pad, so a nested object or array opens on the same line as
        // its name.
        members_[i].second.json(out, indent + 2);
        out += i + 1 < members_.size() ? ",\n" : "\n";
      }
      out += close + "}";
      return;
    case Kind::Array:
      if (items_.empty()) {
        out += "[]";
        return;
      }
      out += "[\n";
      for (std::size_t i = 0; i < items_.size(); ++i) {
        out += pad;
        items_[i].json(out, indent + 2);
        out += i + 1 < items_.size() ? ",\n" : "\n";
      }
      out += close + "]";
      return;
    // Only Text is quoted; Number holds digits from std::to_string and Flag holds true or false,
    // which are already JSON literals.
    case Kind::Text: out += json_quote(value_); return;
    case Kind::Number:
    case Kind::Flag: out += value_; return;
    case Kind::Null: out += "null"; return;
  }
}

std::string Report::to_json() const {
  std::string out;
  json(out, 0);
  out += '\n';
  return out;
}

namespace {

// Readable form of a text value, appended to out: control characters other than line
// feed and tab are shown as \xNN so that a damaged image cannot drive the terminal.
void append_printable(std::string& out, std::string_view s) {
  std::size_t plain = 0;  // start of the run of characters copied as they are
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // DEL (0x7F) is escaped as well as the C0 controls, so ESC (0x1B) inside "a" + ESC + "b" comes
    // out as a\x1Bb.
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
      // The pending run is flushed before each escape, and plain then restarts after the escaped
      // byte.
      out.append(s.substr(plain, i - plain));
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
      plain = i + 1;
    }
  }
  out.append(s.substr(plain));
}

void append_pad(std::string& out, int width) { out.append(static_cast<std::size_t>(width), ' '); }

bool is_scalar(const Report& r) {
  return r.kind() != Report::Kind::Object && r.kind() != Report::Kind::Array;
}

void scalar_text(std::string& out, const Report& r, int indent) {
  if (r.kind() == Report::Kind::Null) {
    out += "-\n";
    return;
  }
  const std::string_view v = r.value();
  // Example: name x with value "a\nb" at indent 0 gives "x: |" followed by "  a" and "  b", each
  // on its own line.
  if (v.find('\n') == std::string_view::npos) {
    append_printable(out, v);
    out += '\n';
    return;
  }
  // Multi-line text: one line per line, indented below its name.
  out += "|\n";
  std::size_t start = 0;
  while (start < v.size()) {
    const std::size_t nl = v.find('\n', start);
    const std::size_t end = nl == std::string_view::npos ? v.size() : nl;
    append_pad(out, indent + 2);
    append_printable(out, v.substr(start, end - start));
    out += '\n';
    // A trailing line feed adds no empty line: "a\n" stops once start reaches the size and gives
    // only "  a".
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

}  // namespace

void Report::text_lines(std::string& out, int indent) const {
  if (kind_ == Kind::Object) {
    for (const auto& [name, v] : members_) {
      append_pad(out, indent);
      out += name;
      out += ':';
      if (is_scalar(v)) {
        out += ' ';
        scalar_text(out, v, indent);
      } else if ((v.kind_ == Kind::Object && v.members_.empty()) ||
                 (v.kind_ == Kind::Array && v.items_.empty())) {
        // Empty containers print (none) on the name's line instead of an empty indented block.
        out += " (none)\n";
      } else {
        out += '\n';
        v.text_lines(out, indent + 2);
      }
    }
  } else if (kind_ == Kind::Array) {
    for (const Report& item : items_) {
      append_pad(out, indent);
      if (is_scalar(item)) {
        out += "- ";
        scalar_text(out, item, indent);
      } else {
        out += "-\n";
        item.text_lines(out, indent + 2);
      }
    }
  } else {
    // A scalar at the root prints alone at the given indent, with no name or dash.
    append_pad(out, indent);
    scalar_text(out, *this, indent);
  }
}

std::string Report::to_text() const {
  std::string out;
  text_lines(out, 0);
  return out;
}

}  // namespace tq520::image
