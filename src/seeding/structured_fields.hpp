// A complex field whose code or cached result the model read into items holding a simple field
// or a hyperlink: those are seeded too, before the field's embed, each marked with the field and
// its place in it, and the embed records where they are.
#pragma once

#include <cstddef>
#include <vector>

#include "json/value.hpp"
#include "seeding/run_formatting.hpp"
#include "seeding/seeded_segment.hpp"

namespace qmd::seeding {

// A complex field, not a bare number, whose structured code or result holds a simple field or
// a hyperlink.
bool has_structured_result(const json::Value& item);

// The nested segments, each with "fieldResult" {"id", "index"}, then the field's embed with
// "fieldData" and "resultProjection". `position` is the field's index in its paragraph.
std::vector<SeededSegment> seed_structured_field(const json::Value& item, size_t position, const json::Value* base,
                                                 const StyleTable& styles, const FormattingKeyTable& table);

}  // namespace qmd::seeding
