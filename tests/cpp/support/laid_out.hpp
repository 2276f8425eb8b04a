// A layout input text, paginated: what the display builder's tests start from.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"

namespace qmd::testing {

// The pagination of `text`, or an empty layout after a failed expectation naming the step.
inline pagination::DocumentLayout laid_out(const std::string& text) {
  auto input = layout::read_layout_input(text);
  EXPECT_TRUE(input.ok()) << text << ": " << (input.ok() ? "" : input.error().to_string());
  if (!input.ok()) return {};
  auto result = pagination::layout_document(std::move(input).value());
  EXPECT_TRUE(result.ok()) << text << ": " << (result.ok() ? "" : result.error().message);
  return result.ok() ? std::move(result).value() : pagination::DocumentLayout{};
}

}  // namespace qmd::testing
