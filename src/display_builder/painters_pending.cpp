// Painters the page loop already calls whose drawing is still to come: each paints nothing.
#include "display_builder/fragment_painters.hpp"
#include "display_builder/page_furniture_painters.hpp"

namespace qmd::display_builder {

void paint_table_fragment(std::vector<display::Primitive>&, const build_input::TableFragmentIn&,
                          const build_input::TableBlockIn&, const build_input::TableExtentIn&,
                          const PagePaintContext&) {}

}  // namespace qmd::display_builder
