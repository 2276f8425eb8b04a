// The engine side of Document.layout: the layout input read from its JSON text, every refusal
// one invalid-input failure holding the reader's message and its place in the text; a pagination
// refusal as the engine failure that Python raises as LayoutError, and so is a failed round trip
// of the pages into the display list's input, with its own text; and the result written once
// into the text a Layout keeps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "display_builder/layout_document.hpp"
#include "display_list/display_page.hpp"
#include "docx_document/engine_error.hpp"
#include "layout_input/layout_envelope.hpp"
#include "layout_input/layout_result.hpp"
#include "pagination/layout_failure.hpp"

namespace qmd::document {

// What a Python Layout holds: the layout result as compact JSON, written once, the number of its
// pages and the display list. It refers to nothing of the input or the document it came from.
struct LayoutRecord {
  std::string json;
  uint64_t pages = 0;
  display::DisplayList display_list;
};

Result<layout::Input, EngineError> read_layout_call_input(std::string_view text);

// "invalid: {}" or "unsupported: {}" once raised.
EngineError layout_failure_error(const pagination::LayoutFailure& failure);

// The pages of the input, which it consumes, as the layout's text and the display list; a refusal
// as the engine failure; a layout text too large for memory as std::bad_alloc. Touches nothing of Python or of any document, so it runs without
// the interpreter lock.
Result<display_builder::DisplayLayout, EngineError> paginate(layout::Input input);

// The display list's text is written here, with the layout's text written on the road.
LayoutRecord write_layout_record(display_builder::DisplayLayout laid_out);

}  // namespace qmd::document
