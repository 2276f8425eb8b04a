/*
 * Carries a layout call from JSON text to a finished record: the text is read into an input,
 * pagination consumes that input, and its outcome is moved into the record. The first two steps
 * can refuse, and they turn the lower layers' errors into EngineError.
 */
#include "docx_document/layout_call.hpp"

#include <string>
#include <utility>
#include <variant>

#include "layout_input/layout_envelope_io.hpp"

namespace qmd::document {

Result<layout::Input, EngineError> read_layout_call_input(std::string_view text) {
  auto input = layout::read_layout_input(text);
  if (!input.ok()) {
    return make_err(EngineError{engine_error::InvalidInput{"invalid layout input: " + input.error().to_string()}});
  }
  return std::move(input).value();
}

EngineError layout_failure_error(const pagination::LayoutFailure& failure) {
  // Any kind other than invalid gives 2.
  const uint32_t which = failure.kind == pagination::LayoutFailureKind::invalid ? 1 : 2;
  return EngineError{engine_error::LayoutInput{which, failure.message}};
}

Result<display_builder::DisplayLayout, EngineError> paginate(layout::Input input) {
  auto laid_out = display_builder::layout_document(std::move(input));
  if (laid_out.ok()) return std::move(laid_out).value();
  if (const auto* failure = std::get_if<pagination::LayoutFailure>(&laid_out.error())) {
    return make_err(layout_failure_error(*failure));
  }
  // Reached only when the error holds no LayoutFailure; std::get would throw if the variant held
  // anything but a RoundTripFailure here.
  return make_err(EngineError{engine_error::LayoutFailed{std::get<display_builder::RoundTripFailure>(laid_out.error()).message}});
}

LayoutRecord write_layout_record(display_builder::DisplayLayout laid_out) {
  return {std::move(laid_out.layout_json), laid_out.pages,
          display::DisplayList::from_records(std::move(laid_out.display_list))};
}

}  // namespace qmd::document
