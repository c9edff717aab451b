#pragma once
// A small ordered tree of named values (object, array, text, number, flag) that the image
// inspector fills, and its two renderings: indented readable text and JSON.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tq520::image {

class Report {
 public:
  enum class Kind { Object, Array, Text, Number, Flag, Null };

  Report() : kind_(Kind::Null) {}
  static Report object() { return Report(Kind::Object); }
  static Report array() { return Report(Kind::Array); }
  static Report text(std::string s) {
    Report r(Kind::Text);
    r.value_ = std::move(s);
    return r;
  }
  static Report number(std::int64_t v) {
    Report r(Kind::Number);
    r.value_ = std::to_string(v);
    return r;
  }
  static Report flag(bool b) {
    Report r(Kind::Flag);
    r.value_ = b ? "true" : "false";
    return r;
  }

  Kind kind() const { return kind_; }
  const std::string& value() const { return value_; }
  const std::vector<std::pair<std::string, Report>>& members() const { return members_; }
  const std::vector<Report>& items() const { return items_; }

  // Object members keep their insertion order; adding a name twice replaces its value.
  Report& set(std::string_view name, Report v);
  Report& set(std::string_view name, std::string s) { return set(name, text(std::move(s))); }
  Report& set(std::string_view name, const char* s) { return set(name, text(s)); }
  Report& set_number(std::string_view name, std::int64_t v) { return set(name, number(v)); }
  Report& set_flag(std::string_view name, bool b) { return set(name, flag(b)); }
  Report& push(Report v) {
    items_.push_back(std::move(v));
    return items_.back();
  }
  const Report* find(std::string_view name) const;
  // Room for n members of an object or items of an array, so that filling it in moves
  // nothing: a decoded image holds tens of thousands of small objects.
  void reserve(std::size_t n) {
    if (kind_ == Kind::Object) members_.reserve(n);
    else if (kind_ == Kind::Array) items_.reserve(n);
  }

  std::string to_json() const;
  std::string to_text() const;

 private:
  explicit Report(Kind k) : kind_(k) {}
  void json(std::string& out, int indent) const;
  void text_lines(std::string& out, int indent) const;

  Kind kind_;
  std::string value_;
  std::vector<std::pair<std::string, Report>> members_;
  std::vector<Report> items_;
};

}  // namespace tq520::image
