#include "docx_document/layout_call.hpp"

#include <string>
#include <utility>

#include "layout_input/layout_envelope_io.hpp"

namespace qmd::document {

Result<layout::Input, EngineError> read_layout_call_input(std::string_view text) {
  auto input = layout::read_layout_input(text);
  if (!input.ok()) {
    return make_err(EngineError{engine_error::InvalidInput{"invalid layout input: " + input.error().to_string()}});
  }
  return std::move(input).value();
}

}  // namespace qmd::document
