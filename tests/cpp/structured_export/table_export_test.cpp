// Table payloads exported under the three views: the refusals, the package grid with its
// vertical merges, the grid rebuilt from the editing model, and the anchors of cells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "docx_edit/editing_doc.hpp"
#include "export_session/export_session.hpp"
#include "export_session/scratch_seeding.hpp"
#include "structured_export/block_walk.hpp"
#include "structured_export/table_export.hpp"
#include "written_story.hpp"

namespace qmd::structured_export::table_export_test {
namespace {

using crdt::Value;
using crdt::ValueMap;
using seeding::TableStructure;
using Role = seeding::VerticalMerge;
using seeding::TableStructureCell;
using seeding::TableStructureRow;
using structured::Anchor;
using structured::CellPosition;
using structured::DiagnosticCode;
using structured::RevisionView;
using structured::TableCell;
using structured::VerticalMerge;

// The anchor handed to export_table for the table itself. Refusals, continuation cells and cells
// without a usable paragraph id of their own report it, so many expectations below compare against
// it.
const Anchor kTable = structured::ParagraphAnchor{"body", "T"};

// An empty story leaves the member out instead of storing an empty string, so cell("") is a cell
// that names no story. The tcPr member is there even when it has no entries.
Value cell(std::string story, ValueMap tc_pr = {}) {
  ValueMap c{{"tcPr", Value(std::move(tc_pr))}};
  if (!story.empty()) c.put("story", Value(std::move(story)));
  return c;
}

Value row(crdt::Array cells, ValueMap tr_pr = {}) {
  return ValueMap{{"cells", Value(std::move(cells))}, {"trPr", Value(std::move(tr_pr))}};
}

// Neither a grid nor a _kind is set here. Tests that depend on the grid length, or that embed the
// table in a story, add those members themselves.
ValueMap table(crdt::Array rows) { return ValueMap{{"rows", Value(std::move(rows))}}; }

// Properties whose list of tracked changes `list` once held `previous` for `key`.
ValueMap change_of(std::string_view list, std::string_view key, Value previous, Value current) {
  // Despite its name, _originalFormatting carries the value in force now; the earlier value sits
  // in the change record. change_of("trPrChange", "gridBefore", 2, 1) therefore describes a row
  // that skips one column now and skipped two before the change.
  return ValueMap{{"_originalFormatting", ValueMap{{key, std::move(current)}}},
                  {list, crdt::Array{ValueMap{{"previousFormatting", ValueMap{{key, std::move(previous)}}}}}}};
}

// Pass std::nullopt as the story for a continuation that has no counterpart among the payload's
// cells.
TableStructureCell package_cell(std::optional<std::string> story, uint32_t column, uint32_t span = 1,
                                Role merge = Role::none, bool content = false) {
  // The struct takes content before merge, the reverse of this function's parameters, so keep the
  // two apart when adding a field.
  return TableStructureCell{std::move(story), column, span, content, merge};
}

// The span is also the column count of the whole grid. Tests give competing grids different spans,
// and the exported grid_columns then tells which one was used.
TableStructure one_cell_grid(std::string story, uint32_t span) {
  return TableStructure{{TableStructureRow{{package_cell(std::move(story), 0, span)}, 0, 0}}, span};
}

// One export of one table, over a session holding `grids` (or none) or a scratch story.
struct Harness {
  explicit Harness(RevisionView view = RevisionView::accepted) : options(testing::walk_options(view)) {}

  // A run starts with a new context and new projections, so diagnostics and flags do not add up
  // over runs. The document, session and settings stay, which lets a test change one of them and
  // run the same harness again.
  structured::Block run(const ValueMap& payload, uint64_t depth = 0) {
    ctx = std::make_unique<WalkContext>(options, with_session ? &session : nullptr);
    // Bytes counted in advance reduce what the export may still read, and stopping the context
    // here puts the stop ahead of any work on the table.
    ctx->bytes_counted = bytes_counted;
    if (stopped) ctx->stop();
    const crdt::ReadTxn txn = doc.doc().read();
    ProjectionCache projections(doc);
    for (const std::string& id : projected_first) projections.cached(txn, id, ProjectionView::accepted);
    StoryState state{.document = {doc, txn, projections}, .story_id = "body"};
    // A scratch story is passed as a pointer, and null means the table belongs to an ordinary
    // story. An empty scratch story still gives a non-null pointer.
    state.scratch = scratch ? &*scratch : nullptr;
    state.anchor_override = anchor_override;
    return export_table(*ctx, state, payload, kTable, depth);
  }

  // A block that is not a table records a failure but does not end the test, and the caller gets a
  // table with no rows. Check the row count with ASSERT_EQ before indexing into the result.
  static structured::TableData table_of(const structured::Block& block) {
    const auto* t = std::get_if<structured::TableBlock>(&block.body);
    EXPECT_NE(t, nullptr);
    return t != nullptr ? t->table : structured::TableData{};
  }

  // The table's own diagnostics: the cell stories the payloads name are mostly not written, and
  // their walks report them missing.
  std::vector<structured::Diagnostic> notes() const {
    std::vector<structured::Diagnostic> out;
    for (const auto& d : ctx->pending) {
      if (d.code != DiagnosticCode::unresolved_reference) out.push_back(d);
    }
    return out;
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& d : notes()) out.push_back(d.message);
    return out;
  }

  ExportOptions options;
  edit::EditingDoc doc;
  session::SessionData session;
  // When false, the context gets a null session, as for a document that was not opened from a
  // package.
  bool with_session = true;
  uint64_t bytes_counted = 0;
  bool stopped = false;
  std::optional<session::ScratchStory> scratch;
  std::optional<Anchor> anchor_override;
  // Stories whose accepted projection the export's cache holds before the table is exported.
  std::vector<std::string> projected_first;
  // Null until the first run, so notes() and messages() may only be called after one, and they
  // describe the latest run. It outlives run() so that tests can read the pending diagnostics and
  // flags.
  std::unique_ptr<WalkContext> ctx;
};

// The key is the story id without its last row and column part: body:t3:r0c1 gives body:t3, and
// the nested body:t0:r0c0:t1:r2c3 gives body:t0:r0c0:t1. A missing story, "loose" and "x:r1",
// which has no column, are passed over, as is a row that is not an object. The search ends at the
// first match, so body:t9 is not considered.
TEST(TableExport, TableKeyIsTheFirstCellStoryIdThatParses) {
  const struct {
    ValueMap payload;
    std::optional<std::string> key;
  } cases[] = {
      {ValueMap{}, std::nullopt},
      {table({row({cell(""), cell("loose"), cell("body:t3:r0c1")})}), "body:t3"},
      {table({Value("not a row"), row({cell("x:r1")}), row({cell("body:t0:r0c0:t1:r2c3"), cell("body:t9:r0c0")})}),
       "body:t0:r0c0:t1"},
  };
  for (const auto& c : cases) EXPECT_EQ(table_key_of(c.payload), c.key);
}

// A refusal replaces the whole table with an unsupported w:tbl block and leaves one diagnostic,
// both at the table's anchor. No partial table is returned, because a wrong grid would put cells
// in the wrong columns.
TEST(TableExport, RevisionsTheViewCannotReconstructRefuseTheWholeTable) {
  const ValueMap inserted{{"trIns", ValueMap{{"author", Value("A")}}}};
  // An empty trDel map is enough to make the row a deleted one; the author in trIns is not needed
  // for that.
  const ValueMap deleted{{"trDel", ValueMap{}}};
  const ValueMap deleted_cell{{"cellMarker", ValueMap{{"kind", Value("del")}}}};
  const ValueMap inserted_cell{{"cellMarker", ValueMap{{"kind", Value("ins")}}}};
  const std::string markup_rows = "Tracked row insertions and deletions cannot be attributed in the markup view.";
  const std::string row_change =
      "A tracked row property change alters the table's grid or header rows, which this view cannot reconstruct.";
  const std::string cell_marker =
      "A tracked cell insertion, deletion or merge changes the table's grid, which this view cannot reconstruct.";
  const std::string cell_change =
      "A tracked cell property change alters the table's merges, which this view cannot reconstruct.";
  const std::string merge_rows =
      "Vertically merged cells cross tracked row changes, which this view cannot reconstruct.";
  // A cell marker refuses the views that would have to undo or carry out the change: a deleted
  // cell in the accepted view, an inserted one in the original. Property changes count when the
  // old and new values differ, so vMerge going from "restart" to undefined refuses. In the last
  // case the first cell's rowspan "2" reaches into a row that the accepted view drops.
  const struct {
    RevisionView view;
    ValueMap payload;
    std::string message;
  } cases[] = {
      // The markup check runs before the cells are looked at.
      {RevisionView::markup, table({row({cell("body:t0:r0c0", deleted_cell)}), row({}, inserted)}), markup_rows},
      {RevisionView::markup, table({row({}, deleted)}), markup_rows},
      {RevisionView::original, table({row({}, change_of("trPrChange", "gridBefore", Value(2), Value(1)))}), row_change},
      {RevisionView::markup, table({row({}, change_of("trPrChange", "header", Value(true), Value(nullptr)))}),
       row_change},
      {RevisionView::accepted, table({row({cell("a", deleted_cell)})}), cell_marker},
      {RevisionView::original, table({row({cell("a", inserted_cell)})}), cell_marker},
      {RevisionView::markup,
       table({row({cell("a", change_of("tcPrChange", "vMerge", Value("restart"), Value(crdt::Undefined{})))})}),
       cell_change},
      // An excluded row is still checked.
      {RevisionView::original,
       table({row({cell("a", change_of("tcPrChange", "gridSpan", Value(2), Value(3)))}, inserted)}), cell_change},
      {RevisionView::accepted,
       table({row({cell("a", ValueMap{{"rowspan", Value("2")}})}), row({}, deleted)}), merge_rows},
  };
  for (const auto& c : cases) {
    Harness h(c.view);
    const structured::Block block = h.run(c.payload);
    EXPECT_EQ(block.body, structured::BlockBody{structured::UnsupportedBlock{"w:tbl"}}) << c.message;
    EXPECT_EQ(block.anchor, kTable);
    // Exactly one note shows that checking ends at the first refusal. The first case has both an
    // inserted row and a deleted cell, yet reports only the row message.
    ASSERT_EQ(h.notes().size(), 1u);
    EXPECT_EQ(h.notes()[0].message, c.message);
    EXPECT_EQ(h.notes()[0].code, DiagnosticCode::unsupported_revision);
    EXPECT_EQ(h.notes()[0].anchor, std::optional<Anchor>(kTable));
  }
}

// The counterpart of the refusals above. An inserted cell is simply part of the accepted view, and
// a gridSpan change from 2 to 2 leaves the grid as it was. The cells name no story, so nothing but
// these checks could raise a note.
TEST(TableExport, ChangesThatKeepTheGridPass) {
  const struct {
    RevisionView view;
    ValueMap payload;
  } cases[] = {
      {RevisionView::accepted, table({row({cell("", ValueMap{{"cellMarker", ValueMap{{"kind", Value("ins")}}}})})})},
      // Null and undefined are absent on both sides; a row change in the accepted view is shown.
      {RevisionView::original,
       table({row({}, change_of("trPrChange", "gridAfter", Value(nullptr), Value(crdt::Undefined{})))})},
      {RevisionView::markup, table({row({cell("", change_of("tcPrChange", "gridSpan", Value(2), Value(2)))})})},
      {RevisionView::accepted, table({row({}, change_of("trPrChange", "gridBefore", Value(2), Value(1)))})},
  };
  for (const auto& c : cases) {
    Harness h(c.view);
    const structured::Block block = h.run(c.payload);
    EXPECT_TRUE(std::holds_alternative<structured::TableBlock>(block.body));
    EXPECT_TRUE(h.notes().empty());
  }
}

TEST(TableExport, ATableWithoutRowsKeepsTheGridLengthAndHasNoKey) {
  // The column count is the number of grid entries, not their sum: widths 1, 2 and 3 give 3
  // columns. A rows member that is a number is treated like a missing one.
  for (const auto& [payload, columns] : std::vector<std::pair<ValueMap, uint32_t>>{
           {ValueMap{{"grid", crdt::Array{Value(1), Value(2), Value(3)}}}, 3}, {ValueMap{{"rows", Value(4)}}, 0}}) {
    Harness h;
    const structured::Block block = h.run(payload);
    EXPECT_EQ(h.table_of(block), (structured::TableData{columns, {}}));
    EXPECT_TRUE(h.notes().empty());
  }
}

// Rows 0-2 of column 0 merged; column 1 plain; a fourth row with a gridBefore.
ValueMap merged_payload() {
  // The payload leaves out the cells that continue the merge, so the only cell of rows 1 and 2 is
  // body:t0:r1c0 or body:t0:r2c0 although it stands in grid column 1. Story ids number the
  // payload's cells, not the grid's columns.
  return table({row({cell("body:t0:r0c0"), cell("body:t0:r0c1")}, ValueMap{{"isHeader", Value(true)}}),
                row({cell("body:t0:r1c0")}), row({cell("body:t0:r2c0")}), row({cell("body:t0:r3c0")})});
}

TableStructure merged_grid() {
  // A row lists its cells, then the columns skipped before and after them. The last row fills the
  // grid with 1 skipped, 1 cell and 2 skipped, which makes 4. The cells with a story match the
  // payload's cells row by row, which this grid needs in order to be used.
  return TableStructure{{TableStructureRow{{package_cell("body:t0:r0c0", 0, 1, Role::restart),
                                            package_cell("body:t0:r0c1", 1)},
                                           0, 0},
                         TableStructureRow{{package_cell(std::nullopt, 0, 1, Role::continuation),
                                            package_cell("body:t0:r1c0", 1)},
                                           0, 0},
                         TableStructureRow{{package_cell(std::nullopt, 0, 1, Role::continuation),
                                            package_cell("body:t0:r2c0", 1)},
                                           0, 0},
                         TableStructureRow{{package_cell("body:t0:r3c0", 1, 1)}, 1, 2}},
                        4};
}

TEST(TableExport, APackageGridThreeRowMergeHasOneOriginAndTwoContinuations) {
  Harness h;
  // The grid is found under the table key, here body:t0 from the story of the first cell.
  h.session.package_grids["body:t0"] = merged_grid();
  const auto t = h.table_of(h.run(merged_payload()));
  EXPECT_TRUE(h.notes().empty());
  EXPECT_EQ(t.grid_columns, 4u);
  ASSERT_EQ(t.rows.size(), 4u);
  EXPECT_TRUE(t.rows[0].header);
  EXPECT_FALSE(t.rows[1].header);
  const TableCell& origin = t.rows[0].cells[0];
  EXPECT_EQ(origin.story, "body:t0:r0c0");
  // The origin counts its own row and the two continuations below. Row 3 has no cell in column 0,
  // so the merge ends there.
  EXPECT_EQ(origin.row_span, 3u);
  EXPECT_EQ(origin.vertical_merge, VerticalMerge::restart);
  for (size_t r : {1, 2}) {
    ASSERT_EQ(t.rows[r].cells.size(), 2u);
    // A continuation has no story and no blocks, a row span of 0, and the table's anchor. Its
    // origin is given as row and grid column, so both rows point at {0, 0}, the restart itself and
    // not the row just above.
    EXPECT_EQ(t.rows[r].cells[0], (TableCell{kTable, std::nullopt, 0, 1, 0, VerticalMerge::continue_merge,
                                             CellPosition{0, 0}, {}}));
    EXPECT_EQ(t.rows[r].cells[1].column, 1u);
    EXPECT_EQ(t.rows[r].cells[1].row_span, 1u);
  }
  EXPECT_EQ(t.rows[3].grid_before, 1u);
  EXPECT_EQ(t.rows[3].grid_after, 2u);
  EXPECT_EQ(t.rows[3].cells[0].column, 1u);
}

TEST(TableExport, StrayContinuationsAreCellsOfTheirOwn) {
  // Column 0: restarted in row 0, not continued in row 1, continued in row 2. Column 1: a
  // restart of span 2 (over columns 1-2) that row 1 continues with a span of 1.
  Harness h;
  // A continuation must find an open merge at the same column and with the same span. Row 1 has an
  // ordinary cell in column 0, which closes that merge before row 2. In column 1 the spans are 2
  // and 1, so the cell there does not join the restart above it.
  h.session.package_grids["body:t0"] = TableStructure{
      {TableStructureRow{{package_cell("body:t0:r0c0", 0, 1, Role::restart),
                          package_cell("body:t0:r0c1", 1, 2, Role::restart)},
                         0, 0},
       TableStructureRow{{package_cell("body:t0:r1c0", 0), package_cell("body:t0:r1c1", 1, 1, Role::continuation)},
                         0, 0},
       TableStructureRow{{package_cell("body:t0:r2c0", 0, 1, Role::continuation)}, 0, 0}},
      3};
  const ValueMap payload = table({row({cell("body:t0:r0c0"), cell("body:t0:r0c1")}),
                                  row({cell("body:t0:r1c0"), cell("body:t0:r1c1")}), row({cell("body:t0:r2c0")})});
  const auto t = h.table_of(h.run(payload));
  EXPECT_EQ(h.messages(), (std::vector<std::string>{
                              "The cell at row 1, column 1 continues a vertical merge no cell above starts, so it is "
                              "exported as a cell of its own.",
                              "The cell at row 2, column 0 continues a vertical merge no cell above starts, so it is "
                              "exported as a cell of its own."}));
  EXPECT_EQ(h.notes()[0].code, DiagnosticCode::unsupported_content);
  ASSERT_EQ(t.rows.size(), 3u);
  // Both restarts end up covering only their own row, since none of the continuations below joined
  // them.
  EXPECT_EQ(t.rows[0].cells[0].row_span, 1u);
  EXPECT_EQ(t.rows[0].cells[1].row_span, 1u);
  // A stray keeps its story, so its text is still exported, and it loses the merge state and
  // origin that would point at nothing.
  const TableCell& stray = t.rows[2].cells[0];
  EXPECT_EQ(stray.story, "body:t0:r2c0");
  EXPECT_EQ(stray.vertical_merge, VerticalMerge::none);
  EXPECT_EQ(stray.row_span, 1u);
  EXPECT_EQ(stray.merge_origin, std::nullopt);
}

TEST(TableExport, AContinuationThatHoldsContentIsReported) {
  Harness h;
  // Content the package marks, then text in the continuation's own story.
  testing::StoryWriter(h.doc, "body:t0:r2c0").text("kept").end("P1");
  // Row 1 has no story and reports its content through the package's flag. Row 2 has the flag
  // unset, and its note comes from the text written in its story. Either sign is enough by itself.
  h.session.package_grids["body:t0"] = TableStructure{
      {TableStructureRow{{package_cell("body:t0:r0c0", 0, 1, Role::restart)}, 0, 0},
       TableStructureRow{{package_cell(std::nullopt, 0, 1, Role::continuation, true)}, 0, 0},
       TableStructureRow{{package_cell("body:t0:r2c0", 0, 1, Role::continuation)}, 0, 0}},
      1};
  // Row 1 of the payload is empty because its only grid cell is a continuation without a story.
  const auto t = h.table_of(h.run(table({row({cell("body:t0:r0c0")}), row({}), row({cell("body:t0:r2c0")})})));
  EXPECT_EQ(h.messages(), (std::vector<std::string>{
                              "The merged continuation cell at row 1, column 0 holds content the export omits.",
                              "The merged continuation cell at row 2, column 0 holds content the export omits."}));
  EXPECT_EQ(h.notes()[0].code, DiagnosticCode::merge_continuation_content_omitted);
  // Holding content does not break the merge: the origin still spans all three rows, and the
  // continuation's story is left out of the result, which is why the note is needed.
  EXPECT_EQ(t.rows[0].cells[0].row_span, 3u);
  EXPECT_EQ(t.rows[2].cells[0].story, std::nullopt);
}

TEST(TableExport, AnAcceptedRowDeletionDropsTheRowAndRenumbersTheRest) {
  Harness h;
  const ValueMap payload = table({row({cell("body:t0:r0c0")}),
                                  row({cell("body:t0:r1c0")}, ValueMap{{"trDel", ValueMap{}}}),
                                  row({cell("body:t0:r2c0")})});
  h.session.package_grids["body:t0"] = TableStructure{{TableStructureRow{{package_cell("body:t0:r0c0", 0)}, 0, 0},
                                                       TableStructureRow{{package_cell("body:t0:r1c0", 0)}, 0, 0},
                                                       TableStructureRow{{package_cell("body:t0:r2c0", 0)}, 0, 0}},
                                                      1};
  // The accepted view leaves out the middle row and records that in revision_content_excluded
  // instead of a diagnostic. The rows close up, so index 1 now holds body:t0:r2c0; the story id
  // keeps its old row number and must not be read as a position.
  const auto t = h.table_of(h.run(payload));
  EXPECT_TRUE(h.ctx->revision_content_excluded);
  EXPECT_TRUE(h.notes().empty());
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.rows[1].cells[0].story, "body:t0:r2c0");

  // The same in the original view keeps the row, and a package merge anywhere refuses it.
  Harness original(RevisionView::original);
  original.session.package_grids["body:t0"] = h.session.package_grids["body:t0"];
  EXPECT_EQ(original.table_of(original.run(payload)).rows.size(), 3u);
  EXPECT_FALSE(original.ctx->revision_content_excluded);
  // The restart stands in a row that is not deleted and has no continuation, yet it is enough to
  // refuse. With a tracked deletion in the table, a merge in the package grid is not weighed row
  // by row.
  h.session.package_grids["body:t0"].rows[2].cells[0].vertical_merge = Role::restart;
  EXPECT_EQ(h.run(payload).body, structured::BlockBody{structured::UnsupportedBlock{"w:tbl"}});
}

TEST(TableExport, TheEditingModelGridCoversMergedColumnsAndClampsItsNumbers) {
  Harness h;
  // The package grid no longer fits: the model's spans rebuild the grid.
  h.session.package_grids["body:t0"] = one_cell_grid("body:t0:r0c0", 1);
  // Spans are read leniently: 2.9 is cut to 2, the text "3" counts as 3, and the -4 used for the
  // second cell below becomes 1, so a cell takes up at least one column.
  const ValueMap spans{{"colspan", Value(2.9)}, {"rowspan", Value("3")}};
  // The skips are read from _originalFormatting, the formatting in force. A null gridAfter means
  // that no columns are skipped.
  const auto grid_skips = [](Value before, Value after = Value(nullptr)) {
    return ValueMap{
        {"_originalFormatting", ValueMap{{"gridBefore", std::move(before)}, {"gridAfter", std::move(after)}}}};
  };
  const ValueMap payload{
      {"grid", crdt::Array{Value(1), Value(1), Value(1), Value(1), Value(1), Value(1)}},
      {"rows", crdt::Array{row({cell("body:t0:r0c0", spans), cell("body:t0:r0c1", ValueMap{{"colspan", Value(-4)}})},
                               grid_skips(Value("1"))),
                           row({cell("body:t0:r1c0")}, grid_skips(Value(1))),
                           // The cursor starts inside the merge: nothing continues there.
                           row({cell("body:t0:r2c0")}, grid_skips(Value(2))),
                           row({cell("body:t0:r3c0")}, grid_skips(Value(1), Value(1e12)))}}};
  // Row 0 skips column 0, puts the merge over columns 1 and 2 and its second cell in column 3.
  // Rows 1 and 3 reach column 1 with merge rows left, so a continuation goes in first and their
  // own cell moves to column 3. Row 2 skips two columns and lands in column 2, past the origin
  // column, so its cell stays there.
  const auto t = h.table_of(h.run(payload));
  // The stored package grid has one row and the payload four, so the grid is rebuilt and a note
  // tells that merges or skips may be missing.
  EXPECT_EQ(h.messages(),
            (std::vector<std::string>{
                "The table's rows or cells changed since it was read from the package, so its grid comes from the "
                "editing model, which does not keep every vertical merge or skipped grid column."}));
  EXPECT_EQ(h.notes()[0].code, DiagnosticCode::provenance_unavailable);
  ASSERT_EQ(t.rows.size(), 4u);
  const auto& first = t.rows[0].cells;
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ((std::vector<uint32_t>{first[0].column, first[0].grid_span, first[0].row_span}),
            (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(first[0].vertical_merge, VerticalMerge::restart);
  EXPECT_EQ((std::vector<uint32_t>{first[1].column, first[1].grid_span}), (std::vector<uint32_t>{3, 1}));
  // The origin {0, 1} names grid column 1, although the origin is the first entry in its row's
  // cell list. Looking it up by list index would find the wrong cell.
  const TableCell continuation{kTable, std::nullopt, 1, 2, 0, VerticalMerge::continue_merge, CellPosition{0, 1}, {}};
  ASSERT_EQ(t.rows[1].cells.size(), 2u);
  EXPECT_EQ(t.rows[1].cells[0], continuation);
  EXPECT_EQ(t.rows[1].cells[1].column, 3u);
  ASSERT_EQ(t.rows[2].cells.size(), 1u);
  EXPECT_EQ(t.rows[2].cells[0].column, 2u);
  // A row that skips the origin column uses none of the merge's rows; the fourth row does.
  ASSERT_EQ(t.rows[3].cells.size(), 2u);
  EXPECT_EQ(t.rows[3].cells[0], continuation);
  EXPECT_EQ(t.rows[3].cells[1].column, 3u);
  // The skip of 1e12 is capped at 65535, which keeps the column total within range. Row 3 then
  // needs 1 + 2 + 1 = 4 columns plus the skip, far more than the 6 grid entries, and the widest
  // row decides grid_columns.
  EXPECT_EQ(t.rows[3].grid_after, 65535u);
  EXPECT_EQ(t.grid_columns, 4u + 65535u);
}

TEST(TableExport, TheGridLengthBoundsTheModelGridAndContinuationsCloseARow) {
  Harness h;
  h.with_session = false;  // no session: no provenance note
  // Row 1 has no cells of its own, so both merges of row 0 are continued after the row's list is
  // already used up. The rows need only 2 columns, and the 5 grid entries set the larger count.
  const ValueMap payload{
      {"grid", crdt::Array{Value(1), Value(1), Value(1), Value(1), Value(1)}},
      {"rows", crdt::Array{row({cell("", ValueMap{{"rowspan", Value(2)}}), cell("", ValueMap{{"rowspan", Value(2)}})}),
                           row({})}}};
  const auto t = h.table_of(h.run(payload));
  EXPECT_TRUE(h.notes().empty());
  EXPECT_EQ(t.grid_columns, 5u);
  ASSERT_EQ(t.rows[1].cells.size(), 2u);
  EXPECT_EQ(t.rows[1].cells[1].merge_origin, (CellPosition{0, 1}));
  EXPECT_EQ(t.rows[0].cells[0].story, std::nullopt);
}

// The three possible sources give different column counts: 3 from the scratch grid, 5 from the
// session's and 1 from the editing model. Without a scratch grid the result is 1, so there is no
// fallback to the session, and no provenance note is raised either.
TEST(TableExport, ScratchStoryCellsHaveNoStoryAndUseTheScratchGrids) {
  for (const bool fits : {true, false}) {
    Harness h;
    h.scratch.emplace();
    if (fits) h.scratch->package_grids["field:0:t0"] = one_cell_grid("field:0:t0:r0c0", 3);
    // The session's grid for the same key is never consulted.
    h.session.package_grids["field:0:t0"] = one_cell_grid("field:0:t0:r0c0", 5);
    const auto t = h.table_of(h.run(table({row({cell("field:0:t0:r0c0")})})));
    EXPECT_TRUE(h.notes().empty());
    ASSERT_EQ(t.rows.size(), 1u);
    // The cell names field:0:t0:r0c0 in the payload, but the export gives no story for it, as the
    // id belongs to the scratch story.
    EXPECT_EQ(t.rows[0].cells[0].story, std::nullopt);
    EXPECT_EQ(t.grid_columns, fits ? 3u : 1u);
  }
}

// Even when stopped, the table keeps a column count, taken from the package grid when it fits (3)
// and otherwise from the payload's grid length (2). Only the rows are left out.
TEST(TableExport, AStoppedPassBuildsNoRows) {
  ValueMap payload = table({row({cell("body:t0:r0c0")})});
  payload.put("grid", crdt::Array{Value(1), Value(1)});
  for (const bool fits : {true, false}) {
    Harness h;
    h.stopped = true;
    if (fits) h.session.package_grids["body:t0"] = one_cell_grid("body:t0:r0c0", 3);
    EXPECT_EQ(h.table_of(h.run(payload)), (structured::TableData{fits ? 3u : 2u, {}}));
  }
}

TEST(TableExport, ACellAnchorsAtItsFirstParagraphWhenThatIdIsUnique) {
  Harness h;
  testing::StoryWriter(h.doc, "body:t0:r0c0").text("a").mark("P1").text("b").end("P2");
  // P1 also occurs in the story before this one, which does no harm: uniqueness is judged within
  // one story. Here P1 is repeated inside the story itself, so the id cannot tell the two
  // paragraphs apart.
  testing::StoryWriter(h.doc, "body:t0:r0c1").text("a").mark("P1").text("b").end("P1");
  // One byte more than the read budget set below, so the cell falls back to the table's anchor
  // although P3 is unique.
  testing::StoryWriter(h.doc, "body:t0:r0c2").text(std::string(1'048'577, 'x')).end("P3");
  const ValueMap payload = table({row({cell("body:t0:r0c0"), cell("body:t0:r0c1"), cell("body:t0:r0c2"),
                                       cell("body:t0:r0c3"), cell("")})});
  h.with_session = false;
  h.bytes_counted = h.options.max_bytes;  // a read budget of 1,048,576
  const auto t = h.table_of(h.run(payload));
  std::vector<Anchor> anchors;
  for (const auto& c : t.rows[0].cells) anchors.push_back(c.anchor);
  // Repeated ids, a story past the read budget, a missing story, no story.
  EXPECT_EQ(anchors, (std::vector<Anchor>{structured::ParagraphAnchor{"body:t0:r0c0", "P1"}, kTable, kTable,
                                          kTable, kTable}));

  // An override stands for a located cell.
  const Anchor override = structured::ControlAnchor{"body", "c"};
  // The first cell had the usable anchor P1 in the run before, so this shows that the override
  // wins over a paragraph that could be located.
  h.anchor_override = override;
  const auto overridden = h.run(payload);
  EXPECT_EQ(h.table_of(overridden).rows[0].cells[0].anchor, override);
}

// A cell's story read and projected for its anchor is handed to its walk, unless the cache held
// its projection already: both give the same cells, blocks and diagnostics in every view. Read
// here, each cell is made in the room the cell before it left (a longer one, a nested table's
// whose cells have rooms of their own), so nothing of an earlier cell may show in a later one.
TEST(TableExport, ACellWalksTheSameWithItsProjectionCachedOrNot) {
  const ValueMap bold{{"bold", true}};
  const ValueMap inserted{{"ins", ValueMap{{"id", 1.0}, {"author", "A"}}}};
  const ValueMap deleted{{"del", ValueMap{{"id", 2.0}, {"author", "B"}}}};
  // The nested table is embedded in a cell's story, where _kind tells the walk what it is. The
  // outer payload goes straight to export_table and needs no _kind.
  ValueMap nested = table({row({cell("n:r0c0"), cell("n:r0c1")})});
  nested.put("_kind", Value("table"));
  // The same stories are written into two separate documents, so the second run cannot profit from
  // anything the first one cached.
  const auto written = [&](Harness& h) {
    testing::StoryWriter(h.doc, "body:t0:r0c0").text("a", bold).text("b", inserted).mark("P1").text("c", deleted).end("P2");
    testing::StoryWriter(h.doc, "body:t0:r0c1").embed(nested).text("x\ty").end("P3");
    // Three paragraphs here, then one in the next nested cell, so blocks left over from the longer
    // cell would show up as extra ones.
    testing::StoryWriter(h.doc, "n:r0c0").text("one").mark("N1").text("two", bold).mark("N2").text("three").end("N3");
    testing::StoryWriter(h.doc, "n:r0c1").text("n", deleted).end("N4");
    testing::StoryWriter(h.doc, "body:t0:r1c0").text("same").mark("P4").text("ids").end("P4");
    testing::StoryWriter(h.doc, "body:t0:r1c1").end("P5");
  };
  const ValueMap payload = table({row({cell("body:t0:r0c0"), cell("body:t0:r0c1")}),
                                  row({cell("body:t0:r1c0"), cell("body:t0:r1c1"), cell("body:t0:r1c2")})});
  for (const RevisionView view : {RevisionView::accepted, RevisionView::original, RevisionView::markup}) {
    Harness read_here(view);
    Harness cached(view);
    written(read_here);
    written(cached);
    read_here.with_session = cached.with_session = false;
    // body:t0:r1c2 is not written in either document, which puts a missing story into the
    // comparison too.
    cached.projected_first = {"body:t0:r0c0", "body:t0:r0c1", "body:t0:r1c0", "body:t0:r1c1", "body:t0:r1c2",
                              "n:r0c0",       "n:r0c1"};
    const structured::Block block = read_here.run(payload);
    EXPECT_EQ(block, cached.run(payload));
    // The whole pending list is compared, including the unresolved references that notes() filters
    // out, so the missing story must be reported alike on both paths.
    EXPECT_EQ(read_here.ctx->pending, cached.ctx->pending);
    const auto t = Harness::table_of(block);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].cells[0].anchor, (Anchor{structured::ParagraphAnchor{"body:t0:r0c0", "P1"}}));
    // The count is 2 in every view because the insertion and the deletion mark text, not paragraph
    // marks. A view changes what the paragraphs hold, not how many there are.
    EXPECT_EQ(t.rows[0].cells[0].blocks.size(), 2u);
    // The nested table, then the cell's own paragraph.
    ASSERT_EQ(t.rows[0].cells[1].blocks.size(), 2u);
    const auto inner = Harness::table_of(t.rows[0].cells[1].blocks[0]);
    ASSERT_EQ(inner.rows.size(), 1u);
    ASSERT_EQ(inner.rows[0].cells.size(), 2u);
    EXPECT_EQ(inner.rows[0].cells[0].blocks.size(), 3u);
    EXPECT_EQ(inner.rows[0].cells[1].blocks.size(), 1u);
    EXPECT_EQ(t.rows[1].cells[0].anchor, kTable);  // its id twice
    EXPECT_EQ(t.rows[1].cells[0].blocks.size(), 2u);
    EXPECT_EQ(t.rows[1].cells[1].blocks.size(), 1u);
  }
}

// A table's cells are projected and walked one after another in the room and state the cell
// before left: what that cell found of its own paragraphs (here its id twice, a heading's outline
// level, a mark's id) says nothing of the next cell's.
TEST(TableExport, ACellKeepsNothingOfTheCellWalkedBeforeIt) {
  const ValueMap heading{{"outlineLevel", 0.0}};
  // A paragraph mark without an id, which must come out with an empty id and not with one
  // remembered from the cell walked before.
  const ValueMap no_id{{"_kind", Value("pilcrow")}};
  for (const RevisionView view : {RevisionView::accepted, RevisionView::original, RevisionView::markup}) {
    Harness h(view);
    h.with_session = false;
    // This cell sets up what could leak: P1 twice and an outline level on the first mark. The next
    // cell uses P1 once and has no outline level, so it must have a normal anchor and a plain
    // paragraph.
    testing::StoryWriter(h.doc, "body:t0:r0c0").text("a").mark("P1", heading).text("b").end("P1");
    testing::StoryWriter(h.doc, "body:t0:r0c1").text("c").end("P1");
    testing::StoryWriter(h.doc, "body:t0:r1c0").text("d").mark("P2").text("e").end("P3");
    testing::StoryWriter(h.doc, "body:t0:r1c1").text("f").embed(no_id).text("g").end("P4");
    const auto t = Harness::table_of(h.run(table({row({cell("body:t0:r0c0"), cell("body:t0:r0c1")}),
                                                  row({cell("body:t0:r1c0"), cell("body:t0:r1c1")})})));
    ASSERT_EQ(t.rows.size(), 2u);
    ASSERT_EQ(t.rows[0].cells.size(), 2u);
    // Blocks with a repeated id say so through an unlocated anchor that names the story and the
    // reason. The cell around them falls back to the table's anchor instead.
    const Anchor duplicated = structured::UnlocatedAnchor{"body:t0:r0c0", structured::UnlocatedReason::duplicate_paragraph_id};
    ASSERT_EQ(t.rows[0].cells[0].blocks.size(), 2u);
    EXPECT_EQ(t.rows[0].cells[0].blocks[0].anchor, duplicated);
    EXPECT_EQ(t.rows[0].cells[0].blocks[1].anchor, duplicated);
    EXPECT_TRUE(std::holds_alternative<structured::HeadingBlock>(t.rows[0].cells[0].blocks[0].body));
    ASSERT_EQ(t.rows[0].cells[1].blocks.size(), 1u);
    EXPECT_EQ(t.rows[0].cells[1].anchor, (Anchor{structured::ParagraphAnchor{"body:t0:r0c1", "P1"}}));
    EXPECT_EQ(t.rows[0].cells[1].blocks[0].anchor, (Anchor{structured::ParagraphAnchor{"body:t0:r0c1", "P1"}}));
    EXPECT_TRUE(std::holds_alternative<structured::ParagraphBlock>(t.rows[0].cells[1].blocks[0].body));
    ASSERT_EQ(t.rows[1].cells.size(), 2u);
    ASSERT_EQ(t.rows[1].cells[0].blocks.size(), 2u);
    EXPECT_EQ(t.rows[1].cells[0].blocks[0].anchor, (Anchor{structured::ParagraphAnchor{"body:t0:r1c0", "P2"}}));
    EXPECT_EQ(t.rows[1].cells[0].blocks[1].anchor, (Anchor{structured::ParagraphAnchor{"body:t0:r1c0", "P3"}}));
    ASSERT_EQ(t.rows[1].cells[1].blocks.size(), 2u);
    // The empty id is a regular paragraph anchor here, for the cell and its first block. P2 or P3
    // in its place would come from the cell before.
    EXPECT_EQ(t.rows[1].cells[1].anchor, (Anchor{structured::ParagraphAnchor{"body:t0:r1c1", ""}}));
    EXPECT_EQ(t.rows[1].cells[1].blocks[0].anchor, (Anchor{structured::ParagraphAnchor{"body:t0:r1c1", ""}}));
  }
}

TEST(TableExport, ACellStoryPastTheNestingBoundHasOnlyTheNestingNote) {
  Harness h;
  h.with_session = false;
  testing::StoryWriter(h.doc, "body:t0:r0c0").text("deep").end("P1");
  // The table itself sits at the deepest permitted level, so it is exported and only the content
  // of its cells, one level further down, is cut off.
  const auto t = h.table_of(h.run(table({row({cell("body:t0:r0c0")})}), kMaxNestingDepth));
  ASSERT_EQ(t.rows.size(), 1u);
  // The cell stays in the grid with no blocks, so the table keeps its shape. The story exists and
  // is readable, which leaves the nesting depth as the only reason for the gap.
  EXPECT_TRUE(t.rows[0].cells[0].blocks.empty());
  EXPECT_EQ(h.messages(), (std::vector<std::string>{"Content nested more than 32 levels deep is not exported."}));
  EXPECT_EQ(h.notes()[0].anchor, std::optional<Anchor>(kTable));
}

}  // namespace
}  // namespace qmd::structured_export::table_export_test
