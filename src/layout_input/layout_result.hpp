// What pagination makes: the pages in order, each with the placed pieces (fragments) of blocks.
// Lengths are CSS pixels, y growing downward from the page's top edge.
//
// A paragraph fragment refers to its block and measure instead of copying the runs its lines
// show: the caller's lines may overlap without limit, so the shown runs are derived from the
// block when the result is written (layout_input/resolved_line.hpp). Every fragment refers to
// its block's id the same way. The input that a result was made from must outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/special_members.hpp"
#include "json/boxed.hpp"
#include "json/value.hpp"
#include "layout_input/block_extents.hpp"
#include "layout_input/block_parts.hpp"
#include "layout_input/layout_options.hpp"
#include "layout_input/paragraph_block.hpp"

namespace qmd::layout {

// One column layout held by every page of its section, never copied per page.
using SharedColumnLayout = std::shared_ptr<const ColumnLayout>;

// A fragment's block id: a number, or a view of its block's text id. A block cut over many
// pages gives as many fragments, so a copied text id would cost its length once per fragment.
struct FragmentBlockId : std::variant<double, std::string_view> {
  using variant::variant;
  FragmentBlockId() : variant(0.0) {}
  FragmentBlockId(const BlockId& id) {
    if (const auto* number = std::get_if<double>(&id)) {
      emplace<double>(*number);
    } else {
      emplace<std::string_view>(std::get<std::string>(id));
    }
  }
  // A view of a temporary would outlive its text.
  FragmentBlockId(BlockId&&) = delete;
  FragmentBlockId(std::string&&) = delete;
};

// What every fragment carries; `x` and `y` are set where it is placed.
struct FragmentPlace {
  FragmentBlockId block_id;
  double x = 0;
  double y = 0;
  double width = 0;
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  double height = 0;
};

// Lines [from_line, to_line) of the block's measure.
struct ParagraphFragment : FragmentPlace {
  uint64_t from_line = 0;
  uint64_t to_line = 0;
  std::optional<bool> carried_from_prev;
  std::optional<bool> carried_to_next;
  const ParagraphBlock* block = nullptr;
  const ParagraphExtent* measure = nullptr;
};

// Rows [row_start, row_end), a cut row included.
struct TableFragment : FragmentPlace {
  uint64_t row_start = 0;
  uint64_t row_end = 0;
  std::optional<bool> is_floating;
  std::optional<bool> carried_from_prev;
  std::optional<bool> carried_to_next;
  std::optional<double> header_row_count;
  std::optional<double> clip_top;
  std::optional<double> clip_bottom;
};

// An image, shape or chart: set only for one placed by its anchor.
struct AnchoredFragmentPlace : FragmentPlace {
  std::optional<bool> is_anchored;
  std::optional<double> z_index;
};

struct ImageFragment : AnchoredFragmentPlace {};

// A shape or chart also carries its block's document range.
struct DrawingFragmentPlace : AnchoredFragmentPlace {
  std::optional<double> doc_start;
  std::optional<double> doc_end;
};

struct ShapeFragment : DrawingFragmentPlace {};
struct ChartFragment : DrawingFragmentPlace {};

struct TextBoxFragment : FragmentPlace {
  std::optional<bool> is_floating;
  std::optional<double> z_index;
};

// In the order of the kind names.
struct LayoutFragment : std::variant<ParagraphFragment, TableFragment, ImageFragment, ShapeFragment, ChartFragment,
                                     TextBoxFragment> {
  QMD_UNION_MEMBERS_DECLARED(LayoutFragment);
  FragmentPlace& place() {
    return std::visit([](auto& f) -> FragmentPlace& { return f; }, static_cast<variant&>(*this));
  }
  const FragmentPlace& place() const {
    return std::visit([](const auto& f) -> const FragmentPlace& { return f; }, static_cast<const variant&>(*this));
  }
};

struct HeaderFooterRefs {
  std::optional<std::string> header_default;
  std::optional<std::string> header_first;
  std::optional<std::string> header_even;
  std::optional<std::string> footer_default;
  std::optional<std::string> footer_first;
  std::optional<std::string> footer_even;
  friend bool operator==(const HeaderFooterRefs&, const HeaderFooterRefs&) = default;
};

struct LayoutNote {
  std::optional<std::string> kind;
  std::optional<int64_t> id;
  std::optional<std::string> display_label;
  std::optional<json::Value> blocks;
  std::optional<json::Value> measures;
  std::optional<double> height;
  std::optional<int64_t> anchor_doc_start;
  std::optional<int64_t> anchor_doc_end;
  std::optional<bool> custom_mark_follows;
  friend bool operator==(const LayoutNote&, const LayoutNote&) = default;
};

struct NoteArea {
  std::optional<uint64_t> page_index;
  std::optional<std::string> section_id;
  std::optional<std::string> kind;
  std::optional<std::string> placement;
  std::optional<double> y;
  std::optional<double> height;
  std::optional<uint64_t> columns;
  std::optional<LayoutNote> separator;
  std::optional<std::vector<LayoutNote>> notes;
  friend bool operator==(const NoteArea&, const NoteArea&) = default;
};

// The page members that pagination never fills, held out of line; each is written when present.
struct PageExtras {
  std::optional<std::string> orientation;
  std::optional<uint64_t> section_index;
  std::optional<HeaderFooterRefs> header_footer_refs;
  std::optional<std::vector<double>> footnote_ids;
  std::optional<double> footnote_columns;
  std::optional<std::string> section_id;
  std::optional<uint64_t> section_page_index;
  std::optional<uint64_t> section_page_number;
  std::optional<std::string> page_label;
  std::optional<json::Value> page_numbering;
  std::optional<double> header_distance;
  std::optional<double> footer_distance;
  std::optional<json::Value> page_borders;
  std::optional<json::Value> watermark;
  std::optional<std::string> vertical_align;
  std::optional<std::vector<NoteArea>> note_areas;
  friend bool operator==(const PageExtras&, const PageExtras&) = default;
};

struct LayoutPage {
  uint32_t number = 1;
  std::vector<LayoutFragment> fragments;
  PageMargins margins;  // top and bottom are written as absolute values
  Size size;
  std::optional<double> footnote_reserved_height;  // present only above 0
  SharedColumnLayout columns;                      // present only with more than one column
  std::optional<bool> parity_filler;               // present only as true
  json::Boxed<PageExtras> extras;
  uint64_t section = 0;  // the section the page belongs to; not written
};

// Never carries headers or footers: pagination does not fill them.
struct LayoutResult {
  Size page_size;
  std::vector<LayoutPage> pages;
  std::optional<ColumnLayout> columns;
  std::optional<double> page_gap;
};

}  // namespace qmd::layout
