// What the shape and text-box painting tests share: primitives checked to read back from their
// own text, the paragraph painter watched in its place, and short makers of fragments and blocks.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "display_builder/body_paragraphs.hpp"
#include "display_builder/painter_depth.hpp"
#include "display_builder/shape_paints.hpp"
#include "display_builder/shape_painting.hpp"
#include "display_list/primitive.hpp"
#include "display_list/primitive_json.hpp"
#include "json/record.hpp"
#include "pagination/anchored_placement.hpp"
#include "paint_fixtures.hpp"
#include "primitive_read_back.hpp"

namespace qmd::display_builder::shape_testing {

using display::DisplayNumber;

using testing::written;

// Turns painted output into text that a test can compare whole. The painted_shape helper paints
// one block with a default page context and returns each primitive's written text in paint order.
// Text bodies are checked another way: while a WatchParagraphs object is in scope,
// record_paragraph stands in for the paragraph painter and appends each call to one list shared by
// the whole process. Constructing the watcher empties that list, so a test that paints several
// times under one watcher must clear it between paints.
inline std::vector<std::string> all_written(const std::vector<display::Primitive>& primitives) {
  std::vector<std::string> out;
  for (const display::Primitive& p : primitives) out.push_back(written(p));
  return out;
}

// An absent value reads none without quotes, so it differs from a JSON null, which reads null, and
// from the string "none", which keeps its quotes.
inline std::string value_text(const std::optional<json::Value>& value) {
  return value ? json::to_json_text(*value) : "none";
}

// One call of the paragraph painter as a text body or text box made it.
struct ParagraphCall {
  // Held as JSON text, so a string id p1 compares as "p1" with its quotes.
  std::string block_id;
  double x, y, width, height;
  uint64_t from_line, to_line;
  std::optional<int64_t> pm_start;
  double origin_x, origin_y;
  bool stamped;
};

inline std::vector<ParagraphCall>& paragraph_calls() {
  static std::vector<ParagraphCall> calls;
  return calls;
}

// Adds no primitives, so a watched body shows up only in the call list. Both neighbours are
// expected to be null.
inline void record_paragraph(std::vector<display::Primitive>&, const build_input::ParagraphFragmentIn& fragment,
                      const build_input::ParagraphBlockIn&, const build_input::ParagraphExtentIn&,
                      const PagePaintContext&, const build_input::ParaBordersIn* previous, double origin_x,
                      double origin_y, const build_input::ParaBordersIn* next, bool stamp_line_range) {
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(next, nullptr);
  const build_input::FragmentBoxIn& b = fragment.box;
  // Filled by position: swapping two double fields in ParagraphCall would still compile and mix up
  // the recorded values.
  paragraph_calls().push_back({json::to_json_text(b.block_id), b.x, b.y, b.width, b.height, fragment.from_line,
                               fragment.to_line, fragment.pm_start, origin_x, origin_y, stamp_line_range});
  // Both flags must be unset; a present false fails too.
  EXPECT_FALSE(fragment.carried_from_prev.has_value() || fragment.carried_to_next.has_value());
}

// Puts the recorder in the paragraph painter's place for one test.
class WatchParagraphs {
 public:
  WatchParagraphs() { paragraph_calls().clear(); }

 private:
  testing::SwappedParagraphPainter swap_{&record_paragraph};
};

inline build_input::ShapeFragmentIn shape_at(double x, double y, double w, double h, json::Value id = json::Value("s")) {
  build_input::ShapeFragmentIn fragment;
  fragment.box = build_input::FragmentBoxIn{std::move(id), x, y, w, h};
  return fragment;
}

inline std::vector<std::string> painted_shape(const build_input::ShapeFragmentIn& fragment,
                                       const build_input::ShapeBlockIn& block) {
  std::vector<display::Primitive> primitives;
  paint_shape(primitives, fragment, block, PagePaintContext{});
  return all_written(primitives);
}

inline build_input::ParagraphBlockIn paragraph(std::string id, int64_t pm_start) {
  build_input::ParagraphBlockIn p;
  p.id = std::move(id);
  p.pm_start = pm_start;
  return p;
}

// The lines are default ones; only their count matters, and it comes back as the call's to_line.
inline build_input::ParagraphExtentIn measure(double total_height, size_t lines = 1) {
  build_input::ParagraphExtentIn m;
  m.total_height = total_height;
  m.lines.resize(lines);
  return m;
}

inline build_input::SdtGroupIn group(std::string id) {
  build_input::SdtGroupIn g;
  g.id = std::move(id);
  g.sdt_type = "richText";
  return g;
}

inline DisplayNumber n(double v) { return DisplayNumber::from_double(v); }

}  // namespace qmd::display_builder::shape_testing
