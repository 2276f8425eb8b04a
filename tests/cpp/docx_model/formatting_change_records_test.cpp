/*
 * Exercises the JSON forms of paragraph, table, row and cell formatting and of the tracked changes
 * that carry it. Generated records go through expect_round_trip. Hand-written texts go through
 * read_from_value, which gives one string to compare: "ok " and the record written back, or the
 * reader's error message. The last test leaves JSON aside and checks that copying a change shares
 * its formatting.
 */
#include <gtest/gtest.h>

#include "docx_model/property_changes_json.hpp"
#include "support/property_record_helpers.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::formatting_change_records_test {

using qmd::testing::made;

namespace {

using testing::expect_round_trip;
using testing::FieldGenerator;
using testing::read_from_value;

// Builds records from the draws it inherits. Nested members are filled sparsely, so a record stays
// small while its optional parts still vary independently.
struct Generator : FieldGenerator {
  using FieldGenerator::FieldGenerator;
  ParagraphFormatting paragraph() {
    ParagraphFormatting p;
    p.alignment = text();
    p.bidi = flag();
    p.space_before = number();
    p.line_spacing = number();
    p.before_autospacing = flag();
    // Braced initialisers are evaluated left to right, so the two draws land in the same members
    // on every compiler; plain function arguments would not promise that.
    p.spacing_explicit = maybe<SpacingExplicit>([&] { return SpacingExplicit{flag(), flag()}; });
    p.indent_first_line = number();
    p.hanging_indent = flag();
    p.indent_first_line_chars = number();
    p.borders = maybe<Borders>([&] { return Borders{.top = BorderSpec{.style = any_text(), .size = number()}}; });
    p.shading = maybe<ShadingProperties>([&] { return ShadingProperties{.pattern = text()}; });
    // Two things vary here: whether the list is held at all, and what it holds, because an absent
    // list and an empty one have different JSON forms.
    p.tabs = maybe<std::vector<TabStop>>([&] { return list<TabStop>([&] { return TabStop{any_number(), any_text(), text()}; }); });
    p.keep_next = flag();
    p.num_pr = maybe<NumberingProperties>([&] { return NumberingProperties{number(), number()}; });
    p.num_pr_from_style = maybe<NumberingProperties>([&] { return NumberingProperties{number(), number()}; });
    p.outline_level = number();
    p.style_id = text();
    p.frame = maybe<ParagraphFrame>([&] { return ParagraphFrame{.width = number(), .wrap = text()}; });
    p.auto_space_dn = flag();
    p.run_properties = maybe<TextFormatting>([&] { return made<TextFormatting>([&](TextFormatting& r) {
      r.bold = flag();
      r.italic = flag();
    }); });
    return p;
  }
  TrackedChangeInfo info() { return TrackedChangeInfo{any_number(), any_text(), text()}; }
  // maybe runs twice, so the previous and the current formatting are present or absent
  // independently. F is held directly here, which is why paragraph changes, whose formatting sits
  // in json::Shared, are put together in the test itself.
  template <class F, class Make>
  FormattingChange<F> change(Make make) {
    return FormattingChange<F>{any_text(), info(), maybe<F>(make), maybe<F>(make)};
  }
};

TEST(FormattingChangeRecords, RoundTripThroughEveryForm) {
  Generator g(11);
  for (int i = 0; i < 300; ++i) {
    expect_round_trip(g.paragraph());
    expect_round_trip(ParagraphPropertyChange{
        g.any_text(), g.info(),
        g.maybe<json::Shared<ParagraphFormatting>>([&] { return json::Shared<ParagraphFormatting>(g.paragraph()); }),
        g.maybe<json::Shared<ParagraphFormatting>>([&] { return json::Shared<ParagraphFormatting>(g.paragraph()); })});
    expect_round_trip(g.change<TableFormatting>([&] {
      TableFormatting f;
      f.layout = g.text();
      f.bidi = g.flag();
      return f;
    }));
    expect_round_trip(g.change<TableRowFormatting>([&] {
      TableRowFormatting f;
      f.header = g.flag();
      return f;
    }));
    expect_round_trip(g.change<TableCellFormatting>([&] {
      TableCellFormatting f;
      f.grid_span = g.number();
      return f;
    }));
    expect_round_trip(TableStructuralChangeInfo{g.any_text(), g.info(), g.text(), g.text()});
  }
}

TEST(FormattingChangeRecords, ParagraphFormattingForms) {
  EXPECT_EQ(json::to_json_text(ParagraphFormatting{}), "{}");
  EXPECT_EQ(json::value_to_text(json::to_json_value(ParagraphFormatting{})), "{}");
  const ParagraphFormatting p = made<ParagraphFormatting>([&](ParagraphFormatting& r) {
    r.alignment = "center";
    // An explicit false is held, and so written; it is not the same as a flag left unset.
    r.after_autospacing = false;
    r.indent_left = 720;
    r.tabs = std::vector<TabStop>{};
    r.num_pr = NumberingProperties{.num_id = 3};
    r.run_properties = made<TextFormatting>([&](TextFormatting& f) { f.bold = true; });
  });
  // Keys come in the order of the members, so tabs stands before numPr, while the value form below
  // sorts them and puts tabs last. Numbers are floating point: 720 is written as 720.0.
  EXPECT_EQ(json::to_json_text(p),
            "{\"alignment\":\"center\",\"afterAutospacing\":false,\"indentLeft\":720.0,\"tabs\":[],"
            "\"numPr\":{\"numId\":3.0},\"runProperties\":{\"bold\":true}}");
  EXPECT_EQ(json::value_to_text(json::to_json_value(p)),
            "{\"afterAutospacing\":false,\"alignment\":\"center\",\"indentLeft\":720.0,\"numPr\":{\"numId\":3.0},"
            "\"runProperties\":{\"bold\":true},\"tabs\":[]}");

  std::string nulls37 = "null";
  // The string starts with one null and the loop adds 36, giving 37, one short of the 38 fields.
  // The cases append one or two more to reach 38 and 39.
  for (int i = 1; i < 37; ++i) nulls37 += ",null";
  struct Case {
    std::string input;
    const char* outcome;
  };
  // Key matching is exact, so Alignment with a capital is skipped like an unknown key. A null tabs
  // reads as absent, while an empty frame object is kept as a present, empty frame.
  const Case cases[] = {
      {"{\"hangingIndent\":1}", "invalid type: integer `1`, expected a boolean"},
      {"{\"justification\":\"center\",\"Alignment\":\"x\"}", "ok {}"},
      {"{\"indentLeft\":720}", "ok {\"indentLeft\":720.0}"},
      {"[" + nulls37 + "]", "invalid length 37, expected struct ParagraphFormatting with 38 elements"},
      {"[" + nulls37 + ",null]", "ok {}"},
      {"[" + nulls37 + ",null,null]", "invalid length 39, expected fewer elements in array"},
      {"\"x\"", "invalid type: string \"x\", expected struct ParagraphFormatting"},
      {"{\"tabs\":{}}", "invalid type: map, expected a sequence"},
      {"{\"tabs\":[{}]}", "missing field `position`"},
      {"{\"tabs\":null,\"frame\":{}}", "ok {\"frame\":{}}"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_from_value<ParagraphFormatting>(c.input), c.outcome) << c.input;
}

TEST(FormattingChangeRecords, ChangeReaders) {
  EXPECT_EQ(read_from_value<ParagraphPropertyChange>("{}"), "missing field `type`");
  EXPECT_EQ(read_from_value<ParagraphPropertyChange>("{\"type\":\"paragraphPropertyChange\"}"), "missing field `info`");
  EXPECT_EQ(read_from_value<ParagraphPropertyChange>(
                "{\"type\":\"t\",\"info\":{\"id\":1,\"author\":\"A\"},\"previousFormatting\":null,\"x\":1}"),
            "ok {\"type\":\"t\",\"info\":{\"id\":1.0,\"author\":\"A\"}}");
  EXPECT_EQ(read_from_value<TableRowPropertyChange>("{\"type\":\"tableRowPropertyChange\",\"info\":{\"id\":0,\"author\":\"U\"}}"),
            "ok {\"type\":\"tableRowPropertyChange\",\"info\":{\"id\":0.0,\"author\":\"U\"}}");
  EXPECT_EQ(read_from_value<TableCellPropertyChange>("{\"info\":{\"id\":0,\"author\":\"U\"}}"), "missing field `type`");
  EXPECT_EQ(read_from_value<TablePropertyChange>("{\"type\":\"t\",\"info\":{\"id\":0}}"), "missing field `author`");
  EXPECT_EQ(read_from_value<TableStructuralChangeInfo>(
                "{\"type\":\"tableRowInsertion\",\"info\":{\"id\":2,\"author\":\"B\",\"date\":\"d\"},\"vMerge\":\"rest\"}"),
            "ok {\"type\":\"tableRowInsertion\",\"info\":{\"id\":2.0,\"author\":\"B\",\"date\":\"d\"},\"vMerge\":\"rest\"}");
  // The array form is checked by length: one element of four is refused as a whole, without naming
  // a missing field.
  EXPECT_EQ(read_from_value<TableStructuralChangeInfo>("[\"x\"]"),
            "invalid length 1, expected struct TableStructuralChangeInfo with 4 elements");
}

TEST(FormattingChangeRecords, CopiesOfAChangeShareTheirFormatting) {
  const json::Shared<ParagraphFormatting> current(made<ParagraphFormatting>([&](ParagraphFormatting& r) {
    r.tabs = std::vector<TabStop>(100, TabStop{});
  }));
  const ParagraphPropertyChange a{"paragraphPropertyChange", {}, std::nullopt, current};
  const ParagraphPropertyChange b = a;
  // Equality alone would also hold for a deep copy; shares_with is what shows that both changes
  // hold one formatting object.
  EXPECT_TRUE(b.current_formatting->shares_with(*a.current_formatting));
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace qmd::docx::formatting_change_records_test
