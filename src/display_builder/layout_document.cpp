#include "display_builder/layout_document.hpp"

#include <utility>

#include "display_builder/build_display_list.hpp"
#include "display_builder/resident_layout.hpp"
#include "layout_input/layout_result_io.hpp"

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
  // The layout's text is written before the display list is built: it is measured first, so a
  // result too large for memory throws std::bad_alloc before either is made (a small input can
  // ask for both at once), and the pages' records are gone before the display list is made.
  std::string layout_json = layout::write_layout_result(laid_out.result);
  const uint64_t pages = laid_out.result.pages.size();
  laid_out = pagination::DocumentLayout();
  display::DisplayListRecords display_list = build_display_list(*build_input, thread_font_store());
  return DisplayLayout{std::move(layout_json), pages, std::move(display_list)};
}

}  // namespace qmd::display_builder
