// A described record's canonical value. Apart from record.hpp, which every codec includes, since
// few of them are ever made canonical.
#pragma once

#include "base/result.hpp"
#include "json/canonical.hpp"
#include "json/record.hpp"

namespace qmd::json {

// The value form, numbers as doubles.
template <class T>
Result<CanonicalValue, CanonicalError> to_canonical_value(const T& v) {
  return canonical_from_json(Codec<T>::to_value(v));
}

}  // namespace qmd::json
