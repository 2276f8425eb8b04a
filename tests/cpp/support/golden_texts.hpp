// Exact compact texts of model records, written by hand. A round trip writes and reads with the
// same description, so it cannot see a misspelt or misplaced key; a text written by hand can.
// Each row builds a record with (nearly) every member set to a value of its own and holds the
// text that record must write; a table of rows is checked by one loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/content.hpp"
#include "json/record.hpp"

namespace qmd::testing {

struct GoldenText {
  std::string_view record;
  std::string text;
  // The built record against `text`: "" when they agree, else what differs.
  std::function<std::string(std::string_view)> mismatch;
};

namespace detail {

// The compact text, its size counter and the value form of `record` against `text`.
template <class T>
std::string write_mismatch(const T& record, std::string_view text) {
  const std::string written = json::to_json_text(record);
  if (written != text) return "writes " + written;
  if (json::json_size(record) != text.size()) return "size counter says " + std::to_string(json::json_size(record));
  auto parsed = json::parse_value(text);
  if (!parsed.ok()) return "not JSON: " + parsed.error().to_string();
  if (!(*parsed == json::to_json_value(record))) return "the value form holds other members";
  return "";
}

}  // namespace detail

// A record that is written and read back: `text` must also read to an equal record.
template <class T>
GoldenText golden(std::string_view record, T value, std::string text) {
  return {record, std::move(text), [value = std::move(value)](std::string_view t) -> std::string {
            std::string written = detail::write_mismatch(value, t);
            if (!written.empty()) return written;
            auto read = json::read_json_text<T>(t);
            if (!read.ok()) return "refused: " + read.error().to_string();
            if (!(*read == value)) return "reads back as " + json::to_json_text(*read);
            return "";
          }};
}

// A record that is only written (it has no reader).
template <class T>
GoldenText golden_written(std::string_view record, T value, std::string text) {
  return {record, std::move(text),
          [value = std::move(value)](std::string_view t) { return detail::write_mismatch(value, t); }};
}

inline void expect_golden_texts(const std::vector<GoldenText>& rows) {
  for (const GoldenText& row : rows) EXPECT_EQ(row.mismatch(row.text), "") << row.record << ": " << row.text;
}

}  // namespace qmd::testing
