// The texts of shapes, charts, fields and content-control properties with their members in the
// model's own order. Seeding reads the model through a value whose objects are sorted by key,
// yet keeps these items as JSON text in the order the model writes them; this table maps the
// one text to the other.
#pragma once

#include <string>

#include "base/result.hpp"
#include "json/content.hpp"
#include "json/value.hpp"
#include "seeding/seed_context.hpp"

namespace qmd::docx {
struct ParsedDocument;
}  // namespace qmd::docx

namespace qmd::seeding {

// Whether `value` is an object whose "type" is one of those below.
bool is_ordered_item(const json::Value& value);

// Whether any object in `value` has a "type" of "shape", "chart", "blockSdt", "inlineSdt",
// "simpleField" or "complexField"; stops at the first.
bool contains_ordered_payload(const json::Value& value);

// Writes the document as one JSON text (its package, then its template variables and warnings
// when it has them) and reads it back in order, under the bound of the model's own texts, so
// every document an open builds gets its table. The only failure is that read's, as text.
Result<FieldOrderTexts, std::string> build_field_order_texts(const docx::ParsedDocument& document);

// Records every item of `value`, outermost first and in text order, nested items included.
void collect_field_order_texts(const json::Content& value, FieldOrderTexts& texts);

// Sorted text -> text in order, unless an equal item was recorded before.
void record_field_order_text(const json::Content& item, FieldOrderTexts& texts);

}  // namespace qmd::seeding
