// The engine side of Document.layout: the layout input read from its JSON text, every refusal
// one invalid-input failure holding the reader's message and its place in the text.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "docx_document/engine_error.hpp"
#include "layout_input/layout_envelope.hpp"

namespace qmd::document {

Result<layout::Input, EngineError> read_layout_call_input(std::string_view text);

}  // namespace qmd::document
