// The text forms that seeding writes into attributes and embed records: the
// script-style compact text (ECMAScript number spelling), the plain text of a
// scalar, and the order-keeping tree that seeding reads from JSON text.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/content.hpp"
#include "json/value.hpp"

namespace qmd::json {

// Script-style compact text: numbers as doubles in the ECMAScript spelling
// (0 for both zeros, NaN, Infinity, -Infinity), strings escaped as every
// writer escapes them, object members in key order.
std::string write_compact_json(const Value& v);

// The same for the order-keeping tree: members in the tree's order.
std::string write_compact_json_value(const Content& c);

// A scalar's plain text: a string without quotes or escapes; an integral
// number up to 2^53 - 1 in magnitude as bare digits; else the JSON writer's text.
std::string json_scalar_text(const Value& v);

// A number's text: bare digits when integral and below 10^15 in magnitude,
// else the JSON writer's text.
std::string json_number_text(const Value& v);

// Reads JSON text into the order-keeping tree, leaving out every member named
// "sourceOrdinal" at any depth. Texts from outside keep the default bound; the model's own
// texts are read under kMaxModelNestingDepth, which every model an open builds fits.
Result<Content, ReadError> parse_ordered_json(std::string_view text, int max_depth = kMaxNestingDepth);

}  // namespace qmd::json
