#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "json/attribute_entries.hpp"
#include "seeding/block_seeding.hpp"
#include "seeding/direct_paragraphs.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/run_formatting.hpp"
#include "seeding/table_merges.hpp"
#include "seeding/table_seeding.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

constexpr double kMaxGridCount = 65535;

// A grid count of the formatting: `missing` when it is not a number, else clamped to
// [0, 65535] with the fraction dropped.
uint32_t grid_count(const Value* formatting, std::string_view key, uint32_t missing) {
  const Value* v = member(formatting, key);
  if (v == nullptr || !v->is_number()) return missing;
  const double d = v->to_double();
  if (!std::isfinite(d)) return missing;
  return static_cast<uint32_t>(std::clamp(d, 0.0, kMaxGridCount));
}

uint32_t add_saturating(uint32_t a, uint32_t b) { return saturating_units(uint64_t{a} + b); }

std::string cell_story_id(std::string_view story_id, uint64_t number, uint64_t row, uint64_t cell) {
  std::string id(story_id);
  id.append(":t").append(std::to_string(number)).append(":r").append(std::to_string(row));
  id.append("c").append(std::to_string(cell));
  return id;
}

VerticalMerge vertical_merge(const Value* formatting) {
  const Value* v = member(formatting, "vMerge");
  if (is_string_equal(v, "restart")) return VerticalMerge::restart;
  if (is_string_equal(v, "continue")) return VerticalMerge::continuation;
  return VerticalMerge::none;
}

TableStructure table_structure(const Value& table, const std::vector<std::vector<uint64_t>>& story_cells,
                               std::string_view story_id, uint64_t number, const DirectForms* directs) {
  static const Value kNull;
  TableStructure out;
  const json::Array* widths = array_of(member(table, "columnWidths"));
  uint32_t columns = widths != nullptr ? static_cast<uint32_t>(std::min<size_t>(widths->size(), UINT32_MAX)) : 0;
  const std::span<const Value> rows = elements_of(member(table, "rows"));
  out.rows.reserve(rows.size());
  for (uint64_t r = 0; r < rows.size(); ++r) {
    const Value* formatting = member(rows[r], "formatting");
    TableStructureRow row{{}, grid_count(formatting, "gridBefore", 0), grid_count(formatting, "gridAfter", 0)};
    uint32_t x = row.grid_before;
    const std::span<const Value> cells = elements_of(member(rows[r], "cells"));
    row.cells.reserve(cells.size());
    for (uint64_t j = 0; j < cells.size(); ++j) {
      const Value* cell_formatting = member(cells[j], "formatting");
      TableStructureCell cell;
      cell.span = std::max<uint32_t>(grid_count(cell_formatting, "gridSpan", 1), 1);
      if (r < story_cells.size()) {
        const std::vector<uint64_t>& indices = story_cells[r];
        auto it = std::lower_bound(indices.begin(), indices.end(), j);
        if (it != indices.end() && *it == j) {
          cell.story_id = cell_story_id(story_id, number, r, static_cast<uint64_t>(it - indices.begin()));
        }
      }
      cell.start_column = x;
      cell.vertical_merge = vertical_merge(cell_formatting);
      const Value* content = member(cells[j], "content");
      cell.visible = has_visible_content(content != nullptr ? *content : kNull, directs);
      x = add_saturating(x, cell.span);
      row.cells.push_back(std::move(cell));
    }
    columns = std::max(columns, add_saturating(x, row.grid_after));
    out.rows.push_back(std::move(row));
  }
  out.column_count = columns;
  return out;
}

}  // namespace

bool has_visible_content(const Value& content, const DirectForms* directs) {
  return walk_values(content, [directs](const Value& v) {
    const std::string* type = string_of(member(v, "type"));
    if (type == nullptr) return WalkStep::descend;
    if (*type == "text") {
      const std::string* text = string_of(member(v, "text"));
      return text != nullptr && !text->empty() ? WalkStep::stop : WalkStep::skip;
    }
    if (*type == "shape" || *type == "chart" || *type == "drawing" || *type == "mathEquation" ||
        *type == "opaqueDrawing") {
      return WalkStep::stop;
    }
    if (directs != nullptr && *type == "paragraph") {
      if (const DirectParagraph* direct = directs->find(v)) {
        return direct_has_visible_content(v, *direct) ? WalkStep::stop : WalkStep::skip;
      }
    }
    return WalkStep::descend;
  });
}

bool direct_has_visible_content(const Value& form, const DirectParagraph& direct) {
  // The form holds everything of the paragraph but its runs and controls; of a run of text and
  // tabs the walk meets its formatting and its texts, of a control its properties and its items.
  // Whether any of them shows is all that is asked, so the runs' texts, which nearly always
  // settle it, are read before any form is walked.
  bool visible = false;
  for_each_direct_run(direct, [&visible](const docx::Run& run) {
    for (const docx::RunContent& element : run.content) {
      const auto* text = std::get_if<docx::TextItem>(&element);
      if (text != nullptr && !text->text.empty()) visible = true;
    }
  });
  if (visible || has_visible_content(form)) return true;
  for (const FormattingForm& formatting : direct.run_formatting)
    if (formatting != nullptr && has_visible_content(*formatting)) return true;
  for (const FormattingForm& properties : direct.control_properties)
    if (has_visible_content(*properties)) return true;
  return false;
}

namespace {

// The rows' embed form; the attribute maps are moved out of rows that are not const.
template <class Rows>
json::Array rows_json(Rows& rows, uint64_t first_row, std::string_view story_id, uint64_t number) {
  json::Array out;
  out.reserve(rows.size());
  for (uint64_t r = 0; r < rows.size(); ++r) {
    json::Array cells;
    cells.reserve(rows[r].cells.size());
    for (uint64_t c = 0; c < rows[r].cells.size(); ++c) {
      json::Object cell;
      cell.append_sorted("story", Value(cell_story_id(story_id, number, first_row + r, c)));
      cell.append_sorted("tcPr", Value(std::move(rows[r].cells[c].attributes)));
      cells.emplace_back(std::move(cell));
    }
    json::Object row;
    row.append_sorted("cells", Value(std::move(cells)));
    row.append_sorted("trPr", Value(std::move(rows[r].attributes)));
    out.emplace_back(std::move(row));
  }
  return out;
}

}  // namespace

json::Array table_rows_json(const std::vector<SeededRow>& rows, uint64_t first_row, std::string_view story_id,
                            uint64_t number) {
  return rows_json(rows, first_row, story_id, number);
}

void seed_table_block(SeedContext& context, size_t story_index, const Value& table, uint64_t index,
                      const std::string& key, uint64_t number, FieldResultBlockMap& field_results) {
  // Cell stories are appended to the context's stories, so the story is reached by index only.
  const std::string story_id = context.stories[story_index].story_id;
  const std::vector<std::vector<uint64_t>> story_cells = story_cell_indices(table);
  context.working.table_layouts.insert_or_assign(
      key, table_structure(table, story_cells, story_id, number, context.direct_forms));

  // The cells' stories are seeded from the table's own cells below, so table seeding neither
  // reads nor copies their content: a nested table is read once, not copied once per table
  // around it.
  SeededTable seeded = seed_table(table, context.styles, context.theme ? &*context.theme : nullptr,
                                  context.compatibility_mode, CellContent::omitted);
  json::Object table_properties = std::move(seeded.attributes);
  Value* widths = table_properties.find("columnWidths");
  Value grid = widths != nullptr && widths->is_array() ? std::move(*widths) : Value(json::Array{});
  table_properties.erase("columnWidths");
  // Made in key order, each part moved in once; the rows' attribute maps are not read again.
  json::Object parts;
  parts.append_sorted("grid", std::move(grid));
  parts.append_sorted("rows", Value(rows_json(seeded.rows, 0, story_id, number)));
  parts.append_sorted("tblPr", Value(std::move(table_properties)));
  json::Object payload = json::to_attribute_entries(Value(std::move(parts)));
  if (auto it = field_results.find(index); it != field_results.end()) {
    payload.put("blockId", std::move(it->second));
    field_results.erase(it);
  }
  context.stories[story_index].segments.push_back(make_embed_segment("table", std::move(payload), {}, std::nullopt, 1));

  const std::span<const Value> rows = elements_of(member(table, "rows"));
  std::optional<Value> saved = std::move(context.styles.paragraph_overlay);
  context.styles.paragraph_overlay.reset();
  for (uint64_t r = 0; r < seeded.rows.size(); ++r) {
    std::vector<SeededCell>& cells = seeded.rows[r].cells;
    for (uint64_t c = 0; c < cells.size(); ++c) {
      context.styles.paragraph_overlay = std::move(cells[c].conditional_format);
      const std::string cell_id = cell_story_id(story_id, number, r, c);
      std::span<const Value> content = cells[c].content;
      if (r < story_cells.size() && c < story_cells[r].size()) {
        const uint64_t source_cell = story_cells[r][c];
        record_child_path(context, story_id, cell_id,
                          {source_step::Block{index}, source_step::Row{r}, source_step::Cell{source_cell}});
        const json::Array* own = array_of(member(elements_of(member(rows[r], "cells"))[source_cell], "content"));
        if (own != nullptr && !own->empty()) content = *own;
      }
      // Made only for a cell that has nothing of its own.
      std::optional<Value> empty;
      if (content.empty()) content = std::span<const Value>(&empty.emplace(empty_cell_paragraph()), 1);
      seed_story_blocks(context, cell_id, content, {});
    }
  }
  context.styles.paragraph_overlay = std::move(saved);
}

}  // namespace qmd::seeding
