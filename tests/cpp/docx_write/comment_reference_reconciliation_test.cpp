// Surplus comment references taken out of the save's copy of the model, and the runs they
// leave empty.
#include "docx_write/comment_reference_reconciliation.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_model/notes_headers.hpp"

namespace qmd::docx::comment_reference_reconciliation_test {
namespace {

// Paragraph items written as words: "E3" a range end of comment 3, "R3" a run holding only a
// reference to 3, "RT3" a run holding text and a reference, "H3" a hyperlink around a
// reference run, "S3" an inline content control around one, "F3" a complex field whose result
// holds one, "T" a text run.
docx::Run reference_run(double id, bool with_text) {
  docx::Run run;
  // The text decides what pruning leaves behind: a run with text outlives its reference, while a
  // run holding only the reference disappears with it.
  if (with_text) run.content.push_back(TextItem{"t", {}});
  run.content.push_back(CommentReferenceItem{id});
  return run;
}

// Splits the string at single spaces and appends one item per word, in order. An empty string
// gives an empty paragraph, and a word with an unknown first letter is skipped without a message.
Paragraph paragraph(const std::string& words, std::optional<std::string> para_id = {}) {
  Paragraph p;
  p.para_id = std::move(para_id);
  size_t at = 0;
  while (at < words.size()) {
    size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(at, end - at);
    at = end + 1;
    // Reads the number behind the given count of letters. Parsing as double lets "R-0" produce a
    // negative zero; a word without digits makes std::stod throw.
    const auto id = [&](size_t skip) { return std::stod(word.substr(skip)); };
    if (word == "T") {
      docx::Run run;
      run.content.push_back(TextItem{"t", {}});
      p.content.emplace_back(InlineNode(std::move(run)));
    } else if (word.starts_with("E")) {
      p.content.emplace_back(CommentRange{"commentRangeEnd", id(1), {}});
    } else if (word.starts_with("RT")) {
      // Must be tested before the plain "R" branch, which would also match "RT3" and then try to
      // read "T3" as a number.
      p.content.emplace_back(InlineNode(reference_run(id(2), true)));
    } else if (word.starts_with("R")) {
      p.content.emplace_back(InlineNode(reference_run(id(1), false)));
    } else if (word.starts_with("H")) {
      Hyperlink link;
      link.children.emplace_back(reference_run(id(1), false));
      p.content.emplace_back(InlineNode(Boxed<Hyperlink>(std::move(link))));
    } else if (word.starts_with("S")) {
      InlineSdt sdt;
      sdt.content.emplace_back(reference_run(id(1), false));
      p.content.emplace_back(InlineNode(Boxed<InlineSdt>(std::move(sdt))));
    } else if (word.starts_with("F")) {
      ComplexField field;
      field.field_result.push_back(reference_run(id(1), false));
      p.content.emplace_back(InlineNode(Boxed<ComplexField>(std::move(field))));
    }
  }
  return p;
}

std::string describe_runs(const std::vector<docx::Run>& runs, const std::string& wrapper);

// Spells a node in short form: a run as its items in brackets, a container as its letter around
// its children. An emptied run would show as [], so an expected text without [] proves that the
// run itself was removed and not just its content.
std::string describe_inline(const InlineNode& node) {
  if (const auto* run = std::get_if<docx::Run>(&node)) {
    std::string out = "[";
    for (const RunContent& item : run->content) {
      if (std::holds_alternative<TextItem>(item)) out += "t";
      if (const auto* r = std::get_if<CommentReferenceItem>(&item)) out += fmt::format("r{}", *r->id);
    }
    return out + "]";
  }
  std::string out;
  if (const auto* link = std::get_if<Boxed<Hyperlink>>(&node)) {
    out = "H(";
    for (const InlineNode& child : (*link)->children) out += describe_inline(child);
  } else if (const auto* sdt = std::get_if<Boxed<InlineSdt>>(&node)) {
    out = "S(";
    for (const InlineNode& child : (*sdt)->content) out += describe_inline(child);
  } else if (const auto* field = std::get_if<Boxed<ComplexField>>(&node)) {
    out = "F(";
    // A field's result holds runs rather than inline nodes, so each is wrapped to pass through the
    // same function.
    for (const docx::Run& run : (*field)->field_result) out += describe_inline(InlineNode(run));
  }
  return out + ")";
}

// Closes each paragraph with a bar, so an emptied paragraph stays visible: "E3||" is a paragraph
// with a range end followed by an empty one. A table shows only as a marker; its cells have to be
// described separately.
std::string describe(const std::vector<BlockContent>& blocks) {
  std::string out;
  for (const BlockContent& block : blocks) {
    const auto* p = std::get_if<json::Shared<Paragraph>>(&block);
    if (p == nullptr) {
      out += "{table}";
      continue;
    }
    for (const ParagraphContentItem& item : (*p)->content) {
      if (const auto* node = std::get_if<InlineNode>(&item)) out += describe_inline(*node);
      if (const auto* range = std::get_if<CommentRange>(&item)) out += fmt::format("E{}", range->id);
    }
    out += "|";
  }
  return out;
}

// One body before and after: the paragraphs in the word notation, and the text that describe gives
// once the surplus references are gone.
struct Case {
  const char* name;
  std::vector<std::string> body;  // one paragraph each; a paragraph starting with "!" is kept
  std::string expected;
};

// References are pruned only for a comment that has a range end. In "E3 R3 R3" the first reference
// after the end stays and the second goes. When the end sits in a kept paragraph with no reference
// there, the first stray in a rewritten paragraph survives, as in "!E3", "R3", "R3". References
// inside kept paragraphs stay in every case.
TEST(ReconcileCommentReferences, BodyTable) {
  // In the last case -0 and 0 name the same comment, so R-0 serves as the reference for E0 and R0
  // is surplus. The survivor keeps its own spelling, r-0.
  const Case cases[] = {
      {"range end and one reference", {"E3 R3"}, "E3[r3]|"},
      {"second reference after the range end goes", {"E3 R3 R3"}, "E3[r3]|"},
      {"reference away from a rewritten range end goes", {"E3", "R3"}, "E3||"},
      {"first stray kept when the end is not rewritten", {"!E3", "R3", "R3"}, "E3|[r3]||"},
      {"kept paragraphs keep all references", {"!E3 R3 R3", "!R3"}, "E3[r3][r3]|[r3]|"},
      {"kept reference covers a rewritten stray", {"!E3 R3", "R3"}, "E3[r3]||"},
      {"no range end anywhere keeps all", {"R3 R3", "R3"}, "[r3][r3]|[r3]|"},
      {"run with text stays without the reference", {"E3", "RT3 T"}, "E3|[t][t]|"},
      {"hyperlink, control and field results pruned, containers kept", {"E3 R3", "H3 S3 F3"}, "E3[r3]|H()S()F()|"},
      {"negative zero is zero", {"E0 R-0 R0"}, "E0[r-0]|"},
  };
  for (const Case& c : cases) {
    SaveRequest request;
    ChangedParaIdSet changed;
    // Without a kept paragraph the call gets a null pointer instead of a set, which makes the
    // whole body count as rewritten. That way the table covers both forms of the argument.
    bool any_kept = false;
    for (size_t k = 0; k < c.body.size(); ++k) {
      const bool kept = c.body[k].starts_with("!");
      any_kept = any_kept || kept;
      // Identities count from one: the first paragraph is 00000001. Only those of the unmarked
      // paragraphs enter the changed set.
      const std::string id = fmt::format("{:08X}", k + 1);
      if (!kept) changed.insert(id);
      request.body.content.emplace_back(paragraph(kept ? c.body[k].substr(1) : c.body[k], id));
    }
    // Copies the list but shares the paragraph records, so an edit made in place would show up
    // here too.
    const std::vector<BlockContent> original = request.body.content;
    const std::vector<opc::PackageEntry> entries;
    OutputPartTable table(entries, "word/document.xml", "word/_rels/document.xml.rels");
    reconcile_comment_references(request, RelationshipIndex(std::vector<std::pair<std::string, opc::Relationship>>{}), table, {}, any_kept ? &changed : nullptr);
    EXPECT_EQ(describe(request.body.content), c.expected) << c.name;
    // The blocks shared with the document's model are never changed in place.
    for (size_t k = 0; k < original.size(); ++k) {
      // The comparison paragraph is built afresh from the words, without an identity, which
      // describe does not print.
      EXPECT_EQ(describe({original[k]}), describe({BlockContent(paragraph(
                                             c.body[k].starts_with("!") ? c.body[k].substr(1) : c.body[k]))}))
          << c.name;
    }
  }
}

TEST(ReconcileCommentReferences, FiltersOfOtherStories) {
  const std::vector<opc::PackageEntry> entries;
  OutputPartTable table(entries, "word/document.xml", "word/_rels/document.xml.rels");
  // An absent mode stands for an ordinary target inside the package; only the external case sets
  // one.
  const auto header_relationship = [](std::string id, std::string target, std::optional<opc::TargetMode> mode) {
    return std::pair<std::string, opc::Relationship>{id, {id, std::string(kHeaderRelationshipType), target, mode}};
  };
  const RelationshipIndex relationships(std::vector<std::pair<std::string, opc::Relationship>>{
      header_relationship("rIdExternal", "http://x/h.xml", opc::TargetMode::External),
      header_relationship("rIdRepaired", "header2.xml", std::nullopt),
      header_relationship("rIdPlain", "header3.xml", std::nullopt),
  });
  const auto header = [](const std::string& words) {
    HeaderFooter h;
    h.content.emplace_back(paragraph(words));
    return h;
  };
  SaveRequest request;
  // The only range end is in the body, so each R3 in a header or note is a stray and disappears
  // wherever its story takes part in the pruning.
  request.body.content.emplace_back(paragraph("E3", "00000001"));
  request.header_entries = {{"rIdExternal", header("R3")}, {"rIdRepaired", header("R3")},
                            {"rIdPlain", header("R3")}, {"rIdMissing", header("R3")}};
  Note note;
  note.content.emplace_back(paragraph("R3"));
  request.footnotes = {note};
  // The repaired set names parts by their path in the package, while the relationship says
  // header2.xml; the two meet only once the target is resolved against the word folder.
  const std::set<std::string, std::less<>> repaired{"word/header2.xml"};

  // Each scenario works on its own copy of the request, so removals in one do not carry over into
  // the next.
  SaveRequest whole = request;
  reconcile_comment_references(whole, relationships, table, repaired, nullptr);
  // Only the plain header, at index 2, loses its reference. A header with an external target, a
  // repaired part or an id without a relationship is left as it is.
  EXPECT_EQ(describe(whole.header_entries[0].second.content), "[r3]|");
  EXPECT_EQ(describe(whole.header_entries[1].second.content), "[r3]|");
  EXPECT_EQ(describe(whole.header_entries[2].second.content), "|");
  EXPECT_EQ(describe(whole.header_entries[3].second.content), "[r3]|");
  EXPECT_EQ(describe(whole.footnotes[0].content), "|");

  // With changed identities, no note paragraph counts as rewritten.
  const ChangedParaIdSet changed{"00000001"};
  SaveRequest selective = request;
  reconcile_comment_references(selective, relationships, table, repaired, &changed);
  EXPECT_EQ(describe(selective.footnotes[0].content), "[r3]|");

  // A repaired main part keeps the body as it is, so its range end covers nothing.
  SaveRequest repaired_main = request;
  repaired_main.body.content.emplace_back(paragraph("R3 R3"));
  // An empty header list is not needed here, since only the body is checked; without the repaired
  // name the two strays would both be removed.
  reconcile_comment_references(repaired_main, relationships, table, {"word/document.xml"}, nullptr);
  EXPECT_EQ(describe(repaired_main.body.content), "E3|[r3][r3]|");
}

TEST(ReconcileCommentReferences, NestedParagraphsShareTheWalk) {
  Table t;
  TableRow row;
  TableCell cell;
  cell.content.emplace_back(paragraph("R3"));
  // The walk goes through the cells in document order: the reference in the cell before the range
  // end goes, the first one after it stays, and the second goes, as does the one in the body
  // paragraph behind the table.
  cell.content.emplace_back(paragraph("E3 R3 R3"));
  row.cells.push_back(cell);
  t.rows.push_back(row);
  SaveRequest request;
  request.body.content.emplace_back(paragraph("T"));
  request.body.content.emplace_back(t);
  request.body.content.emplace_back(paragraph("R3"));
  // The table counts as the two paragraphs in its cell and adds nothing for itself.
  EXPECT_EQ(count_paragraphs(request.body.content[1]), 2u);
  const std::vector<opc::PackageEntry> entries;
  OutputPartTable table(entries, "word/document.xml", "word/_rels/document.xml.rels");
  // This copy shares its record with the request, which is what the address comparison at the end
  // relies on.
  const BlockContent untouched = request.body.content[0];
  reconcile_comment_references(request, RelationshipIndex(std::vector<std::pair<std::string, opc::Relationship>>{}), table, {}, nullptr);
  // Looked up after the call, because a block that loses references gets a new record instead of
  // being changed in place.
  const auto& cell_blocks = (*std::get<json::Shared<Table>>(request.body.content[1])).rows[0].cells[0].content;
  EXPECT_EQ(describe(cell_blocks), "|E3[r3]|");
  EXPECT_EQ(describe(request.body.content), "[t]|{table}|");
  // A block without removals keeps sharing its record.
  EXPECT_EQ(&std::get<json::Shared<Paragraph>>(untouched).get(),
            &std::get<json::Shared<Paragraph>>(request.body.content[0]).get());
}

}  // namespace
}  // namespace qmd::docx::comment_reference_reconciliation_test
