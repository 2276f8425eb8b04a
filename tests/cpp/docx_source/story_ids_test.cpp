/*
 * Fixes the text rules that tie a story id to its root, its part and its enclosing table, and the
 * rules that turn control attributes into metadata. Ids nest by appending markers, as in
 * body:t0:r0c0, and the helpers work from that text alone, except that finding a part also needs
 * the source map's main part path and header index. Most checks loop over a table of cases with
 * EXPECT, so one failing case does not hide the later ones. The rest cover attribute values of
 * unexpected kinds and the search for content controls in nested JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "docx_source/control_metadata.hpp"
#include "docx_source/story_ids.hpp"
#include "json/value.hpp"

namespace qmd::source::story_ids_test {
namespace {

// Both ":t" and ":sdt" end the root, whichever comes first: body:sdt1:t0:r0c0 is cut at ":sdt",
// not at the later ":t". An id that starts with a marker has an empty root, and one without a
// marker is its own root.
TEST(StoryIds, RootStoryIdCutsAtTheEarlierMarker) {
  const struct {
    std::string_view id, root;
  } cases[] = {
      {"body:t0:r1c2", "body"},       {"hf:rId7:sdt0", "hf:rId7"}, {"body:sdt1:t0:r0c0", "body"},
      {"comment:5", "comment:5"},     {":t0", ""},                 {":sdt3", ""},
      {"body", "body"},               {"", ""},                    {"comment:5:t0", "comment:5"},
  };
  for (const auto& c : cases) EXPECT_EQ(root_story_id(c.id), c.root) << c.id;
}

// Note, comment and body ids are settled by their prefix; other ids are looked up by root, so
// hf:rId7:sdt0 finds the entry of hf:rId7. The prefix includes its colon and its case, which is
// why "comment" and "footnote:1" give no part.
TEST(StoryIds, StoryPartPathReadsOnlyPrefixesAndTheHeaderIndex) {
  StorySourceMap m;
  m.main_part_path = "word/main.xml";
  m.header_footer_entries = {{"hf:rId7", "word/header1.xml", "header"},
                             {"hf:rId8", std::nullopt, "footer"},
                             {"Body", "word/odd.xml", "header"}};
  // The index holds positions in the three entries above. Position 9 is past their end, so the
  // lookup must check the range before it reads an entry.
  m.header_footer_index = {{"hf:rId7", 0}, {"hf:rId8", 1}, {"Body", 2}, {"hf:stale", 9}};
  const struct {
    std::string_view id;
    std::optional<std::string> part;
  } cases[] = {
      {"fn:3:t0:r0c0", "word/footnotes.xml"},
      {"fn:", "word/footnotes.xml"},
      {"en:1", "word/endnotes.xml"},
      {"comment:12:sdt0", "word/comments.xml"},
      {"comment:", "word/comments.xml"},
      {"body:t2:r0c0", "word/main.xml"},
      {"hf:rId7:sdt0", "word/header1.xml"},
      {"hf:rId8", std::nullopt},    // the entry has no part
      {"hf:stale", std::nullopt},   // the index points past the entries
      {"Body", "word/odd.xml"},     // only the index knows it
      {"footnote:1", std::nullopt},
      {"comment", std::nullopt},
      {"5:t0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(story_part_path(m, c.id), c.part) << c.id;
}

// Only the last cell suffix is removed, so a nested id yields the inner table:
// body:t0:r0c0:t1:r4c5 gives body:t0:r0c0:t1. The suffix must reach the end of the id, so r2c3x is
// refused.
TEST(StoryIds, ParseCellStoryIdNeedsDigitsOnBothSides) {
  const struct {
    std::string_view id;
    std::optional<std::string_view> table;
  } cases[] = {
      {"x:r1c1", "x"},
      {"body:t0:r2c3", "body:t0"},
      {"body:t0:r10c11", "body:t0"},
      {"body:t0:r0c0:t1:r4c5", "body:t0:r0c0:t1"},
      {"body:t0:r2c", std::nullopt},
      {"body:t0:rc3", std::nullopt},
      {"body:t0:r2c3x", std::nullopt},
      {"body:t0:r1c1c", std::nullopt},
      {"body", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_cell_story_id(c.id), c.table) << c.id;
}

// The name starts after the first "<" if there is one, so "text<" has nothing left and takes the
// fallback rawXml, while "plain words" is read from its start.
TEST(StoryIds, RawXmlElementNameStopsAtWhiteSpaceSlashOrEnd) {
  const struct {
    std::string_view xml, name;
  } cases[] = {
      {"", "rawXml"},
      {"  <w:p>", "w:p"},
      {"<w:tbl w:x=\"1\"><w:tr/></w:tbl>", "w:tbl"},
      {"<w:br/>", "w:br"},
      {"plain words", "plain"},
      {"<>", "rawXml"},
      {"text<", "rawXml"},
      {"<w:sdt\xC2\xA0x>", "w:sdt"},       // no-break space
      {"<w:sdt\xE3\x80\x80x>", "w:sdt"},   // ideographic space
      {"<w:sdt\xE2\x80\x8Bx>", "w:sdt\xE2\x80\x8Bx"},  // zero-width space is no White_Space
      {"<w:x\tb>", "w:x"},
  };
  for (const auto& c : cases) EXPECT_EQ(raw_xml_element_name(c.xml), c.name) << c.xml;
}

// Only strings and numbers have a text. Doubles are written without an exponent, so 1e-7 becomes
// 0.0000001, and negative zero loses its sign.
TEST(ControlMetadata, AttributeTextOfEachValueKind) {
  const struct {
    crdt::Value value;
    std::optional<std::string> text;
  } cases[] = {
      {crdt::Value("abc"), "abc"},
      {crdt::Value(123.0), "123"},
      {crdt::Value(-0.0), "0"},
      {crdt::Value(1.5), "1.5"},
      {crdt::Value(1e-7), "0.0000001"},
      {crdt::Value(-2.5e21), "-2500000000000000000000"},
      {crdt::Value(std::nan("")), "NaN"},
      {crdt::Value(std::numeric_limits<double>::infinity()), "inf"},
      {crdt::Value(-std::numeric_limits<double>::infinity()), "-inf"},
      {crdt::Value(int64_t{-5}), "-5"},
      {crdt::Value(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {crdt::Value(true), std::nullopt},
      {crdt::Value(nullptr), std::nullopt},
      {crdt::Value(crdt::Undefined{}), std::nullopt},
      {crdt::Value(crdt::Bytes{1}), std::nullopt},
      {crdt::Value(crdt::Array{crdt::Value("a")}), std::nullopt},
      {crdt::Value(crdt::ValueMap{}), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(attribute_text(&c.value), c.text);
  // A null pointer stands for an attribute that is absent, and gives no text just as a boolean
  // does.
  EXPECT_EQ(attribute_text(nullptr), std::nullopt);
}

TEST(ControlMetadata, FromAttributes) {
  // With no attributes the type still becomes richText; the optional fields stay empty and both
  // flags are false.
  structured::ControlMetadata empty = control_metadata_from_attributes("c0", crdt::ValueMap{});
  EXPECT_EQ(empty, (structured::ControlMetadata{"c0", std::nullopt, "richText", std::nullopt,
                                                std::nullopt, std::nullopt, false, false}));

  // Each value probes a conversion: the numbers become "123" and "-5", and the boolean sdtType has
  // no text, so the type falls back to richText. The string "true" does not set the placeholder
  // flag, which needs a real boolean, while a false dataBinding still counts as bound because it
  // is present.
  crdt::ValueMap attributes{{"id", crdt::Value(123.0)},
                            {"sdtType", crdt::Value(true)},
                            {"tag", crdt::Value("t")},
                            {"alias", crdt::Value(int64_t{-5})},
                            {"lock", crdt::Value("sdtLocked")},
                            {"showingPlaceholder", crdt::Value("true")},
                            {"dataBinding", crdt::Value(false)}};
  structured::ControlMetadata m = control_metadata_from_attributes("c1", attributes);
  EXPECT_EQ(m, (structured::ControlMetadata{"c1", "123", "richText", "t", "-5", "sdtLocked", false, true}));

  // These puts replace the earlier values, so the same map now shows the opposite outcome for both
  // flags.
  attributes.put("sdtType", crdt::Value(crdt::ValueMap{}));
  attributes.put("showingPlaceholder", crdt::Value(true));
  attributes.put("dataBinding", crdt::Value(nullptr));
  m = control_metadata_from_attributes("c2", attributes);
  EXPECT_EQ(m.control_type, "richText");
  EXPECT_TRUE(m.showing_placeholder);
  EXPECT_FALSE(m.data_bound);
  // Undefined is treated like null here: the key is present, but the control is not bound.
  attributes.put("dataBinding", crdt::Value(crdt::Undefined{}));
  attributes.put("sdtType", crdt::Value("date"));
  m = control_metadata_from_attributes("c3", attributes);
  EXPECT_FALSE(m.data_bound);
  EXPECT_EQ(m.control_type, "date");

  EXPECT_EQ(child_control_id("body:sdt0", 3), "body:sdt0|3");
}

// Without a second argument the content is a null value, so the object has a type but nothing
// below it to search.
json::Value typed(std::string_view type, json::Value inner = json::Value()) {
  json::Object o;
  o.put("type", json::Value(std::string(type)));
  o.put("content", std::move(inner));
  return json::Value(std::move(o));
}

// The match is on the type field of an object and respects case; a bare string blockSdt is no
// control. The search goes through arrays and through the content of objects that are not controls
// themselves.
TEST(ControlMetadata, ContainsContentControl) {
  auto array_of = [](json::Value v) { return json::Value(json::Array{std::move(v)}); };
  const struct {
    json::Value value;
    bool expected;
  } cases[] = {
      {typed("blockSdt"), true},
      {typed("inlineSdt"), true},
      {typed("BlockSdt"), false},
      {typed("paragraph"), false},
      {typed("paragraph", array_of(array_of(array_of(typed("inlineSdt"))))), true},
      {array_of(typed("text", typed("blockSdt"))), true},
      {json::Value("blockSdt"), false},
      {json::Value(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(contains_content_control(c.value), c.expected);

  // Nested deeper than the JSON reader would accept: the test keeps no stack of its own.
  json::Value deep = typed("inlineSdt");
  // Each round moves the value into a new one-element array, so the control ends up 5000 arrays
  // deep without the tree being copied.
  for (int i = 0; i < 5000; ++i) {
    json::Array wrapper;
    wrapper.push_back(std::move(deep));
    deep = json::Value(std::move(wrapper));
  }
  EXPECT_TRUE(contains_content_control(deep));
}

}  // namespace
}  // namespace qmd::source::story_ids_test
