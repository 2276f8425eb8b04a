// Painters the page loop already calls whose drawing is still to come: each paints nothing.
#include "display_builder/fragment_painters.hpp"
#include "display_builder/page_furniture_painters.hpp"

namespace qmd::display_builder {

// Appends nothing, so the caller's list keeps its length and order.
void paint_watermark(const build_input::WatermarkIn&, const build_input::PageIn&, std::vector<display::Primitive>&) {}

std::optional<display::PageBorderPrimitive> paint_page_border(const build_input::PageBordersIn&,
                                                              const build_input::PageIn&, uint64_t) {
  // An empty optional means the page gets no border primitive, whatever the page number.
  return std::nullopt;
}

const build_input::HfVariantIn* choose_hf_variant(const build_input::HeadersFootersIn&, const build_input::PageIn&,
                                                  build_input::HfKind, uint64_t) {
  // Null tells the caller that the page has no region of the kind asked for.
  return nullptr;
}

display::HfRegion place_hf_region(const build_input::HfVariantIn&, build_input::HfKind,
                                  const build_input::HeadersFootersIn&, const build_input::PageIn&) {
  // The region comes back value-initialized, taking nothing from the variant or the page.
  return {};
}

// The region passed in keeps whatever it already held.
void paint_hf_content(display::HfRegion&, const build_input::HeadersFootersContentIn&, const build_input::PageIn&,
                      uint64_t, uint64_t, const FontChainTable*) {}

display::NoteRegion layout_note_area(const build_input::NoteAreaIn&, const build_input::PageIn&,
                                     const PagePaintContext&) {
  return {};
}

// No primitive is dropped, recoloured or reordered.
void apply_comment_pass(std::vector<display::Primitive>&, const CommentContext&) {}

}  // namespace qmd::display_builder
