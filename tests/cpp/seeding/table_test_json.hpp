// JSON written in the table seeding tests, read and compared as compact sorted text.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "json/content.hpp"
#include "json/value_writer.hpp"

namespace qmd::seeding {

inline json::Value parsed(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? *v : json::Value();
}

inline std::string text_of(const std::optional<json::Value>& v) { return v ? json::value_to_text(*v) : "absent"; }
inline std::string text_of(const json::Object& o) { return json::value_to_text(json::Value(o)); }

}  // namespace qmd::seeding
