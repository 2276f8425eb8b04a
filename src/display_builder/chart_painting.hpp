// Charts placed on a page: the chart's description turned into the geometry's input, and the
// geometry's items into primitives.
#pragma once

#include <vector>

#include "build_input/chart_records.hpp"
#include "build_input/page_records.hpp"
#include "display_list/primitive.hpp"

namespace qmd::display_builder {

void paint_chart(std::vector<display::Primitive>& primitives, const build_input::ChartFragmentIn& fragment,
                 const build_input::ChartBlockIn& block);

}  // namespace qmd::display_builder
