// The page side of the builder's input: the laid-out pages with their size, margins, numbering,
// header and footer references and column layout, the fragments placed on each page (a union on
// `kind`; a kind the builder does not place reads as the unsupported fragment) and the footnote
// and endnote areas with their notes. Page numbers, section indexes and a note area's column count
// are counts (refusals expect "u64"); line and row ranges are indexes ("usize").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/special_members.hpp"
#include "base/result.hpp"
#include "build_input/measured_blocks.hpp"
#include "build_input/shared_parts.hpp"
#include "json/json_error.hpp"
#include "json/usize.hpp"
#include "json/value.hpp"

namespace qmd::build_input {

// The members every placed fragment begins with. `block_id` is held as the value it is (null
// apart from absent); the builder finds the block by its text.
struct FragmentBoxIn {
  json::Value block_id;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const FragmentBoxIn&, const FragmentBoxIn&) = default;
};

struct ParagraphFragmentIn {
  FragmentBoxIn box;
  json::Usize from_line;
  json::Usize to_line;  // exclusive
  std::optional<int64_t> pm_start;
  std::optional<int64_t> pm_end;
  std::optional<bool> carried_from_prev;
  std::optional<bool> carried_to_next;
  friend bool operator==(const ParagraphFragmentIn&, const ParagraphFragmentIn&) = default;
};

struct TableFragmentIn {
  FragmentBoxIn box;
  json::Usize row_start;
  json::Usize row_end;  // exclusive
  std::optional<double> clip_top;
  std::optional<double> clip_bottom;
  std::optional<json::Usize> header_row_count;
  std::optional<bool> carried_from_prev;
  std::optional<bool> carried_to_next;
  friend bool operator==(const TableFragmentIn&, const TableFragmentIn&) = default;
};

struct ImageFragmentIn {
  FragmentBoxIn box;
  std::optional<int64_t> pm_start;
  std::optional<int64_t> pm_end;
  friend bool operator==(const ImageFragmentIn&, const ImageFragmentIn&) = default;
};

struct TextBoxFragmentIn {
  FragmentBoxIn box;
  std::optional<int64_t> pm_start;
  std::optional<int64_t> pm_end;
  std::optional<bool> is_floating;
  std::optional<int64_t> z_index;
  friend bool operator==(const TextBoxFragmentIn&, const TextBoxFragmentIn&) = default;
};

struct ShapeFragmentIn {
  FragmentBoxIn box;
  DocRangeIn range;
  std::optional<bool> is_anchored;
  std::optional<int64_t> z_index;
  friend bool operator==(const ShapeFragmentIn&, const ShapeFragmentIn&) = default;
};

struct ChartFragmentIn {
  FragmentBoxIn box;
  DocRangeIn range;
  friend bool operator==(const ChartFragmentIn&, const ChartFragmentIn&) = default;
};

struct UnsupportedFragmentIn {
  friend bool operator==(const UnsupportedFragmentIn&, const UnsupportedFragmentIn&) = default;
};

struct FragmentIn : std::variant<ParagraphFragmentIn, TableFragmentIn, ImageFragmentIn, TextBoxFragmentIn,
                                 ShapeFragmentIn, ChartFragmentIn, UnsupportedFragmentIn> {
  QMD_UNION_MEMBERS_DECLARED(FragmentIn);
};

// A note; also the separator of a note area. Its blocks and measures are taken as they come:
// neither their counts nor their kinds are compared.
struct NoteItemIn {
  std::optional<int64_t> id;
  std::vector<BlockIn> blocks;
  std::vector<MeasureIn> measures;
  std::optional<double> height;
  std::optional<int64_t> anchor_doc_start;
  std::optional<int64_t> anchor_doc_end;
  std::optional<std::string> display_label;
  friend bool operator==(const NoteItemIn&, const NoteItemIn&) = default;
};

struct NoteAreaIn {
  std::optional<std::string> kind;  // as pagination gives it; no case is folded
  std::optional<double> y;
  std::optional<double> height;
  std::optional<uint64_t> columns;
  std::optional<std::string> section_id;
  std::optional<NoteItemIn> separator;
  std::vector<NoteItemIn> notes;
  friend bool operator==(const NoteAreaIn&, const NoteAreaIn&) = default;
};

struct SizeIn {
  double w = 0;
  double h = 0;
  friend bool operator==(const SizeIn&, const SizeIn&) = default;
};

// Its keys are the layout input's page margins', matched by the same table.
struct MarginsIn {
  double top = 0;
  double right = 0;
  double bottom = 0;
  double left = 0;
  std::optional<double> header;
  std::optional<double> footer;
  friend bool operator==(const MarginsIn&, const MarginsIn&) = default;
};

// The relationship ids the page's section names for each header and footer variant.
struct PageHeaderFooterRefsIn {
  std::optional<std::string> header_default;
  std::optional<std::string> header_first;
  std::optional<std::string> header_even;
  std::optional<std::string> footer_default;
  std::optional<std::string> footer_first;
  std::optional<std::string> footer_even;
  friend bool operator==(const PageHeaderFooterRefsIn&, const PageHeaderFooterRefsIn&) = default;
};

struct ColumnSpecIn {
  std::optional<double> width;
  std::optional<double> space;
  friend bool operator==(const ColumnSpecIn&, const ColumnSpecIn&) = default;
};

// Its keys are the layout input's column layout's, matched by the same table.
struct ColumnLayoutIn {
  json::Usize count;  // 0 is one column to the painter
  double gap = 0;
  std::optional<bool> equal_width;
  std::optional<bool> separator;
  std::vector<ColumnSpecIn> columns;
  friend bool operator==(const ColumnLayoutIn&, const ColumnLayoutIn&) = default;
};

struct PageIn {
  SizeIn size;
  MarginsIn margins;
  std::optional<uint64_t> number;  // absent: the page's position plus 1
  std::optional<std::string> page_label;
  std::optional<std::string> section_id;
  std::optional<uint64_t> section_index;
  std::optional<uint64_t> section_page_index;
  std::optional<uint64_t> section_page_number;
  std::optional<PageHeaderFooterRefsIn> header_footer_refs;
  std::optional<bool> parity_filler;  // no header or footer is painted on it
  std::optional<std::string> background;
  std::optional<ColumnLayoutIn> columns;
  std::vector<NoteAreaIn> note_areas;
  std::vector<FragmentIn> fragments;
  friend bool operator==(const PageIn&, const PageIn&) = default;
};

struct LayoutIn {
  std::vector<PageIn> pages;
  friend bool operator==(const LayoutIn&, const LayoutIn&) = default;
};

// From the builder's value (numbers already normalised); strings are moved out. Each gives the
// whole record or list, or the first refusal.
Result<LayoutIn, json::ReadError> read_layout_in(json::Value&& value);
Result<std::vector<PageIn>, json::ReadError> read_page_in_list(json::Value&& value);
Result<std::vector<FragmentIn>, json::ReadError> read_fragment_in_list(json::Value&& value);
Result<std::vector<NoteAreaIn>, json::ReadError> read_note_area_in_list(json::Value&& value);

}  // namespace qmd::build_input
