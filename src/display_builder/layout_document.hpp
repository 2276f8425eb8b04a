// The layout road as the display list needs it: pagination of the layout input, then the
// resident layout written over the display extras and read back as the builder's input. A
// failure of that round trip fails the layout with its text; nothing of the input remains.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "base/result.hpp"
#include "build_input/build_input_wire.hpp"
#include "layout_input/layout_envelope.hpp"
#include "pagination/layout_document.hpp"
#include "pagination/layout_failure.hpp"

namespace qmd::display_builder {

// The display extras of `Document.layout`: nothing beyond what the encoder writes.
inline constexpr std::string_view kLayoutDisplayExtras = "{}";

struct DisplayLayout {
  pagination::DocumentLayout laid_out;
  build_input::BuildInputWire build_input;
};

// The round trip's one failure text, raised as it is.
struct RoundTripFailure {
  std::string message;
  friend bool operator==(const RoundTripFailure&, const RoundTripFailure&) = default;
};

using LayoutRoadFailure = std::variant<pagination::LayoutFailure, RoundTripFailure>;

Result<DisplayLayout, LayoutRoadFailure> layout_document(layout::Input input,
                                                         std::string_view display_extras = kLayoutDisplayExtras);

}  // namespace qmd::display_builder
