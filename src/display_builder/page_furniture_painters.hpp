// What a page carries besides its body: the watermark, the page border, the header and footer
// regions, the note areas, and the comment pass over everything painted. None of them fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "build_input/page_furniture.hpp"
#include "build_input/page_records.hpp"
#include "display_builder/page_paint_context.hpp"
#include "display_list/display_page.hpp"
#include "display_list/primitive.hpp"

namespace qmd::display_builder {

// Zero or one primitive, appended; drawn on parity fillers too.
void paint_watermark(const build_input::WatermarkIn& watermark, const build_input::PageIn& page,
                     std::vector<display::Primitive>& primitives);

// `page_number` is the page context's: the borders may be shown on the first page only, or not on it.
std::optional<display::PageBorderPrimitive> paint_page_border(const build_input::PageBordersIn& borders,
                                                              const build_input::PageIn& page,
                                                              uint64_t page_number);

// One side of a page border: absent when the side is absent or draws nothing ("nil", "none").
std::optional<display::PageBorderSide> page_border_side(const std::optional<build_input::PageBorderSpecIn>& side);

// The variant of `kind` for the page, or null: the page then has no region of that kind.
const build_input::HfVariantIn* choose_hf_variant(const build_input::HeadersFootersIn& headers_footers,
                                                  const build_input::PageIn& page, build_input::HfKind kind,
                                                  uint64_t page_number);

// A measured block's height as the stories of headers, footers and notes stack it.
double measure_height(const build_input::MeasureIn& measure);

// A header or footer story's height: its flow height, else its height, else its blocks' heights.
double hf_story_height(const std::optional<double>& flow_height, const std::optional<double>& height,
                       const std::vector<build_input::MeasuredBlockIn>& measured);

// A header's or footer's distance from its page edge: the given one, else the page's, else 48 px.
double hf_distance(const std::optional<double>& given, const std::optional<double>& page_margin);

// The region of the chosen variant, with no primitives yet.
display::HfRegion place_hf_region(const build_input::HfVariantIn& variant, build_input::HfKind kind,
                                  const build_input::HeadersFootersIn& headers_footers,
                                  const build_input::PageIn& page);

void paint_hf_content(display::HfRegion& region, const build_input::HeadersFootersContentIn& content,
                      const build_input::PageIn& page, uint64_t page_index, uint64_t page_count,
                      const FontChainTable* font_chains);

// One note's blocks stacked from (x, y) in a column `width` wide, each primitive but lines tagged
// "<kind>-<id>" when the note has an id; the height the note takes.
double paint_note(std::vector<display::Primitive>& primitives, const build_input::NoteItemIn& note,
                  std::string_view kind, const PagePaintContext& context, double x, double y, double width);

display::NoteRegion layout_note_area(const build_input::NoteAreaIn& area, const build_input::PageIn& page,
                                     const PagePaintContext& context);

// What the comment pass reads; it lives for one build.
struct CommentContext {
  const std::unordered_set<int64_t>& resolved_comment_ids;
  const std::vector<build_input::CommentAuthorIn>& comment_authors;
  const std::vector<build_input::CommentThreadIn>& comment_threads;
};

// Keeps, in order, the primitives the comment rules keep, with their comment metadata stamped.
void apply_comment_pass(std::vector<display::Primitive>& primitives, const CommentContext& context);

// Stamps one primitive's comment record and colours; false when the primitive is to be dropped.
bool annotate_comment_primitive(display::Primitive& primitive, const CommentContext& context);

// The author's own colour, else the palette's entry for the author.
std::string author_color(const build_input::CommentAuthorIn& author);

}  // namespace qmd::display_builder
