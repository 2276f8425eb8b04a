/*
 * Turns one block of the document model into WordprocessingML in an XmlWriter. append_body_block
 * picks the writer for the block's type; tables go down through rows to cells, and cells and block
 * controls hand their own blocks back to append_body_block, all sharing one SerializerContext. A
 * table settles its column grid through table_column_grid first, because w:tblGrid stands before
 * the rows. The first error ends the whole descent and can leave elements open in the writer, so
 * its text is of use only after success.
 */
#include "docx_write/body_block_writer.hpp"

#include <algorithm>
#include <cmath>

#include "docx_write/inline_writers.hpp"
#include "docx_write/paragraph_writer.hpp"
#include "docx_write/run_writer.hpp"
#include "docx_write/table_properties_writer.hpp"
#include "docx_write/xml_fragments.hpp"

namespace qmd::docx {

using opc::PackageError;

namespace {

// The table's width when nothing else gives the grid: 6.5 inches in twips.
constexpr double kDefaultTableWidth = 9360;

bool is_positive(double x) { return std::isfinite(x) && x > 0; }

// floor(x + 0.5), at least 1.
double made_whole(double x) { return std::max(1.0, std::floor(x + 0.5)); }

double cell_span(const TableCell& cell) {
  if (!cell.formatting || !cell.formatting->grid_span || !is_positive(*cell.formatting->grid_span)) return 1;
  return std::min(made_whole(*cell.formatting->grid_span), kMaxDerivedGridSpan);
}

// Appends `parts` whole widths that add up to a whole `total`, the first ones taking the
// remainder: 10 in 3 parts gives 4, 3, 3. With fewer twips than parts the minimum of 1 wins and
// the sum grows past the total: 2 in 3 parts gives 1, 1, 1. `parts` is the divisor and must be at
// least 1.
void split_into(std::vector<double>& out, double total, double parts) {
  const double share = std::floor(total / parts);
  const double rest = total - share * parts;
  for (double i = 0; i < parts; ++i) out.push_back(std::max(1.0, i < rest ? share + 1 : share));
}

// The entries a row gives the grid when every one of its cells states a positive width.
std::optional<std::vector<double>> row_entries(const TableRow& row) {
  if (row.cells.empty()) return std::nullopt;
  std::vector<double> entries;
  for (const TableCell& cell : row.cells) {
    if (!cell.formatting || !cell.formatting->width || !is_positive(cell.formatting->width->value)) {
      return std::nullopt;
    }
    // A cell that spans columns yields one entry per column, so the number of entries is the row's
    // column count: a width of 1001 over a span of 2 adds 501 and 500.
    split_into(entries, made_whole(cell.formatting->width->value), cell_span(cell));
  }
  return entries;
}

Status<PackageError> append_cell(XmlWriter& w, const TableCell& cell, SerializerContext& ctx) {
  std::span<const TableCellPropertyChange> changes;
  if (cell.property_changes) changes = *cell.property_changes;
  w.start_element("w:tc");
  append_cell_properties(w, cell.formatting ? &*cell.formatting : nullptr, changes,
                         cell.structural_change ? &*cell.structural_change : nullptr);
  // Every cell holds a paragraph.
  if (cell.content.empty()) w.write_raw("<w:p/>");
  for (const BlockContent& block : cell.content) QMD_TRY(append_body_block(w, block, ctx));
  w.end_element();
  return Ok{};
}

Status<PackageError> append_row(XmlWriter& w, const TableRow& row, SerializerContext& ctx) {
  std::span<const TableRowPropertyChange> changes;
  if (row.property_changes) changes = *row.property_changes;
  w.start_element("w:tr");
  append_row_properties(w, row.formatting ? &*row.formatting : nullptr, changes,
                        row.structural_change ? &*row.structural_change : nullptr);
  for (const TableCell& cell : row.cells) QMD_TRY(append_cell(w, cell, ctx));
  w.end_element();
  return Ok{};
}

Status<PackageError> append_table(XmlWriter& w, const Table& table, SerializerContext& ctx) {
  std::span<const TablePropertyChange> changes;
  if (table.property_changes) changes = *table.property_changes;
  const std::string properties = write_table_properties(table.formatting ? &*table.formatting : nullptr, changes);
  const std::vector<double> grid = table_column_grid(table);
  w.start_element("w:tbl");
  if (!properties.empty()) {
    w.write_raw(properties);
  } else if (!grid.empty()) {
    // The schema wants w:tblPr ahead of w:tblGrid, so a table without properties still gets an
    // empty one once it has a grid.
    w.write_raw("<w:tblPr/>");
  }
  if (!grid.empty()) {
    w.write_raw("<w:tblGrid>");
    for (double width : grid) {
      w.start_element("w:gridCol");
      w.write_rounded_attribute("w:w", width);
      w.end_element();
    }
    w.write_raw("</w:tblGrid>");
  }
  w.write_raw("");  // always a separate end tag
  for (const TableRow& row : table.rows) QMD_TRY(append_row(w, row, ctx));
  w.end_element();
  return Ok{};
}

Status<PackageError> append_block_control(XmlWriter& w, const BlockSdt& control, SerializerContext& ctx) {
  w.start_element("w:sdt");
  QMD_TRY(append_control_properties(w, control.properties, true));
  w.start_element("w:sdtContent");
  for (const BlockContent& block : control.content) QMD_TRY(append_body_block(w, block, ctx));
  w.end_element();
  w.end_element();
  return Ok{};
}

Status<PackageError> append_raw_block(XmlWriter& w, const RawInlineXml& raw) {
  // The fragment is checked before anything is written, so a refused one adds nothing to the
  // writer.
  QMD_TRY(replay_xml_fragment(raw.xml));
  w.write_raw(raw.xml);
  return Ok{};
}

}  // namespace

std::vector<double> table_column_grid(const Table& table) {
  std::vector<double> grid;
  if (table.column_widths) {
    for (double width : *table.column_widths) {
      // Unusable widths are dropped, not replaced: 0, 1200.4 and 800 give a grid of 1200 and 800.
      if (is_positive(width)) grid.push_back(made_whole(width));
    }
    if (!grid.empty()) return grid;
  }
  double columns = 0;
  if (table.column_widths && !table.column_widths->empty()) {
    // Widths were stated but none could be used: their number still sets the column count,
    // whatever the rows hold.
    columns = static_cast<double>(table.column_widths->size());
  } else {
    if (table.rows.empty()) return grid;
    for (const TableRow& row : table.rows) {
      double spans = 0;
      for (const TableCell& cell : row.cells) spans += cell_span(cell);
      // The widest row decides: rows with spans 1 + 1 and 2 + 1 give 3 columns.
      columns = std::max(columns, spans);
    }
    if (columns == 0) return grid;
  }
  // Of the rows whose cell widths fill the grid exactly, the one with the most cells (the first
  // of equals).
  size_t best_cells = 0;
  for (const TableRow& row : table.rows) {
    if (row.cells.size() <= best_cells) continue;
    std::optional<std::vector<double>> entries = row_entries(row);
    if (!entries || static_cast<double>(entries->size()) != columns) continue;
    best_cells = row.cells.size();
    grid = std::move(*entries);
  }
  if (best_cells > 0) return grid;
  // No row fits, so the table's own width, if given in twips, or else the default is shared out
  // evenly: 9360 over 7 columns gives 1338 once and 1337 six times.
  double total = kDefaultTableWidth;
  if (table.formatting && table.formatting->width && table.formatting->width->type == "dxa" &&
      is_positive(table.formatting->width->value)) {
    total = made_whole(table.formatting->width->value);
  }
  grid.reserve(static_cast<size_t>(columns));
  split_into(grid, total, columns);
  return grid;
}

Status<PackageError> append_body_block(XmlWriter& w, const BlockContent& block, SerializerContext& ctx) {
  return std::visit(
      [&](const auto& shared) -> Status<PackageError> {
        const auto& record = *shared;
        using T = std::decay_t<decltype(record)>;
        if constexpr (std::is_same_v<T, Paragraph>) {
          return append_paragraph(w, record, ctx);
        } else if constexpr (std::is_same_v<T, Table>) {
          return append_table(w, record, ctx);
        } else if constexpr (std::is_same_v<T, BlockSdt>) {
          return append_block_control(w, record, ctx);
        } else {
          // A new alternative in the variant stops the build here instead of being written as raw
          // XML.
          static_assert(std::is_same_v<T, RawInlineXml>);
          return append_raw_block(w, record);
        }
      },
      static_cast<const BlockContent::variant&>(block));
}

Result<std::string, PackageError> write_body_blocks(const BlockContent& block, SerializerContext& ctx) {
  XmlWriter w(1024);
  auto written = append_body_block(w, block, ctx);
  return finished_markup(std::move(w), std::move(written));
}

}  // namespace qmd::docx
