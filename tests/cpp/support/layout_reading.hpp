// What the layout input's record tests read from and compare: a text parsed into the buffered
// value a block union hands over, and a reader's outcome as text.
#pragma once

#include <string>
#include <string_view>

#include "json/content.hpp"
#include "json/json_error.hpp"

namespace qmd::layout {

inline json::Content buffered(std::string_view text) { return json::parse_content(text).value(); }

// "ok", or the refusal with its position when it has one.
template <class T>
std::string outcome(const Result<T, json::ReadError>& r) {
  return r.ok() ? "ok" : r.error().to_string();
}

}  // namespace qmd::layout
