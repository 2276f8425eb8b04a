// The model's JSON can nest as deep as the story readers allow: every walk of seeding finishes
// on values that deep (the sanitizer build runs these with its smaller stack headroom).
#include <gtest/gtest.h>

#include <algorithm>

#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "seeding/content_markers.hpp"
#include "seeding/drawing_payloads.hpp"
#include "seeding/field_seeding.hpp"
#include "seeding/inline_items.hpp"
#include "seeding/paragraph_formatting.hpp"

namespace qmd::seeding::depth_test {
namespace {

using json::Value;

// Taken from the JSON library's own constant, so the fixtures deepen along with the bound.
constexpr int kLevels = json::kMaxModelNestingDepth;

// Objects and arrays in turn, `levels` deep with an object outermost, each object also holding a "sourceOrdinal"; built
// from the inside out, so building recurses nowhere.
Value nested(int levels) {
  Value v("leaf");
  for (int i = 0; i < levels; ++i) {
    // The distance from the outermost level decides the kind, so the last pass makes an object
    // whether the depth is odd or even. With 3 levels the passes see 2, 1 and 0, giving object,
    // array, object.
    if ((levels - 1 - i) % 2 == 0) {
      json::Object o;
      o.append_sorted("a", std::move(v));
      o.append_sorted("sourceOrdinal", 1);
      v = Value(std::move(o));
    } else {
      v = Value(json::Array{std::move(v)});
    }
  }
  return v;
}

// The record must be an object. It is taken by value, so the caller's deep value stays as it was
// and can be used again.
Value with_member(Value record, std::string key, Value member) {
  record.as_object().put(std::move(key), std::move(member));
  return record;
}

TEST(SeedingDepth, RecordsAndFormattingAtTheModelsDepth) {
  const Value deep = nested(kLevels);
  // Stripping works in place, so it is done on a copy; the untouched value is needed below to show
  // that the ordinals play no part in the formatting key.
  Value stripped = deep;
  strip_source_ordinal(stripped);
  EXPECT_EQ(json::value_to_text(stripped).find("sourceOrdinal"), std::string::npos);
  EXPECT_EQ(formatting_key(deep, {}), formatting_key(stripped, {}));

  const Value base = json::make_object({{"fontFamily", deep}, {"underline", deep}, {"modernEffects", deep}});
  // fontFamily is deep on both sides, so the merge meets two deep values under one key, besides
  // members that only one side has.
  const Value overlay = json::make_object({{"shading", deep}, {"fontFamily", deep}, {"color", deep}, {"bold", true}});
  const auto merged = merge_run_formatting(&base, &overlay);
  ASSERT_TRUE(merged);
  const SeededMarks marks = formatting_marks(&*merged);
  // bold leads the marks although it is the last member of the overlay: the order of marks does
  // not follow the order of members.
  EXPECT_EQ(marks.front().name, "bold");
  const json::Object attributes = marks_to_attributes(marks);
  // The member modernEffects comes out under another attribute name.
  EXPECT_NE(attributes.find("modernTextEffects"), nullptr);
  EXPECT_EQ(marks_keys({seed_text_segment("x", marks, std::nullopt)}).size(), 1u);

  // Deep values sit in the document defaults, the paragraph overlay and the style itself, so
  // deriving the formatting has to carry them from each of these sources.
  StyleContext context;
  context.has_styles = true;
  context.document_defaults = json::make_object({{"pPr", json::make_object({{"numPr", deep}, {"tabs", deep}})}});
  context.paragraph_overlay = json::make_object({{"frame", deep}, {"runProperties", base}});
  context.styles.emplace("Deep", json::make_object({{"pPr", json::make_object({{"borders", deep}})}, {"rPr", overlay}}));
  const StyleFormatting f = style_formatting(context, "Deep");
  ASSERT_TRUE(f.paragraph && f.run);
  EXPECT_NE(f.paragraph->as_object().find("borders"), nullptr);
  // "Missing" is not in the style map, while "Deep" has bold among its run properties.
  EXPECT_FALSE(style_emphasis_equal(context, "Deep", "Missing"));
}

TEST(SeedingDepth, InlineItemsFieldsAndDrawingsAtTheModelsDepth) {
  const Value deep = nested(kLevels);
  const SeededMarks marks{{"bold", {{"deep", deep}}}, {"insertion", {{"revisionId", deep}}}};
  const FormattingKeyTable table{{json::value_to_text(deep), "deep"}};
  // Each item holds the deep value in a different member, some directly and some one level further
  // down, so the nesting there goes slightly past the bound.
  const Value items[] = {
      json::make_object({{"type", "drawing"}, {"image", json::make_object({{"alt", deep}, {"position", deep}})}}),
      json::make_object({{"type", "shape"}, {"shape", deep}}),
      json::make_object({{"type", "chart"}, {"chart", with_member(deep, "size", deep)}}),
      json::make_object({{"type", "horizontalRule"}, {"rule", deep}}),
      json::make_object({{"type", "footnoteRef"}, {"id", deep}}),
      json::make_object({{"type", "commentReference"}, {"id", deep}}),
      json::make_object({{"type", "symbol"}, {"char", "41"}, {"font", deep}}),
      json::make_object({{"type", "text"}, {"text", "x"}, {"extra", deep}}),
  };
  // Eight items pushed twice would give 16 entries; the two repeats that join leave 14.
  json::Array entries;
  for (const Value& item : items) {
    auto segments = seed_inline_item(item, marks, "c", table);
    ASSERT_EQ(segments.size(), 1u) << json::value_to_text(item).substr(0, 40);
    EXPECT_FALSE(segments_to_json(segments).empty());
    // The copy has to be pushed before the move, which gives the segment's content away.
    push_content_op(entries, segments[0]);
    push_content_op(entries, std::move(segments[0]));
  }
  // Each item twice: the repeat of the symbol and of the text joins the entry before it.
  EXPECT_EQ(entries.size(), 14u);

  const Value field = json::make_object({{"type", "complexField"},
                                         {"fieldTree", deep},
                                         {"formatting", json::make_object({{"shading", deep}})},
                                         {"instruction", deep}});
  // The field's payload carries its formatting key as a string, made with the same table, so a
  // deep field tree has to be written out whole here.
  EXPECT_EQ(seed_field(field, nullptr, table).payload.find("fieldData")->as_string(),
            formatting_key(field, table));
  // The deep info has only the members "a" and "sourceOrdinal", so there is no id to read.
  EXPECT_EQ(seed_revision_mark(json::make_object({{"type", "insertion"}, {"info", deep}})).id, std::nullopt);
}

TEST(SeedingDepth, ContentControlsNestedPastTheModelsDepth) {
  // Each control is two levels (the control and its content list): twice the model's bound.
  Value items = json::Array{json::make_object(
      {{"type", "run"}, {"content", json::Array{json::make_object({{"type", "text"}, {"text", "x"}})}}})};
  // Each pass wraps the list so far in a control and sets an equation beside it, so every level
  // has something to report after the walk comes back out of the control.
  for (int i = 0; i < kLevels; ++i) {
    items = json::Array{json::make_object({{"type", "inlineSdt"}, {"content", std::move(items)}}),
                        json::make_object({{"type", "mathEquation"}})};
  }
  std::vector<ContentMarker> markers;
  collect_content_markers(items.as_array(), markers);
  // The controls give no marker of their own: one comes from each equation and one from the
  // innermost text. Two passes would give 3.
  ASSERT_EQ(markers.size(), static_cast<size_t>(kLevels) + 1);
  EXPECT_EQ(std::count(markers.begin(), markers.end(), ContentMarker::visible), kLevels + 1);
}

}  // namespace
}  // namespace qmd::seeding::depth_test
