// The JSON descriptions of the records in docx_model/chart.hpp: included only where their JSON
// forms are written or read.
#pragma once

#include <cmath>
#include <limits>

#include "docx_model/chart.hpp"
#include "docx_model/chart_labels_json.hpp"
#include "docx_model/drawing_image_json.hpp"
#include "docx_model/entry_pair_json.hpp"
#include "json/record.hpp"

namespace qmd::json {

// A list of numbers whose null elements are slots without a value: null reads as NaN, and a
// number that is not finite is written as null like every float.
template <>
struct Codec<docx::ChartNumbers> : ListCodec<docx::ChartNumbers> {
  // Reads the elements in order into `out`, which is cleared only after the kind and depth checks:
  // a value of the wrong kind leaves the old numbers in place, while a bad element leaves those
  // read before it.
  static ReadStatus read(const Content& c, ReadContext& ctx, docx::ChartNumbers& out) {
    // Tested before the kind, so that a scalar cut off by the end of the input is reported as
    // interrupted and not as a value of the wrong type.
    if (c.incomplete && !detail::is_container(c)) return detail::interrupted(ctx);
    if (c.kind != Content::Kind::array) return detail::type_error(ctx, c, expecting());
    // Stays in scope for the whole loop, so the elements are read with this array's level counted.
    detail::DepthGuard guard(ctx);
    // The error is placed one past the array's start, just after its opening bracket.
    if (guard.exceeded()) return detail::fail_at(ctx, std::string(messages::recursion_limit), c.begin + 1);
    out.clear();
    out.reserve(c.elements.size());
    for (const Content& e : c.elements) {
      // The slot starts as NaN, so a null needs no further work: [1, null, 3] gives 1, NaN, 3. The
      // list keeps its length, and each number stays at the index of its category. The reference
      // is used only before the next append, which could otherwise move the storage.
      double& slot = out.emplace_back(std::numeric_limits<double>::quiet_NaN());
      // Only a complete null counts as an empty slot; one cut off midway goes on to the number
      // reader, which has to report it.
      if (!e.incomplete && e.is_null()) continue;
      auto r = Codec<double>::read(e, ctx, slot);
      if (!r) return Err<ReadError>{detail::place_after_member(ctx, std::move(r).error(), e.end, ']')};
    }
    // Checked after the loop, so an error in an element that did arrive is reported ahead of the
    // array's missing end.
    if (c.incomplete) return detail::interrupted(ctx);
    return Ok{};
  }
};

}  // namespace qmd::json

namespace qmd::docx {

// The values, xValues and bubbleSizes lists pass through the number list codec above, which has to
// be declared before anything uses it, as C++ asks of a specialization. In the two optional lists,
// a null in place of the whole list differs from a null inside it: the first concerns the list
// itself, the second marks one slot without a value.
template <std::same_as<json::type_tag<ChartSeries>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  return json::record<S>("ChartSeries",
      json::field(&S::name, "name"),
      json::field(&S::categories, "categories"),
      json::field(&S::values, "values"),
      json::field(&S::color, "color"),
      json::field(&S::index, "index"),
      json::field(&S::order, "order"),
      json::field(&S::category_formula, "categoryFormula"),
      json::field(&S::value_formula, "valueFormula"),
      json::field(&S::value_format, "valueFormat").may_be_left_off(),
      json::field(&S::axis_ids, "axisIds"),
      json::field(&S::points, "points"),
      json::field(&S::grouping, "grouping"),
      json::field(&S::marker, "marker"),
      json::field(&S::smooth, "smooth"),
      json::field(&S::x_values, "xValues").may_be_left_off(),
      json::field(&S::bubble_sizes, "bubbleSizes").may_be_left_off(),
      json::field(&S::data_labels, "dataLabels").may_be_left_off(),
      json::field(&S::line, "line").may_be_left_off());
}

// The keys are the stored form: a member can be renamed here freely, but changing its key breaks
// the reading of JSON already written. Of the four plain flags, the two for gridlines are marked
// defaulted, while reversed and hidden are not.
template <std::same_as<json::type_tag<ChartAxis>> Tag>
constexpr auto describe_json(Tag) {
  using A = json::described_t<Tag>;
  return json::record<A>("ChartAxis",
      json::field(&A::id, "id"),
      json::field(&A::title, "title"),
      json::field(&A::min, "min"),
      json::field(&A::max, "max"),
      json::field(&A::labels, "labels"),
      json::field(&A::axis_type, "axisType"),
      json::field(&A::position, "position"),
      json::field(&A::cross_axis_id, "crossAxisId"),
      json::field(&A::crosses, "crosses"),
      json::field(&A::crosses_at, "crossesAt"),
      json::field(&A::cross_between, "crossBetween"),
      json::field(&A::major_unit, "majorUnit"),
      json::field(&A::minor_unit, "minorUnit"),
      json::field(&A::logarithmic_base, "logarithmicBase"),
      json::field(&A::reversed, "reversed"),
      json::field(&A::number_format, "numberFormat"),
      json::field(&A::major_tick_mark, "majorTickMark"),
      json::field(&A::minor_tick_mark, "minorTickMark"),
      json::field(&A::tick_label_position, "tickLabelPosition"),
      json::field(&A::hidden, "hidden"),
      json::field(&A::major_gridlines, "majorGridlines").defaulted(),
      json::field(&A::minor_gridlines, "minorGridlines").defaulted(),
      json::field(&A::major_gridline_line, "majorGridlineLine").may_be_left_off(),
      json::field(&A::minor_gridline_line, "minorGridlineLine").may_be_left_off(),
      json::field(&A::text, "text").may_be_left_off(),
      json::field(&A::line, "line").may_be_left_off());
}

// The marker key holds a plain flag here, but in a series the same key holds a whole marker
// record, so the two can't be read by shared code. Each element of series is converted by the
// ChartSeries description.
template <std::same_as<json::type_tag<ChartPlotGroup>> Tag>
constexpr auto describe_json(Tag) {
  using G = json::described_t<Tag>;
  return json::record<G>("ChartPlotGroup",
      json::field(&G::chart_type, "chartType"),
      json::field(&G::grouping, "grouping"),
      json::field(&G::overlap, "overlap"),
      json::field(&G::gap_width, "gapWidth"),
      json::field(&G::axis_ids, "axisIds"),
      json::field(&G::series, "series"),
      json::field(&G::vary_colors, "varyColors"),
      json::field(&G::first_slice_angle, "firstSliceAngle"),
      json::field(&G::hole_size, "holeSize"),
      json::field(&G::show_data_labels, "showDataLabels"),
      json::field(&G::scatter_style, "scatterStyle").may_be_left_off(),
      json::field(&G::radar_style, "radarStyle").may_be_left_off(),
      json::field(&G::bubble_scale, "bubbleScale").may_be_left_off(),
      json::field(&G::size_represents, "sizeRepresents").may_be_left_off(),
      json::field(&G::wireframe, "wireframe").may_be_left_off(),
      json::field(&G::hi_low_lines, "hiLowLines").defaulted(),
      json::field(&G::up_down_bars, "upDownBars").defaulted(),
      json::field(&G::marker, "marker").may_be_left_off(),
      json::field(&G::data_labels, "dataLabels").may_be_left_off());
}

// Both members are full ChartAxis records, the same type that a chart's axisList holds, so a
// change to that description alters both places.
template <std::same_as<json::type_tag<ChartAxes>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ChartAxes",
      json::field(&R::category, "category"),
      json::field(&R::value, "value"));
}

template <std::same_as<json::type_tag<ChartLegend>> Tag>
constexpr auto describe_json(Tag) {
  using L = json::described_t<Tag>;
  // The two marks on overlay belong together: a false overlay is left out when written, so the
  // reader has to accept a missing key and take it as false. The visible flag has neither mark.
  return json::record<L>("ChartLegend",
      json::field(&L::position, "position"),
      json::field(&L::visible, "visible"),
      json::field(&L::overlay, "overlay").defaulted().left_out_when_false(),
      json::field(&L::text, "text").may_be_left_off());
}

// Series appear at two levels with one description: under series, reduced to a few members, and in
// full inside each element of plotGroups. A member added to ChartSeries therefore shows up in
// both. The size, wrap and position members rely on the descriptions included from
// drawing_image_json.hpp.
template <std::same_as<json::type_tag<Chart>> Tag>
constexpr auto describe_json(Tag) {
  using C = json::described_t<Tag>;
  return json::record<C>("Chart",
      json::field(&C::type, "type"),
      json::field(&C::chart_type, "chartType"),
      json::field(&C::r_id, "rId"),
      json::field(&C::path, "path"),
      json::field(&C::title, "title"),
      json::field(&C::legend, "legend"),
      json::field(&C::series, "series"),
      json::field(&C::axes, "axes"),
      json::field(&C::size, "size"),
      json::field(&C::wrap, "wrap"),
      json::field(&C::position, "position"),
      json::field(&C::plot_groups, "plotGroups"),
      json::field(&C::axis_list, "axisList"),
      json::field(&C::description, "description"),
      json::field(&C::decorative, "decorative"),
      json::field(&C::relative_height, "relativeHeight"),
      json::field(&C::drawing_xml, "drawingXml"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in chart_json.cpp.
#define QMD_CHART_JSON_RECORDS(X) \
  X(::qmd::docx::ChartSeries) \
  X(::qmd::docx::ChartAxis) \
  X(::qmd::docx::ChartPlotGroup) \
  X(::qmd::docx::ChartAxes) \
  X(::qmd::docx::ChartLegend) \
  X(::qmd::docx::Chart)
// Declares the codecs from the same list that chart_json.cpp expands with the defining macro, so a
// record added to the list is declared and defined together. A new record described above needs
// its line there as well. The label records have a list of their own, defined in that same source.
QMD_CHART_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
