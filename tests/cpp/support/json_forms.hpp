// Helpers for the JSON forms of model records: read a record from a JSON text through each
// reader, and check that a record survives every writer and reader.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/content.hpp"
#include "json/record.hpp"
#include "json/value_writer.hpp"

namespace qmd::testing {

using namespace qmd::docx;

enum class ReadFrom { value, text, content };

// A record read from a JSON text by one reader; the value and buffered-content readers read what
// the text parses as, or end with the parser's refusal.
template <class T>
Result<T, json::ReadError> read_through(ReadFrom from, std::string_view text) {
  switch (from) {
    case ReadFrom::text: return json::read_json_text<T>(text);
    case ReadFrom::content: {
      auto c = json::parse_content(text);
      if (!c.ok()) return make_err(c.error());
      return json::read_json_content<T>(*c);
    }
    case ReadFrom::value: break;
  }
  auto v = json::parse_value(text);
  if (!v.ok()) return make_err(v.error());
  return json::read_json_value<T>(*v);
}

// Whether an outcome also gives the read record's value form, keys sorted by bytes.
enum class SortedForm { omitted, shown };

// "ok " and the record's compact text, or the reader's message. With the sorted form shown, a
// read is followed by " | " and the value form's text where that differs from the compact text.
template <class T>
std::string read_outcome(std::string_view text, ReadFrom from = ReadFrom::value,
                         SortedForm sorted = SortedForm::omitted) {
  auto read = read_through<T>(from, text);
  if (!read.ok()) return read.error().message;
  const std::string compact = json::to_json_text(*read);
  if (sorted == SortedForm::omitted) return "ok " + compact;
  const std::string value_form = json::value_to_text(json::to_json_value(*read));
  return value_form == compact ? "ok " + compact : "ok " + compact + " | " + value_form;
}

// The compact text, its exact size, and the reads back from the text, the value form and
// buffered content all agree with the record.
template <class T>
void expect_round_trip(const T& record) {
  const std::string text = json::to_json_text(record);
  EXPECT_EQ(json::json_size(record), text.size()) << text;
  const json::Value value = json::to_json_value(record);
  auto parsed = json::parse_value(text);
  ASSERT_TRUE(parsed.ok()) << text;
  EXPECT_EQ(*parsed, value) << text;  // same members, whatever the order

  auto from_text = json::read_json_text<T>(text);
  ASSERT_TRUE(from_text.ok()) << from_text.error().to_string() << " " << text;
  EXPECT_EQ(*from_text, record) << text;
  auto from_value = json::read_json_value<T>(value);
  ASSERT_TRUE(from_value.ok()) << from_value.error().to_string() << " " << text;
  EXPECT_EQ(*from_value, record) << text;
  auto content = json::parse_content(text);
  ASSERT_TRUE(content.ok());
  auto from_content = json::read_json_content<T>(*content);
  ASSERT_TRUE(from_content.ok()) << from_content.error().to_string() << " " << text;
  EXPECT_EQ(*from_content, record) << text;
}

}  // namespace qmd::testing
