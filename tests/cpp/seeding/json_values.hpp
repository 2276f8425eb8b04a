// JSON values written in the seeding tests as text: seeding reads the model through its JSON
// form, so its inputs and expected outputs are clearest as JSON text.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "json/content.hpp"
#include "json/value_writer.hpp"

namespace qmd::seeding::testing {

inline json::Value parsed(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? *v : json::Value();
}

// nullptr stands for an absent argument.
inline std::optional<json::Value> maybe(const char* text) {
  if (text == nullptr) return std::nullopt;
  return parsed(text);
}

inline const json::Value* ptr(const std::optional<json::Value>& v) { return v ? &*v : nullptr; }

inline std::string text_of(const std::optional<json::Value>& v) {
  return v ? json::value_to_text(*v) : "absent";
}

}  // namespace qmd::seeding::testing
