// The parsed content tree: a JSON text read once, keeping what the value type
// throws away. Object members stay in text order with repeated keys, so the
// record readers can refuse a "duplicate field" and a union can try its
// variants one after another on the same buffered copy. Nodes read from text
// keep their byte offsets, from which failures get their line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "base/special_members.hpp"
#include "json/json_error.hpp"
#include "json/value.hpp"

namespace qmd::json {

// Nesting of arrays and objects allowed in a JSON text from outside and in any record read from
// one, whatever limit a caller sets: the 128th level is refused.
inline constexpr int kMaxNestingDepth = 127;

// Nesting allowed in the model's own JSON forms: records read back from values and buffered
// content, the model's texts read back, canonical conversion. The package readers already
// bound the model they build (docx_model/model_depth.hpp shows this bound covers it), so these
// forms never refuse a model an open produced, while a value built by code deeper than any
// open could make is still refused, with the depth error, before any walk recurses that far.
inline constexpr int kMaxModelNestingDepth = 1024;

struct ContentMember;

class Content {
 public:
  using Kind = Value::Kind;

  Kind kind = Kind::null;
  bool boolean = false;
  uint64_t u64 = 0;
  int64_t i64 = 0;
  double f64 = 0;
  std::string text;                    // string
  std::vector<Content> elements;       // array
  std::vector<ContentMember> members;  // object, in text order, repeats kept
  // Byte offsets in the source text: the first byte and one past the last
  // (past the closing bracket for arrays and objects). Both 0 off text.
  size_t begin = 0;
  size_t end = 0;
  // Set on the nodes that a syntax error interrupted: the failing node and
  // every node that holds it. A scalar so marked has no reliable value.
  bool incomplete = false;

  // Defined once in the json library: a tree of nodes holding lists of nodes, whose destruction
  // and copies inline cost every unit that reads a record a few kilobytes of code.
  Content();
  QMD_COPIES_DECLARED(Content);

  bool is_null() const { return kind == Kind::null; }
  Unexpected unexpected() const;
};

struct ContentMember {
  std::string key;
  size_t key_end = 0;  // offset just past the key's closing quote
  Content value;
};

// Reads one JSON text into content. Whitespace is space, tab, line feed and
// carriage return; anything but whitespace after the value fails with
// "trailing characters"; nesting deeper than kMaxNestingDepth fails with
// "recursion limit exceeded". Errors carry their position.
Result<Content, ReadError> parse_content(std::string_view text);

// Reads one value at the start of `text` and reports in `consumed` where it
// ended, leaving what follows to the caller (the record reader checks trailing
// characters only after the record itself was read).
Result<Content, ReadError> parse_content_prefix(std::string_view text, size_t& consumed,
                                                int max_depth = kMaxNestingDepth);
// What was read of a text up to its first syntax error, with that error. The
// record reader walks this tree in text order and reports the syntax error
// where it reaches the interrupted part, so a refusal earlier in the text
// wins, as it would for a reader that checks while it reads.
struct PartialContent {
  Content root;
  std::optional<ReadError> error;
  size_t consumed = 0;
};
PartialContent parse_content_partial(std::string_view text, int max_depth = kMaxNestingDepth);

// The trailing-characters check at `offset`.
Result<Ok, ReadError> check_trailing(std::string_view text, size_t offset);

// The value of content: a repeated key keeps its last value.
Value content_to_value(const Content& c);
Value content_to_value(Content&& c);
// Content of a value, without text offsets.
Content value_to_content(const Value& v);
Content value_to_content(Value&& v);

// The number of nodes (values at any depth) of content.
size_t count_content_nodes(const Content& c);
// The number of nodes (values at any depth) of a value.
size_t count_value_nodes(const Value& v);
// Whether arrays and objects nest deeper than `max_depth` levels in `v`.
bool value_deeper_than(const Value& v, int max_depth);

// A JSON text read into the value type.
Result<Value, ReadError> parse_value(std::string_view text);

}  // namespace qmd::json
