/*
 * Paints narrow coloured rectangles for tracked changes in a table fragment and appends them to
 * the caller's primitive list. One entry point handles the table and its drawn rows together; the
 * other handles one placed cell at a time. Both pick a revision kind and pass plain numbers to a
 * shared helper, which rounds them and attaches the block identity and the revision. Row and cell
 * bars are first cut to the drawn extent, and dropped when nothing is left. No state is kept
 * between calls.
 */
#include "display_builder/table_revision_bars.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "display_builder/block_stamps.hpp"
#include "display_builder/structural_revision.hpp"
#include "display_list/rounded_number.hpp"

namespace qmd::display_builder {

namespace {

using display::StructuralRevisionKind;
using display::StructuralRevisionScope;

constexpr double kBarOffset = 10;
constexpr double kBarWidth = 2;
constexpr double kCellBarHeight = 3;

std::string_view bar_colour(StructuralRevisionKind kind) {
  switch (kind) {
    case StructuralRevisionKind::ins: return "#2e7d32";
    case StructuralRevisionKind::del: return "#c62828";
    case StructuralRevisionKind::merge: return "#5f6368";
  }
  // Reached only by a value outside the enumerators; it takes the insertion colour, in step with
  // the fallback in kind_of.
  return "#2e7d32";
}

void append_bar(std::vector<display::Primitive>& primitives, const json::Value& table_id, double x, double y,
                double w, double h, display::StructuralRevision revision, const display::TableCellRef* cell) {
  display::RectPrimitive rect;
  rect.x = display::rounded_display_number(x);
  rect.y = display::rounded_display_number(y);
  rect.w = display::rounded_display_number(w);
  rect.h = display::rounded_display_number(h);
  rect.fill = bar_colour(revision.kind);
  display::PrimitiveMetadata metadata;
  set_block_identity(metadata, table_id);
  // Table and row bars pass null here, so only a cell's bar carries a cell reference.
  if (cell) metadata.cell = *cell;
  metadata.structuralRevision = std::move(revision);
  primitives.push_back(display::Primitive{display::OutOfLine<display::RectPrimitive>(std::move(rect)),
                                          display::HeldMetadata(std::move(metadata))});
}

using TrackedChange = json::Boxed<build_input::RevisionInfoIn> build_input::TableRowIn::*;

// Every row changed alike: the same author (none counting as empty) and the same date, or none.
bool every_row_changed_alike(const std::vector<build_input::TableRowIn>& rows, TrackedChange change) {
  // rows must not be empty, which the caller checks. Each row is compared with the first, so a
  // single row without this change makes the answer false. The member pointer lets one test serve
  // both insertions and deletions.
  const json::Boxed<build_input::RevisionInfoIn>& first = rows.front().*change;
  if (!first) return false;
  return std::all_of(rows.begin(), rows.end(), [&](const build_input::TableRowIn& row) {
    const json::Boxed<build_input::RevisionInfoIn>& info = row.*change;
    return info && info->author.value_or("") == first->author.value_or("") && info->date == first->date;
  });
}

std::optional<int64_t> row_revision_id(const build_input::TableRowIn& row) {
  // The insertion's id wins when a row carries both changes; a change without an id is passed
  // over.
  if (row.tracked_ins && row.tracked_ins->revision_id) return row.tracked_ins->revision_id;
  if (row.tracked_del && row.tracked_del->revision_id) return row.tracked_del->revision_id;
  return std::nullopt;
}

StructuralRevisionKind kind_of(build_input::CellRevisionKindIn kind) {
  switch (kind) {
    case build_input::CellRevisionKindIn::ins: return StructuralRevisionKind::ins;
    case build_input::CellRevisionKindIn::del: return StructuralRevisionKind::del;
    case build_input::CellRevisionKindIn::merge: return StructuralRevisionKind::merge;
  }
  return StructuralRevisionKind::ins;
}

}  // namespace

void paint_table_revision_bars(std::vector<display::Primitive>& primitives, const TableFragmentLayout& table) {
  const build_input::FragmentBoxIn& box = table.fragment.box;
  const std::vector<build_input::TableRowIn>& rows = table.block.rows;
  // With an offset of 10 and a width of 2, the bar spans box.x - 10 to box.x - 8 and leaves a gap
  // before the table.
  const double x = box.x - kBarOffset;
  if (!rows.empty()) {
    std::optional<StructuralRevisionKind> kind;
    if (every_row_changed_alike(rows, &build_input::TableRowIn::tracked_ins)) {
      kind = StructuralRevisionKind::ins;
    } else if (every_row_changed_alike(rows, &build_input::TableRowIn::tracked_del)) {
      kind = StructuralRevisionKind::del;
    }
    if (kind) {
      // The test that set kind has already proved that the first row holds this change, so the
      // dereference is valid.
      const build_input::RevisionInfoIn& info =
          *kind == StructuralRevisionKind::ins ? *rows.front().tracked_ins : *rows.front().tracked_del;
      append_bar(primitives, box.block_id, x, box.y, kBarWidth, table.content_height,
                 structural_revision_from(info, StructuralRevisionScope::table, *kind), nullptr);
    }
  }
  for (const PaintRow& paint_row : table.rows) {
    if (paint_row.row >= rows.size()) continue;
    const build_input::TableRowIn& row = rows[paint_row.row];
    // A row that carries both changes is drawn as deleted.
    const bool deleted = row.tracked_del.has_value();
    if (!deleted && !row.tracked_ins) continue;
    // Cuts the row to the fragment. With box.y 100, content 200 high and a row 30 high at offset
    // -10, top is 100 and bottom is 120, so the bar is 20 high.
    const double top = std::max(box.y + paint_row.y, box.y);
    // A row's height is the distance to the next offset, so positions needs an entry after the
    // last row; at() throws if it is missing.
    const double own_height = table.positions.at(paint_row.row + 1) - table.positions.at(paint_row.row);
    const double bottom = std::min(box.y + paint_row.y + own_height, box.y + table.content_height);
    // The negated test also skips a height that is NaN.
    if (!(bottom - top > 0)) continue;
    const StructuralRevisionKind kind = deleted ? StructuralRevisionKind::del : StructuralRevisionKind::ins;
    append_bar(primitives, box.block_id, x, top, kBarWidth, bottom - top,
               structural_revision_from(deleted ? *row.tracked_del : *row.tracked_ins, StructuralRevisionScope::row,
                                        kind, paint_row.row),
               nullptr);
  }
}

void paint_cell_revision_bar(std::vector<display::Primitive>& primitives, const TableFragmentLayout& table,
                             const PlacedCell& placed, const CellGeometry& geometry, const Band& band,
                             const display::TableCellRef& cell) {
  const build_input::TableRowIn& row = table.block.rows[placed.row];
  // The caller must pass a cell that has a tracked marker, as it is dereferenced here without a
  // test.
  const build_input::CellMarkerIn& marker = *row.cells[placed.cell].tracked_marker;
  // A cell marked by the same revision as its row is already shown by the row's bar. Two absent
  // ids compare equal as well.
  if (marker.info.revision_id == row_revision_id(row)) return;
  // Keeps the bar inside the band. A cell top of 50 and a band top of 51 give y 51 and height 2; a
  // cell that starts 3 or more above the band gets no bar there.
  const double y = std::max(geometry.top, band.top);
  const double h = std::min(geometry.top + kCellBarHeight, band.bottom) - y;
  if (!(h > 0)) return;
  append_bar(primitives, table.fragment.box.block_id, geometry.x, y, geometry.width, h,
             structural_revision_from(marker.info, StructuralRevisionScope::cell, kind_of(marker.kind), placed.row,
                                      placed.column),
             &cell);
}

}  // namespace qmd::display_builder
