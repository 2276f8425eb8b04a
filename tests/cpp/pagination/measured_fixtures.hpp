// Measured blocks written as layout input text, for the tests of the steps that read them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_input/layout_envelope_io.hpp"

namespace qmd::pagination::fixtures {

inline std::string entry(const std::string& block, const std::string& measure) {
  return R"({"block":)" + block + R"(,"measure":)" + measure + "}";
}

// `count` lines of `height`, the measure's total their sum; `attrs` is an object's text or empty.
inline std::string paragraph(size_t count, double height, const std::string& attrs = "",
                             const std::string& runs = R"([{"kind":"text","text":"a"}])") {
  std::string lines;
  for (size_t i = 0; i < count; ++i) {
    lines += (i ? "," : "") + std::string(R"({"headRun":0,"headChar":0,"tailRun":0,"tailChar":1,"width":1,)") +
             R"("ascent":1,"descent":1,"lineHeight":)" + std::to_string(height) + "}";
  }
  return entry(R"({"kind":"paragraph","id":1,"runs":)" + runs + (attrs.empty() ? "" : R"(,"attrs":)" + attrs) + "}",
               R"({"kind":"paragraph","lines":[)" + lines + R"(],"totalHeight":)" +
                   std::to_string(double(count) * height) + "}");
}

inline std::string image(double height) {
  const std::string h = std::to_string(height);
  return entry(R"({"kind":"image","id":1,"src":"a","width":10,"height":)" + h + "}",
               R"({"kind":"image","width":10,"height":)" + h + "}");
}

// `fields` are the break's own keys after its kind and id, each with a leading comma.
inline std::string section_break(const std::string& fields = "") {
  return entry(R"({"kind":"sectionBreak","id":1)" + fields + "}", R"({"kind":"sectionBreak"})");
}

inline std::string page_break() { return entry(R"({"kind":"pageBreak","id":1})", R"({"kind":"pageBreak"})"); }
inline std::string column_break() { return entry(R"({"kind":"columnBreak","id":1})", R"({"kind":"columnBreak"})"); }

inline std::string repeat(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += (i ? "," : "") + text;
  return out;
}

// Entries joined with commas, read with `options` (an object's text or empty).
inline layout::Input read_input(const std::vector<std::string>& entries, const std::string& options = "") {
  std::string measured;
  for (const std::string& e : entries) measured += (measured.empty() ? "" : ",") + e;
  auto input = layout::read_layout_input(R"({"measured":[)" + measured + "]" +
                                         (options.empty() ? "" : R"(,"options":)" + options) + "}");
  EXPECT_TRUE(input.ok()) << (input.ok() ? "" : input.error().to_string());
  return input.ok() ? std::move(input).value() : layout::Input{};
}

}  // namespace qmd::pagination::fixtures
