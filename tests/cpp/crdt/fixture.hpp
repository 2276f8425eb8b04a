// A document with one text under the root "stories", and a short spelling of chunks
// for expectations: "ab" for a run of characters, [map] for an embed, each followed
// by its attributes as {key=value,...} when it has any.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crdt/doc.hpp"

namespace qmd::crdt {

inline constexpr uint64_t kClient = 0xFFE0000000000001ull;

// Expects a write to succeed.
template <class R>
void must(const R& r) {
  EXPECT_TRUE(r.ok()) << r.error().message;
}

// The failure of a write as a status, for tables of failing writes.
template <class R>
Status<CrdtError> status_of(R r) {
  if (r.ok()) return Ok{};
  return r.take_error();
}

inline std::string spelled(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::boolean: return v.as_bool() ? "true" : "false";
    case Value::Kind::string: return std::string(v.as_string());
    case Value::Kind::integer: return std::to_string(v.as_integer());
    case Value::Kind::number: return std::to_string(v.as_number());
    default: return "?";
  }
}

inline std::string spelled(const std::vector<Chunk>& chunks) {
  std::string out;
  for (const Chunk& c : chunks) {
    if (!out.empty()) out += ' ';
    out += c.embed ? "[map]" : "\"" + c.text + "\"";
    if (c.attributes->empty()) continue;
    out += '{';
    for (const auto& [k, v] : *c.attributes) out += (out.back() == '{' ? "" : ",") + k + "=" + spelled(v);
    out += '}';
  }
  return out;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto txn = doc.write("setup");
    text = *stories.insert_text(*txn, "body");
  }
  WriteTxn write() { return std::move(doc.write("test")).value(); }
  std::string read_chunks() { return spelled(text.chunks(doc.read())); }

  Doc doc{"guid", kClient};
  Map stories = doc.root_map("stories");
  Text text;
};

}  // namespace qmd::crdt
