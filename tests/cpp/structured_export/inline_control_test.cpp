// Inline content controls from the attributes of their embed: metadata and the authored-value
// warning, the content walked like paragraph text under the view and the budget, nested
// controls with their ids and the depth bound, and package-only items put back by their paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structured_export/embed_fixtures.hpp"

namespace qmd::structured_export::inline_control_test {
namespace {

using structured::Anchor;
using structured::ContentControlInline;
using structured::Inline;
using structured::InlineKind;
using structured::TabInline;
using structured::TextInline;
using testing::EmbedFixture;

// An item of a control's content in the form the embed stores it: the kind, the text, and the
// marks and tracked changes under "attrs".
crdt::Value text_item(std::string text, crdt::ValueMap attrs = {}) {
  return crdt::ValueMap{{"kind", "text"}, {"text", std::move(text)}, {"attrs", std::move(attrs)}};
}
// A nested embed keeps its own attributes under "payload", while "attrs" holds what applies to it
// as an item, such as a deletion.
crdt::Value embed_item(std::string kind, crdt::ValueMap payload = {}, crdt::ValueMap attrs = {}) {
  return crdt::ValueMap{{"kind", std::move(kind)}, {"payload", std::move(payload)}, {"attrs", std::move(attrs)}};
}
// The id "9" is the one from the document's attributes. It is not the control id, which the caller
// of the export passes in or the walk builds from the parent's.
crdt::ValueMap control(crdt::Array content) { return {{"id", "9"}, {"content", std::move(content)}}; }

// Throws when the inline is not a content control. The reference points into the item, so the item
// has to stay alive while it is used.
const ContentControlInline& control_of(const Inline& item) { return *std::get<json::Boxed<ContentControlInline>>(item.content); }

// Reduces inlines to their content, so that comparisons leave out anchors, marks, links and
// revisions.
std::vector<InlineKind> kinds(const std::vector<Inline>& inlines) {
  std::vector<InlineKind> out;
  for (const Inline& item : inlines) out.push_back(item.content);
  return out;
}

ContentControlInline export_control(EmbedFixture& f, const crdt::ValueMap& attributes,
                                    std::vector<PackageOnlyInline> own_items = {}, uint64_t depth = 0) {
  // The exported inline is a temporary, so the control is returned as a copy and not as a
  // reference into it.
  return control_of(f.embed("sdt", attributes, "body|P|0", std::move(own_items), depth));
}

TEST(InlineControl, MetadataAnchorAndTheAuthoredValueWarning) {
  EmbedFixture f;
  // The attributes come in loose types on purpose: the number 123.0 must read as the id "123", and
  // the text "true" must count as a set flag. The value "v" is what raises the warning.
  const crdt::ValueMap attributes{{"id", 123.0}, {"sdtType", "text"}, {"tag", "t"}, {"showingPlaceholder", "true"},
                                  {"dataBinding", false}, {"value", "v"}, {"content", crdt::Array{text_item("a")}}};
  const Inline out = f.embed("sdt", attributes, "body|P|0");
  // The control as an inline keeps the anchor of its embed, while its content and its warning are
  // anchored to the control by its id.
  EXPECT_EQ(out.anchor, EmbedFixture::anchor());
  const ContentControlInline& c = control_of(out);
  EXPECT_EQ(c.control, (structured::ControlMetadata{"body|P|0", "123", "text", "t", {}, {}, false, true}));
  const Anchor control_anchor = structured::ControlAnchor{"body", "body|P|0"};
  ASSERT_EQ(c.inlines.size(), 1u);
  EXPECT_EQ(c.inlines[0].anchor, control_anchor);
  ASSERT_EQ(f.ctx.pending.size(), 1u);
  EXPECT_EQ(f.ctx.pending[0].code, structured::DiagnosticCode::legacy_control_value);
  EXPECT_EQ(f.ctx.pending[0].anchor, control_anchor);
  EXPECT_EQ(f.ctx.pending[0].message,
            "An authored value replaces this control's content when the document is saved; the export shows its "
            "current content.");

  // An override stands for the control's own anchor; a null value raises nothing; no content
  // and no control id give an empty control.
  EmbedFixture g;
  const Anchor over = structured::ParagraphAnchor{"body", "Q"};
  // With the override set, the text inside the control below is anchored at paragraph Q and not at
  // the control.
  g.state.anchor_override = over;
  // The helper's default leaves the control id out, which gives an empty id. A missing type reads
  // as "richText".
  const ContentControlInline bare = control_of(g.embed("sdt", {{"value", nullptr}}));
  EXPECT_EQ(bare.control, (structured::ControlMetadata{"", {}, "richText", {}, {}, {}, false, false}));
  EXPECT_TRUE(bare.inlines.empty());
  EXPECT_TRUE(g.ctx.pending.empty());
  const ContentControlInline text = control_of(g.embed("sdt", control({text_item("x")})));
  EXPECT_EQ(text.inlines.at(0).anchor, over);
}

TEST(InlineControl, ContentReadsLikeParagraphText) {
  struct Case {
    std::string name;
    crdt::Array content;
    std::vector<InlineKind> expected;
  };
  // A tab character inside a text and a tab item lead to the same inlines. Neighbouring texts
  // merge only when their formatting is equal. An empty text, an item that is no map and a text
  // item without text are passed over and leave no empty inline behind.
  const Case cases[] = {
      {"text, tab item, text", {text_item("a"), crdt::ValueMap{{"kind", "tab"}}, text_item("b")},
       {TextInline{"a"}, TabInline{}, TextInline{"b"}}},
      {"a tab inside the text", {text_item("a\tb")}, {TextInline{"a"}, TabInline{}, TextInline{"b"}}},
      {"two tabs", {text_item("\t\t")}, {TabInline{}, TabInline{}}},
      {"equal neighbours merge", {text_item("a"), text_item("b")}, {TextInline{"ab"}}},
      {"different marks stay apart", {text_item("a"), text_item("b", {{"bold", true}})},
       {TextInline{"a"}, TextInline{"b"}}},
      {"empty and non-map items", {text_item(""), crdt::Value("x"), crdt::ValueMap{{"kind", "text"}}}, {}},
      {"a nested embed", {text_item("a"), embed_item("break")}, {TextInline{"a"}, structured::BreakInline{}}},
  };
  for (const Case& c : cases) {
    EmbedFixture f;
    EXPECT_EQ(kinds(export_control(f, control(c.content)).inlines), c.expected) << c.name;
  }
}

TEST(InlineControl, MarksLinksAndTheRevisionView) {
  const crdt::ValueMap del{{"del", crdt::ValueMap{{"id", "4"}, {"author", "A"}}}};
  const crdt::ValueMap ins{{"ins", crdt::ValueMap{{"id", "5"}}}};
  const crdt::ValueMap formatted{{"underline", crdt::ValueMap{{"style", "double"}}},
                                 {"hyperlink", crdt::ValueMap{{"href", "h"}}}};
  // "a" is untracked and formatted, "b" is deleted and "c" is inserted, so the texts that come out
  // show which view was applied.
  const crdt::Array content{text_item("a", formatted), text_item("b", del), text_item("c", ins)};

  struct Case {
    structured::RevisionView view;
    bool formatting;
    std::vector<std::string> texts;
    bool excluded;
  };
  // The accepted view leaves out the deletion and the original view leaves out the insertion, and
  // both report that content was excluded. The markup view keeps all three and reports nothing.
  const Case cases[] = {
      {structured::RevisionView::accepted, true, {"a", "c"}, true},
      {structured::RevisionView::original, false, {"a", "b"}, true},
      {structured::RevisionView::markup, true, {"a", "b", "c"}, false},
  };
  for (const Case& c : cases) {
    ExportOptions options;
    options.revision_view = c.view;
    options.include_formatting = c.formatting;
    EmbedFixture f(options);
    const ContentControlInline out = export_control(f, control(content));
    std::vector<std::string> texts;
    for (const Inline& item : out.inlines) {
      texts.push_back(std::get<TextInline>(item.content).text);
      // With formatting on, a text without marks still has a list, an empty one; with formatting
      // off there is no list at all.
      EXPECT_EQ(item.marks.has_value(), c.formatting);
      // Revisions are attached only in the markup view, and there only to "b" and "c". The text
      // just added to the list tells which item this is.
      const bool tracked = c.view == structured::RevisionView::markup && texts.back() != "a";
      EXPECT_EQ(item.revisions.size(), tracked ? 1u : 0u) << texts.back();
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(f.ctx.revision_content_excluded, c.excluded);
    const Inline& first = out.inlines.at(0);
    if (c.formatting) {
      EXPECT_EQ(first.marks, std::vector<structured::FormattingMark>{structured::UnderlineMark{"double"}});
    }
    // Checked in all three views: the link stays even where formatting is switched off.
    EXPECT_EQ(first.link, (structured::Link{"h", std::nullopt}));
    if (c.view == structured::RevisionView::markup) {
      EXPECT_EQ(out.inlines[1].revisions[0],
                (structured::Revision{structured::RevisionKind::deletion, "4", "A", std::nullopt}));
    }
  }
}

TEST(InlineControl, NestedControlsAreNumberedInContentOrderAndCutAtTheDepthBound) {
  const crdt::ValueMap deleted{{"del", crdt::ValueMap{}}};
  // The second control is deleted, so the accepted view drops it. It takes no number either: the
  // last control becomes number 1 and not 2.
  const crdt::Array content{embed_item("sdt", control({text_item("x")})), embed_item("sdt", {}, deleted),
                            text_item("t"), embed_item("sdt")};
  EmbedFixture f;
  const ContentControlInline out = export_control(f, control(content));
  ASSERT_EQ(out.inlines.size(), 3u);
  EXPECT_EQ(control_of(out.inlines[0]).control.control_id, "body|P|0|0");
  // A nested control is anchored to the control around it, while its own content is anchored to
  // its own id, which is the parent's id with the number added.
  EXPECT_EQ(out.inlines[0].anchor, (Anchor{structured::ControlAnchor{"body", "body|P|0"}}));
  EXPECT_EQ(control_of(out.inlines[0]).inlines.at(0).anchor, (Anchor{structured::ControlAnchor{"body", "body|P|0|0"}}));
  EXPECT_EQ(control_of(out.inlines[2]).control.control_id, "body|P|0|1");

  // At depth 32 every nested embed is left out, silently; the text stays.
  const crdt::Array mixed{embed_item("sdt"), text_item("t"), embed_item("horizontalRule")};
  EmbedFixture deep;
  // Depth 32 is the bound, so nothing nested can be opened. The rule is cut along with the
  // control, although it has no content of its own.
  EXPECT_EQ(kinds(export_control(deep, control(mixed), {}, 32).inlines), std::vector<InlineKind>{TextInline{"t"}});
  EXPECT_TRUE(deep.ctx.pending.empty());
  // One level less, the nested control is kept and its own nested content is cut.
  EmbedFixture shallow;
  // At 31 the nested control is opened at depth 32, so it is kept and the embeds inside it are the
  // ones cut.
  const ContentControlInline kept = export_control(shallow, control({embed_item("sdt", control(mixed))}), {}, 31);
  EXPECT_EQ(kinds(control_of(kept.inlines.at(0)).inlines), std::vector<InlineKind>{TextInline{"t"}});
}

TEST(InlineControl, TextIsChargedPieceByPieceAndDroppedPastTheBudget) {
  ExportOptions options;
  // Leaves room for "abc", which costs 3 + 48 = 51, but not for the sixty x's at 60 + 48 = 108.
  options.max_bytes = 100;
  EmbedFixture f(options);
  const ContentControlInline out =
      export_control(f, control({text_item(""), text_item("abc"), text_item(std::string(60, 'x')), text_item("z")}));
  EXPECT_EQ(kinds(out.inlines), std::vector<InlineKind>{TextInline{"abc"}});
  EXPECT_TRUE(f.ctx.stopped);
  EXPECT_TRUE(f.ctx.result.truncated);
  // The count reaches 99 after "abc" and 207 with the long text. The charge that broke the limit
  // stays in the sum, and "z" is not charged because the walk has stopped by then.
  EXPECT_EQ(f.ctx.pending_bytes, 48u + 51u + 108u);
}

// Unsupported elements stand for the package-only items, their names telling them apart.
session::PackageOnlyItem package_item(std::string name) {
  return session::PackageOnlyItem{session::UnsupportedElement{std::move(name)}, {}, true, std::nullopt};
}
// Keeps the address of the item, so the item must outlive the export. That is why the test below
// holds its items in named variables. The path is a list of offsets, one for each level of nested
// content.
PackageOnlyInline at(const session::PackageOnlyItem& item, std::optional<std::vector<uint32_t>> path) {
  return PackageOnlyInline{0, true, std::move(path), &item};
}
structured::UnsupportedInline element(std::string name) { return {std::move(name), std::nullopt}; }

TEST(InlineControl, PackageOnlyItemsArePutBackByTheirPaths) {
  const session::PackageOnlyItem a = package_item("a"), b = package_item("b"), c = package_item("c"),
                                 d = package_item("d"), e = package_item("e"), g = package_item("g");
  // "abcde" over 0..5, U+1F600 over 5..7, a nested control at 7, a deleted text at 8..10, "z" at 10.
  const crdt::Array content{text_item("abcde\xF0\x9F\x98\x80"), embed_item("sdt", control({text_item("xy")})),
                            text_item("qq", {{"del", crdt::ValueMap{}}}), text_item("z")};
  EmbedFixture f;
  // The items are given out of order. "a" and "b" share offset 3 and keep their order. Offset 6
  // falls inside the character at 5..7, so "c" moves past it. The path 7, 1 leads into the nested
  // control, between x and y. Offset 9 lies in the deleted text, so "e" stands where that text
  // was, before "z". Offset 40 is past the end and goes last but one, ahead of "g", which has no
  // path.
  const ContentControlInline out =
      export_control(f, control(content),
                     {at(g, std::nullopt), at(e, std::vector<uint32_t>{9}), at(c, std::vector<uint32_t>{6}),
                      at(a, std::vector<uint32_t>{3}), at(d, std::vector<uint32_t>{7, 1}),
                      at(b, std::vector<uint32_t>{3}), at(e, std::vector<uint32_t>{40})});
  ASSERT_EQ(out.inlines.size(), 10u);
  // Entry 5 is compared with itself only to fill its slot in the list; the nested control's
  // content is checked on its own below.
  EXPECT_EQ(kinds(out.inlines),
            (std::vector<InlineKind>{TextInline{"abc"}, element("a"), element("b"),
                                     TextInline{"de\xF0\x9F\x98\x80"}, element("c"), out.inlines[5].content,
                                     element("e"), TextInline{"z"}, element("e"), element("g")}));
  EXPECT_EQ(kinds(control_of(out.inlines[5]).inlines),
            (std::vector<InlineKind>{TextInline{"x"}, element("d"), TextInline{"y"}}));
  // The items put back take the anchor of the control too, just like its texts.
  for (const Inline& item : out.inlines) {
    EXPECT_EQ(item.anchor, (Anchor{structured::ControlAnchor{"body", "body|P|0"}}));
  }
}

}  // namespace
}  // namespace qmd::structured_export::inline_control_test
