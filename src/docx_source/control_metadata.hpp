// The metadata of a content control, read from the attributes that the seeding stored on its
// embed, and the text form those attributes take wherever the exports read one as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "crdt/value.hpp"
#include "json/value.hpp"
#include "structured/content.hpp"

namespace qmd::source {

// Strings as they are; numbers in plain notation (whole ones without a fraction, never an
// exponent; "NaN", "inf", "-inf"); 64-bit integers as their digits. Other kinds, or no value,
// have no text.
std::optional<std::string> attribute_text(const crdt::Value* value);

// "richText" when "sdtType" has no text; only a boolean "showingPlaceholder" counts; any
// "dataBinding" other than null or undefined marks the control as bound.
structured::ControlMetadata control_metadata_from_attributes(std::string control_id,
                                                             const crdt::ValueMap& attributes);

// The id of the `counter`-th control nested in the content of the control `parent_id`.
std::string child_control_id(std::string_view parent_id, uint64_t counter);

// Whether the value, or anything inside it, is an object whose "type" is "blockSdt" or
// "inlineSdt" (exact case). Iterative: a value of any depth is safe.
bool contains_content_control(const json::Value& value);

}  // namespace qmd::source
