// The JSON descriptions of the records in docx_model/chart_labels.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/chart_labels.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Ties ChartLine's members to their JSON keys. The constraint accepts the exact tag type only, so
// this overload cannot be picked for another record. R depends on Tag, so the member pointers are
// looked up only when the template is instantiated; a renamed member fails there, not when the
// template is parsed.
template <std::same_as<json::type_tag<ChartLine>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ChartLine",
      json::field(&R::none, "none"),
      json::field(&R::color, "color").may_be_left_off(),
      json::field(&R::width_emu, "widthEmu").may_be_left_off());
}

template <std::same_as<json::type_tag<ChartMarker>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // All three members are optionals, yet only color is marked may_be_left_off: the mark is set
  // field by field and does not follow from the C++ type.
  return json::record<R>("ChartMarker",
      json::field(&R::symbol, "symbol"),
      json::field(&R::size, "size"),
      json::field(&R::color, "color").may_be_left_off());
}

template <std::same_as<json::type_tag<ChartTextProperties>> Tag>
constexpr auto describe_json(Tag) {
  using T = json::described_t<Tag>;
  return json::record<T>("ChartTextProperties",
      json::field(&T::font, "font").may_be_left_off(),
      json::field(&T::size_pt, "sizePt").may_be_left_off(),
      json::field(&T::bold, "bold").may_be_left_off(),
      json::field(&T::italic, "italic").may_be_left_off(),
      json::field(&T::color, "color").may_be_left_off(),
      json::field(&T::spacing_pt, "spacingPt").may_be_left_off());
}

template <std::same_as<json::type_tag<ChartLabelRun>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Both alternatives are std::string, so their type cannot tell them apart. The entries stand in
  // the order of the variant's indices, 0 for text and 1 for field: ChartLabelRun::field("VALUE")
  // belongs under "field", not "text".
  return json::single_key_union<R>("ChartLabelRun",
      json::variant<std::string>("text"),
      json::variant<std::string>("field"));
}

template <std::same_as<json::type_tag<ChartDataLabels>> Tag>
constexpr auto describe_json(Tag) {
  using L = json::described_t<Tag>;
  // The member is called deleted because delete is a C++ keyword; the JSON key has no such limit.
  // The "points" entry leads to ChartPointLabel, whose "labels" leads back here, so the two
  // descriptions recurse through the data and end where points is absent or empty.
  return json::record<L>("ChartDataLabels",
      json::field(&L::deleted, "delete").may_be_left_off(),
      json::field(&L::show_value, "showValue").may_be_left_off(),
      json::field(&L::show_category_name, "showCategoryName").may_be_left_off(),
      json::field(&L::show_series_name, "showSeriesName").may_be_left_off(),
      json::field(&L::show_percent, "showPercent").may_be_left_off(),
      json::field(&L::show_legend_key, "showLegendKey").may_be_left_off(),
      json::field(&L::show_bubble_size, "showBubbleSize").may_be_left_off(),
      json::field(&L::separator, "separator").may_be_left_off(),
      json::field(&L::position, "position").may_be_left_off(),
      json::field(&L::number_format, "numberFormat").may_be_left_off(),
      json::field(&L::text, "text").may_be_left_off(),
      json::field(&L::points, "points").may_be_left_off());
}

template <std::same_as<json::type_tag<ChartPointLabel>> Tag>
constexpr auto describe_json(Tag) {
  using P = json::described_t<Tag>;
  // Unlike the other three members, labels is a plain ChartDataLabels and not an optional, so its
  // field carries no may_be_left_off mark.
  return json::record<P>("ChartPointLabel",
      json::field(&P::index, "index").may_be_left_off(),
      json::field(&P::text, "text").may_be_left_off(),
      json::field(&P::runs, "runs").may_be_left_off(),
      json::field(&P::labels, "labels"));
}

template <std::same_as<json::type_tag<ChartPoint>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ChartPoint",
      json::field(&R::index, "index"),
      json::field(&R::explosion, "explosion"),
      json::field(&R::color, "color"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in chart_labels_json.cpp.
#define QMD_CHART_LABELS_JSON_RECORDS(X) \
  X(::qmd::docx::ChartLine) \
  X(::qmd::docx::ChartMarker) \
  X(::qmd::docx::ChartTextProperties) \
  X(::qmd::docx::ChartLabelRun) \
  X(::qmd::docx::ChartDataLabels) \
  X(::qmd::docx::ChartPointLabel) \
  X(::qmd::docx::ChartPoint)
// Expanded outside the namespace, hence the fully qualified names in the list. A record added
// above needs its own entry there to get a codec declaration.
QMD_CHART_LABELS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
