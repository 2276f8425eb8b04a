// Paragraph classification: the tracked changes a view cannot show, headings from outline
// levels and styles, list data with their markers and numbering diagnostics.
#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export_session/export_session.hpp"
#include "json/content.hpp"
#include "seeding/story_insertions.hpp"
#include "structured_export/formatting_marks.hpp"
#include "structured_export/paragraph_classification.hpp"

namespace qmd::structured_export::paragraph_classification_test {
namespace {

using crdt::Array;
using crdt::Value;
using crdt::ValueMap;
using structured::Anchor;
using structured::Block;
using structured::DiagnosticCode;
using structured::HeadingInfo;
using structured::RevisionView;

// Limits the export to the body story. The formatting flag matters to the tracked-change tests: a
// style or run formatting change that alters marks is refused with it on, and can still be
// classified with it off.
ExportOptions options(RevisionView view, bool formatting = true) {
  ExportOptions o;
  o.categories = {structured::StoryCategory::body};
  o.revision_view = view;
  o.include_formatting = formatting;
  return o;
}

// A projection reads its style where the document holds it; here, where the test's values stay.
ParagraphProjection projection(ValueMap mark, std::optional<std::string> style = std::nullopt) {
  // A deque keeps references to its elements valid while it grows at the back, so the style
  // pointers handed out earlier stay good for the whole run. A vector would move its elements on
  // growth and leave those pointers dangling.
  static std::deque<Value> styles;
  ParagraphProjection p;
  p.paragraph_id = "P1";
  p.mark_attributes = MarkAttributes(std::move(mark));
  // The projection holds only a pointer into the deque. Without a style the member keeps its
  // default, which the tests use for a paragraph that names none.
  if (style) p.style = &styles.emplace_back(std::move(*style));
  return p;
}

// The paragraph id matches the one `projection` sets, so one anchor serves every classification
// here.
const Anchor kAnchor = structured::ParagraphAnchor{"s0", "P1"};

// Builds three styles that tell the sources of a heading level apart: Normal has properties but no
// level, Level1 states level 1, and Heading1 has no properties at all.
std::shared_ptr<session::SessionData> styled_session() {
  auto session = std::make_shared<session::SessionData>();
  seeding::SeedStyles& styles = session->seed_data.styles;
  styles.has_styles = true;
  styles.styles.insert_or_assign("Normal", json::parse_value(R"({"styleId":"Normal","pPr":{}})").value());
  styles.styles.insert_or_assign("Level1",
                                 json::parse_value(R"({"styleId":"Level1","pPr":{"outlineLevel":1}})").value());
  // With no outline level stored, level 0 for this style can come only from its name, even when a
  // session is given.
  styles.styles.insert_or_assign("Heading1", json::parse_value(R"({"styleId":"Heading1"})").value());
  // The default style has no level, so a paragraph whose style is missing ends up without a
  // heading until a test changes this default or adds document defaults.
  styles.default_paragraph_style = "Normal";
  return session;
}

// Keeps the order in which diagnostics were added, so a comparison with a list checks their order
// and number as well as their text.
std::vector<std::string> messages(const WalkContext& ctx) {
  std::vector<std::string> out;
  for (const auto& d : ctx.pending) out.push_back(d.message);
  return out;
}

TEST(ResolveHeading, LevelsAndTheirSources) {
  const auto session = styled_session();
  // One case for `resolve_heading`: the level on the paragraph itself, the level its original
  // formatting recorded, the style name, and whether the styles of the session can be looked up.
  struct Row {
    std::optional<double> direct;
    // Decides who is credited when the direct level equals the style's. Direct 1 on Level1 counts
    // as the style's level if nothing was recorded, and as a direct level if 1 was recorded too.
    std::optional<double> recorded;
    std::optional<std::string> style;
    // When false, a null session is passed, so a style can give a level only through its built-in
    // name.
    bool with_session;
    std::optional<HeadingInfo> expected;
  };
  // A built-in name gives its digit less one, so heading3 is level 2. The first letter may be of
  // either case, but HEADING1, Heading0 and Heading10 give nothing. A direct 9 gives no heading
  // and also hides the level 0 that Heading1 would give; 2.5 and -1 are no levels either.
  const std::vector<Row> rows = {
      {std::nullopt, std::nullopt, "Heading10", false, std::nullopt},
      {std::nullopt, std::nullopt, "heading3", false, HeadingInfo{2, structured::BuiltinStyleOutline{"heading3"}}},
      {std::nullopt, std::nullopt, "Heading0", false, std::nullopt},
      {std::nullopt, std::nullopt, "HEADING1", false, std::nullopt},
      {std::nullopt, std::nullopt, "Heading1", true, HeadingInfo{0, structured::BuiltinStyleOutline{"Heading1"}}},
      {9.0, std::nullopt, "Heading1", false, std::nullopt},
      {2.5, std::nullopt, std::nullopt, false, std::nullopt},
      {-1.0, std::nullopt, std::nullopt, false, std::nullopt},
      {3.0, std::nullopt, std::nullopt, false, HeadingInfo{3, structured::DirectOutline{}}},
      {1.0, std::nullopt, "Level1", true, HeadingInfo{1, structured::StyleOutline{"Level1"}}},
      {1.0, 1.0, "Level1", true, HeadingInfo{1, structured::DirectOutline{}}},
      {std::nullopt, std::nullopt, "Level1", true, HeadingInfo{1, structured::StyleOutline{"Level1"}}},
      {std::nullopt, std::nullopt, "Missing", true, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(resolve_heading(row.direct, row.recorded, row.style, row.with_session ? session.get() : nullptr),
              row.expected)
        << row.style.value_or("-");
  }

  // An undefined style falls back on the default paragraph style, and then on the defaults.
  auto with_defaults = styled_session();
  // The level now comes from the default style, and the expected source names Level1 rather than
  // the missing style that was asked for.
  with_defaults->seed_data.styles.default_paragraph_style = "Level1";
  EXPECT_EQ(resolve_heading(std::nullopt, std::nullopt, "Missing", with_defaults.get()),
            (HeadingInfo{1, structured::StyleOutline{"Level1"}}));
  with_defaults->seed_data.styles.default_paragraph_style = "Normal";
  // Normal is defined but has no level, so the lookup goes on past it to the document defaults and
  // finds level 4 there.
  with_defaults->seed_data.styles.document_defaults = json::parse_value(R"({"pPr":{"outlineLevel":4}})").value();
  EXPECT_EQ(resolve_heading(std::nullopt, std::nullopt, "Missing", with_defaults.get()),
            (HeadingInfo{4, structured::DocumentDefaultOutline{}}));
}

TEST(ClassifyParagraph, HeadingsAndStylesFromTheMark) {
  const auto session = styled_session();
  const ExportOptions o = options(RevisionView::accepted);
  WalkContext ctx(o, session.get());
  ListMarkerState markers(nullptr);

  // The mark's level equals the one Level1 states and no original formatting is recorded, so the
  // heading is credited to the style.
  ParagraphProjection direct = projection(ValueMap{{"outlineLevel", 1.0}}, "Level1");
  auto c = std::get<ParagraphClass>(classify_paragraph(ctx, {"s0", direct}, kAnchor, markers));
  EXPECT_EQ(c.heading, (HeadingInfo{1, structured::StyleOutline{"Level1"}}));
  // The same level, now also recorded as original formatting, makes it the paragraph's own. The
  // record holds an integer while the mark holds a double, and both are read as level 1.
  ParagraphProjection recorded =
      projection(ValueMap{{"outlineLevel", 1.0}, {"_originalFormatting", ValueMap{{"outlineLevel", int64_t{1}}}}}, "Level1");
  c = std::get<ParagraphClass>(classify_paragraph(ctx, {"s0", recorded}, kAnchor, markers));
  EXPECT_EQ(c.heading, (HeadingInfo{1, structured::DirectOutline{}}));
  // A level given as text is no direct level.
  ParagraphProjection text_level = projection(ValueMap{{"outlineLevel", "2"}});
  EXPECT_EQ(std::get<ParagraphClass>(classify_paragraph(ctx, {"s0", text_level}, kAnchor, markers)).heading, std::nullopt);
  // None of the three paragraphs so far may add a diagnostic. This covers the one with no style,
  // which is not an unresolved style, and it lets the next check count from zero.
  EXPECT_TRUE(ctx.pending.empty());

  ParagraphProjection undefined = projection(ValueMap{}, "Custom");
  // An undefined style does not stop classification: the paragraph keeps the name it gave, and the
  // diagnostic tells that the default style applies in its place.
  c = std::get<ParagraphClass>(classify_paragraph(ctx, {"s0", undefined}, kAnchor, markers));
  EXPECT_EQ(c.style_id, "Custom");
  // An assertion rather than an expectation, because the next lines index the first entry and must
  // not run on an empty list.
  ASSERT_EQ(ctx.pending.size(), 1u);
  EXPECT_EQ(ctx.pending[0].code, DiagnosticCode::unresolved_style);
  EXPECT_EQ(ctx.pending[0].message, "Style Custom is not defined in the document; the default paragraph style applies.");
}

// Builds the mark of a list paragraph. The formats are indexed by level, so a level past the end
// of the array has no format, and a marker of nullopt leaves the template key out altogether.
ValueMap list_mark(Value num_id, Value ilvl, std::optional<std::string> marker, Array formats) {
  ValueMap m{{"numPr", ValueMap{{"numId", std::move(num_id)}, {"ilvl", std::move(ilvl)}}},
             {"listLevelNumFmts", std::move(formats)}};
  if (marker) m.put("listMarker", *marker);
  return m;
}

TEST(ClassifyParagraph, ListData) {
  const ExportOptions o = options(RevisionView::accepted);
  WalkContext ctx(o, nullptr);
  ListMarkerState markers(nullptr);
  // Every call shares one context and one marker state, so diagnostics pile up for the comparison
  // below and list numbers carry on between calls. A new case that expects the first number needs
  // a numbering id not used before it.
  const auto classify = [&](ValueMap mark) {
    ParagraphProjection p = projection(std::move(mark));
    return std::get<ParagraphClass>(classify_paragraph(ctx, {"s0", p}, kAnchor, markers)).list;
  };

  // Numbering id 0 means no list, even with a format and a marker template present. A missing id
  // means the same, and neither case adds a diagnostic.
  EXPECT_EQ(classify(list_mark(0.0, 0.0, "%1.", {"decimal"})), std::nullopt);
  EXPECT_EQ(classify(ValueMap{{"numPr", ValueMap{{"ilvl", 0.0}}}}), std::nullopt);

  // The numbering id may be text or a number, and both come out as text: "12" stays as it is and
  // the abstract id 3.0 becomes "3". The first count of this list is 1, so the template %1) gives
  // 1).
  ValueMap twelve = list_mark("12", 0.0, "%1)", {"decimal"});
  twelve.put("listAbstractNumId", 3.0);
  twelve.put("listMarkerSuffix", "space");
  twelve.put("listMarkerHidden", true);
  auto list = classify(twelve);
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (structured::ListInfo{"12", "3", 0, "decimal", "1)", structured::ListSuffix::space, true}));

  // Level 9 is brought down to 8 in the result, while the diagnostic still names 9. The formats
  // hold only level 0, so the format is empty, and the suffix and hidden flag show their defaults
  // of tab and false.
  list = classify(list_mark(5.0, 9.0, "%1.", {"decimal"}));
  EXPECT_EQ(*list, (structured::ListInfo{"5", std::nullopt, 8, "", std::nullopt, structured::ListSuffix::tab, false}));
  list = classify(list_mark(5.0, -1.0, "%1.", {"decimal"}));
  EXPECT_EQ(list->level, 0);
  EXPECT_EQ(list->marker, std::nullopt);
  // A fractional level falls back to 0 and is not cut to 2.
  list = classify(list_mark(5.0, 2.5, "%1.", {"decimal"}));
  EXPECT_EQ(list->level, 0);

  // The bullet flag wins over the format given for the level, and the marker text, which has no
  // placeholder, is passed through unchanged.
  ValueMap bullet = list_mark(6.0, 0.0, "\xE2\x80\xA2", {"upperRoman"});
  bullet.put("listIsBullet", true);
  list = classify(bullet);
  EXPECT_EQ(list->format, "bullet");
  EXPECT_EQ(list->marker, "\xE2\x80\xA2");

  // The format comes from index 1, the paragraph's own level. It is still reported although no
  // marker can be written with it.
  list = classify(list_mark(7.0, 1.0, "%1.%2.", {"decimal", "ordinal"}));
  EXPECT_EQ(list->format, "ordinal");
  EXPECT_EQ(list->marker, std::nullopt);

  list = classify(list_mark(8.0, 3.0, "%4.", {}));
  EXPECT_EQ(list->format, "");
  EXPECT_EQ(list->marker, std::nullopt);

  // With neither a template nor level formats, the format is taken from the mark's own entry and
  // the marker is a plain 1. with no diagnostic added.
  ValueMap own = list_mark(9.0, 0.0, std::nullopt, {});
  own.put("listNumFmt", "upperLetter");
  list = classify(own);
  EXPECT_EQ(list->format, "upperLetter");
  EXPECT_EQ(list->marker, "1.");

  // Five messages from ten calls, in call order: the two paragraphs that are no list and the lists
  // 12, 6 and 9 add none. The levels are quoted as the document gave them, before they are brought
  // into range.
  EXPECT_EQ(messages(ctx), (std::vector<std::string>{
                               "Numbering level 9 is outside 0..8, so the marker is unresolved.",
                               "Numbering level -1 is outside 0..8, so the marker is unresolved.",
                               "Numbering level 2.5 is outside 0..8, so the marker is unresolved.",
                               "Numbering format ordinal is not rendered, so the marker is unresolved.",
                               "Numbering instance 8 has no resolved format, so its marker is unresolved.",
                           }));
  for (const auto& d : ctx.pending) EXPECT_EQ(d.code, DiagnosticCode::unsupported_numbering);

  // A number a roman format cannot write leaves the marker unresolved.
  ListMarkerState high(nullptr);
  ValueMap roman = list_mark(1.0, 0.0, "%1.", {"upperRoman"});
  // The override makes the first number of the list 4000, one past the 3999 that ordinary roman
  // numerals reach. A fresh marker state and context keep the earlier lists and their messages out
  // of this check.
  roman.put("listStartOverride", 4000.0);
  ParagraphProjection p = projection(roman);
  WalkContext other(o, nullptr);
  list = std::get<ParagraphClass>(classify_paragraph(other, {"s0", p}, kAnchor, high)).list;
  EXPECT_EQ(list->marker, std::nullopt);
  EXPECT_EQ(messages(other),
            (std::vector<std::string>{"Number 4000 cannot be written in format upperRoman, so the marker is unresolved."}));
}

// Returns the diagnostic message behind a refused paragraph. A paragraph that was classified gives
// a fixed text instead, so a wrong outcome shows up as a plain mismatch and not as an exception.
// It reads the last pending diagnostic, so call it before anything else is classified with the
// same context.
std::string unsupported_message(const Classification& c, const WalkContext& ctx) {
  if (std::holds_alternative<ParagraphClass>(c)) return "<classified>";
  EXPECT_EQ(std::get<structured::UnsupportedBlock>(std::get<Block>(c).body).element, "w:p");
  EXPECT_EQ(ctx.pending.back().code, DiagnosticCode::unsupported_revision);
  return ctx.pending.back().message;
}

TEST(ClassifyParagraph, TrackedMarkChangesMoveBoundaries) {
  const ParagraphProjection previous = projection(ValueMap{});
  const ParagraphProjection p = projection(ValueMap{});
  for (RevisionView view : {RevisionView::accepted, RevisionView::original}) {
    const ExportOptions o = options(view);
    WalkContext ctx(o, nullptr);
    ListMarkerState markers(nullptr);
    // The paragraph's own mark is deleted: the second flag of its changes is set. Accepting the
    // deletion joins it to what follows, so the accepted view refuses it, while the original view
    // still has the mark and can classify it.
    const ParagraphInput deleted{"s0", previous, nullptr, &previous, {false, true}, std::nullopt};
    // This paragraph has no change of its own. The deleted mark belongs to the paragraph before
    // it, which moves where this one starts, so it must be refused in the same view as its
    // neighbour.
    const ParagraphInput after{"s0", p, &previous, &p, {}, MarkChanges{false, true}};
    const bool accepted = view == RevisionView::accepted;
    EXPECT_EQ(std::holds_alternative<Block>(classify_paragraph(ctx, deleted, kAnchor, markers)), accepted);
    EXPECT_EQ(std::holds_alternative<Block>(classify_paragraph(ctx, after, kAnchor, markers)), accepted);
  }
  const ExportOptions o = options(RevisionView::markup);
  WalkContext ctx(o, nullptr);
  ListMarkerState markers(nullptr);
  ParagraphProjection tracked = projection(ValueMap{});
  // In the markup view a tracked mark on the preceding paragraph alone is enough to refuse this
  // one.
  tracked.mark_tracked = true;
  EXPECT_EQ(unsupported_message(classify_paragraph(ctx, {"s0", p, &tracked}, kAnchor, markers), ctx),
            "A tracked paragraph-mark change moves this paragraph's boundaries, which this view cannot reconstruct.");
}

// Records a change of style from Heading1 to Normal. Without the earlier properties the change
// record is still there but empty, which is a different case from having no change at all.
ValueMap style_change_mark(bool with_earlier) {
  ValueMap change;
  if (with_earlier) change.put("previousFormatting", ValueMap{{"pStyle", "Heading1"}});
  return ValueMap{{"pPrChange", Array{Value(change)}}, {"_originalFormatting", ValueMap{{"pStyle", "Normal"}}}};
}

// One classification with a walk context of its own.
struct Classified {
  Classified(RevisionView view, bool formatting, const ParagraphInput& input)
      : o(options(view, formatting)), ctx(o, nullptr), markers(nullptr), result(classify_paragraph(ctx, input, kAnchor, markers)) {}
  std::string message() const { return unsupported_message(result, ctx); }
  // Members are initialised in the order they are declared, whatever the constructor's list says.
  // The context is built from the options and the result from the context and markers, so these
  // four lines must keep their order.
  ExportOptions o;
  WalkContext ctx;
  ListMarkerState markers;
  Classification result;
};

TEST(ClassifyParagraph, TrackedPropertyChanges) {
  const ParagraphProjection accepted = projection(style_change_mark(true), "Normal");
  const ParagraphProjection original = projection(style_change_mark(true), "Heading1");
  // The current projection has style Normal and the original one Heading1, so the style id in a
  // result shows which of them was read.
  const ParagraphInput changed{"s0", accepted, nullptr, &original};

  // Without formatting the style change can be undone by reading the original projection. No
  // session is given, so level 0 comes from the name Heading1.
  const Classified plain(RevisionView::original, false, changed);
  ASSERT_TRUE(std::holds_alternative<ParagraphClass>(plain.result));
  EXPECT_EQ(std::get<ParagraphClass>(plain.result).style_id, "Heading1");
  EXPECT_EQ(std::get<ParagraphClass>(plain.result).heading,
            (HeadingInfo{0, structured::BuiltinStyleOutline{"Heading1"}}));

  EXPECT_EQ(Classified(RevisionView::original, true, changed).message(),
            "A tracked paragraph style change alters the style's run formatting, which this view cannot reconstruct in "
            "the paragraph's marks.");
  EXPECT_EQ(Classified(RevisionView::markup, false, changed).message(),
            "A tracked paragraph formatting change alters this paragraph's style or outline level, which the markup "
            "view cannot attribute.");
  // The accepted view shows the current properties and checks nothing.
  const Classified current(RevisionView::accepted, true, changed);
  EXPECT_EQ(std::get<ParagraphClass>(current.result).style_id, "Normal");

  // An original projection is passed here too, yet the paragraph is refused, because the change
  // record itself holds no earlier properties.
  const ParagraphProjection no_earlier = projection(style_change_mark(false), "Normal");
  EXPECT_EQ(Classified(RevisionView::original, false, {"s0", no_earlier, nullptr, &original}).message(),
            "A tracked paragraph formatting change records no earlier properties, so the paragraph's earlier style "
            "cannot be reconstructed.");

  // The earlier properties are empty and the recorded ones hold numbering id 1, so only the
  // numbering differs. Both projections use Heading1, which keeps the style checks from answering
  // first.
  ValueMap numbering{{"pPrChange", Array{Value(ValueMap{{"previousFormatting", ValueMap{}}})}},
                     {"_originalFormatting", ValueMap{{"numPr", ValueMap{{"numId", 1.0}}}}}};
  const ParagraphProjection renumbered = projection(numbering, "Heading1");
  EXPECT_EQ(Classified(RevisionView::original, false, {"s0", renumbered, nullptr, &original}).message(),
            "A tracked paragraph formatting change alters this paragraph's numbering, which this view cannot "
            "reconstruct.");
}

// Each mark is classified as its run boundaries were seeded and as a body made into its content
// while seeded keeps them (only the records holding "propertyChanges", or one empty record):
// the two agree, a tracked run among runs of text alone included.
TEST(ClassifyParagraph, TrackedRunFormattingNeedsRebuildableMarks) {
  // Makes a run record with its present formatting and one property change holding the formatting
  // before it. The previous value can be anything, so that a row can pass something that is not a
  // map.
  const auto tracked = [](ValueMap formatting, Value previous) {
    return Value(ValueMap{{"formatting", std::move(formatting)},
                          {"propertyChanges", Array{Value(ValueMap{{"previousFormatting", std::move(previous)}})}},
                          {"text", "tracked"}});
  };
  const auto boundaries = [&](ValueMap formatting, Value previous) {
    return Array{tracked(std::move(formatting), std::move(previous))};
  };
  const Value plain(ValueMap{{"formatting", ValueMap{{"italic", true}}}, {"marksKey", "{\"italic\":true}"}, {"text", "a"}});
  // A mark whose run boundaries record no property change has no tracked run formatting to
  // rebuild, whatever else its boundaries hold.
  struct Row {
    // With nullopt the key is left out of the mark, which differs from an empty array of records.
    std::optional<Array> run_boundaries;
    bool formatting;
    // The outcome expected in both the original and the markup view, and with either form of the
    // records.
    bool exported;
  };
  // What counts is whether the marks differ, not the stored values: bold true and bold 1 give the
  // same mark and pass, while bold against nothing is refused. A previous value that is not a map
  // counts as no marks, so it matches empty formatting. With formatting off, no difference
  // matters.
  const std::vector<Row> rows = {
      {std::nullopt, true, true},
      {Array{}, true, true},
      {Array{Value(1.0), Value(ValueMap{{"formatting", ValueMap{}}})}, true, true},
      {Array{Value(ValueMap{{"propertyChanges", Array{}}})}, true, true},
      {boundaries(ValueMap{{"bold", true}}, ValueMap{}), false, true},
      {boundaries(ValueMap{{"bold", true}}, ValueMap{{"bold", int64_t{1}}}), true, true},
      {boundaries(ValueMap{{"bold", true}}, ValueMap{}), true, false},
      {boundaries(ValueMap{{"vertAlign", "superscript"}}, ValueMap{{"superscript", true}}), true, false},
      {boundaries(ValueMap{{"underline", ValueMap{{"style", "double"}}}}, ValueMap{{"underline", "x"}}), true, false},
      {boundaries(ValueMap{}, Value("not a map")), true, true},
      {Array{plain, plain}, true, true},
      {Array{plain, tracked(ValueMap{{"bold", true}}, ValueMap{{"bold", int64_t{1}}}), plain}, true, true},
      {Array{plain, tracked(ValueMap{{"bold", true}}, ValueMap{}), plain}, true, false},
      {Array{plain, tracked(ValueMap{{"bold", true}}, ValueMap{}), plain}, false, true},
      {Array{plain, Value(ValueMap{{"propertyChanges", Array{}}}), plain}, true, true},
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    for (const bool exported_records : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "row " << r << (exported_records ? ", as exported" : ""));
      ValueMap mark;
      if (row.run_boundaries) {
        // Works on a copy, since the trimming below changes the records in place and the row is
        // used again for the other form.
        Value records(*row.run_boundaries);
        if (exported_records) seeding::keep_exported_run_records(records);
        mark.put("_originalRunBoundaries", std::move(records));
      }
      const ParagraphProjection p = projection(mark);
      for (const RevisionView view : {RevisionView::original, RevisionView::markup}) {
        // The same projection stands for the current and the original paragraph, so style, level
        // and numbering cannot differ and only the run records can cause a refusal.
        const Classified c(view, row.formatting, {"s0", p, nullptr, &p});
        EXPECT_EQ(std::holds_alternative<ParagraphClass>(c.result), row.exported);
        if (!row.exported) {
          EXPECT_EQ(c.message(),
                    "Tracked run formatting changes alter this paragraph's marks, which this view cannot reconstruct.");
        }
      }
      // The accepted view shows the current marks and checks nothing.
      const Classified accepted(RevisionView::accepted, row.formatting, {"s0", p, nullptr, &p});
      EXPECT_TRUE(std::holds_alternative<ParagraphClass>(accepted.result));
    }
  }
  // What the exports keep: the tracked records alone, or one empty record for runs of text alone.
  Value mixed(Array{plain, tracked(ValueMap{}, ValueMap{}), Value(1.0), plain});
  seeding::keep_exported_run_records(mixed);
  EXPECT_TRUE(identical(mixed, Value(Array{tracked(ValueMap{}, ValueMap{})})));
  Value untracked(Array{plain, plain});
  seeding::keep_exported_run_records(untracked);
  EXPECT_TRUE(identical(untracked, Value(Array{Value(ValueMap{})})));
}

TEST(FormattingValueDiffers, NullsAndMissingValuesAreNoValue) {
  // Null, undefined and a missing key all count as no value: a is null against undefined, d is
  // undefined against missing, and neither differs. A value on one side only, such as e, does
  // differ.
  const ValueMap earlier{{"a", nullptr}, {"b", 1.0}, {"c", Array{Value(1.0)}}, {"d", Value(crdt::Undefined{})}};
  const ValueMap current{{"a", crdt::Undefined{}}, {"b", int64_t{1}}, {"c", Array{Value(1.0)}}, {"e", 2.0}};
  EXPECT_FALSE(formatting_value_differs(earlier, &current, "a"));
  EXPECT_TRUE(formatting_value_differs(earlier, &current, "b"));  // a number is not an integer
  EXPECT_FALSE(formatting_value_differs(earlier, &current, "c"));
  EXPECT_FALSE(formatting_value_differs(earlier, &current, "d"));
  EXPECT_TRUE(formatting_value_differs(earlier, &current, "e"));
  // A null map is read as an empty one: b has a value to lose and differs, while a held only null
  // and does not.
  EXPECT_TRUE(formatting_value_differs(earlier, nullptr, "b"));
  EXPECT_FALSE(formatting_value_differs(earlier, nullptr, "a"));
}

TEST(FormattingMarks, FlagRuleAndUnderlineStyles) {
  // A flag is off for null, for the number 0 and for an enabled entry of false. The text "no", an
  // empty string and NaN all leave it on. A numeric underline style is written as text, so 3.0
  // becomes "3".
  const ValueMap item{{"bold", ValueMap{{"enabled", false}}}, {"italic", ValueMap{{"enabled", "no"}}},
                      {"underline", ValueMap{{"style", 3.0}}}, {"strike", ""},
                      {"subscript", std::numeric_limits<double>::quiet_NaN()}, {"superscript", int64_t{0}},
                      {"hidden", nullptr}};
  EXPECT_EQ(item_marks(item), (std::vector<structured::FormattingMark>{structured::ItalicMark{},
                                                                       structured::UnderlineMark{"3"},
                                                                       structured::StrikeMark{},
                                                                       structured::SubscriptMark{}}));
  EXPECT_EQ(item_marks(ValueMap{{"underline", ValueMap{{"style", "none"}}}}), std::vector<structured::FormattingMark>{});
  // Underline does not follow the flag rule used for bold: an enabled entry of false still gives a
  // single underline, and only the style none removes it.
  EXPECT_EQ(item_marks(ValueMap{{"underline", ValueMap{{"enabled", false}}}}),
            (std::vector<structured::FormattingMark>{structured::UnderlineMark{"single"}}));
  // Recorded formatting takes the raised or lowered position from vertAlign, so the superscript
  // flag beside it adds no second mark.
  const ValueMap recorded{{"vertAlign", "subscript"}, {"superscript", true}, {"underline", true}};
  EXPECT_EQ(formatting_marks_of(&recorded), (std::vector<structured::FormattingMark>{
                                                structured::UnderlineMark{"single"}, structured::SubscriptMark{}}));
  EXPECT_TRUE(formatting_marks_of(nullptr).empty());
}

// Maps are told apart by where they stand, as the document's interned maps are: more maps than
// the reader keeps, read round and round, marks asked for or not, each read as the map's own
// entries and marks give.
TEST(FormattingMarks, RunAttributesReadOnceAreEachMapsOwn) {
  // The vector is filled completely before the first read. Growing it later could move the maps,
  // and the reader tells them apart by address.
  std::vector<ValueMap> maps;
  for (int i = 0; i < 19; ++i) {
    ValueMap map{{"bold", i % 2 == 0}, {"hyperlink", "h" + std::to_string(i)}, {"underline", i % 3 == 0}};
    if (i % 4 == 1) map.put("del", ValueMap{{"id", int64_t{i}}});
    // An entry that holds null is still an entry, so the read must agree with what a lookup in the
    // map gives. Map 17 has both a deletion and such an insertion.
    if (i % 5 == 2) map.put("ins", nullptr);
    if (i == 7) map.put("fieldResult", ValueMap{{"id", int64_t{1}}});
    maps.push_back(std::move(map));
  }
  RunAttributesSeen seen;
  for (size_t step = 0; step < 120; ++step) {
    // A fixed, uneven order that returns to the maps at varying distances, so reads hit both maps
    // still kept and maps already dropped. The first indexes are 0, 1, 4, 10, 17 and 7.
    const size_t i = (step * step + step / 3) % maps.size();
    // Every third step leaves the marks out, so a map may be read first without them and then with
    // them. Steps 9 and 10 both land on map 8, and the second must supply the marks that the first
    // did not ask for.
    const bool marks = step % 3 != 0;
    const RunAttributes& read = seen.of(maps[i], marks);
    EXPECT_EQ(read.map, &maps[i]);
    EXPECT_EQ(read.deletion, maps[i].find("del"));
    EXPECT_EQ(read.insertion, maps[i].find("ins"));
    EXPECT_EQ(read.field_result, maps[i].find("fieldResult"));
    EXPECT_EQ(read.hyperlink, maps[i].find("hyperlink"));
    // Marks are compared only when they were asked for; the other entries must be right either
    // way.
    if (marks) EXPECT_EQ(read.marks, item_marks(maps[i])) << step;
  }
}

}  // namespace
}  // namespace qmd::structured_export::paragraph_classification_test
