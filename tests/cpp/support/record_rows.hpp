// Reader tables of records, in two forms: a row read by every reader alike (the text, buffered
// content and, when it reads, a JSON value), or a case read by one reader.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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
  const std::string as_text = read_outcome<T>(text, ReadFrom::text, SortedForm::shown);
  const std::string as_content = read_outcome<T>(text, ReadFrom::content, SortedForm::shown);
  if (as_content != as_text) return "content reads otherwise: " + as_content;
  if (!as_text.starts_with("ok ")) return as_text;
  if (read_outcome<T>(text, ReadFrom::value, SortedForm::shown) != as_text) return "value reads otherwise";
  return as_text.substr(3);
}

template <class T>
void expect_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) EXPECT_EQ(row_outcome<T>(row.input), row.outcome) << row.input;
}

// A case of a one-reader table: "ok " and the compact text of what was read, or the refusal;
// for a read, also the value form's sorted text ("=" when that is the compact text itself).
struct Case {
  const char* input;
  const char* outcome;
  const char* sorted = "=";
  ReadFrom from = ReadFrom::value;
};

template <class T>
void expect_reads(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::string_view outcome = c.outcome;
    std::string expected(outcome);
    if (outcome.starts_with("ok ") && std::string_view(c.sorted) != "=" && outcome.substr(3) != c.sorted) {
      expected += " | " + std::string(c.sorted);
    }
    EXPECT_EQ(read_outcome<T>(c.input, c.from, SortedForm::shown), expected) << c.input;
  }
}

}  // namespace qmd::testing
