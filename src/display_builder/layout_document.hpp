// The layout road: pagination of the layout input, the resident layout written over the display
// extras and read back as the builder's input, then the display list built from it with the
// calling thread's font store. A failure of the round trip fails the layout with its text;
// nothing of the input remains.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.hpp"
#include "display_list/display_page.hpp"
#include "layout_input/layout_envelope.hpp"
#include "pagination/layout_document.hpp"
#include "pagination/layout_failure.hpp"
#include "text/font_store.hpp"

namespace qmd::display_builder {

// The display extras of `Document.layout`: nothing beyond what the encoder writes.
inline constexpr std::string_view kLayoutDisplayExtras = "{}";

// What the road keeps: the pages (with the measured blocks their fragments refer to) and the
// display list. The builder's input is released once the list is built.
// The layout result as its compact JSON text, the number of its pages, and the display list.
struct DisplayLayout {
  std::string layout_json;
  uint64_t pages = 0;
  display::DisplayListRecords display_list;
};

// The round trip's one failure text, raised as it is.
struct RoundTripFailure {
  std::string message;
  friend bool operator==(const RoundTripFailure&, const RoundTripFailure&) = default;
};

using LayoutRoadFailure = std::variant<pagination::LayoutFailure, RoundTripFailure>;

// The calling thread's font store: made empty the first time the thread lays out a document and
// kept for the thread's life. Nothing registers a face into it, so the display list of a layout
// never depends on the fonts a document was given.
text::FontStore& thread_font_store();

Result<DisplayLayout, LayoutRoadFailure> layout_document(layout::Input input,
                                                         std::string_view display_extras = kLayoutDisplayExtras);

}  // namespace qmd::display_builder
