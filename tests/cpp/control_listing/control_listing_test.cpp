// The listing walk and the linking of session controls on packages built here.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "control_listing/control_entries.hpp"
#include "control_listing/control_listing.hpp"
#include "control_listing/control_records_json.hpp"
#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_content.hpp"
#include "docx_edit/story_writes.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/seeding_packages.hpp"

namespace qmd::listing::control_listing_test {
namespace {

using seeding::testing::story_part;

// Neither argument is escaped, so the content can itself be markup such as a run. The tag is the
// one property written, so two controls made with the same tag have equal properties, which is how
// the linking tests get two controls into one group.
std::string control(std::string_view tag, std::string_view content) {
  return "<w:sdt><w:sdtPr><w:tag w:val=\"" + std::string(tag) + "\"/></w:sdtPr><w:sdtContent>" + std::string(content) +
         "</w:sdtContent></w:sdt>";
}

std::string run(std::string_view text) { return "<w:r><w:t>" + std::string(text) + "</w:t></w:r>"; }

std::string para(std::string_view id, std::string_view inner) {
  return "<w:p w14:paraId=\"" + std::string(id) + "\">" + std::string(inner) + "</w:p>";
}

// A failed seeding is recorded with EXPECT, because gtest's ASSERT macros cannot stand in a
// function that returns a value. The caller goes on with an empty document.
seeding::SeededDocument seed(const std::string& bytes) {
  auto seeded = seeding::testing::seed_package(bytes);
  EXPECT_TRUE(seeded.ok()) << seeded.error();
  return seeded.ok() ? std::move(seeded.value()) : seeding::SeededDocument{};
}

// Two body controls of the same properties, in the paragraphs 00000001 and 00000002.
const std::string kTwoControls = seeding::testing::package_bytes(para("00000001", control("same", run("a"))) +
                                                                 para("00000002", control("same", run("b"))));

// Takes the first key of the main document part. For kTwoControls one key is enough: its two
// controls have the same properties, and the occurrences stored under this key link both of them.
source::ControlKey body_key(const seeding::SeededDocument& seeded) {
  for (const auto& [key, facts] : seeded.story_sources.control_facts)
    if (key.first == "word/document.xml") return key;
  ADD_FAILURE() << "no body control key";
  return {};
}

// The example name is filled in whether or not the content is text, so the non_text flag alone
// decides the result: a control linked to an occurrence with a false flag still reads as text.
source::ControlOccurrence occurrence(std::optional<std::string> paragraph_id, bool non_text) {
  source::ControlOccurrence o;
  o.paragraph_id = std::move(paragraph_id);
  o.facts.non_text = non_text;
  o.facts.example_names = {"w:drawing"};
  return o;
}

// The listed values of the two controls after linking the given occurrences.
std::vector<ControlValue> linked_values(std::vector<source::ControlOccurrence> occurrences, size_t& linked) {
  const ValidatedOptions options{{structured::StoryCategory::body}, 10, 1 << 20};
  seeding::SeededDocument seeded = seed(kTwoControls);
  // The key is read before the document is moved into the session. It is used again for the second
  // seeding below, which works because the same bytes are seeded both times.
  const source::ControlKey key = body_key(seeded);
  seeded.story_sources.conflicting_occurrences[key] = occurrences;
  edit::EditingDoc doc;
  auto opened = open_linked_session(doc, std::move(seeded));
  EXPECT_TRUE(opened.ok()) << opened.error();
  // The table is null when none was set for the session, and that counts here as no linked
  // controls.
  auto table = session::session_data(doc)->control_facts.get();
  linked = table ? table->size() : 0;
  auto listing = list_session_controls(doc, options, nullptr);
  EXPECT_TRUE(listing.ok());
  // Listed from the built stories, without the session, the controls link alike.
  seeding::SeededDocument direct = seed(kTwoControls);
  direct.story_sources.conflicting_occurrences[key] = std::move(occurrences);
  auto direct_listing = list_seeded_controls(std::move(direct), options, nullptr);
  EXPECT_TRUE(direct_listing.ok());
  if (direct_listing.ok() && listing.ok()) EXPECT_EQ(direct_listing.value(), listing.value());
  std::vector<ControlValue> values;
  for (const ControlSnapshot& c : listing.value().controls) values.push_back(c.value);
  return values;
}

// Linking is all or nothing for a group: the table ends with both controls or with none. Three
// rows break one condition each: the counts differ, the ids disagree, or an occurrence has no id
// to compare. In the swapped row the same two ids appear on both sides, but in the wrong order, so
// neither control is linked.
TEST(ControlLinking, LinksAGroupOnlyWhenItsOccurrencesMatchOneToOne) {
  const ControlValue unavailable = UnavailableValue{UnavailableReason::non_text_content};
  struct Row {
    const char* name;
    std::vector<source::ControlOccurrence> occurrences;
    size_t linked;
  };
  const std::vector<Row> rows = {
      {"one occurrence for two controls", {occurrence("00000001", true)}, 0},
      {"two and two with equal ids", {occurrence("00000001", true), occurrence("00000002", false)}, 2},
      {"the ids swapped", {occurrence("00000002", true), occurrence("00000001", false)}, 0},
      {"an occurrence without an id", {occurrence(std::nullopt, true), occurrence("00000002", false)}, 0},
  };
  for (const Row& row : rows) {
    size_t linked = 0;
    const std::vector<ControlValue> values = linked_values(row.occurrences, linked);
    EXPECT_EQ(linked, row.linked) << row.name;
    ASSERT_EQ(values.size(), 2u) << row.name;
    // A linked control takes its occurrence's facts: the first one's content is not text.
    EXPECT_EQ(values[0], row.linked ? unavailable : ControlValue(TextValue{"a"})) << row.name;
    // The second control reads as b in all four rows: in three it is unlinked, and in the linked
    // row its occurrence has non_text false.
    EXPECT_EQ(values[1], ControlValue(TextValue{"b"})) << row.name;
  }
}

// Checks for a null table, which linked_values cannot tell from an empty one since it reports zero
// for both.
TEST(ControlLinking, ASessionWithoutOccurrencesLeavesTheTableUnset) {
  edit::EditingDoc doc;
  ASSERT_TRUE(open_linked_session(doc, seed(kTwoControls)).ok());
  EXPECT_EQ(session::session_data(doc)->control_facts.get(), nullptr);
}

// Both header references name header1.xml, so the stories hf:rId1 and hf:rId2 each hold a control
// built from the same markup. The pairing lasts while the two stories hold equal controls, which
// the second half ends by editing one of them.
TEST(ControlListingWalk, StoriesReadingOnePartTwinTheirEqualControls) {
  const std::string header = story_part("w:hdr", para("00000101", control("h", run("h"))));
  const std::string bytes = seeding::testing::package_bytes(
      para("00000001", run("x")) +
          R"(<w:sectPr><w:headerReference w:type="default" r:id="rId1"/><w:headerReference w:type="first" r:id="rId2"/></w:sectPr>)",
      {{"rId1", "header", "header1.xml"}, {"rId2", "header", "header1.xml"}}, {{"word/header1.xml", header}});
  edit::EditingDoc doc;
  ASSERT_TRUE(open_linked_session(doc, seed(bytes)).ok());
  const crdt::ReadTxn txn = doc.doc().read();
  auto walk = list_content_controls_impl(doc, txn);
  ASSERT_TRUE(walk.ok());
  const WalkResult& w = walk.value();
  ASSERT_EQ(w.entries.size(), 2u);
  EXPECT_FALSE(w.entries[0].shared_part_copy);
  EXPECT_TRUE(w.entries[1].shared_part_copy);
  // Keys and members are positions in entries: entry 0 is the owner's control and entry 1 its copy
  // in the other story.
  EXPECT_EQ(w.fill_twins, (std::map<size_t, std::vector<size_t>>{{0, {1}}}));
  EXPECT_TRUE(w.listing_diagnostics.empty());
  ASSERT_EQ(w.control_diagnostics.size(), 1u);
  EXPECT_EQ(w.control_diagnostics[0].severity, structured::DiagnosticSeverity::info);

  // A control added to the copy leaves the owner's controls unfillable, with a warning.
  edit::story_op::InsertEmbed added{"sdt", {{"tag", crdt::Value("new")}}, {}, 0};
  ASSERT_TRUE(edit::apply_story_ops(doc, {{"hf:rId2", {added}}}, edit::EditOrigin::System).ok());
  const crdt::ReadTxn later = doc.doc().read();
  auto changed = list_content_controls_impl(doc, later);
  ASSERT_TRUE(changed.ok());
  EXPECT_TRUE(changed.value().fill_twins.empty());
  // Position 0 is the control of hf:rId1. It was a key of fill_twins before the edit; now that the
  // stories disagree it is in this set instead.
  EXPECT_EQ(changed.value().unfillable_controls, (std::set<size_t>{0}));
  ASSERT_EQ(changed.value().listing_diagnostics.size(), 1u);
  EXPECT_EQ(changed.value().listing_diagnostics[0].category, 1);
  EXPECT_EQ(changed.value().listing_diagnostics[0].diagnostic.message,
            "Stories hf:rId2 and hf:rId1 read the same part but now hold different content controls; the controls of "
            "hf:rId2 are not listed and those of hf:rId1 cannot be filled.");
}

// Inline and block controls take their type from different places. The inline reader prefers the
// sdtType inside propertiesJson over the payload's own; the block reader uses the payload's own.
// They also differ on a number: inline passes over 5.0 and gives richText, block writes it as 5.
// An id may be a number, with 12.0 written as 12, but a boolean counts as no id.
TEST(ControlProperties, TypesIdsAndLocks) {
  using crdt::Value;
  using crdt::ValueMap;
  // Well-formed JSON of a little over a million characters that names the type date. The row using
  // it also has sdtType comboBox, so a result of date would show that the oversized properties
  // were read after all.
  const std::string long_properties = R"({"sdtType":"date","pad":")" + std::string(1000000, 'x') + "\"}";
  struct Row {
    const char* name;
    ValueMap payload;
    std::string inline_type;
    std::string block_type;
    std::optional<std::string> ooxml_id;
  };
  const std::vector<Row> rows = {
      {"nothing", ValueMap{}, "richText", "richText", std::nullopt},
      {"a number type", ValueMap{{"sdtType", Value(5.0)}, {"id", Value(12.0)}}, "richText", "5", "12"},
      {"a fractional id", ValueMap{{"id", Value(12.5)}}, "richText", "richText", "12.5"},
      {"a boolean id", ValueMap{{"id", Value(true)}}, "richText", "richText", std::nullopt},
      {"properties naming the type",
       ValueMap{{"propertiesJson", Value(R"({"sdtType":"plainText"})")}, {"sdtType", Value("date")}}, "plainText",
       "date", std::nullopt},
      {"properties over the cap", ValueMap{{"propertiesJson", Value(long_properties)}, {"sdtType", Value("comboBox")}},
       "comboBox", "comboBox", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(inline_control_properties(row.payload, "c").control_type, row.inline_type) << row.name;
    EXPECT_EQ(block_control_properties(row.payload, "c").control_type, row.block_type) << row.name;
    EXPECT_EQ(inline_control_properties(row.payload, "c").ooxml_id, row.ooxml_id) << row.name;
  }

  // A control's own lock is combined with its parent's. With the same own lock, an sdtLocked
  // parent leaves the second flag false and a contentLocked parent sets it. A control without a
  // lock gets all three flags from an sdtContentLocked parent. Names are matched by case: under
  // ContentLocked the first flag stays false, and the second comes from the control's own
  // sdtLocked.
  struct LockRow {
    std::optional<std::string> own, parent;
    EffectiveLock lock;
  };
  const std::vector<LockRow> locks = {
      {"contentLocked", "sdtLocked", {true, false, true}},
      {"contentLocked", "contentLocked", {true, true, true}},
      {std::nullopt, "sdtContentLocked", {true, true, true}},
      {"sdtLocked", "ContentLocked", {false, true, false}},
      {"odd", std::nullopt, {false, false, false}},
  };
  for (const LockRow& row : locks) {
    ParentChain chain;
    if (row.parent) chain.push_back({"p", row.parent});
    const EffectiveLockAndParent got = effective_lock(row.own, chain);
    EXPECT_EQ(got.lock, row.lock) << row.own.value_or("-") << " in " << row.parent.value_or("-");
    EXPECT_EQ(got.parent_control_id, row.parent ? std::optional<std::string>("p") : std::nullopt);
  }
}

TEST(ControlListingAssembly, SelectsDiagnosticsAndCapsEachCode) {
  WalkResult walk;
  ControlEntry kept;
  kept.snapshot.control_id = "body|P|0";
  kept.snapshot.anchor = structured::ControlAnchor{"body", "body|P|0"};
  kept.category = 0;
  kept.listable = true;
  ControlEntry header = kept;
  header.category = 1;
  header.snapshot.control_id = "hf:x|P|0";
  header.snapshot.anchor = structured::ControlAnchor{"hf:x", "hf:x|P|0"};
  walk.entries = {kept, header};
  const auto warning = [](std::string message, std::optional<structured::Anchor> anchor = std::nullopt) {
    return structured::Diagnostic{structured::DiagnosticCode::legacy_control_value,
                                  structured::DiagnosticSeverity::warning, std::move(anchor), std::move(message)};
  };
  for (int i = 0; i < 150; ++i) walk.control_diagnostics.push_back(warning("w"));
  // Has the same code as the 150 before it and comes after them, so if it were counted the trailer
  // would say 51.
  walk.control_diagnostics.push_back(warning("of the header control", header.snapshot.anchor));
  walk.listing_diagnostics.push_back({warning("about headers"), 1});
  walk.listing_diagnostics.push_back({warning("about notes"), 3});

  auto listing = assemble_listing(walk, ValidatedOptions{{structured::StoryCategory::body,
                                                          structured::StoryCategory::footers}, 10, 1 << 20},
                                  nullptr);
  ASSERT_TRUE(listing.ok());
  const std::vector<structured::Diagnostic>& d = listing.value().diagnostics;
  // The header diagnostic is kept for the footers; the notes one is not; then the omitted header
  // control, 100 warnings, and the trailer for the other 50. The one anchored to a control that
  // was not kept is dropped uncounted.
  ASSERT_EQ(d.size(), 1u + 1u + 100u + 1u);
  EXPECT_EQ(d[0].message, "about headers");
  EXPECT_FALSE(listing.value().complete);
  EXPECT_EQ(d[1].message,
            "1 content controls in headers stories are not included; select \"headers\" to include them.");
  EXPECT_EQ(d.back().message, "50 more diagnostics of this kind are not listed.");
  EXPECT_EQ(d.back().severity, structured::DiagnosticSeverity::info);
  EXPECT_EQ(d.back().code, structured::DiagnosticCode::legacy_control_value);
  EXPECT_EQ(listing.value().controls.size(), 1u);
}

// The document is made through the editing calls and not by seeding, so there is no source map to
// tell what kind of story hf:x is. Its control still becomes an entry, without a category and not
// listable, and is reported by a count.
TEST(ControlListingWalk, WithoutASourceMapHeaderStoriesAreUnreached) {
  edit::EditingDoc doc;
  const std::vector<std::string> ids = {"body", "hf:x"};
  ASSERT_TRUE(edit::create_stories(doc, ids).ok());
  edit::story_op::InsertEmbed control{"sdt", {{"tag", crdt::Value("h")}}, {}, 0};
  ASSERT_TRUE(edit::apply_story_ops(doc, {{"hf:x", {control}}}, edit::EditOrigin::System).ok());
  const crdt::ReadTxn txn = doc.doc().read();
  auto walk = list_content_controls_impl(doc, txn);
  ASSERT_TRUE(walk.ok());
  ASSERT_EQ(walk.value().entries.size(), 1u);
  EXPECT_EQ(walk.value().entries[0].category, kNoCategory);
  EXPECT_FALSE(walk.value().entries[0].listable);
  const auto& d = walk.value().listing_diagnostics;
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].diagnostic.message,
            "1 content controls sit in header or footer stories that cannot be classified without the source package "
            "and are not listed.");
  EXPECT_EQ(d[0].category, 1);
  EXPECT_EQ(d[1].diagnostic.severity, structured::DiagnosticSeverity::info);
  EXPECT_EQ(d[1].category, kNoCategory);
  EXPECT_TRUE(walk.value().missed_controls);
}

// The hand count of a control's text is the writer's, for every field's forms, and the listing's
// byte check holds at its exact size.
TEST(ControlListingAssembly, CountsEachControlsBytesAsItsTextTakes) {
  ControlSnapshot plain;
  plain.control_id = "body:sdt0";
  plain.control_type = "richText";
  plain.anchor = structured::ControlAnchor{"body", "body:sdt0"};
  ControlSnapshot full = plain;
  full.ooxml_id = "-7";
  full.control_type = "plainText";
  full.tag = "t\"\\\n\x01\x1f \xc3\xa9";
  full.alias = "";
  full.lock = "sdtContentLocked";
  full.showing_placeholder = true;
  full.data_bound = true;
  full.placement = Placement::block;
  full.parent_control_id = "body:sdt0";
  full.value = TextValue{"line\tone\r\b\f"};
  full.multi_line = false;
  full.effective_lock = {true, true, false};
  std::vector<ControlSnapshot> cases{plain, full};
  // Goes through the reasons one by one, as their text may differ in length. These cases also set
  // multi_line to true, which plain leaves alone and full sets to false.
  for (UnavailableReason r : {UnavailableReason::non_text_content, UnavailableReason::tracked_revisions,
                              UnavailableReason::provenance_unavailable, UnavailableReason::unsupported_story}) {
    ControlSnapshot c = plain;
    c.value = UnavailableValue{r};
    c.multi_line = true;
    cases.push_back(c);
  }
  // Both plain and full use a ControlAnchor; these cases put three other kinds of anchor into the
  // full snapshot.
  for (const structured::Anchor& a :
       {structured::Anchor(structured::SourcePartAnchor{"word/document.xml", std::string(64, 'a'), {0, 12, 3}}),
        structured::Anchor(structured::ParagraphAnchor{"hf:rId1", "0000000A"}),
        structured::Anchor(structured::TableAnchor{"body", 4})}) {
    ControlSnapshot c = full;
    c.anchor = a;
    cases.push_back(c);
  }
  for (const ControlSnapshot& c : cases) EXPECT_EQ(snapshot_json_size(c), json::json_size(c)) << json::to_json_text(c);

  ContentControlListing listing;
  listing.included_stories = {structured::StoryCategory::body, structured::StoryCategory::comments};
  listing.complete = false;
  listing.diagnostics.push_back(structured::Diagnostic{structured::DiagnosticCode::stories_omitted,
                                                       structured::DiagnosticSeverity::info, std::nullopt, "m"});
  // The counts matter for the separators: a list of none or one needs no comma, a list of three
  // needs two.
  for (size_t n : {0u, 1u, 3u}) {
    listing.controls.assign(cases.begin(), cases.begin() + static_cast<std::ptrdiff_t>(n));
    const uint64_t size = write_listing(listing).size();
    // The limit is inclusive. Testing the exact size and one byte less catches a count that is too
    // high as well as one that is too low.
    EXPECT_TRUE(listing_fits(listing, size)) << n;
    EXPECT_FALSE(listing_fits(listing, size - 1)) << n;
  }
}

}  // namespace
}  // namespace qmd::listing::control_listing_test
