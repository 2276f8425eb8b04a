// A text item drawn with the document's registered faces: its characters cut into stretches of one
// face each, every stretch shaped and its glyphs placed from the item's pen, one glyph run per
// stretch. Either every stretch becomes a glyph run or nothing is drawn and the caller paints the
// item as a text run.
#pragma once

#include <string_view>
#include <vector>

#include "display_builder/text_run_painting.hpp"
#include "display_list/primitive.hpp"

namespace qmd::display_builder {

// What the text-run painter has worked out for the item before its text is drawn.
struct GlyphRunPaint {
  double size = 0;      // px, superscript and subscript included
  double baseline = 0;  // px, shifted as the run says
  std::string_view color;
  const display::PrimitiveMetadata* metadata = nullptr;  // the run's; never null when painted
};

// True after appending the item's glyph runs; false, the list unchanged, when the item has no
// chain of faces, no text, a look that only a text run can show, or a stretch that cannot be
// shaped.
bool paint_glyph_runs(std::vector<display::Primitive>& primitives, const TextRunItem& item, const GlyphRunPaint& paint);

}  // namespace qmd::display_builder
