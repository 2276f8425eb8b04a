// The JSON descriptions of the records in build_input/typeset_lines.hpp. No key is required and
// every one may be left off the end of the array form; the three entries keep the keys and order
// of the layout input's advances and slices.
#pragma once

#include "build_input/typeset_lines.hpp"
#include "json/record.hpp"

namespace qmd::build_input {

// A tag matches exactly one of these overloads, as same_as accepts no other record's tag. Being a
// template, the body is compiled only where something asks for this description.
template <std::same_as<json::type_tag<TypesetRunAdvanceIn>> Tag>
constexpr auto describe_json(Tag) {
  using A = json::described_t<Tag>;
  // The order of the fields is their position in the array form, so a key inserted in the middle
  // would shift the meaning of those after it. The array [2, 0, 5] gives run 2 and characters 0 to
  // 5 with no advance, and measured_line_pieces then returns false for a line whose chosen list
  // holds it.
  return json::record<A>("TypesetRunAdvanceIn",
      json::field(&A::run_index, "runIndex").may_be_left_off(),
      json::field(&A::start_char, "startChar").may_be_left_off(),
      json::field(&A::end_char, "endChar").may_be_left_off(),
      json::field(&A::advance, "advance").may_be_left_off(),
      json::field(&A::logical_order, "logicalOrder").may_be_left_off());
}

template <std::same_as<json::type_tag<TypesetClusterAdvanceIn>> Tag>
constexpr auto describe_json(Tag) {
  using A = json::described_t<Tag>;
  // The fifth array position is xOffset here, logicalOrder in a run advance and bidiLevel in a
  // slice, so the three descriptions cannot share one field list. An offset of 12.5 sorts under
  // key 12500; an entry without one sorts under its list index.
  return json::record<A>("TypesetClusterAdvanceIn",
      json::field(&A::run_index, "runIndex").may_be_left_off(),
      json::field(&A::start_char, "startChar").may_be_left_off(),
      json::field(&A::end_char, "endChar").may_be_left_off(),
      json::field(&A::advance, "advance").may_be_left_off(),
      json::field(&A::x_offset, "xOffset").may_be_left_off(),
      json::field(&A::bidi_level, "bidiLevel").may_be_left_off(),
      json::field(&A::logical_order, "logicalOrder").may_be_left_off());
}

template <std::same_as<json::type_tag<TypesetBidiSliceIn>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  // Slices sort by visualOrder, or by list index where it is missing: the values 2, none, 0 become
  // the keys 2, 1, 0 and reverse the list.
  return json::record<S>("TypesetBidiSliceIn",
      json::field(&S::run_index, "runIndex").may_be_left_off(),
      json::field(&S::start_char, "startChar").may_be_left_off(),
      json::field(&S::end_char, "endChar").may_be_left_off(),
      json::field(&S::advance, "advance").may_be_left_off(),
      json::field(&S::bidi_level, "bidiLevel").may_be_left_off(),
      json::field(&S::visual_order, "visualOrder").may_be_left_off(),
      json::field(&S::logical_order, "logicalOrder").may_be_left_off());
}

// The layout input's row also carries `descent` and `segments`, which no painter reads: skipped
// like any key the record does not name.
template <std::same_as<json::type_tag<LineIn>> Tag>
constexpr auto describe_json(Tag) {
  using L = json::described_t<Tag>;
  // Plain members are defaulted and optional ones may be left off, so a missing leftOffset stays
  // distinct from a written 0. Missing lists end up empty; with all three empty,
  // measured_line_pieces returns false.
  return json::record<L>("LineIn",
      json::field(&L::head_run, "headRun").defaulted(),
      json::field(&L::head_char, "headChar").defaulted(),
      json::field(&L::tail_run, "tailRun").defaulted(),
      json::field(&L::tail_char, "tailChar").defaulted(),
      json::field(&L::width, "width").defaulted(),
      json::field(&L::ascent, "ascent").defaulted(),
      json::field(&L::line_height, "lineHeight").defaulted(),
      json::field(&L::synthetic_fallback, "syntheticFallback").defaulted(),
      json::field(&L::left_offset, "leftOffset").may_be_left_off(),
      json::field(&L::right_offset, "rightOffset").may_be_left_off(),
      json::field(&L::float_skip_before, "floatSkipBefore").may_be_left_off(),
      json::field(&L::run_advances, "runAdvances").defaulted(),
      json::field(&L::cluster_advances, "clusterAdvances").defaulted(),
      json::field(&L::bidi_slices, "bidiSlices").defaulted());
}

template <std::same_as<json::type_tag<ParagraphExtentIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ParagraphExtentIn",
      json::field(&R::lines, "lines").defaulted(),
      json::field(&R::total_height, "totalHeight").defaulted());
}

}  // namespace qmd::build_input

// Their codecs are lowered once, in typeset_lines_json.cpp.
#define QMD_BUILD_TYPESET_LINES_JSON_RECORDS(X)                                         \
  X(::qmd::build_input::TypesetRunAdvanceIn) X(::qmd::build_input::TypesetClusterAdvanceIn) \
  X(::qmd::build_input::TypesetBidiSliceIn) X(::qmd::build_input::LineIn)                \
  X(::qmd::build_input::ParagraphExtentIn)
QMD_BUILD_TYPESET_LINES_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
