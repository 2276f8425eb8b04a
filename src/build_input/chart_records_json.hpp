// The JSON descriptions of the records in build_input/chart_records.hpp. No chart record has a
// required member, so every array form may stop short; the chart block needs its `id`.
#pragma once

#include "build_input/chart_records.hpp"
#include "build_input/paragraph_parts_json.hpp"
#include "build_input/shared_parts_json.hpp"
#include "json/record.hpp"

namespace qmd::build_input {

// Found by overload: each record's description is a function of the same name, told apart by its
// tag. The constraint admits exactly this record's tag, never a type that merely converts to it,
// so two descriptions cannot compete for one call. Being a template, the body is worked out only
// when a codec asks for it.
template <std::same_as<json::type_tag<ChartTextIn>> Tag>
constexpr auto describe_json(Tag) {
  using T = json::described_t<Tag>;
  // The order of the fields is the order of the array form, so moving one changes what an array
  // means. For example, ["Arial", 12, true] gives the font, a size of 12 and bold, and leaves
  // italic, colour and spacing none. A new member belongs at the end.
  return json::record<T>("ChartTextIn",
      json::field(&T::font, "font").may_be_left_off(),
      json::field(&T::size_pt, "sizePt").may_be_left_off(),
      json::field(&T::bold, "bold").may_be_left_off(),
      json::field(&T::italic, "italic").may_be_left_off(),
      json::field(&T::color, "color").may_be_left_off(),
      json::field(&T::spacing_pt, "spacingPt").may_be_left_off());
}

// An absent `none` reads as false, yet an explicit null there is refused, since a defaulted member
// has no empty state to hold it. Colour and width stay none when absent, so {} is a line that is
// not switched off but says nothing of its look.
template <std::same_as<json::type_tag<ChartLineIn>> Tag>
constexpr auto describe_json(Tag) {
  using L = json::described_t<Tag>;
  return json::record<L>("ChartLineIn",
      json::field(&L::none, "none").defaulted(),
      json::field(&L::color, "color").may_be_left_off(),
      json::field(&L::width_emu, "widthEmu").may_be_left_off());
}

// `visible` keeps three states, so a legend that says nothing differs from one that says false;
// `overlay` keeps two, and silence there is the same as false.
template <std::same_as<json::type_tag<ChartLegendIn>> Tag>
constexpr auto describe_json(Tag) {
  using L = json::described_t<Tag>;
  return json::record<L>("ChartLegendIn",
      json::field(&L::position, "position").may_be_left_off(),
      json::field(&L::visible, "visible").may_be_left_off(),
      json::field(&L::overlay, "overlay").defaulted(),
      json::field(&L::text, "text").may_be_left_off());
}

// The model's `labels`, `crossAxisId`, `crosses`, `crossesAt`, `tickLabelPosition` and `line`
// are skipped.
template <std::same_as<json::type_tag<ChartAxisIn>> Tag>
constexpr auto describe_json(Tag) {
  using A = json::described_t<Tag>;
  // A left-off `min` or `max` stays none, which a reader can tell from a written 0. The gridline
  // flags and the gridline styles are read apart: {"majorGridlineLine": {"color": "red"}} gives a
  // style while `major_gridlines` stays false. In the array form `hidden` is the seventeenth
  // value, so a member put in before it would shift the flag and the three records after it.
  return json::record<A>("ChartAxisIn",
      json::field(&A::id, "id").may_be_left_off(),
      json::field(&A::min, "min").may_be_left_off(),
      json::field(&A::max, "max").may_be_left_off(),
      json::field(&A::axis_type, "axisType").may_be_left_off(),
      json::field(&A::logarithmic_base, "logarithmicBase").may_be_left_off(),
      json::field(&A::reversed, "reversed").defaulted(),
      json::field(&A::major_unit, "majorUnit").may_be_left_off(),
      json::field(&A::minor_unit, "minorUnit").may_be_left_off(),
      json::field(&A::major_tick_mark, "majorTickMark").may_be_left_off(),
      json::field(&A::minor_tick_mark, "minorTickMark").may_be_left_off(),
      json::field(&A::major_gridlines, "majorGridlines").defaulted(),
      json::field(&A::minor_gridlines, "minorGridlines").defaulted(),
      json::field(&A::cross_between, "crossBetween").may_be_left_off(),
      json::field(&A::number_format, "numberFormat").may_be_left_off(),
      json::field(&A::position, "position").may_be_left_off(),
      json::field(&A::title, "title").may_be_left_off(),
      json::field(&A::hidden, "hidden").defaulted(),
      json::field(&A::text, "text").may_be_left_off(),
      json::field(&A::major_gridline_line, "majorGridlineLine").may_be_left_off(),
      json::field(&A::minor_gridline_line, "minorGridlineLine").may_be_left_off());
}

// The value axis has the same description as the entries of `axisList`, so a change to the axis
// record reaches both. An empty object gives an axes record without a value axis, while an absent
// `axes` leaves the chart with no axes record at all.
template <std::same_as<json::type_tag<ChartAxesIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ChartAxesIn", json::field(&R::value, "value").may_be_left_off());
}

template <std::same_as<json::type_tag<ChartPointIn>> Tag>
constexpr auto describe_json(Tag) {
  using P = json::described_t<Tag>;
  // Index 0 and no index must stay distinct: {"index": 0, "color": "red"} colours one point,
  // {"color": "red"} the whole series. The index is not compared with the number of values in the
  // series, so code that uses it has to check the range itself.
  return json::record<P>("ChartPointIn",
      json::field(&P::index, "index").may_be_left_off(),
      json::field(&P::value, "value").may_be_left_off(),
      json::field(&P::color, "color").may_be_left_off(),
      json::field(&P::marker, "marker").may_be_left_off(),
      json::field(&P::label, "label").may_be_left_off(),
      json::field(&P::explosion, "explosion").may_be_left_off());
}

// The model's per-point `points` are skipped: a point's label text comes as its `label`.
template <std::same_as<json::type_tag<ChartDataLabelsIn>> Tag>
constexpr auto describe_json(Tag) {
  using D = json::described_t<Tag>;
  // The key `delete` is a C++ keyword, hence the member's different name. Every flag can stay
  // none, so unsaid differs from false. A series and its plot group each hold a labels record, and
  // reading does not merge them: a flag left off in the series stays none even where the group
  // sets it.
  return json::record<D>("ChartDataLabelsIn",
      json::field(&D::delete_labels, "delete").may_be_left_off(),
      json::field(&D::show_value, "showValue").may_be_left_off(),
      json::field(&D::show_category_name, "showCategoryName").may_be_left_off(),
      json::field(&D::show_series_name, "showSeriesName").may_be_left_off(),
      json::field(&D::show_percent, "showPercent").may_be_left_off(),
      json::field(&D::show_legend_key, "showLegendKey").may_be_left_off(),
      json::field(&D::show_bubble_size, "showBubbleSize").may_be_left_off(),
      json::field(&D::separator, "separator").may_be_left_off(),
      json::field(&D::position, "position").may_be_left_off(),
      json::field(&D::number_format, "numberFormat").may_be_left_off(),
      json::field(&D::text, "text").may_be_left_off());
}

// The model's `index`, `order`, formulas, `valueFormat`, `axisIds` and `line` are skipped; its
// order differs (`points` follows `color`), so the model's array form is not this one.
template <std::same_as<json::type_tag<ChartSeriesIn>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  // An absent list and an empty one both end as an empty vector. The lists are not compared in
  // length: two categories beside three values are read without complaint, so code that walks them
  // together must bound itself by each.
  return json::record<S>("ChartSeriesIn",
      json::field(&S::name, "name").may_be_left_off(),
      json::field(&S::categories, "categories").defaulted(),
      json::field(&S::values, "values").defaulted(),
      json::field(&S::color, "color").may_be_left_off(),
      json::field(&S::points, "points").defaulted(),
      json::field(&S::grouping, "grouping").may_be_left_off(),
      json::field(&S::marker, "marker").may_be_left_off(),
      json::field(&S::x_values, "xValues").defaulted(),
      json::field(&S::bubble_sizes, "bubbleSizes").defaulted(),
      json::field(&S::smooth, "smooth").defaulted(),
      json::field(&S::data_labels, "dataLabels").may_be_left_off());
}

// The model's `showDataLabels` is skipped; `series` comes third here, `axisIds` seventeenth.
template <std::same_as<json::type_tag<ChartPlotGroupIn>> Tag>
constexpr auto describe_json(Tag) {
  using G = json::described_t<Tag>;
  // `marker` is a plain flag here, but a value of any kind in a series or a point, so an object
  // under that key is refused in a group and kept in a series. The axis ids are stored as text and
  // not looked up, so one that names no axis is still read.
  return json::record<G>("ChartPlotGroupIn",
      json::field(&G::chart_type, "chartType").may_be_left_off(),
      json::field(&G::grouping, "grouping").may_be_left_off(),
      json::field(&G::series, "series").defaulted(),
      json::field(&G::overlap, "overlap").may_be_left_off(),
      json::field(&G::gap_width, "gapWidth").may_be_left_off(),
      json::field(&G::hole_size, "holeSize").may_be_left_off(),
      json::field(&G::first_slice_angle, "firstSliceAngle").may_be_left_off(),
      json::field(&G::vary_colors, "varyColors").defaulted(),
      json::field(&G::scatter_style, "scatterStyle").may_be_left_off(),
      json::field(&G::radar_style, "radarStyle").may_be_left_off(),
      json::field(&G::bubble_scale, "bubbleScale").may_be_left_off(),
      json::field(&G::size_represents, "sizeRepresents").may_be_left_off(),
      json::field(&G::wireframe, "wireframe").may_be_left_off(),
      json::field(&G::hi_low_lines, "hiLowLines").defaulted(),
      json::field(&G::up_down_bars, "upDownBars").defaulted(),
      json::field(&G::marker, "marker").may_be_left_off(),
      json::field(&G::axis_ids, "axisIds").defaulted(),
      json::field(&G::data_labels, "dataLabels").may_be_left_off());
}

// The model's `type`, `rId`, `path`, `size`, `wrap`, `position`, `relativeHeight` and
// `drawingXml` are skipped; `text` and `titleText` are the builder's own.
template <std::same_as<json::type_tag<ChartIn>> Tag>
constexpr auto describe_json(Tag) {
  using C = json::described_t<Tag>;
  // A missing `chartType` is no error and leaves the text empty. `series` and `plotGroups` are
  // read independently, as are `axes` and `axisList`; neither of a pair is filled from the other,
  // so a chart may arrive with both, one or none.
  return json::record<C>("ChartIn",
      json::field(&C::chart_type, "chartType").defaulted(),
      json::field(&C::title, "title").may_be_left_off(),
      json::field(&C::series, "series").defaulted(),
      json::field(&C::legend, "legend").may_be_left_off(),
      json::field(&C::axes, "axes").may_be_left_off(),
      json::field(&C::description, "description").may_be_left_off(),
      json::field(&C::decorative, "decorative").may_be_left_off(),
      json::field(&C::plot_groups, "plotGroups").defaulted(),
      json::field(&C::axis_list, "axisList").defaulted(),
      json::field(&C::text, "text").may_be_left_off(),
      json::field(&C::title_text, "titleText").may_be_left_off());
}

// The encoder's `position`, `wrapType`, `wrapText`, `relativeHeight` and `behindDoc` are
// skipped: a placed chart's place comes with its fragment.
template <std::same_as<json::type_tag<ChartBlockIn>> Tag>
constexpr auto describe_json(Tag) {
  using B = json::described_t<Tag>;
  // Built with `record_of` because the range adds a group of fields under no key of its own. `id`
  // stands second and is required, so the shortest array form is like [[], 7]; that block gets a
  // default chart and a size of 0 by 0.
  return json::record_of<B>("ChartBlockIn",
      json::field(&B::sdt_groups, "sdtGroups").defaulted(),
      json::field(&B::id, "id"),
      json::field(&B::chart, "chart").defaulted(),
      json::field(&B::width, "width").defaulted(),
      json::field(&B::height, "height").defaulted(),
      doc_range_fields(&B::range));
}

}  // namespace qmd::build_input

// Their codecs are lowered once, in chart_records_json.cpp.
#define QMD_BUILD_CHART_RECORDS_JSON_RECORDS(X)                                                           \
  X(::qmd::build_input::ChartTextIn) X(::qmd::build_input::ChartLineIn) X(::qmd::build_input::ChartLegendIn) \
  X(::qmd::build_input::ChartAxisIn) X(::qmd::build_input::ChartAxesIn) X(::qmd::build_input::ChartPointIn)  \
  X(::qmd::build_input::ChartDataLabelsIn) X(::qmd::build_input::ChartSeriesIn)                            \
  X(::qmd::build_input::ChartPlotGroupIn) X(::qmd::build_input::ChartIn) X(::qmd::build_input::ChartBlockIn)
// The same list drives the declarations here and the definitions in the source file, so a new
// record is added to the list once and the two stay in step. Names in it are fully qualified
// because it is expanded outside the namespace.
QMD_BUILD_CHART_RECORDS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
