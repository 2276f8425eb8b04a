// Reader tables for the chart records: each row reads its input through one path (a JSON value,
// text or buffered content) and states the outcome.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/content.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "json/value_writer.hpp"

namespace qmd::docx::chart_reads {

enum class From { value, text, content };

// A row of a reader table: the input read through one path, then "ok " and the compact text
// of what was read, or the refusal's message; for a read, also the text of its value form,
// keys sorted by bytes ("=" when that is the compact text itself).
struct Case {
  const char* input;
  const char* outcome;
  const char* sorted = "=";
  From from = From::value;
};

template <class T>
Result<T, json::ReadError> read_through(From from, std::string_view text) {
  switch (from) {
    case From::text: return json::read_json_text<T>(text);
    case From::content: {
      auto c = json::parse_content(text);
      if (!c.ok()) return make_err(c.error());
      return json::read_json_content<T>(*c);
    }
    case From::value: break;
  }
  auto v = json::parse_value(text);
  if (!v.ok()) return make_err(v.error());
  return json::read_json_value<T>(*v);
}

template <class T>
void expect_reads(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    auto r = read_through<T>(c.from, c.input);
    if (!r.ok()) {
      EXPECT_EQ(r.error().message, c.outcome) << c.input;
      continue;
    }
    const std::string compact = json::to_json_text(*r);
    EXPECT_EQ("ok " + compact, c.outcome) << c.input;
    const std::string sorted = std::string(c.sorted) == "=" ? compact : std::string(c.sorted);
    EXPECT_EQ(json::value_to_text(json::to_json_value(*r)), sorted) << c.input;
  }
}

}  // namespace qmd::docx::chart_reads
