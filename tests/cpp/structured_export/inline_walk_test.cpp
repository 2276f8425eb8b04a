// The inline walk over one paragraph written straight into an editing document, with the story
// state built by hand around it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "docx_edit/story_content.hpp"
#include "structured_export/inline_walk.hpp"

namespace qmd::structured_export {
namespace {

using structured::Anchor;
using structured::Inline;

ExportOptions options(structured::RevisionView view = structured::RevisionView::accepted) {
  ExportOptions o;
  o.max_blocks = 100;
  o.max_bytes = 1 << 20;
  o.revision_view = view;
  return o;
}

// One paragraph with id "P" in the story "body"; pieces are appended in order, each text with
// its attributes or, with `embed` set, an embed holding those entries.
class Paragraph {
 public:
  Paragraph() {
    EXPECT_TRUE(edit::create_stories(doc_, std::vector<std::string>{"body"}).ok());
    auto txn = doc_.doc().write(doc_.local_origin());
    EXPECT_TRUE(txn.ok());
    auto text = edit::story_text(*txn, "body");
    const auto chunks = text->chunks(*txn);
    crdt::Map mark = *chunks.back().embed;
    EXPECT_TRUE(mark.insert(*txn, "paraId", crdt::Value("P")).ok());
  }

  Paragraph& text(std::string_view utf8, crdt::ValueMap attributes = {}) {
    auto txn = doc_.doc().write(doc_.local_origin());
    auto story = edit::story_text(*txn, "body");
    EXPECT_TRUE(story->insert(*txn, end_, utf8, attributes).ok());
    end_ = story->len(*txn) - 1;
    return *this;
  }

  Paragraph& embed(crdt::ValueMap entries, crdt::ValueMap attributes = {}) {
    auto txn = doc_.doc().write(doc_.local_origin());
    auto story = edit::story_text(*txn, "body");
    auto map = story->insert_embed(*txn, end_, attributes);
    EXPECT_TRUE(map.ok());
    for (auto& [key, value] : entries) EXPECT_TRUE(map->insert(*txn, key, value).ok());
    end_ = story->len(*txn) - 1;
    return *this;
  }

  struct Walked {
    std::vector<Inline> inlines;
    bool excluded = false;
    bool stopped = false;
    std::vector<structured::Diagnostic> diagnostics;
  };

  Walked walk(const ExportOptions& o, StoryState* seen = nullptr) {
    WalkContext ctx(o, nullptr);
    ProjectionCache projections(doc_);
    const crdt::ReadTxn txn = doc_.doc().read();
    StoryState state{DocumentHandle{doc_, txn, projections}, "body"};
    state.accepted = projections.cached(txn, nullptr, "body", ProjectionView::accepted);
    state.original = projections.cached(txn, nullptr, "body", ProjectionView::original);
    state.items = edit::read_story_content(doc_, "body", edit::story_text(txn, "body").value(), txn);
    state.package_only_items = std::move(package_only_);
    const auto& paragraph = state.accepted->paragraphs.at(0);
    std::vector<edit::StorySegment> own;
    for (const auto& s : state.items->segments) {
      if (s.offset >= paragraph.content_start && s.offset < paragraph.mark_position) own.push_back(s);
    }
    Walked w;
    walk_paragraph_inlines(w.inlines, ctx, state, 0, own, 0);
    w.excluded = ctx.revision_content_excluded;
    w.stopped = ctx.stopped;
    w.diagnostics = ctx.pending;
    if (seen != nullptr) seen->field_result_anchors = state.field_result_anchors;
    return w;
  }

  std::unordered_map<std::string, std::vector<PackageOnlyInline>> package_only_;

 private:
  edit::EditingDoc doc_;
  uint32_t end_ = 0;
};

Anchor range(uint32_t start, uint32_t end, structured::RangeView view = structured::RangeView::accepted) {
  return structured::TextRange{"body", {"P", start}, {"P", end}, view};
}

TEST(InlineWalk, TabsCutTextIntoPiecesWithTheirOwnRanges) {
  Paragraph p;
  p.text("a\tb\t\tc");
  const auto w = p.walk(options());
  ASSERT_EQ(w.inlines.size(), 6u);
  EXPECT_EQ(w.inlines[0].content, structured::InlineKind{structured::TextInline{"a"}});
  EXPECT_EQ(w.inlines[0].anchor, range(0, 1));
  EXPECT_EQ(w.inlines[1].content, structured::InlineKind{structured::TabInline{}});
  EXPECT_EQ(w.inlines[1].anchor, range(1, 2));
  EXPECT_EQ(w.inlines[2].anchor, range(2, 3));
  EXPECT_EQ(w.inlines[3].content, structured::InlineKind{structured::TabInline{}});
  EXPECT_EQ(w.inlines[4].content, structured::InlineKind{structured::TabInline{}});
  EXPECT_EQ(w.inlines[5].anchor, range(5, 6));
}

}  // namespace
}  // namespace qmd::structured_export
