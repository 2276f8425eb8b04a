#include "structured_export/table_export.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <map>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_edit/editing_doc.hpp"
#include "docx_source/story_ids.hpp"
#include "export_session/export_session.hpp"
#include "export_session/scratch_seeding.hpp"
#include "seeding/seed_context.hpp"
#include "structured_export/attribute_number.hpp"
#include "structured_export/block_walk.hpp"

namespace qmd::structured_export {
namespace {

using structured::Anchor;
using structured::Block;
using structured::CellPosition;
using structured::TableCell;
using structured::TableRow;
using structured::VerticalMerge;

constexpr double kMaxGridNumber = 65535;

constexpr std::string_view kMarkupRowChange =
    "Tracked row insertions and deletions cannot be attributed in the markup view.";
constexpr std::string_view kRowPropertyChange =
    "A tracked row property change alters the table's grid or header rows, which this view cannot reconstruct.";
constexpr std::string_view kCellMarker =
    "A tracked cell insertion, deletion or merge changes the table's grid, which this view cannot reconstruct.";
constexpr std::string_view kCellPropertyChange =
    "A tracked cell property change alters the table's merges, which this view cannot reconstruct.";
constexpr std::string_view kMergeAcrossExcludedRows =
    "Vertically merged cells cross tracked row changes, which this view cannot reconstruct.";
constexpr std::string_view kProvenance =
    "The table's rows or cells changed since it was read from the package, so its grid comes from the editing "
    "model, which does not keep every vertical merge or skipped grid column.";

// Null and undefined count as absent wherever the payload is read.
const crdt::Value* defined(const crdt::ValueMap* map, std::string_view key) {
  if (map == nullptr) return nullptr;
  const crdt::Value* value = map->find(key);
  return value != nullptr && !value->is_null() && !value->is_undefined() ? value : nullptr;
}

const crdt::ValueMap* map_at(const crdt::ValueMap* map, std::string_view key) {
  const crdt::Value* value = map != nullptr ? map->find(key) : nullptr;
  return value != nullptr && value->is_map() ? &value->as_map() : nullptr;
}

const crdt::Array* array_at(const crdt::ValueMap* map, std::string_view key) {
  const crdt::Value* value = map != nullptr ? map->find(key) : nullptr;
  return value != nullptr && value->is_array() ? &value->as_array() : nullptr;
}

const crdt::Array* array_at(AttributeLookup payload, std::string_view key) {
  const crdt::Value* value = payload.find(key);
  return value != nullptr && value->is_array() ? &value->as_array() : nullptr;
}

// A whole number of the grid in [low, 65535]; `low` when missing or not finite.
uint32_t grid_number(const crdt::ValueMap* map, std::string_view key, double low) {
  const std::optional<double> v = map != nullptr ? attribute_number(*map, key) : std::nullopt;
  if (!v || !std::isfinite(*v)) return static_cast<uint32_t>(low);
  return static_cast<uint32_t>(std::trunc(std::clamp(*v, low, kMaxGridNumber)));
}

uint32_t add_saturating(uint32_t a, uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }

std::optional<std::string_view> story_of(const crdt::ValueMap& cell) {
  const crdt::Value* story = cell.find("story");
  if (story == nullptr || !story->is_string()) return std::nullopt;
  return story->as_string();
}

struct RowView {
  const crdt::ValueMap* tr_pr = nullptr;
  // Within the table's one list of cells.
  std::span<const crdt::ValueMap* const> cells;
  bool excluded = false;
};

// The rows of the payload, their cells in one list for the whole table.
struct TableView {
  std::vector<RowView> rows;
  std::vector<const crdt::ValueMap*> cells;
};

const crdt::Array* cells_of(const crdt::Value& row) { return array_at(&row.as_map(), "cells"); }

void rows_of(AttributeLookup payload, TableView& out) {
  const crdt::Array* source = array_at(payload, "rows");
  if (source == nullptr) return;
  // Counted first, so that the list is made at its size and the rows' spans into it hold.
  size_t rows = 0;
  size_t cells = 0;
  for (const crdt::Value& row : *source) {
    if (!row.is_map()) continue;
    ++rows;
    if (const crdt::Array* row_cells = cells_of(row)) cells += row_cells->size();
  }
  out.rows.reserve(rows);
  out.cells.reserve(cells);
  for (const crdt::Value& row : *source) {
    if (!row.is_map()) continue;
    const size_t first = out.cells.size();
    if (const crdt::Array* row_cells = cells_of(row)) {
      for (const crdt::Value& cell : *row_cells) {
        if (cell.is_map()) out.cells.push_back(&cell.as_map());
      }
    }
    out.rows.push_back(RowView{map_at(&row.as_map(), "trPr"),
                               std::span<const crdt::ValueMap* const>(out.cells.data() + first,
                                                                      out.cells.size() - first),
                               false});
  }
}

// Whether one of the tracked changes in `properties[change_key]` held, for one of `keys`, a
// value other than the current one in "_originalFormatting".
bool alters(const crdt::ValueMap* properties, std::string_view change_key,
            std::initializer_list<std::string_view> keys) {
  const crdt::Array* changes = array_at(properties, change_key);
  if (changes == nullptr) return false;
  const crdt::ValueMap* current = map_at(properties, "_originalFormatting");
  for (const crdt::Value& change : *changes) {
    const crdt::ValueMap* previous = change.is_map() ? map_at(&change.as_map(), "previousFormatting") : nullptr;
    if (previous == nullptr) continue;
    for (std::string_view key : keys) {
      const crdt::Value* before = defined(previous, key);
      const crdt::Value* now = defined(current, key);
      if ((before == nullptr) != (now == nullptr) || (before != nullptr && !(*before == *now))) return true;
    }
  }
  return false;
}

// Marks the rows the view leaves out and gives the message of the first tracked change the view
// cannot reconstruct, if any.
std::optional<std::string_view> revision_refusal(structured::RevisionView view, std::vector<RowView>& rows) {
  const bool accepted = view == structured::RevisionView::accepted;
  if (view == structured::RevisionView::markup) {
    for (const RowView& row : rows) {
      if (defined(row.tr_pr, "trIns") != nullptr || defined(row.tr_pr, "trDel") != nullptr) return kMarkupRowChange;
    }
  }
  for (RowView& row : rows) {
    row.excluded = (accepted && defined(row.tr_pr, "trDel") != nullptr) ||
                   (view == structured::RevisionView::original && defined(row.tr_pr, "trIns") != nullptr);
  }
  for (const RowView& row : rows) {
    if (!accepted && alters(row.tr_pr, "trPrChange", {"gridBefore", "gridAfter", "header"})) return kRowPropertyChange;
    for (const crdt::ValueMap* cell : row.cells) {
      const crdt::ValueMap* tc_pr = map_at(cell, "tcPr");
      if (const crdt::ValueMap* marker = map_at(tc_pr, "cellMarker")) {
        const crdt::Value* kind = marker->find("kind");
        if (accepted && kind != nullptr && kind->is_string() && kind->as_string() == "ins") continue;
        return kCellMarker;
      }
      if (!accepted && alters(tc_pr, "tcPrChange", {"gridSpan", "vMerge"})) return kCellPropertyChange;
    }
  }
  return std::nullopt;
}

// The grid the package gave the table, when the editing model still has the same rows and the
// same cell stories in each.
const seeding::TableStructure* package_grid(const WalkContext& ctx, const StoryState& state,
                                            const std::optional<std::string>& key, const std::vector<RowView>& rows) {
  if (!key) return nullptr;
  const auto* grids = state.scratch != nullptr  ? &state.scratch->package_grids
                      : ctx.session != nullptr ? &ctx.session->package_grids
                                               : nullptr;
  if (grids == nullptr) return nullptr;
  const auto found = grids->find(*key);
  if (found == grids->end() || found->second.rows.size() != rows.size()) return nullptr;
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::span<const crdt::ValueMap* const> cells = rows[r].cells;
    size_t next = 0;
    for (const seeding::TableStructureCell& cell : found->second.rows[r].cells) {
      if (!cell.story_id) continue;
      if (next == cells.size()) return nullptr;
      const std::optional<std::string_view> story = story_of(*cells[next++]);
      if (!story || *story != *cell.story_id) return nullptr;
    }
    if (next != cells.size()) return nullptr;
  }
  return &found->second;
}

bool has_vertical_merge(const seeding::TableStructure* grid, const std::vector<RowView>& rows) {
  if (grid != nullptr) {
    return std::any_of(grid->rows.begin(), grid->rows.end(), [](const seeding::TableStructureRow& row) {
      return std::any_of(row.cells.begin(), row.cells.end(), [](const seeding::TableStructureCell& cell) {
        return cell.vertical_merge != seeding::VerticalMerge::none;
      });
    });
  }
  return std::any_of(rows.begin(), rows.end(), [](const RowView& row) {
    return std::any_of(row.cells.begin(), row.cells.end(), [](const crdt::ValueMap* cell) {
      const crdt::ValueMap* tc_pr = map_at(cell, "tcPr");
      const std::optional<double> rowspan = tc_pr != nullptr ? attribute_number(*tc_pr, "rowspan") : std::nullopt;
      return rowspan && *rowspan > 1;
    });
  });
}

// A cell story's accepted projection, or none when the story is missing. A story whose length
// passes the read budget is never opened, for anchors or content tests (`fits` is then false).
// The story is looked up, read and projected once, for the budget, the anchor and the walk
// alike; unless the cache holds its projection already, neither its read nor its projection
// is kept past the cell's walk.
struct CellStory {
  bool fits = true;
  std::shared_ptr<const StoryProjection> accepted;
  FoundStory found;  // its text none when the story is missing
};

// The document's stories, found once for a table: each of its cells' stories is looked up in them.
class StoryTexts {
 public:
  explicit StoryTexts(const crdt::Txn& txn) : txn_(txn), stories_(txn.root_map(edit::kStoriesRoot)) {}

  // What edit::story_text finds, none for a story it does not.
  std::optional<crdt::Text> find(std::string_view story_id) const {
    if (!stories_) return std::nullopt;
    const std::optional<crdt::Entry> entry = stories_->get(txn_, story_id);
    return entry ? entry->text() : std::nullopt;
  }

 private:
  const crdt::Txn& txn_;
  std::optional<crdt::Map> stories_;
};

// Where a table's cells are read and projected, one after another: each cell's read and
// projection are made in the room the one before it left, and stand until the next cell's.
struct CellRooms {
  edit::StoryContent content;
  StoryProjection projection;
  // The state each cell's walk is opened in.
  std::unique_ptr<StoryState> state;
};

// `text` is the story's text as found, none when the story is missing. With `rooms`, what is
// read and projected here is made there, owned by neither the result nor its walk.
CellStory cell_story(const WalkContext& ctx, const StoryState& state, const std::string& story_id,
                     std::optional<crdt::Text> text, CellRooms* rooms = nullptr) {
  const DocumentHandle& document = state.document;
  const crdt::Txn& txn = document.txn;
  CellStory out;
  if (text) {
    const uint64_t length = text->len(txn);
    if (!ctx.fits_read_budget(length)) {
      out.found.text = std::move(text);
      out.fits = false;
      return out;
    }
    // The walk's own check, within the positions, would give the same.
    out.found.fits_read_budget = length <= kNoPositionLimit;
  }
  if (!text || document.projections.holds(story_id, ProjectionView::accepted)) {
    out.found.text = std::move(text);
    out.accepted = document.projections.cached(txn, story_id, ProjectionView::accepted);
    return out;
  }
  out.found.text = text;
  // The projection tells the marks from the other embeds in the one visit of their entries it
  // makes anyway.
  edit::OnceRead read = edit::read_story_content_once(document.doc, story_id, *text, txn, edit::EmbedKinds::left,
                                                      rooms != nullptr ? &rooms->content : nullptr);
  if (!read.content) return out;
  const ReadStory story{*text, *read.content, read.own};
  if (rooms != nullptr) {
    if (!story_projection_into(rooms->projection, document.doc, txn, story_id, ProjectionView::accepted,
                               kNoPositionLimit, &story)) {
      return out;
    }
    out.accepted = std::shared_ptr<const StoryProjection>(std::shared_ptr<const StoryProjection>(), &rooms->projection);
  } else {
    auto projection = story_projection(document.doc, txn, story_id, ProjectionView::accepted,
                                       kNoPositionLimit, &story);
    if (!projection) return out;
    out.accepted = std::make_shared<const StoryProjection>(std::move(*projection));
  }
  out.found.items = std::move(read.content);
  out.found.own_items = read.own;
  out.found.accepted = out.accepted;
  return out;
}

// What a continuation cell would lose: content in the package, or text in its editing story.
bool continuation_holds_content(const WalkContext& ctx, const StoryState& state, const StoryTexts& texts,
                                const seeding::TableStructureCell& cell, CellRooms& rooms) {
  if (cell.visible) return true;
  if (!cell.story_id) return false;
  const CellStory story = cell_story(ctx, state, *cell.story_id, texts.find(*cell.story_id), &rooms);
  if (!story.fits) return true;
  const std::shared_ptr<const StoryProjection>& projection = story.accepted;
  return projection != nullptr &&
         std::any_of(projection->paragraphs.begin(), projection->paragraphs.end(),
                     [](const ParagraphProjection& paragraph) { return paragraph.has_visible_text; });
}

// cell_anchor of a story whose text is found already (none when the story is missing), set in
// `out`, the cell's own.
void anchor_of_cell(WalkContext& ctx, StoryState& state, const std::string& story_id, std::optional<crdt::Text> text,
                    const Anchor& table_anchor, FoundStory* found, Anchor& out, CellRooms* rooms = nullptr) {
  CellStory story = cell_story(ctx, state, story_id, std::move(text), rooms);
  if (found != nullptr) *found = std::move(story.found);
  const std::shared_ptr<const StoryProjection>& projection = story.accepted;
  if (!story.fits || projection == nullptr || projection->paragraphs.empty()) {
    out = table_anchor;
    return;
  }
  const std::string& first = projection->paragraphs.front().paragraph_id;
  const auto count = std::count_if(projection->paragraphs.begin(), projection->paragraphs.end(),
                                   [&](const ParagraphProjection& p) { return p.paragraph_id == first; });
  if (count != 1) {
    out = table_anchor;
  } else if (const auto& override = state.current_anchor_override()) {
    out = *override;
  } else {
    auto& anchor = out.emplace<structured::ParagraphAnchor>();
    anchor.story = story_id;
    anchor.para_id = first;
  }
}


void warn(WalkContext& ctx, structured::DiagnosticCode code, const Anchor& anchor, std::string message) {
  push_diagnostic(ctx, code, structured::DiagnosticSeverity::warning, anchor, std::move(message));
}

std::string at_cell(uint32_t row, uint32_t column) {
  return "at row " + std::to_string(row) + ", column " + std::to_string(column);
}

TableCell continuation_cell(const Anchor& table_anchor, uint32_t column, uint32_t span, CellPosition origin) {
  return TableCell{table_anchor, std::nullopt, column, span, 0, VerticalMerge::continue_merge, origin, {}};
}

class TableBuilder {
 public:
  TableBuilder(WalkContext& ctx, StoryState& state, const Anchor& table_anchor, uint64_t depth)
      : ctx_(ctx), state_(state), table_anchor_(table_anchor), depth_(depth), texts_(state.document.txn) {}

  // An ordinary cell, made in its place at the end of `cells`: its own anchor, its story and the
  // blocks walked one level deeper.
  void cell(std::vector<TableCell>& cells, const std::string* story, uint32_t column, uint32_t span,
            uint32_t row_span, VerticalMerge merge) {
    // The story found, read and projected for the anchor serves its walk too.
    FoundStory found;
    TableCell& out = cells.emplace_back();
    if (story != nullptr) {
      anchor_of_cell(ctx_, state_, *story, texts_.find(*story), table_anchor_, &found, out.anchor, &rooms_);
    } else {
      out.anchor = table_anchor_;
    }
    if (story != nullptr && state_.scratch == nullptr) out.story = *story;
    out.column = column;
    out.grid_span = span;
    out.row_span = row_span;
    out.vertical_merge = merge;
    if (story != nullptr) {
      out.blocks = walk_nested_story(ctx_, state_, *story, depth_, table_anchor_, std::move(found), &rooms_.state);
    }
  }

  // The grid as the package described it, vertical merges matched by column and span.
  uint32_t from_package(const seeding::TableStructure& grid, const std::vector<RowView>& rows,
                        std::vector<TableRow>& out) {
    struct ActiveMerge {
      uint32_t row = 0;
      size_t cell = 0;
      uint32_t span = 0;
      bool continued = false;
    };
    std::map<uint32_t, ActiveMerge> active;
    for (size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].excluded || ctx_.stopped) continue;
      const auto output_row = static_cast<uint32_t>(out.size());
      TableRow row{header_flag(rows[r]), grid.rows[r].grid_before, grid.rows[r].grid_after, {}};
      row.cells.reserve(grid.rows[r].cells.size());
      for (const seeding::TableStructureCell& source : grid.rows[r].cells) {
        const auto found = active.find(source.start_column);
        const bool continues = source.vertical_merge == seeding::VerticalMerge::continuation;
        if (continues && found != active.end() && found->second.row < output_row &&
            found->second.span == source.span) {
          ActiveMerge& merge = found->second;
          merge.continued = true;
          if (continuation_holds_content(ctx_, state_, texts_, source, rooms_)) {
            warn(ctx_, structured::DiagnosticCode::merge_continuation_content_omitted, table_anchor_,
                 "The merged continuation cell " + at_cell(output_row, source.start_column) +
                     " holds content the export omits.");
          }
          TableCell& origin = out[merge.row].cells[merge.cell];
          origin.row_span = add_saturating(origin.row_span, 1);
          row.cells.push_back(continuation_cell(table_anchor_, source.start_column, source.span,
                                                CellPosition{merge.row, origin.column}));
          continue;
        }
        if (continues) {
          warn(ctx_, structured::DiagnosticCode::unsupported_content, table_anchor_,
               "The cell " + at_cell(output_row, source.start_column) +
                   " continues a vertical merge no cell above starts, so it is exported as a cell of its own.");
        }
        const bool restarts = source.vertical_merge == seeding::VerticalMerge::restart;
        cell(row.cells, source.story_id ? &*source.story_id : nullptr, source.start_column, source.span, 1,
             restarts ? VerticalMerge::restart : VerticalMerge::none);
        if (restarts) active[source.start_column] = ActiveMerge{output_row, row.cells.size() - 1, source.span, false};
      }
      out.push_back(std::move(row));
      for (auto it = active.begin(); it != active.end();) {
        if (it->second.row != output_row && !it->second.continued) {
          it = active.erase(it);
        } else {
          it->second.continued = false;
          ++it;
        }
      }
    }
    return grid.column_count;
  }

  // The grid rebuilt from the editing model's spans; a merge covers the columns under its
  // origin for as many rows as its row span says.
  uint32_t from_model(const std::vector<RowView>& rows, std::vector<TableRow>& out) {
    uint32_t grid_count = 0;
    for (const RowView& source : rows) {
      if (source.excluded) continue;
      const auto output_row = static_cast<uint32_t>(out.size());
      const crdt::ValueMap* formatting = map_at(source.tr_pr, "_originalFormatting");
      TableRow row{header_flag(source), grid_number(formatting, "gridBefore", 0),
                   grid_number(formatting, "gridAfter", 0), {}};
      uint32_t cursor = row.grid_before;
      row.cells.reserve(source.cells.size());
      for (const crdt::ValueMap* cell_map : source.cells) {
        cursor = continuations(cursor, row.cells);
        const crdt::ValueMap* tc_pr = map_at(cell_map, "tcPr");
        const uint32_t span = grid_number(tc_pr, "colspan", 1);
        const uint32_t row_span = grid_number(tc_pr, "rowspan", 1);
        const std::optional<std::string_view> story_text = story_of(*cell_map);
        const std::string story = story_text ? std::string(*story_text) : std::string();
        cell(row.cells, story_text ? &story : nullptr, cursor, span, row_span,
             row_span > 1 ? VerticalMerge::restart : VerticalMerge::none);
        if (row_span > 1) cover(cursor, Covering{output_row, cursor, span, row_span - 1});
        cursor = add_saturating(cursor, span);
      }
      cursor = continuations(cursor, row.cells);
      grid_count = std::max(grid_count, add_saturating(cursor, row.grid_after));
      out.push_back(std::move(row));
      if (ctx_.stopped) break;
    }
    return grid_count;
  }

 private:
  static bool header_flag(const RowView& row) {
    const crdt::Value* flag = row.tr_pr != nullptr ? row.tr_pr->find("isHeader") : nullptr;
    return flag != nullptr && flag->is_bool() && flag->as_bool();
  }

  // The merge that covers grid columns [start, end) below its origin row. Kept as runs of
  // columns, so a wide merge costs one entry rather than one per column.
  struct Covering {
    uint32_t origin_row = 0;
    uint32_t origin_column = 0;
    uint32_t span = 1;
    uint32_t rows_left = 0;
  };
  struct CoveredRun {
    uint64_t end = 0;
    Covering merge;
  };

  // Cuts the run that holds `column` in two there, so `column` starts a run.
  void split_at(uint64_t column) {
    auto it = covered_.upper_bound(column);
    if (it == covered_.begin()) return;
    --it;
    if (it->first == column || it->second.end <= column) return;
    CoveredRun tail = it->second;
    it->second.end = column;
    covered_.emplace(column, tail);
  }

  std::pair<std::map<uint64_t, CoveredRun>::iterator, std::map<uint64_t, CoveredRun>::iterator> runs_in(
      uint64_t start, uint64_t end) {
    split_at(start);
    split_at(end);
    return {covered_.lower_bound(start), covered_.lower_bound(end)};
  }

  void cover(uint32_t start, const Covering& merge) {
    const uint64_t end = uint64_t{start} + merge.span;
    auto [first, last] = runs_in(start, end);
    covered_.erase(first, last);
    covered_.emplace(start, CoveredRun{end, merge});
  }

  // Continuation cells for every merge that starts at the cursor and still covers this row.
  uint32_t continuations(uint32_t cursor, std::vector<TableCell>& cells) {
    while (true) {
      auto it = covered_.upper_bound(cursor);
      if (it == covered_.begin()) return cursor;
      --it;
      if (it->second.end <= cursor || it->second.merge.rows_left == 0 || it->second.merge.origin_column != cursor) {
        return cursor;
      }
      const Covering merge = it->second.merge;
      auto [first, last] = runs_in(cursor, uint64_t{cursor} + merge.span);
      while (first != last) {
        // A run with no rows left is the same as no merge at all, so it goes.
        first = --first->second.merge.rows_left == 0 ? covered_.erase(first) : std::next(first);
      }
      cells.push_back(continuation_cell(table_anchor_, cursor, merge.span, CellPosition{merge.origin_row, cursor}));
      const uint32_t next = add_saturating(cursor, merge.span);
      if (next == cursor) return cursor;
      cursor = next;
    }
  }

  WalkContext& ctx_;
  StoryState& state_;
  const Anchor& table_anchor_;
  uint64_t depth_;
  StoryTexts texts_;
  // Only the cell being read or walked stands in them: its walk is over before the next cell's
  // read, and a table nested in it has rooms of its own.
  CellRooms rooms_;
  std::map<uint64_t, CoveredRun> covered_;
};

}  // namespace

std::optional<std::string> table_key_of(AttributeLookup payload) {
  const crdt::Array* rows = array_at(payload, "rows");
  if (rows == nullptr) return std::nullopt;
  for (const crdt::Value& row : *rows) {
    const crdt::Array* cells = row.is_map() ? array_at(&row.as_map(), "cells") : nullptr;
    if (cells == nullptr) continue;
    for (const crdt::Value& cell : *cells) {
      const std::optional<std::string_view> story = cell.is_map() ? story_of(cell.as_map()) : std::nullopt;
      if (!story) continue;
      if (auto key = source::parse_cell_story_id(*story)) return std::string(*key);
    }
  }
  return std::nullopt;
}

Anchor cell_anchor(WalkContext& ctx, StoryState& state, const std::optional<std::string>& story_id,
                   const Anchor& table_anchor, FoundStory* found) {
  if (!story_id) return table_anchor;
  auto text = edit::story_text(state.document.txn, *story_id);
  Anchor anchor;
  anchor_of_cell(ctx, state, *story_id, text.ok() ? std::optional<crdt::Text>(text.value()) : std::nullopt,
                 table_anchor, found, anchor);
  return anchor;
}


Block export_table(WalkContext& ctx, StoryState& state, AttributeLookup payload, const Anchor& table_anchor,
                   uint64_t depth) {
  TableView view;
  rows_of(payload, view);
  std::vector<RowView>& rows = view.rows;
  if (auto refusal = revision_refusal(ctx.options.revision_view, rows)) {
    warn(ctx, structured::DiagnosticCode::unsupported_revision, table_anchor, std::string(*refusal));
    return Block{{}, table_anchor, structured::UnsupportedBlock{"w:tbl"}};
  }
  const std::optional<std::string> key = table_key_of(payload);
  const seeding::TableStructure* grid = package_grid(ctx, state, key, rows);
  if (std::any_of(rows.begin(), rows.end(), [](const RowView& row) { return row.excluded; })) {
    ctx.revision_content_excluded = true;
    if (has_vertical_merge(grid, rows)) {
      warn(ctx, structured::DiagnosticCode::unsupported_revision, table_anchor, std::string(kMergeAcrossExcludedRows));
      return Block{{}, table_anchor, structured::UnsupportedBlock{"w:tbl"}};
    }
  }
  const crdt::Array* grid_entries = array_at(payload, "grid");
  const auto lower_bound = static_cast<uint32_t>(
      std::min<size_t>(grid_entries != nullptr ? grid_entries->size() : 0, UINT32_MAX));

  structured::TableData table;
  table.rows.reserve(rows.size());
  TableBuilder builder(ctx, state, table_anchor, depth);
  uint32_t columns = 0;
  if (grid != nullptr) {
    columns = builder.from_package(*grid, rows, table.rows);
  } else {
    if (key && state.scratch == nullptr && ctx.session != nullptr) {
      warn(ctx, structured::DiagnosticCode::provenance_unavailable, table_anchor, std::string(kProvenance));
    }
    if (!ctx.stopped) columns = builder.from_model(rows, table.rows);
  }
  table.grid_columns = std::max(columns, lower_bound);
  return Block{{}, table_anchor, structured::TableBlock{std::move(table)}};
}

}  // namespace qmd::structured_export
