// The table painter: one placed fragment of a table drawn cell by cell, with its change bars, the
// lines along its cut edges, and the table's metadata and content controls on all it drew.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "display_builder/block_stamps.hpp"
#include "display_builder/cell_content.hpp"
#include "display_builder/fragment_painters.hpp"
#include "display_builder/painter_depth.hpp"
#include "display_builder/sdt_stamping.hpp"
#include "display_builder/table_borders.hpp"
#include "display_builder/table_layout.hpp"
#include "display_builder/table_revision_bars.hpp"
#include "display_list/rounded_number.hpp"
#include "pagination/occupied_columns.hpp"

namespace qmd::display_builder {

namespace {

using display::rounded_display_number;

// Null for a primitive of another kind and for an empty holder. The pointer leads into the
// primitive, so it must not be kept while the list grows.
const display::LinePrimitive* line_of(const display::Primitive& p) {
  const auto* line = std::get_if<display::OutOfLine<display::LinePrimitive>>(&p.kind);
  return line && line->has_value() ? &**line : nullptr;
}

const display::PrimitiveMetadata* whole_metadata(const display::Primitive& p) { return p.metadata.whole(); }

// The count takes in the repeated and the leading header rows; the row's own flag adds a header
// row that stands further down the table.
bool is_header_cell(const TableFragmentLayout& table, const PlacedCell& placed) {
  return placed.row < table.header_count || table.block.rows[placed.row].is_header.value_or(false);
}

// The first cell of each header row that covers the cell's own grid column, in row order. Only the
// header rows the block holds are searched, whatever header count the caller gave.
std::vector<std::string> header_ids_of(const TableFragmentLayout& table, const PlacedCell& placed) {
  std::vector<std::string> ids;
  const uint64_t header_rows = std::min<uint64_t>(table.header_count, table.block.rows.size());
  for (uint64_t h = 0; h < header_rows; ++h) {
    // The id is built from the header's starting column, so it equals the cellId that header
    // carries: a cell at column 2 below a header over columns 1 to 3 gets the id that ends in
    // "-c1".
    if (const PlacedCell* header = cell_covering(table.grid.row_cells(h), placed.column)) {
      ids.push_back(cell_id_text(table.table_id, h, header->column));
    }
  }
  return ids;
}

// A mirrored grid puts its last column at the left, so there the cell whose span reaches the end
// of the columns is on the edge: of 4 columns, one at column 2 spanning 2. The saturating sum
// keeps a huge span from wrapping to a small column.
bool on_left_edge(const TableFragmentLayout& table, const PlacedCell& placed) {
  if (!table.block.bidi.value_or(false)) return placed.column == 0;
  return pagination::saturating_add(placed.column, placed.col_span) >= table.measure.column_widths.size();
}

// Builds the one reference shared by the cell's background, change bar, sides and content. A flag
// is set only when it holds and otherwise keeps its default.
display::TableCellRef cell_ref_of(const TableFragmentLayout& table, const PaintCell& paint,
                                  const build_input::TableCellIn& cell, bool left_edge) {
  const PlacedCell& placed = *paint.placed;
  display::TableCellRef ref;
  ref.row = placed.row;
  ref.col = placed.column;
  ref.rowSpan = placed.row_span;
  ref.colSpan = placed.col_span;
  if (!paint.regular) ref.continuation = true;
  ref.cellId = cell_id_text(table.table_id, placed.row, placed.column);
  const bool header = is_header_cell(table, placed);
  if (header) ref.isHeader = true;
  if (placed.row < table.repeat_count && table.fragment.carried_from_prev.value_or(false)) ref.repeatedHeader = true;
  if (cell.no_wrap.value_or(false)) ref.noWrap = true;
  // A cell within the counted header rows would find itself among its own headers, so header cells
  // get no list.
  if (!header) ref.headerIds = header_ids_of(table, placed);
  if (const json::Boxed<build_input::CellBordersIn>& borders = cell.borders) {
    // These conditions mirror those of paint_cell_sides and must change with them. They tell that
    // the cell has the edge, even where its style or a width of 0 means that no line is drawn.
    if (paint.owns_top && borders->top) ref.ownsTopBorder = true;
    if (borders->right) ref.ownsRightBorder = true;
    if (borders->bottom) ref.ownsBottomBorder = true;
    if (left_edge && borders->left) ref.ownsLeftBorder = true;
  }
  return ref;
}

void paint_background(std::vector<display::Primitive>& primitives, const TableFragmentLayout& table,
                      const CellGeometry& geometry, const Band& band, const std::string& fill,
                      const display::TableCellRef& ref) {
  // A cell from 90 to 140 in a band from 100 to 120 is filled from 100 with a height of 20; one
  // wholly outside the band adds nothing.
  const double y = std::max(geometry.top, band.top);
  const double h = std::min(geometry.top + geometry.height, band.bottom) - y;
  if (!(h > 0)) return;
  display::RectPrimitive rect;
  rect.x = rounded_display_number(geometry.x);
  rect.y = rounded_display_number(y);
  rect.w = rounded_display_number(geometry.width);
  rect.h = rounded_display_number(h);
  rect.fill = fill;
  display::PrimitiveMetadata metadata;
  set_block_identity(metadata, table.fragment.box.block_id);
  metadata.cell = ref;
  primitives.push_back(display::Primitive{display::OutOfLine<display::RectPrimitive>(std::move(rect)),
                                          display::HeldMetadata(std::move(metadata))});
}

// A cell draws its right and bottom sides, its top only where it owns it and its left only on the
// table's starting edge: a neighbour's right or bottom side stands for each shared edge.
void paint_cell_sides(std::vector<display::Primitive>& primitives, const build_input::CellBordersIn& borders,
                      const CellGeometry& g, const Band& band, bool owns_top, const display::TableCellRef& ref) {
  // Each side is passed with its smaller y first, since paint_cell_border_edge cuts the first y to
  // the band's top and the second to its bottom.
  const double right = g.x + g.width, bottom = g.top + g.height;
  if (owns_top && borders.top) paint_cell_border_edge(band, ref, primitives, *borders.top, g.x, g.top, right, g.top);
  if (borders.right) paint_cell_border_edge(band, ref, primitives, *borders.right, right, g.top, right, bottom);
  if (borders.bottom) paint_cell_border_edge(band, ref, primitives, *borders.bottom, g.x, bottom, right, bottom);
  if (g.left_edge && borders.left) paint_cell_border_edge(band, ref, primitives, *borders.left, g.x, g.top, g.x, bottom);
}

double number_or_zero(const display::OptionalNumber& n) { return n ? n->to_double() : 0; }

// Everything the cell drew but lines keeps inside the cell's visible box; a clip a nested painter
// set is narrowed to the part inside it.
void clip_to_cell(std::vector<display::Primitive>& primitives, size_t first, const TableFragmentLayout& table,
                  const PlacedCell& placed, const CellGeometry& g, const Band& band) {
  // The caller passes the list's size from before the cell was drawn, so reaching the end means
  // the cell added nothing.
  if (first >= primitives.size()) return;
  const double y = std::max(g.top, band.top);
  display::ClipRect rect;
  rect.x = rounded_display_number(g.x);
  rect.y = rounded_display_number(y);
  rect.w = rounded_display_number(g.width);
  // A cell wholly outside its band gets a height of 0, not a negative one, and what it drew is
  // clipped away.
  rect.h = rounded_display_number(std::max(std::min(g.top + g.height, band.bottom) - y, 0.0));
  const std::string id = "clip-" + cell_id_text(table.table_id, placed.row, placed.column);
  // The rounded numbers are read back, so a nested clip is compared with the rectangle that is
  // written out and not with its unrounded source.
  const double x0 = number_or_zero(rect.x), y0 = number_or_zero(rect.y);
  const double right0 = x0 + number_or_zero(rect.w), bottom0 = y0 + number_or_zero(rect.h);
  for (size_t i = first; i < primitives.size(); ++i) {
    display::Primitive& p = primitives[i];
    // A border runs along the rim of the box, where the clip could take part of its width; the
    // cell's own sides were already trimmed to the band.
    if (is_line(p)) continue;
    edit_metadata(p, [&](display::PrimitiveMetadata& m) {
      display::ClipGroupMetadata group;
      group.id = id;
      group.clip = rect;
      // An outer clip from 10 to 110 and an inner one from 60 to 160 leave 60 to 110. Clips that
      // do not meet leave a size of 0.
      if (m.clipGroup && m.clipGroup->clip) {
        const display::ClipRect& inner = *m.clipGroup->clip;
        const double x1 = number_or_zero(inner.x), y1 = number_or_zero(inner.y);
        const double x = std::max(x0, x1), top = std::max(y0, y1);
        const double right = std::min(right0, x1 + number_or_zero(inner.w));
        const double bottom = std::min(bottom0, y1 + number_or_zero(inner.h));
        group.clip = display::ClipRect{rounded_display_number(x), rounded_display_number(top),
                                       rounded_display_number(std::max(right - x, 0.0)),
                                       rounded_display_number(std::max(bottom - top, 0.0))};
      }
      // This comes last because the inner rectangle above is a reference into the group being
      // replaced. The new group has this cell's id even where a nested clip narrowed its
      // rectangle.
      m.clipGroup = std::move(group);
    });
  }
}

// Background, change bar, sides and content are appended in that order. The clip step must follow
// them, since it works on the range added since cell_start, nested tables included.
void paint_table_cell(std::vector<display::Primitive>& primitives, const TableFragmentLayout& table,
                      const PaintCell& paint, const PagePaintContext& context) {
  const size_t cell_start = primitives.size();
  const PlacedCell& placed = *paint.placed;
  const build_input::TableCellIn& cell = table.block.rows[placed.row].cells[placed.cell];
  const build_input::FragmentBoxIn& box = table.fragment.box;
  // The layout counts from the fragment's corner; adding the box's position gives page
  // coordinates, the same ones the band uses.
  const CellGeometry geometry{box.x + placed.x, box.y + paint.y, placed.width, paint.height, on_left_edge(table, placed)};
  const Band band = table.band_of(placed);
  const display::TableCellRef ref = cell_ref_of(table, paint, cell, geometry.left_edge);

  if (cell.background) paint_background(primitives, table, geometry, band, *cell.background, ref);
  if (cell.tracked_marker) paint_cell_revision_bar(primitives, table, placed, geometry, band, ref);
  if (cell.borders) paint_cell_sides(primitives, *cell.borders, geometry, band, paint.owns_top, ref);
  const std::vector<build_input::TableRowExtentIn>& measured_rows = table.measure.rows;
  // The measure may hold fewer rows or cells than the block; a cell without one keeps its
  // background and sides but gets no content. The lookup goes by the cell's index in its row, not
  // by its grid column.
  if (placed.row < measured_rows.size() && placed.cell < measured_rows[placed.row].cells.size()) {
    const CellContentInput input{cell,  measured_rows[placed.row].cells[placed.cell], geometry, placed.row, band,
                                 paint.regular, ref, box.block_id};
    paint_cell_content(primitives, input, context);
  }
  clip_to_cell(primitives, cell_start, table, placed, geometry, band);
}

// The lines along the fragment's cut edges: at its top when it continues the table, at its bottom
// when the table goes on. A cut on a row boundary is drawn only by the cells that cross it.
void paint_cut_edges(std::vector<display::Primitive>& primitives, const TableFragmentLayout& table) {
  const build_input::TableFragmentIn& f = table.fragment;
  // A clipped top means the cut runs through the row itself, so a cell that starts in that row
  // draws its border there too.
  const bool clipped_top = f.clip_top.value_or(0) > 0;
  if (f.carried_from_prev.value_or(false) || clipped_top) {
    // The header height as offset puts the line just below the repeated header rows, or at the
    // box's top when none are repeated.
    paint_cut_edge_borders(table.grid.cells, table.block, f, table.table_id, primitives, f.row_start, CutSide::top,
                           !clipped_top, table.header_height);
  }
  // The end row is one past the last row shown, so the bottom cut belongs to the row before it; an
  // end of 0 is held at row 0.
  const uint64_t last_row = f.row_end.value == 0 ? 0 : f.row_end.value - 1;
  // A bottom clip is asked for first: the cut then runs inside the last row, and cells ending in
  // that row draw as well as those going on below it.
  if (f.clip_bottom) {
    paint_cut_edge_borders(table.grid.cells, table.block, f, table.table_id, primitives, last_row, CutSide::bottom,
                           false, table.content_height);
  } else if (f.carried_to_next.value_or(false)) {
    paint_cut_edge_borders(table.grid.cells, table.block, f, table.table_id, primitives, last_row, CutSide::bottom,
                           true, table.content_height);
  }
}

// Lines other than the table's own borders and cuts belong to the content they were drawn for. A
// nested table's primitives keep their table and learn their parent; deeper ones keep theirs.
void stamp_table_metadata(std::vector<display::Primitive>& primitives, size_t first, const TableFragmentLayout& table) {
  display::TableMetadata metadata;
  metadata.tableId = table.table_id;
  metadata.rowStart = table.fragment.row_start;
  metadata.rowEnd = table.fragment.row_end;
  metadata.rowCount = table.block.rows.size();
  metadata.columnCount = table.measure.column_widths.size();
  // The count is left absent, not written as 0, when the table has no header rows.
  if (table.header_count > 0) metadata.headerRowCount = table.header_count;
  metadata.caption = table.block.caption;
  metadata.description = table.block.description;
  for (size_t i = first; i < primitives.size(); ++i) {
    display::Primitive& p = primitives[i];
    if (const display::LinePrimitive* line = line_of(p)) {
      // A nested table's borders and cuts have these roles too, so they go on to the parent test
      // below; lines with another role are left untouched.
      if (line->role != display::LineRole::table_border && line->role != display::LineRole::table_cut) continue;
    }
    // Inner tables are stamped before outer ones. With C inside B inside A, C's primitives carry C
    // when B adds itself as their parent; A then finds that parent set and leaves it, and adds
    // itself only to B's. A primitive with no table yet becomes this table's own.
    const display::PrimitiveMetadata* whole = whole_metadata(p);
    if (!whole || !whole->table) {
      edit_metadata(p, [&](display::PrimitiveMetadata& m) { m.table = metadata; });
    } else if (whole->table->tableId != metadata.tableId && !whole->table->parentTableId) {
      edit_metadata(p, [&](display::PrimitiveMetadata& m) { m.table->parentTableId = metadata.tableId; });
    }
  }
}

}  // namespace

void paint_table_fragment(std::vector<display::Primitive>& primitives, const build_input::TableFragmentIn& fragment,
                          const build_input::TableBlockIn& block, const build_input::TableExtentIn& measure,
                          const PagePaintContext& context) {
  const PainterDepth depth;
  // This is asked before any layout is done, so a table nested too deep costs little and adds
  // nothing to the list.
  if (!depth.allowed()) return;
  // Marks where this table's primitives begin, so the stamps at the end leave those already in the
  // list alone.
  const size_t entry = primitives.size();
  const TableFragmentLayout table = lay_out_table_fragment(fragment, block, measure);
  paint_table_revision_bars(primitives, table);
  for (const PaintCell& cell : table.cells) paint_table_cell(primitives, table, cell, context);
  // Cut lines must be in the list before the stamps below, which cover only what was added between
  // entry and their own call; a line added later would carry no table metadata.
  paint_cut_edges(primitives, table);
  stamp_table_metadata(primitives, entry, table);
  apply_sdt_groups(primitives, entry, block.sdt_groups);
}

}  // namespace qmd::display_builder
