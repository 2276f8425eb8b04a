// The painters' tests check every primitive they look at through its text: what is drawn must
// read back from the display list's JSON and write the same bytes again.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "display_list/primitive.hpp"
#include "display_list/primitive_json.hpp"
#include "json/record.hpp"

namespace qmd::display_builder::testing {

// The primitive's text, once it has been read back and written again unchanged.
inline std::string written(const display::Primitive& primitive) {
  const std::string text = json::to_json_text(primitive);
  auto read = json::read_json_text<display::Primitive>(text);
  EXPECT_TRUE(read.ok()) << text;
  if (read.ok()) EXPECT_EQ(json::to_json_text(read.value()), text);
  return text;
}

}  // namespace qmd::display_builder::testing
