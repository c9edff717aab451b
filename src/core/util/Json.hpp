#pragma once
// The product's JSON reader and the string quoting of a JSON writer: one value, or a
// stream of values one after another (as a network server's command line prints them,
// or a packet forwarder's log a line at a time). Strict: a text that is not UTF-8, a
// bad escape or number, or values nested too deep are faults with their line.
//
// Numbers are kept as their text (the callers read the few they need with the
// product's number helper); members keep their order and a repeated name keeps its
// first value for find(). Every value remembers the line it starts on, so a problem can
// name it.
#include <string>
#include <string_view>
#include <vector>

namespace tq520 {

struct JsonMember;

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;  // a string's text, or a number's as written
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;
  int line = 0;

  bool isObject() const { return kind == Kind::Object; }
  bool isArray() const { return kind == Kind::Array; }
  // The member of that name, or nullptr (also when this is no object).
  const JsonValue* find(std::string_view name) const;
  // The member at the end of a dotted path ("session.keys.app_s_key.key"), or nullptr.
  const JsonValue* path(std::string_view dotted) const;
};

// A member of an object: its name and its value.
struct JsonMember {
  std::string first;
  JsonValue second;
};

enum class JsonFault { None, BadCharacter, UnexpectedEnd, BadString, BadNumber, TooDeep, NotUtf8 };

struct JsonStream {
  std::vector<JsonValue> values;
  JsonFault fault = JsonFault::None;
  int faultLine = 0;  // 1-based line of the fault
  bool ok() const { return fault == JsonFault::None; }
};

// Reads the values of the text, one after another, separated by blanks (a UTF-8
// byte-order mark at the start is passed over). Strings take the escapes of JSON
// (\uXXXX with surrogate pairs, written as UTF-8); values nest at most 64 deep. At the
// first fault reading stops, keeping the values read before it.
JsonStream parse_json_stream(std::string_view text);

// A JSON string literal of a UTF-8 text: the quote, the backslash and the control
// characters escaped, DEL too, as the product's JSON is often read on a terminal.
// Every JSON the product writes quotes its strings here.
std::string json_quote(std::string_view text);

}  // namespace tq520
