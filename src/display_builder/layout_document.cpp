#include "display_builder/layout_document.hpp"

#include <utility>

#include "display_builder/build_display_list.hpp"
#include "display_builder/resident_layout.hpp"

namespace qmd::display_builder {

text::FontStore& thread_font_store() {
  thread_local text::FontStore store;
  return store;
}

Result<DisplayLayout, LayoutRoadFailure> layout_document(layout::Input input, std::string_view display_extras) {
  auto paginated = pagination::layout_document(std::move(input));
  if (!paginated.ok()) return Err{LayoutRoadFailure(paginated.error())};
  pagination::DocumentLayout laid_out = std::move(paginated).value();
  auto build_input =
      encode_resident_layout({*laid_out.measured, laid_out.options, laid_out.result}, display_extras);
  if (!build_input.ok()) return Err{LayoutRoadFailure(RoundTripFailure{build_input.error()})};
  display::DisplayListRecords display_list = build_display_list(*build_input, thread_font_store());
  return DisplayLayout{std::move(laid_out), std::move(display_list)};
}

}  // namespace qmd::display_builder
