#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/recent_ring.hpp"
#include "docx_model/story_content_json.hpp"
#include "json/attribute_entries.hpp"
#include "seeding/block_seeding.hpp"
#include "seeding/direct_paragraphs.hpp"
#include "seeding/field_order_texts.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/run_formatting.hpp"
#include "seeding/story_insertions.hpp"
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
  // Made once per cell: the suffix is written in place and the id allocated once. Each number is
  // given the room of the longest (20 digits), so no write can pass the buffer's end.
  constexpr size_t kDigits = 20;
  char suffix[5 + 3 * kDigits];
  char* at = suffix;
  *at++ = ':';
  *at++ = 't';
  at = std::to_chars(at, at + kDigits, number).ptr;
  *at++ = ':';
  *at++ = 'r';
  at = std::to_chars(at, at + kDigits, row).ptr;
  *at++ = 'c';
  at = std::to_chars(at, at + kDigits, cell).ptr;
  std::string id;
  id.reserve(story_id.size() + static_cast<size_t>(at - suffix));
  id.append(story_id).append(suffix, at);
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

namespace {

// The table's own embed, made in key order with each part moved in once; a field's result block
// recorded at this index becomes its "blockId".
void push_table_embed(SeedContext& context, size_t story_index, uint64_t index, FieldResultBlockMap& field_results,
                      Value grid, json::Array rows, Value table_entries) {
  json::Object payload;
  payload.append_sorted("grid", std::move(grid));
  payload.append_sorted("rows", Value(std::move(rows)));
  payload.append_sorted("tblPr", std::move(table_entries));
  if (auto it = field_results.find(index); it != field_results.end()) {
    payload.put("blockId", std::move(it->second));
    field_results.erase(it);
  }
  context.stories[story_index].segments.push_back(make_embed_segment("table", std::move(payload), {}, std::nullopt, 1));
}

// seed_table_block of a table whose form direct_table_form made, its rows and cells read from
// the model's records.
void seed_model_table_block(SeedContext& context, size_t story_index, const docx::Table& table, const Value& form,
                            uint64_t index, const std::string& key, uint64_t number,
                            FieldResultBlockMap& field_results);

}  // namespace

void seed_table_block(SeedContext& context, size_t story_index, const Value& table, uint64_t index,
                      const std::string& key, uint64_t number, FieldResultBlockMap& field_results) {
  if (context.direct_forms != nullptr) {
    if (const docx::Table* model = context.direct_forms->find_table(table)) {
      seed_model_table_block(context, story_index, *model, table, index, key, number, field_results);
      return;
    }
  }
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
  // The rows' attribute maps are not read again. They and the grid hold no null member already;
  // of the table's own map only its tracked changes may, so the rows are not walked again for nulls.
  push_table_embed(context, story_index, index, field_results, std::move(grid),
                   rows_json(seeded.rows, 0, story_id, number),
                   Value(json::to_attribute_entries(Value(std::move(table_properties)))));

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

// ---- The road from the model ----

namespace {

// A double of the model as its JSON form gives it: a number when finite, null otherwise.
const double* finite(const std::optional<double>& v) { return v && std::isfinite(*v) ? &*v : nullptr; }

// saturating_count of the number, `missing` when it is no number.
uint64_t count_or(const std::optional<double>& v, uint64_t missing) {
  const double* d = finite(v);
  return d != nullptr ? saturating_count(*d) : missing;
}

// grid_count of the model's number.
uint32_t grid_count(const std::optional<double>& v, uint32_t missing) {
  const double* d = finite(v);
  return d != nullptr ? static_cast<uint32_t>(std::clamp(*d, 0.0, kMaxGridCount)) : missing;
}

uint64_t cell_span(const docx::TableCell& cell) {
  return cell.formatting ? count_or(cell.formatting->grid_span, 1) : 1;
}

MergeMark mark_of(const docx::TableCell& cell) {
  if (!cell.formatting || !cell.formatting->v_merge) return MergeMark::none;
  const std::string& mark = *cell.formatting->v_merge;
  if (mark == "restart") return MergeMark::restart;
  if (mark == "continue") return MergeMark::continuation;
  return MergeMark::none;
}

VerticalMerge vertical_merge(MergeMark mark) {
  if (mark == MergeMark::restart) return VerticalMerge::restart;
  if (mark == MergeMark::continuation) return VerticalMerge::continuation;
  return VerticalMerge::none;
}

bool is_ordered_type(std::string_view type) {
  return is_ordered_item(Value(json::make_object({{"type", Value(type)}})));
}

template <class Changes>
bool changes_ordered(const Changes& changes) {
  if (!changes) return false;
  for (const auto& change : *changes)
    if (is_ordered_type(change.type)) return true;
  return false;
}

// Whether the form the road from the model makes of the table finds what the whole form would:
// the records of its rows and cells name no fonts, but a type of theirs could name an item whose
// members keep the model's order, which only a whole form shows.
bool reads_from_model(const docx::Table& table) {
  if (table.type != "table" || changes_ordered(table.property_changes)) return false;
  for (const docx::TableRow& row : table.rows) {
    if (row.type.str() != "tableRow" || changes_ordered(row.property_changes)) return false;
    if (row.structural_change && is_ordered_type(row.structural_change->type)) return false;
    for (const docx::TableCell& cell : row.cells) {
      if (cell.type.str() != "tableCell" || changes_ordered(cell.property_changes)) return false;
      if (cell.structural_change && is_ordered_type(cell.structural_change->type)) return false;
    }
  }
  return true;
}

}  // namespace

void direct_table_form(const docx::Table& table, Value& form, FormattingForms& forms, DirectForms& directs) {
  if (!reads_from_model(table)) {
    form = json::to_json_value(table);
    return;
  }
  json::Array rows(table.rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<docx::TableCell>& cells = table.rows[r].cells;
    rows[r] = Value(json::Array(cells.size()));
    json::Array& slots = rows[r].as_array();
    for (size_t c = 0; c < cells.size(); ++c) {
      const std::vector<docx::BlockContent>& blocks = cells[c].content;
      if (blocks.empty()) continue;
      slots[c] = Value(json::Array(blocks.size()));
      // Each block is made in its place, whose address then holds until the form is dropped:
      // moving the lists that hold it moves none of their elements.
      json::Array& cell = slots[c].as_array();
      for (size_t b = 0; b < blocks.size(); ++b) direct_block_form(blocks[b], cell[b], forms, directs);
    }
  }
  json::Object object;
  object.append_sorted("rows", Value(std::move(rows)));
  object.append_sorted("type", Value("table"));
  form = Value(std::move(object));
  directs.add_table(form, table);
}

namespace {

// The cell's place as far as it shapes the cell's attribute map; what it points to is compared
// by the caller.
bool same_place(const CellSeedContext& a, const CellSeedContext& b) {
  return a.width_percentage == b.width_percentage && a.row_span == b.row_span && a.header == b.header &&
         a.first_row == b.first_row && a.last_row == b.last_row && a.first_column == b.first_column &&
         a.last_column == b.last_column && a.bidi == b.bidi && a.theme == b.theme;
}

// The same record, or none: the reader shares one record among the cells of equal formatting, and
// records merely equal are not taken for one another (a width of -0 is not one of 0).
bool same_formatting(const docx::OptionalBox<docx::TableCellFormatting>& a,
                     const docx::OptionalBox<docx::TableCellFormatting>& b) {
  return a.has_value() == b.has_value() && (!a.has_value() || a.shares_with(b));
}

}  // namespace

// The attribute maps of the cells met last, by formatting record and place: a table's cells
// mostly repeat the few of its columns, and the tables of a document the few shapes of its cells.
// A cell without changes reads nothing else. The table's borders and default margins are
// compared by address within one table (`begin_table`); across tables only cells of neither
// match, since the addresses of one table's values may be another's later.
class TableCellLooks {
 public:
  // A cell's attribute map, and the same as the editing document holds it once asked for
  // (converted): the cells of one look share both.
  struct Look {
    json::Object attributes;
    bool converted = false;
    // Null when the map does not convert; `fonts` the families it names.
    std::optional<crdt::Value> map;
    FontNames fonts;
    // A cell's map in the table embed of this look, its "story" (the first entry) to be filled:
    // each cell's is made from it, sharing its "tcPr", in a room of the table's (cell_map).
    std::optional<crdt::ValueMap> cell_shape;

    // The map of a cell of this look, which converts, in the story `story_id`.
    crdt::ValueMap cell_map(std::string story_id, crdt::PatchedRoom& room) {
      if (!cell_shape) {
        crdt::ValueMap& shape = cell_shape.emplace();
        shape.reserve(2);
        shape.append_slot("story").set(std::string());
        shape.append_slot("tcPr") = *map;
      }
      return cell_shape->replaced_with_string(0, std::move(story_id), room);
    }
  };

  void begin_table() { ++table_; }

  json::Object of(const docx::TableCell& cell, const CellSeedContext& context) {
    return look_of(cell, context)->attributes;
  }

  // The cell's look, converted.
  std::shared_ptr<Look> converted_of(const docx::TableCell& cell, const CellSeedContext& context) {
    std::shared_ptr<Look> look = look_of(cell, context);
    convert(*look);
    return look;
  }

  // The look of a row with nothing but cells, the same in every table, converted.
  const Look& plain_row(const json::Object& attributes) {
    if (plain_row_ == nullptr) {
      plain_row_ = std::make_shared<Look>();
      plain_row_->attributes = attributes;
      convert(*plain_row_);
    }
    return *plain_row_;
  }

  static void convert(Look& look) {
    if (look.converted) return;
    look.converted = true;
    Value attributes(look.attributes);
    crdt::Value map;
    if (convert_naming_fonts(attributes, map, look.fonts).ok()) look.map = std::move(map);
  }

 private:
  std::shared_ptr<Look> look_of(const docx::TableCell& cell, const CellSeedContext& context) {
    const bool plain = !cell.property_changes && !cell.structural_change;
    const bool shared = context.table_borders == nullptr && context.default_cell_margins == nullptr;
    if (plain) {
      const Entry* known = entries_.find_newest_if([&](const Entry& e) {
        const bool same_table_values = e.table == table_ ? e.context.table_borders == context.table_borders &&
                                                               e.context.default_cell_margins ==
                                                                   context.default_cell_margins
                                                         : e.shared && shared;
        return same_table_values && same_place(e.context, context) && same_formatting(e.formatting, cell.formatting);
      });
      if (known != nullptr) return known->look;
    }
    docx::TableCell shell;
    shell.type = cell.type;
    shell.formatting = cell.formatting;
    shell.property_changes = cell.property_changes;
    shell.structural_change = cell.structural_change;
    auto look = std::make_shared<Look>();
    look->attributes = seed_table_cell(json::to_json_value(shell), context).attributes;
    if (plain) entries_.keep({cell.formatting, context, table_, shared, look});
    return look;
  }

  struct Entry {
    docx::OptionalBox<docx::TableCellFormatting> formatting;
    CellSeedContext context;
    uint64_t table = 0;
    bool shared = false;
    std::shared_ptr<Look> look;
  };
  RecentRing<Entry, 16> entries_;
  uint64_t table_ = 0;
  std::shared_ptr<Look> plain_row_;
};

namespace {

// The table's form without its rows, which is what seed_table_start reads.
Value table_shell_form(const docx::Table& table) {
  docx::Table shell;
  shell.type = table.type;
  shell.formatting = table.formatting;
  shell.property_changes = table.property_changes;
  shell.column_widths = table.column_widths;
  return json::to_json_value(shell);
}

// The row's form without its cells; null for a row with nothing but cells.
Value row_shell_form(const docx::TableRow& row) {
  if (!row.formatting && !row.property_changes && !row.structural_change) return Value();
  docx::TableRow shell;
  shell.type = row.type;
  shell.formatting = row.formatting;
  shell.property_changes = row.property_changes;
  shell.structural_change = row.structural_change;
  return json::to_json_value(shell);
}

// Where each cell of the table starts and its mark, as the merges and the rows read them (its
// span is read again from its record).
std::vector<std::vector<PlacedCell>> place_table(const docx::Table& table) {
  std::vector<std::vector<PlacedCell>> out(table.rows.size());
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<docx::TableCell>& cells = table.rows[r].cells;
    out[r].reserve(cells.size());
    uint64_t column = 0;
    for (const docx::TableCell& cell : cells) {
      out[r].push_back({column, mark_of(cell)});
      column = saturating_add(column, cell_span(cell));
    }
  }
  return out;
}

// has_visible_content of a cell's blocks: a paragraph read directly is asked about its runs at
// once, as the walk over the blocks would, without the walk's own list.
bool blocks_visible(std::span<const Value> blocks, const DirectForms* directs) {
  for (const Value& block : blocks) {
    if (directs != nullptr && is_string_equal(member(block, "type"), "paragraph")) {
      if (const DirectParagraph* direct = directs->find(block)) {
        if (direct_has_visible_content(block, *direct)) return true;
        continue;
      }
    }
    if (has_visible_content(block, directs)) return true;
  }
  return false;
}

uint64_t span_sum(const std::vector<docx::TableCell>& cells) {
  uint64_t sum = 0;
  for (const docx::TableCell& cell : cells) sum = saturating_add(sum, cell_span(cell));
  return sum;
}

// A row's part of a list kept for the whole table, so that a table costs no list per row.
struct RowRange {
  size_t first = 0;
  size_t count = 0;
};

// The row attribute map of a row with nothing but cells, the same in every table.
const json::Object& plain_row_attributes() {
  static const json::Object attributes = seeded_row_attributes(Value());
  return attributes;
}

// Tables nested deeper than this in a table's form are not looked into: its cells keep their paths.
constexpr int kPathlessTableDepth = 16;

// Whether the table's form holds, in every cell at any depth, paragraphs read from the model and
// tables of such paragraphs alone: runs of text and tabs and inline controls of such runs, where
// no raw block can stand (direct_paragraph_form), nor anything else that would hold one.
bool holds_direct_blocks_alone(const Value& form, const DirectForms& directs, int depth) {
  if (depth >= kPathlessTableDepth) return false;
  for (const Value& row : elements_of(member(form, "rows"))) {
    for (const Value& cell : elements_of(&row)) {
      for (const Value& block : elements_of(&cell)) {
        if (directs.find(block) != nullptr) continue;
        if (directs.find_table(block) == nullptr || !holds_direct_blocks_alone(block, directs, depth + 1)) return false;
      }
    }
  }
  return true;
}

void seed_model_table_block(SeedContext& context, size_t story_index, const docx::Table& table, const Value& form,
                            uint64_t index, const std::string& key, uint64_t number,
                            FieldResultBlockMap& field_results) {
  // Cell stories are appended to the context's stories, so the story is reached by index only.
  const std::string story_id = context.stories[story_index].story_id;
  const std::span<const Value> form_rows = elements_of(member(form, "rows"));
  // A cell's blocks in the form; null past the form, which direct_table_form makes as the model is.
  const auto cell_form = [&](size_t r, size_t c) -> const Value* {
    const std::span<const Value> cells = r < form_rows.size() ? elements_of(&form_rows[r]) : std::span<const Value>();
    return c < cells.size() ? &cells[c] : nullptr;
  };

  const std::vector<std::vector<PlacedCell>> placed = place_table(table);
  const MergeRows merges = vertical_merges(placed);
  const size_t row_count = table.rows.size();

  // Each story cell's id, made once for the embed, the layout and the story; a row's story cells
  // are its cells that continue no merge. Every row has an id at least.
  size_t cell_count = 0;
  for (const std::vector<PlacedCell>& row : placed) cell_count += row.size();
  std::vector<uint64_t> story_cell_list;
  story_cell_list.reserve(cell_count);
  std::vector<RowRange> story_rows(row_count);
  std::vector<std::string> id_list;
  id_list.reserve(cell_count + row_count);
  std::vector<RowRange> id_rows(row_count);
  for (size_t r = 0; r < row_count; ++r) {
    story_rows[r].first = story_cell_list.size();
    for (size_t j = 0; j < placed[r].size(); ++j) {
      const VerticalMergeEntry* entry = merge_at(merges, r, placed[r][j].column);
      if (entry == nullptr || !entry->continuation) story_cell_list.push_back(j);
    }
    story_rows[r].count = story_cell_list.size() - story_rows[r].first;
    id_rows[r] = {id_list.size(), std::max<size_t>(story_rows[r].count, 1)};
    for (size_t c = 0; c < id_rows[r].count; ++c) id_list.push_back(cell_story_id(story_id, number, r, c));
  }
  const auto story_cells = [&](size_t r) {
    return std::span<const uint64_t>(story_cell_list.data() + story_rows[r].first, story_rows[r].count);
  };
  const auto id = [&](size_t r, size_t c) -> std::string& { return id_list[id_rows[r].first + c]; };

  TableStructure layout;
  uint32_t columns = table.column_widths ? static_cast<uint32_t>(std::min<size_t>(table.column_widths->size(), UINT32_MAX)) : 0;
  layout.rows.reserve(row_count);
  for (size_t r = 0; r < row_count; ++r) {
    const docx::TableRow& model_row = table.rows[r];
    TableStructureRow row{{}, model_row.formatting ? grid_count(model_row.formatting->grid_before, 0) : 0,
                          model_row.formatting ? grid_count(model_row.formatting->grid_after, 0) : 0};
    uint32_t x = row.grid_before;
    row.cells.reserve(model_row.cells.size());
    size_t story = 0;
    const std::span<const uint64_t> row_story_cells = story_cells(r);
    for (size_t j = 0; j < model_row.cells.size(); ++j) {
      const docx::TableCell& model_cell = model_row.cells[j];
      TableStructureCell cell;
      cell.span = std::max<uint32_t>(model_cell.formatting ? grid_count(model_cell.formatting->grid_span, 1) : 1, 1);
      if (story < row_story_cells.size() && row_story_cells[story] == j) cell.story_id = id(r, story++);
      cell.start_column = x;
      cell.vertical_merge = vertical_merge(placed[r][j].mark);
      cell.visible = blocks_visible(elements_of(cell_form(r, j)), context.direct_forms);
      x = add_saturating(x, cell.span);
      row.cells.push_back(std::move(cell));
    }
    columns = std::max(columns, add_saturating(x, row.grid_after));
    layout.rows.push_back(std::move(row));
  }
  layout.column_count = columns;
  context.working.table_layouts.insert_or_assign(key, std::move(layout));

  // The table's own attributes and what its rows share, read through the form of its records
  // but its rows: the attribute map holds that form's formatting anyway.
  const Value shell = table_shell_form(table);
  TableSeedStart start = seed_table_start(shell, context.styles, context.theme ? &*context.theme : nullptr,
                                          context.compatibility_mode, CellContent::omitted);
  RowSeedContext& rows_context = start.rows;
  {
    uint64_t widest = 0;
    uint64_t spanned = 0;
    for (size_t r = 0; r < row_count; ++r) {
      const docx::TableRow& row = table.rows[r];
      const uint64_t cells = span_sum(row.cells);
      const uint64_t edges = row.formatting ? saturating_add(count_or(row.formatting->grid_before, 0),
                                                             count_or(row.formatting->grid_after, 0))
                                            : 0;
      widest = std::max(widest, saturating_add(edges, cells));
      spanned = std::max(spanned, cells);
    }
    if (table.column_widths) widest = std::max<uint64_t>(widest, table.column_widths->size());
    rows_context.column_count = widest;
    if (table.column_widths && !table.column_widths->empty()) {
      std::vector<double> widths;
      widths.reserve(table.column_widths->size());
      for (const double w : *table.column_widths) widths.push_back(std::isfinite(w) ? w : std::nan(""));
      rows_context.grid = grid_view(widths, 0);
    } else {
      rows_context.grid = grid_view({}, spanned);
    }
  }

  // The rows as seed_table seeds them, each cell's attribute map from its records. A story made
  // into its content as it is seeded takes the payload as the editing document holds it
  // (ReadyTable), its rows' and cells' maps converted once per look; any other story, and a
  // table whose payload does not convert, takes its JSON form.
  const Value* table_formatting = member(shell, "formatting");
  if (context.table_cell_looks == nullptr) context.table_cell_looks = std::make_shared<TableCellLooks>();
  TableCellLooks& cell_attributes = *context.table_cell_looks;
  cell_attributes.begin_table();
  bool ready = context.inside_drain;
  // On that road, each row's look and each seeded cell's, in order.
  std::vector<const TableCellLooks::Look*> row_looks;
  std::vector<TableCellLooks::Look> own_row_looks;
  std::vector<std::shared_ptr<TableCellLooks::Look>> cell_looks;
  if (ready) {
    row_looks.reserve(row_count);
    own_row_looks.reserve(row_count);
    cell_looks.reserve(cell_count + row_count);
  }
  std::vector<SeededRow> seeded(row_count);
  for (size_t r = 0; r < row_count; ++r) {
    const docx::TableRow& row = table.rows[r];
    const Value row_form = row_shell_form(row);
    if (ready) {
      if (row_form.is_null()) {
        row_looks.push_back(&cell_attributes.plain_row(plain_row_attributes()));
      } else {
        TableCellLooks::Look& look = own_row_looks.emplace_back();
        look.attributes = seeded_row_attributes(row_form);
        TableCellLooks::convert(look);
        row_looks.push_back(&look);
      }
    } else if (row_form.is_null()) {
      seeded[r].attributes = plain_row_attributes();
    } else {
      seeded[r].attributes = seeded_row_attributes(row_form);
    }
    const CellSeedContext cell_context = row_cell_context(table_formatting, r, row_count, rows_context);
    const TableRowPlace place{r, row_count, row.formatting ? count_or(row.formatting->grid_before, 0) : 0};
    std::vector<SeededCell>& cells = seeded[r].cells;
    cells.reserve(story_rows[r].count);
    for (const uint64_t j : story_cells(r)) {
      const uint64_t start_column = placed[r][j].column;
      const uint64_t span = cell_span(row.cells[j]);
      const uint64_t next = saturating_add(start_column, span);
      const VerticalMergeEntry* entry = merge_at(merges, r, start_column);
      CellSeedContext cell_seed = cell_context;
      cell_seed.width_percentage = width_percentage(rows_context.grid, start_column, span);
      cell_seed.row_span = entry != nullptr ? entry->row_span : 1;
      cell_seed.first_column = start_column == 0;
      cell_seed.last_column = next == rows_context.grid.grid_columns;
      SeededCell& cell = cells.emplace_back();
      if (ready) {
        cell_looks.push_back(cell_attributes.converted_of(row.cells[j], cell_seed));
      } else {
        cell.attributes = cell_attributes.of(row.cells[j], cell_seed);
      }
      cell.conditional_format = conditional_paragraph_properties(
          table_formatting, rows_context.table_style, rows_context.regions, place, start_column, next,
          rows_context.column_count);
    }
    if (cells.empty()) {
      // Every seeded row holds at least one cell story, so a row with nothing of its own gets
      // one cell across the whole grid.
      const uint64_t grid_columns = rows_context.grid.grid_columns;
      CellSeedContext cell_seed = cell_context;
      if (rows_context.grid.table_width) cell_seed.width_percentage = 100.0;
      cell_seed.first_column = true;
      cell_seed.last_column = true;
      SeededCell& cell = cells.emplace_back();
      json::Object attributes = seed_table_cell(synthetic_row_cell(grid_columns), cell_seed).attributes;
      if (ready) {
        auto look = std::make_shared<TableCellLooks::Look>();
        look->attributes = std::move(attributes);
        TableCellLooks::convert(*look);
        cell_looks.push_back(std::move(look));
      } else {
        cell.attributes = std::move(attributes);
      }
      cell.conditional_format = conditional_paragraph_properties(table_formatting, rows_context.table_style,
                                                                 rows_context.regions, place, 0, grid_columns,
                                                                 rows_context.column_count);
    }
  }

  json::Object table_properties = std::move(start.attributes);
  Value* widths = table_properties.find("columnWidths");
  Value grid = widths != nullptr && widths->is_array() ? std::move(*widths) : Value(json::Array{});
  table_properties.erase("columnWidths");
  // The rows' attribute maps and the grid hold no null member already; of the table's own map
  // only its tracked changes may, so the rows are not walked again for nulls.
  Value table_entries(json::to_attribute_entries(Value(std::move(table_properties))));

  std::shared_ptr<ReadyTable> ready_payload;
  if (ready) {
    ready = std::all_of(row_looks.begin(), row_looks.end(), [](const auto* look) { return look->map.has_value(); }) &&
            std::all_of(cell_looks.begin(), cell_looks.end(), [](const auto& look) { return look->map.has_value(); });
  }
  if (ready) {
    ready_payload = std::make_shared<ReadyTable>();
    FontNames& fonts = ready_payload->fonts;
    crdt::Array rows;
    rows.reserve(row_count);
    // The cells' maps, one block for the table's cells.
    crdt::PatchedRoom room;
    room.expect(cell_looks.size());
    size_t next_look = 0;
    for (size_t r = 0; r < row_count; ++r) {
      crdt::Array cells;
      cells.reserve(seeded[r].cells.size());
      for (size_t c = 0; c < seeded[r].cells.size(); ++c) {
        TableCellLooks::Look& look = *cell_looks[next_look++];
        cells.emplace_back(look.cell_map(id(r, c), room));
        if (!look.fonts.empty()) fonts.insert(look.fonts.begin(), look.fonts.end());
      }
      crdt::ValueMap row;
      row.reserve(2);
      row.append_slot("cells").set(std::move(cells));
      row.append_slot("trPr") = *row_looks[r]->map;
      if (!row_looks[r]->fonts.empty()) fonts.insert(row_looks[r]->fonts.begin(), row_looks[r]->fonts.end());
      rows.emplace_back(std::move(row));
    }
    // The grid and the table's map are converted from copies: were one not to convert, the table
    // takes its JSON road with both as they were.
    crdt::Value grid_map;
    crdt::Value table_map;
    Value grid_copy(grid);
    Value table_copy(table_entries);
    if (convert_naming_fonts(grid_copy, grid_map, fonts).ok() &&
        convert_naming_fonts(table_copy, table_map, fonts).ok()) {
      // In key order, as the JSON payload's members are; a field's result block recorded at this
      // index becomes its "blockId".
      std::vector<std::pair<std::string, crdt::Value>>& entries = ready_payload->entries;
      entries.reserve(4);
      if (auto it = field_results.find(index); it != field_results.end()) {
        entries.emplace_back("blockId", crdt::Value(std::move(it->second)));
        field_results.erase(it);
      }
      entries.emplace_back("grid", std::move(grid_map));
      entries.emplace_back("rows", crdt::Value(std::move(rows)));
      entries.emplace_back("tblPr", std::move(table_map));
    } else {
      ready = false;
    }
  }
  if (ready) {
    context.stories[story_index].segments.push_back(make_embed_segment("table", {}, {}, std::nullopt, 1));
    std::get<SeededEmbed>(context.stories[story_index].segments.back().content).ready_table = std::move(ready_payload);
  } else {
    if (!cell_looks.empty() || !row_looks.empty()) {
      size_t next_look = 0;
      for (size_t r = 0; r < row_count; ++r) {
        seeded[r].attributes = row_looks[r]->attributes;
        for (SeededCell& cell : seeded[r].cells) cell.attributes = cell_looks[next_look++]->attributes;
      }
    }
    json::Array rows;
    rows.reserve(row_count);
    // Each object is made of its two members at once, in key order, from one buffer.
    std::vector<json::ObjectMember> members;
    members.reserve(2);
    for (size_t r = 0; r < row_count; ++r) {
      json::Array cells;
      cells.reserve(seeded[r].cells.size());
      for (size_t c = 0; c < seeded[r].cells.size(); ++c) {
        members.push_back({"story", Value(id(r, c))});
        members.push_back({"tcPr", Value(std::move(seeded[r].cells[c].attributes))});
        cells.emplace_back(json::Object::from_member_buffer(members));
      }
      members.push_back({"cells", Value(std::move(cells))});
      members.push_back({"trPr", Value(std::move(seeded[r].attributes))});
      rows.emplace_back(json::Object::from_member_buffer(members));
    }
    push_table_embed(context, story_index, index, field_results, std::move(grid), std::move(rows),
                     std::move(table_entries));
  }

  // The parent's source path is read once; each cell's is that path and its three steps. A path
  // is read only to place a raw block, the stories it leads to included: an export, which keeps
  // no paths past the seeding, records none for cells where none can stand.
  std::optional<std::vector<SourceStep>> parent_path;
  const bool paths_read = context.block_records || context.direct_forms == nullptr ||
                          !holds_direct_blocks_alone(form, *context.direct_forms, 0);
  if (paths_read && !context.source_paths.empty()) {
    if (auto it = context.source_paths.find(story_id); it != context.source_paths.end()) parent_path = it->second;
  }
  // A table's cell ids mostly follow one another in the paths' order, so each is placed from
  // where the one before it went (anywhere else, the hint only costs its two comparisons).
  auto path_hint = context.source_paths.end();
  std::optional<Value> saved = std::move(context.styles.paragraph_overlay);
  context.styles.paragraph_overlay.reset();
  for (size_t r = 0; r < row_count; ++r) {
    std::vector<SeededCell>& cells = seeded[r].cells;
    for (size_t c = 0; c < cells.size(); ++c) {
      context.styles.paragraph_overlay = std::move(cells[c].conditional_format);
      std::span<const Value> content;
      if (c < story_rows[r].count) {
        const uint64_t source_cell = story_cells(r)[c];
        if (parent_path) {
          std::vector<SourceStep> path;
          path.reserve(parent_path->size() + 3);
          path.insert(path.end(), parent_path->begin(), parent_path->end());
          path.insert(path.end(), {source_step::Block{index}, source_step::Row{r}, source_step::Cell{source_cell}});
          path_hint = std::next(context.source_paths.insert_or_assign(path_hint, id(r, c), std::move(path)));
        }
        content = elements_of(cell_form(r, source_cell));
      }
      // Made only for a cell that has nothing of its own.
      std::optional<Value> empty;
      if (content.empty()) content = std::span<const Value>(&empty.emplace(empty_cell_paragraph()), 1);
      seed_story_blocks(context, std::move(id(r, c)), content, {});
    }
  }
  context.styles.paragraph_overlay = std::move(saved);
}

}  // namespace
}  // namespace qmd::seeding
