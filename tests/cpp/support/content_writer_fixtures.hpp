// Model records for the content writers' tests, read from their JSON forms so that a fixture reads
// like the record it is, and a serializer context with a known seed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "docx_model/drawing_image_json.hpp"
#include "docx_model/drawing_shape_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_write/serializer_context.hpp"
#include "json/record.hpp"
#include "opc/package_error.hpp"

namespace qmd::testing {

using namespace qmd::docx;

// A seed whose first identifiers are 270369 and 67634689.
inline constexpr std::string_view kSeedOne = "0000000100000000000000000000000000000000000000000000000000000000";
inline constexpr std::string_view kClock = "2024-05-01T12:30:00.000Z";

inline SerializerContext fresh_context() { return new_serializer_context(kSeedOne, kClock).value(); }

template <class T>
T from_json(std::string_view text) {
  auto r = json::read_json_text<T>(text);
  if (!r.ok()) {
    ADD_FAILURE() << "fixture does not read: " << r.error().to_string() << "\n" << text;
    return T{};
  }
  return std::move(r).value();
}

// The written text, or "error: " and the failure's display text.
template <class R>
std::string outcome(const R& written) {
  return written.ok() ? written.value() : "error: " + opc::package_error_display(written.error());
}

}  // namespace qmd::testing
