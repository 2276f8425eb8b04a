#include "display_builder/resident_measures.hpp"

#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "build_input/measured_blocks_json.hpp"
#include "display_builder/resident_layout.hpp"
#include "json/number_normalization.hpp"
#include "json/record.hpp"
#include "layout_input/layout_envelope_json.hpp"

namespace qmd::display_builder {

namespace {

namespace in = build_input;

constexpr double kTwoTo63 = 9223372036854775808.0;

// A finite number read back from the value: an integral one went through an integer, which gives
// the same number back but for the sign of a zero.
double through_value(double v) { return v == 0 ? 0.0 : v; }

// A required number: one that is not finite was written as null, which the reader refuses.
bool number(double v, double& out) {
  if (!std::isfinite(v)) return false;
  out = through_value(v);
  return true;
}

// An optional number: null reads as absent.
std::optional<double> optional_number(const std::optional<double>& v) {
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return through_value(*v);
}

template <class T>
bool none_or_empty(const std::optional<std::vector<T>>& list) {
  return !list || list->empty();
}

bool line_from_record(const layout::TypesetRow& row, in::LineIn& out) {
  if (!none_or_empty(row.run_advances) || !none_or_empty(row.cluster_advances) || !none_or_empty(row.bidi_slices)) {
    return false;
  }
  out.head_run = row.head_run;
  out.head_char = row.head_char;
  out.tail_run = row.tail_run;
  out.tail_char = row.tail_char;
  if (!number(row.width, out.width) || !number(row.ascent, out.ascent) || !number(row.line_height, out.line_height)) {
    return false;
  }
  out.synthetic_fallback = row.synthetic_fallback.value_or(false);
  out.left_offset = optional_number(row.left_offset);
  out.right_offset = optional_number(row.right_offset);
  out.float_skip_before = optional_number(row.float_skip_before);
  return true;
}

bool paragraph_from_record(const layout::ParagraphExtent& extent, in::ParagraphExtentIn& out) {
  out.lines.resize(extent.lines.size());
  for (size_t i = 0; i < extent.lines.size(); ++i) {
    if (!line_from_record(extent.lines[i], out.lines[i])) return false;
  }
  return number(extent.total_height, out.total_height);
}

bool table_from_record(const layout::TableExtent& extent, in::TableExtentIn& out) {
  out.rows.resize(extent.rows.size());
  for (size_t r = 0; r < extent.rows.size(); ++r) {
    const layout::TableRowExtent& row = extent.rows[r];
    in::TableRowExtentIn& row_out = out.rows[r];
    row_out.cells.resize(row.cells.size());
    for (size_t c = 0; c < row.cells.size(); ++c) {
      const layout::TableCellExtent& cell = row.cells[c];
      in::TableCellExtentIn& cell_out = row_out.cells[c];
      // Nested tables recurse no deeper than the envelope's text nests.
      cell_out.blocks.resize(cell.blocks.size());
      for (size_t b = 0; b < cell.blocks.size(); ++b) {
        if (!measure_from_record(cell.blocks[b], cell_out.blocks[b])) return false;
      }
      if (!number(cell.width, cell_out.width) || !number(cell.height, cell_out.height)) return false;
    }
    if (!number(row.height, row_out.height)) return false;
  }
  out.column_widths.resize(extent.column_widths.size());
  for (size_t i = 0; i < extent.column_widths.size(); ++i) {
    if (!number(extent.column_widths[i], out.column_widths[i])) return false;
  }
  return number(extent.total_width, out.total_width) && number(extent.total_height, out.total_height);
}

struct MeasureFromRecord {
  in::MeasureIn& out;
  bool operator()(const layout::ParagraphExtent& e) const {
    in::ParagraphExtentIn read;
    if (!paragraph_from_record(e, read)) return false;
    out.emplace<0>(std::move(read));
    return true;
  }
  bool operator()(const layout::TableExtent& e) const {
    in::TableExtentIn read;
    if (!table_from_record(e, read)) return false;
    out.emplace<1>(std::move(read));
    return true;
  }
  bool operator()(const layout::ImageExtent& e) const {
    in::ImageExtentIn read;
    if (!number(e.width, read.width) || !number(e.height, read.height)) return false;
    out.emplace<2>(read);
    return true;
  }
  // Kinds the builder does not draw read as the unsupported measure, whatever they hold.
  bool operator()(const layout::SectionBreakExtent&) const { return unsupported(); }
  bool operator()(const layout::PageBreakExtent&) const { return unsupported(); }
  bool operator()(const layout::ColumnBreakExtent&) const { return unsupported(); }
  bool operator()(const layout::UnsupportedExtent&) const { return unsupported(); }
  // Shapes, charts and text boxes take the value's road.
  template <class Other>
  bool operator()(const Other&) const {
    return false;
  }
  bool unsupported() const {
    out.emplace<6>();
    return true;
  }
};

// A whole-number member from a float: through the value only an integral number in the member's
// range reads as one, and a null (or a number JSON cannot spell) as absent.
template <class Int>
bool optional_whole(const std::optional<double>& v, std::optional<Int>& out) {
  // The range as doubles: [-2^63, 2^63) for a signed 64-bit member, [0, 2^32) for a span.
  constexpr double low = std::is_signed_v<Int> ? -kTwoTo63 : 0.0;
  constexpr double high = std::is_signed_v<Int> ? kTwoTo63 : 4294967296.0;
  static_assert(std::is_same_v<Int, int64_t> || std::is_same_v<Int, uint32_t>);
  out.reset();
  if (!v || !std::isfinite(*v)) return true;
  const double d = *v;
  if (std::trunc(d) != d || d < low || d >= high) return false;
  out = static_cast<Int>(d);
  return true;
}

// A block id is held as the value gave it: a number made an integer where integral.
json::Value id_value(const layout::BlockId& id) {
  if (const double* number = std::get_if<double>(&id)) {
    json::Value value = json::Value::floating(*number);
    json::normalize_integral_numbers(value);
    return value;
  }
  return json::Value(std::get<std::string>(id));
}

bool no_groups(const layout::SdtGroups& groups) { return !groups || groups->empty(); }

// The members the run properties share with the formatting; those the builder reads as other
// records (underline, effects, hyperlink, language) take the value's road, and those it has no
// member for are skipped as the reader skips their keys.
bool properties_from_record(const layout::RunFormatting& f, in::RunPropertiesIn& out) {
  if (f.underline || f.modern_effects || f.hyperlink || f.language) return false;
  out.bold = f.bold;
  out.italic = f.italic;
  out.strike = f.strike;
  out.color = f.color;
  out.highlight = f.highlight;
  out.font_family = f.font_family;
  out.font_size = optional_number(f.font_size);
  out.letter_spacing = optional_number(f.letter_spacing);
  out.superscript = f.superscript;
  out.subscript = f.subscript;
  out.all_caps = f.all_caps;
  out.small_caps = f.small_caps;
  out.position_px = optional_number(f.position_px);
  out.horizontal_scale = optional_number(f.horizontal_scale);
  out.kerning_min_pt = optional_number(f.kerning_min_pt);
  out.imprint = f.imprint;
  out.emboss = f.emboss;
  out.text_shadow = f.text_shadow;
  out.text_outline = f.text_outline;
  out.emphasis_mark = f.emphasis_mark;
  out.hidden = f.hidden;
  out.rtl = f.rtl;
  out.text_effect = f.text_effect;
  if (!optional_whole(f.footnote_ref_id, out.footnote_ref_id) ||
      !optional_whole(f.endnote_ref_id, out.endnote_ref_id) ||
      !optional_whole(f.change_revision_id, out.change_revision_id)) {
    return false;
  }
  if (f.comment_ids) {
    std::vector<int64_t>& ids = out.comment_ids.emplace();
    ids.reserve(f.comment_ids->size());
    for (const double id : *f.comment_ids) {
      // An element has no null to fall back on.
      std::optional<int64_t> read;
      if (!std::isfinite(id) || !optional_whole(id, read)) return false;
      ids.push_back(*read);
    }
  }
  out.is_insertion = f.is_insertion;
  out.is_deletion = f.is_deletion;
  out.change_author = f.change_author;
  out.change_date = f.change_date;
  out.logical_order = f.logical_order;
  out.bidi_level = f.bidi_level;
  return true;
}

bool run_from_record(const layout::Run& run, in::RunIn& out) {
  if (const auto* text = std::get_if<layout::TextRun>(&run)) {
    if (text->inline_sdt_widget) return false;
    in::TextRunIn& read = out.emplace<in::TextRunIn>();
    read.text = text->text;
    if (text->formatting && !properties_from_record(*text->formatting, read.properties)) return false;
    return optional_whole(text->pm_start, read.pm_start) && optional_whole(text->pm_end, read.pm_end);
  }
  if (const auto* line_break = std::get_if<layout::LineBreakRun>(&run)) {
    in::LineBreakRunIn& read = out.emplace<in::LineBreakRunIn>();
    return optional_whole(line_break->pm_start, read.pm_start) && optional_whole(line_break->pm_end, read.pm_end);
  }
  return false;
}

// The attributes the builder reads; the layout's own (keeping, styles, numbering, grid) are
// skipped as the reader skips their keys.
bool attrs_from_record(const layout::ParagraphAttrs& a, in::ParaAttrsIn& out) {
  if (!a.horizontal_rules.empty() || a.borders || a.tabs || a.list_marker_revision || a.p_pr_ins || a.p_pr_del) {
    return false;
  }
  out.alignment = a.alignment;
  if (a.spacing) out.spacing = in::SpacingIn{optional_number(a.spacing->before), optional_number(a.spacing->after)};
  out.bidi = a.bidi;
  out.shading = a.shading;
  if (a.indent) {
    out.indent = in::IndentIn{optional_number(a.indent->left), optional_number(a.indent->right),
                              optional_number(a.indent->first_line), optional_number(a.indent->hanging)};
  }
  out.list_marker = a.list_marker;
  out.list_marker_hidden = a.list_marker_hidden;
  out.list_marker_font_family = a.list_marker_font_family;
  out.list_marker_font_size = optional_number(a.list_marker_font_size);
  out.list_marker_bold = a.list_marker_bold;
  out.list_marker_italic = a.list_marker_italic;
  out.list_marker_color = a.list_marker_color;
  out.default_font_family = a.default_font_family;
  out.default_font_size = optional_number(a.default_font_size);
  out.auto_space_de = a.auto_space_de;
  out.auto_space_dn = a.auto_space_dn;
  return true;
}

bool paragraph_block_from_record(const layout::ParagraphBlock& p, in::ParagraphBlockIn& out) {
  if (!no_groups(p.sdt_groups)) return false;
  out.id = id_value(p.id);
  out.para_id = p.para_id;
  out.runs.resize(p.runs.size());
  for (size_t i = 0; i < p.runs.size(); ++i) {
    if (!run_from_record(p.runs[i], out.runs[i])) return false;
  }
  if (p.attrs && !attrs_from_record(*p.attrs, out.attrs.emplace())) return false;
  return optional_whole(p.pm_start, out.pm_start) && optional_whole(p.pm_end, out.pm_end);
}

bool cell_from_record(const layout::TableCell& cell, in::TableCellIn& out) {
  if (cell.borders || cell.tracked_marker) return false;
  out.text_direction = cell.text_direction;
  out.blocks.resize(cell.blocks.size());
  for (size_t i = 0; i < cell.blocks.size(); ++i) {
    // Nested tables recurse no deeper than the envelope's text nests.
    if (!block_from_record(cell.blocks[i], out.blocks[i])) return false;
  }
  if (!optional_whole(cell.col_span, out.col_span) || !optional_whole(cell.row_span, out.row_span)) return false;
  out.background = cell.background;
  if (cell.padding) {
    const layout::BoxEdges& p = *cell.padding;
    out.padding = in::CellPaddingIn{optional_number(p.top), optional_number(p.right), optional_number(p.bottom),
                                    optional_number(p.left)};
  }
  out.vertical_align = cell.vertical_align;
  out.no_wrap = cell.no_wrap;
  return true;
}

// The table's widths, layout settings, style cascade and positions are skipped as the reader
// skips their keys.
bool table_block_from_record(const layout::TableBlock& t, in::TableBlockIn& out) {
  if (!no_groups(t.sdt_groups) || t.floating) return false;
  out.id = id_value(t.id);
  out.rows.resize(t.rows.size());
  for (size_t r = 0; r < t.rows.size(); ++r) {
    const layout::TableRow& row = t.rows[r];
    if (row.tracked_ins || row.tracked_del) return false;
    in::TableRowIn& row_out = out.rows[r];
    row_out.is_header = row.is_header;
    row_out.cells.resize(row.cells.size());
    for (size_t c = 0; c < row.cells.size(); ++c) {
      if (!cell_from_record(row.cells[c], row_out.cells[c])) return false;
    }
  }
  out.bidi = t.bidi;
  out.justification = t.justification;
  out.indent = optional_number(t.indent);
  out.compatibility_mode = t.compatibility_mode;
  out.cell_margin_left = optional_number(t.cell_margin_left);
  return true;
}

// A picture without the looks, crop, effects and outline the builder reads as records of its own;
// its anchor is skipped as the reader skips its key.
bool image_block_from_record(const layout::ImageBlock& image, in::ImageBlockIn& out) {
  if (!no_groups(image.sdt_groups) || image.opacity || image.rotation_deg || image.flip_h || image.flip_v ||
      image.rotation_bounds || image.crop || (image.effects && !image.effects->empty()) || image.outline) {
    return false;
  }
  out.id = id_value(image.id);
  out.src = image.src;
  if (!number(image.width, out.width) || !number(image.height, out.height)) return false;
  out.alt = image.alt;
  out.shape_type = image.shape_type;
  out.transform = image.transform;
  out.hlink_href = image.hlink_href;
  out.hlink_title = image.hlink_title;
  out.decorative = image.decorative;
  return optional_whole(image.pm_start, out.pm_start) && optional_whole(image.pm_end, out.pm_end);
}

template <class T>
Result<T, json::ReadError> read_through_value(json::Value value) {
  json::normalize_integral_numbers(value);
  return json::read_json_value<T>(std::move(value));
}

}  // namespace

bool block_from_record(const layout::LayoutBlock& block, in::BlockIn& out) {
  if (const auto* paragraph = std::get_if<layout::ParagraphBlock>(&block)) {
    in::ParagraphBlockIn read;
    if (!paragraph_block_from_record(*paragraph, read)) return false;
    out.emplace<0>(std::move(read));
    return true;
  }
  if (const auto* table = std::get_if<json::Boxed<layout::TableBlock>>(&block)) {
    in::TableBlockIn read;
    if (!table_block_from_record(**table, read)) return false;
    out.emplace<1>(std::move(read));
    return true;
  }
  if (const auto* image = std::get_if<layout::ImageBlock>(&block)) {
    in::ImageBlockIn read;
    if (!image_block_from_record(*image, read)) return false;
    out.emplace<2>(std::move(read));
    return true;
  }
  // Breaks and blocks of no known kind read as the unsupported block.
  if (std::holds_alternative<layout::SectionBreakBlock>(block) || std::holds_alternative<layout::PageBreakBlock>(block) ||
      std::holds_alternative<layout::ColumnBreakBlock>(block) || std::holds_alternative<layout::UnsupportedBlock>(block)) {
    out.emplace<6>();
    return true;
  }
  return false;
}

bool measure_from_record(const layout::BlockExtent& extent, in::MeasureIn& out) {
  return std::visit(MeasureFromRecord{out}, static_cast<const layout::BlockExtent::variant&>(extent));
}

Result<std::vector<in::MeasuredBlockIn>, json::ReadError> measured_blocks_from_records(
    const std::vector<layout::MeasuredBlock>& measured) {
  std::vector<in::MeasuredBlockIn> out;
  out.reserve(measured.size());
  for (const layout::MeasuredBlock& entry : measured) {
    // "block" sorts before "measure": its refusal is the one reported when both are refused.
    in::MeasuredBlockIn& read = out.emplace_back();
    if (!block_from_record(entry.block, read.block)) {
      auto block = read_through_value<in::BlockIn>(json::to_json_value(entry.block));
      if (!block.ok()) return Err<json::ReadError>{std::move(block).error()};
      read.block = std::move(block).value();
    }
    if (measure_from_record(entry.measure, read.measure)) continue;
    auto measure = read_through_value<in::MeasureIn>(encode_block_extent(entry.measure));
    if (!measure.ok()) return Err<json::ReadError>{std::move(measure).error()};
    read.measure = std::move(measure).value();
  }
  return out;
}

}  // namespace qmd::display_builder
