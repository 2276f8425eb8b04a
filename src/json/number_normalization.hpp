// Integral doubles become integers before the builder input is read, so that
// integer members accept values that a writer held as doubles.
#pragma once

#include "json/value.hpp"

namespace qmd::json {

// Every double of `v`, at any depth, that is finite, integral and at most 2^63
// in magnitude becomes an integer of the same value: signed when negative,
// unsigned otherwise, saturated at 2^63 - 1; negative zero becomes unsigned 0.
void normalize_integral_numbers(Value& v);

}  // namespace qmd::json
