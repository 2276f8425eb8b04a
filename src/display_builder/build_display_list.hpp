// The page loop: every laid-out page of the builder's input becomes one display page, its body
// fragments dispatched to their painters by the block their id names, anchored pictures and
// shapes layered behind and in front of the text, and the page's bounds and column lines added.
// Every input yields a display list: a fragment whose block is missing or of another kind paints
// nothing.
#pragma once

#include <string>

#include "build_input/build_input_wire.hpp"
#include "display_builder/fragment_painters.hpp"
#include "display_builder/image_painting.hpp"
#include "display_builder/page_furniture_painters.hpp"
#include "display_builder/paragraph_painting.hpp"
#include "display_list/display_page.hpp"
#include "json/value.hpp"
#include "text/font_store.hpp"

namespace qmd::display_builder {

// Every painter the page loop calls, in one table: the engine's own by default; a test puts its
// own in to see what the loop hands each one.
struct PainterTable {
  decltype(&paint_paragraph_fragment) paragraph = &paint_paragraph_fragment;
  decltype(&paint_table_fragment) table = &paint_table_fragment;
  decltype(&paint_image_fragment) image = &paint_image_fragment;
  decltype(&paint_text_box) text_box = &paint_text_box;
  decltype(&paint_shape) shape = &paint_shape;
  decltype(&paint_chart) chart = &paint_chart;
  decltype(&paint_anchored_image) anchored_image = &paint_anchored_image;
  decltype(&paint_watermark) watermark = &paint_watermark;
  decltype(&paint_page_border) page_border = &paint_page_border;
  decltype(&choose_hf_variant) choose_hf = &choose_hf_variant;
  decltype(&place_hf_region) place_hf = &place_hf_region;
  decltype(&paint_hf_content) hf_content = &paint_hf_content;
  decltype(&layout_note_area) note_area = &layout_note_area;
  decltype(&apply_comment_pass) comment_pass = &apply_comment_pass;
};

inline constexpr PainterTable kEnginePainters{};

// The text a block's id and a fragment's blockId are matched by: a JSON string's own characters,
// any other value's compact JSON text, so the number 12 and the text "12" meet.
std::string display_to_string(const json::Value& value);

// `font_store` is used only when the input names font chains; its caches may fill.
display::DisplayListRecords build_display_list(const build_input::BuildInputWire& input, text::FontStore& font_store,
                                               const PainterTable& painters = kEnginePainters);

}  // namespace qmd::display_builder
