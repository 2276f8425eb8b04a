// Reader tables of records: each row is an input text and what it reads as (the compact text,
// then the value form's sorted text where its key order differs) or the refusal, checked on the
// text, buffered-content and value roads alike.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "json/value_writer.hpp"
#include "support/json_forms.hpp"

namespace qmd::testing {

struct Row {
  const char* input;
  // The compact text it reads as, then " | " and the value form's sorted text when that differs;
  // or the refusal.
  const char* outcome;
};

// What `text` reads as from JSON text, checked against the reads from buffered content and, when
// it reads, from a JSON value (which cannot hold a key twice).
template <class T>
std::string row_outcome(std::string_view text) {
  auto read = json::read_json_text<T>(text);
  const std::string as_content = read_outcome<T>(text, ReadFrom::content);
  if (!read.ok()) {
    if (as_content != read.error().message) return "content reads otherwise: " + as_content;
    return read.error().message;
  }
  const std::string compact = json::to_json_text(*read);
  if (as_content != "ok " + compact) return "content reads otherwise: " + as_content;
  if (read_outcome<T>(text, ReadFrom::value) != "ok " + compact) return "value reads otherwise";
  const std::string sorted = json::value_to_text(json::to_json_value(*read));
  return sorted == compact ? compact : compact + " | " + sorted;
}

template <class T>
void expect_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) EXPECT_EQ(row_outcome<T>(row.input), row.outcome) << row.input;
}

}  // namespace qmd::testing
