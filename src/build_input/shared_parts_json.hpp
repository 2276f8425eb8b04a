// The runs of fields of the parts in build_input/shared_parts.hpp, for the descriptions of the
// records that hold them (spliced by json::record_of). Every member may be left off the end of an
// array form. A picture's rotation bounds are described with the run records, whose family lowers
// them.
#pragma once

#include <tuple>

#include "build_input/shared_parts.hpp"
#include "json/part_field.hpp"

namespace qmd::build_input {

template <class R>
constexpr auto picture_look_fields(PictureLookIn R::*look) {
  return std::tuple(json::part_field(look, &PictureLookIn::opacity, "opacity").may_be_left_off(),
                    json::part_field(look, &PictureLookIn::rotation_deg, "rotationDeg").may_be_left_off(),
                    json::part_field(look, &PictureLookIn::flip_h, "flipH").may_be_left_off(),
                    json::part_field(look, &PictureLookIn::flip_v, "flipV").may_be_left_off(),
                    json::part_field(look, &PictureLookIn::rotation_bounds, "rotationBounds").may_be_left_off());
}

template <class R>
constexpr auto doc_range_fields(DocRangeIn R::*range) {
  return std::tuple(json::part_field(range, &DocRangeIn::doc_start, "docStart").may_be_left_off(),
                    json::part_field(range, &DocRangeIn::doc_end, "docEnd").may_be_left_off(),
                    json::part_field(range, &DocRangeIn::pm_start, "pmStart").may_be_left_off(),
                    json::part_field(range, &DocRangeIn::pm_end, "pmEnd").may_be_left_off());
}

}  // namespace qmd::build_input
