// Exact compact texts of model records, written by hand. A round trip writes and reads with the
// same description, so it cannot see a misspelt or misplaced key; a text written by hand can.
// Each row builds a record with (nearly) every member set to a value of its own and holds the
// text that record must write; a table of rows is checked by one loop.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/content.hpp"
#include "json/record.hpp"

namespace qmd::testing {

// What one record type brings to a row: its writer, its value form, its reader and its equality.
// The check itself is one function for all of them: as a template per type (a lambda in a
// std::function per row), a unit of these tables compiled a copy of the whole check, with its
// own result and function types, for every record it names.
struct GoldenWriteOps {
  void (*destroy)(const void*);
  bool (*write)(json::ByteSink&, const void*);
  json::Value (*to_value)(const void*);
};

struct GoldenReadOps {
  // As json::read_json_text reads: a new record, or null with the refusal.
  void* (*read_text)(std::string_view, std::string& refusal);
  bool (*equal)(const void*, const void*);
};

namespace detail {

template <class T>
constexpr GoldenWriteOps kGoldenWriteOps{
    [](const void* value) { delete static_cast<const T*>(value); },
    [](json::ByteSink& sink, const void* value) { return json::Codec<T>::write(sink, *static_cast<const T*>(value)); },
    [](const void* value) { return json::to_json_value(*static_cast<const T*>(value)); },
};

template <class T>
constexpr GoldenReadOps kGoldenReadOps{
    [](std::string_view text, std::string& refusal) -> void* {
      auto read = json::read_json_text<T>(text);
      if (!read.ok()) {
        refusal = read.error().to_string();
        return nullptr;
      }
      return new T(std::move(*read));
    },
    [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); },
};

}  // namespace detail

struct GoldenText {
  std::string_view record;
  std::string text;
  const GoldenWriteOps* write_ops;
  const GoldenReadOps* read_ops;  // null for a record that is only written
  std::shared_ptr<const void> value;
};

namespace detail {

// One owner type for every record: shared_ptr's control block is then one type too.
inline std::shared_ptr<const void> holding(const void* value, const GoldenWriteOps& ops) {
  return std::shared_ptr<const void>(value, ops.destroy);
}

}  // namespace detail

// A record that is written and read back: `text` must also read to an equal record.
template <class T>
GoldenText golden(std::string_view record, T value, std::string text) {
  const GoldenWriteOps& ops = detail::kGoldenWriteOps<T>;
  return {record, std::move(text), &ops, &detail::kGoldenReadOps<T>,
          detail::holding(new T(std::move(value)), ops)};
}

// A record that is only written (it has no reader).
template <class T>
GoldenText golden_written(std::string_view record, T value, std::string text) {
  const GoldenWriteOps& ops = detail::kGoldenWriteOps<T>;
  return {record, std::move(text), &ops, nullptr, detail::holding(new T(std::move(value)), ops)};
}

namespace detail {

// As json::to_json_text writes and json::json_size counts.
inline std::string golden_json_text(const GoldenWriteOps& ops, const void* value) {
  std::string out;
  json::TextSink text{out, json::ExponentSign::negative_only};
  json::ByteSink sink(text);
  ops.write(sink, value);
  return out;
}

inline uint64_t golden_json_size(const GoldenWriteOps& ops, const void* value) {
  json::SizeCounter counter{0, json::ExponentSign::negative_only};
  json::ByteSink sink(counter);
  ops.write(sink, value);
  return counter.count;
}

// The compact text, its size counter and the value form of the row's record against its text,
// then, for a record that is read, what the text reads to: "" when they agree, else what differs.
inline std::string golden_mismatch(const GoldenText& row) {
  const GoldenWriteOps& ops = *row.write_ops;
  const void* value = row.value.get();
  const std::string_view text = row.text;
  const std::string written = golden_json_text(ops, value);
  if (written != text) return "writes " + written;
  const uint64_t size = golden_json_size(ops, value);
  if (size != text.size()) return "size counter says " + std::to_string(size);
  auto parsed = json::parse_value(text);
  if (!parsed.ok()) return "not JSON: " + parsed.error().to_string();
  if (!(*parsed == ops.to_value(value))) return "the value form holds other members";
  if (row.read_ops == nullptr) return "";
  std::string refusal;
  const std::unique_ptr<const void, void (*)(const void*)> read(row.read_ops->read_text(text, refusal), ops.destroy);
  if (!read) return "refused: " + refusal;
  if (!row.read_ops->equal(read.get(), value)) return "reads back as " + golden_json_text(ops, read.get());
  return "";
}

}  // namespace detail

inline void expect_golden_texts(const std::vector<GoldenText>& rows) {
  for (const GoldenText& row : rows) EXPECT_EQ(detail::golden_mismatch(row), "") << row.record << ": " << row.text;
}

}  // namespace qmd::testing
