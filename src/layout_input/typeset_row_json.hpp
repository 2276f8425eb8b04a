// The JSON descriptions of the records in layout_input/typeset_row.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "json/record.hpp"
#include "layout_input/typeset_row.hpp"

namespace qmd::layout {

template <std::same_as<json::type_tag<TypesetRowSegment>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  // The seven members are plain numbers, so none is marked as defaulted or as one that may be left
  // off. The first four keys match the first four of TypesetRow, but leftOffset is plain here and
  // optional there.
  return json::record<S>("TypesetRowSegment",
      json::field(&S::head_run, "headRun"),
      json::field(&S::head_char, "headChar"),
      json::field(&S::tail_run, "tailRun"),
      json::field(&S::tail_char, "tailChar"),
      json::field(&S::left_offset, "leftOffset"),
      json::field(&S::available_width, "availableWidth"),
      json::field(&S::width, "width"));
}

template <std::same_as<json::type_tag<TypesetRunAdvance>> Tag>
constexpr auto describe_json(Tag) {
  using A = json::described_t<Tag>;
  // The five members are optional and marked defaulted, unlike the trailing lists of TypesetRow,
  // which use may_be_left_off. In array order runIndex is 0, advance 3 and logicalOrder 4.
  return json::record<A>("TypesetRunAdvance",
      json::field(&A::run_index, "runIndex").defaulted(),
      json::field(&A::start_char, "startChar").defaulted(),
      json::field(&A::end_char, "endChar").defaulted(),
      json::field(&A::advance, "advance").defaulted(),
      json::field(&A::logical_order, "logicalOrder").defaulted());
}

template <std::same_as<json::type_tag<TypesetClusterAdvance>> Tag>
constexpr auto describe_json(Tag) {
  using A = json::described_t<Tag>;
  // The first four keys stand where they do in TypesetRunAdvance, but xOffset (4) and bidiLevel
  // (5) push logicalOrder from 4 to 6. An array laid out for one record therefore does not fit the
  // other.
  return json::record<A>("TypesetClusterAdvance",
      json::field(&A::run_index, "runIndex").defaulted(),
      json::field(&A::start_char, "startChar").defaulted(),
      json::field(&A::end_char, "endChar").defaulted(),
      json::field(&A::advance, "advance").defaulted(),
      json::field(&A::x_offset, "xOffset").defaulted(),
      json::field(&A::bidi_level, "bidiLevel").defaulted(),
      json::field(&A::logical_order, "logicalOrder").defaulted());
}

template <std::same_as<json::type_tag<TypesetBidiSlice>> Tag>
constexpr auto describe_json(Tag) {
  using B = json::described_t<Tag>;
  // There is no xOffset here, so bidiLevel is at 4, not 5 as in TypesetClusterAdvance, and
  // visualOrder takes 5. Both records have seven keys, so the length of an array does not tell
  // them apart.
  return json::record<B>("TypesetBidiSlice",
      json::field(&B::run_index, "runIndex").defaulted(),
      json::field(&B::start_char, "startChar").defaulted(),
      json::field(&B::end_char, "endChar").defaulted(),
      json::field(&B::advance, "advance").defaulted(),
      json::field(&B::bidi_level, "bidiLevel").defaulted(),
      json::field(&B::visual_order, "visualOrder").defaulted(),
      json::field(&B::logical_order, "logicalOrder").defaulted());
}

// The array form may end after "segments" and "floatSkipBefore" (13 values); the optional keys
// before them still need their element.
template <std::same_as<json::type_tag<TypesetRow>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // An array of 14 values sets runAdvances and leaves the last two lists none; to give bidiSlices,
  // the sixteenth, both lists before it need their elements. A key added in the middle would shift
  // the elements after it, so array input laid out in the present order would no longer match.
  return json::record<R>("TypesetRow",
      json::field(&R::head_run, "headRun"),
      json::field(&R::head_char, "headChar"),
      json::field(&R::tail_run, "tailRun"),
      json::field(&R::tail_char, "tailChar"),
      json::field(&R::width, "width"),
      json::field(&R::ascent, "ascent"),
      json::field(&R::descent, "descent"),
      json::field(&R::line_height, "lineHeight"),
      json::field(&R::synthetic_fallback, "syntheticFallback"),
      json::field(&R::left_offset, "leftOffset"),
      json::field(&R::right_offset, "rightOffset"),
      json::field(&R::segments, "segments"),
      json::field(&R::float_skip_before, "floatSkipBefore"),
      json::field(&R::run_advances, "runAdvances").may_be_left_off(),
      json::field(&R::cluster_advances, "clusterAdvances").may_be_left_off(),
      json::field(&R::bidi_slices, "bidiSlices").may_be_left_off());
}

}  // namespace qmd::layout

// Their codecs are lowered once, in typeset_row_json.cpp.
#define QMD_TYPESET_ROW_JSON_RECORDS(X)       \
  X(::qmd::layout::TypesetRowSegment)         \
  X(::qmd::layout::TypesetRunAdvance)         \
  X(::qmd::layout::TypesetClusterAdvance)     \
  X(::qmd::layout::TypesetBidiSlice)          \
  X(::qmd::layout::TypesetRow)
QMD_TYPESET_ROW_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
