// Reads a record of the builder's input from a JSON text the way the builder's encoder hands it
// over: parsed to a value, its integral numbers normalised, then read straight from the value
// (`direct`) or from the content a union took apart (`in_union`). Each gives "ok " and the
// written-back text, or "error: " and the refusal.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "json/number_normalization.hpp"
#include "json/record.hpp"

namespace qmd::build_input::testing {

inline json::Value normalised(std::string_view text) {
  auto parsed = json::parse_value(text);
  EXPECT_TRUE(parsed.ok()) << text;
  json::Value v = parsed.ok() ? std::move(*parsed) : json::Value();
  json::normalize_integral_numbers(v);
  return v;
}

template <class T>
std::string shown(const Result<T, json::ReadError>& read) {
  if (!read.ok()) return "error: " + read.error().to_string();
  return "ok " + json::to_json_text(*read);
}

template <class T>
std::string direct(std::string_view text) {
  return shown(json::read_json_value<T>(normalised(text)));
}

template <class T>
std::string in_union(std::string_view text) {
  return shown(json::read_json_content<T>(json::value_to_content(normalised(text))));
}

struct Row {
  std::string input;
  std::string expected;
};

template <class Read>
void expect_rows(Read read, const std::vector<Row>& rows) {
  for (const Row& row : rows) EXPECT_EQ(read(row.input), row.expected) << row.input;
}

}  // namespace qmd::build_input::testing
