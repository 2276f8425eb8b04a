// Inputs of the painters read from small JSON texts as the builder's encoder hands them over, and
// the primitives they append written back as display-list JSON.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "build_input/page_records_json.hpp"
#include "build_input/paragraph_block_json.hpp"
#include "build_input/run_records_json.hpp"
#include "build_input/typeset_lines_json.hpp"
#include "display_builder/body_paragraphs.hpp"
#include "display_builder/paragraph_painting.hpp"
#include "display_builder/text_run_painting.hpp"
#include "display_list/primitive_json.hpp"
#include "display_list/rounded_number.hpp"
#include "json/number_normalization.hpp"
#include "json/record.hpp"
#include "json/value_writer.hpp"

namespace qmd::display_builder::testing {

template <class T>
T read_input(std::string_view text) {
  auto parsed = json::parse_value(text);
  EXPECT_TRUE(parsed.ok()) << text;
  json::Value v = parsed.ok() ? std::move(*parsed) : json::Value();
  json::normalize_integral_numbers(v);
  auto read = json::read_json_value<T>(std::move(v));
  EXPECT_TRUE(read.ok()) << text << ": " << (read.ok() ? "" : read.error().to_string());
  return read.ok() ? std::move(*read) : T{};
}

// A run's properties from the members of a text run as JSON, "{}" for none.
inline build_input::RunPropertiesIn run_properties(const std::string& properties) {
  const std::string text = R"~({"text":"")~" + std::string(properties == "{}" ? "}" : "," + properties.substr(1));
  return read_input<build_input::TextRunIn>(text).properties;
}

// `item` painted at x 10 on baseline 100, 40 px wide unless it says otherwise, in the line from 80
// to 110.
inline std::vector<display::Primitive> painted_in_line(TextRunItem item) {
  item.x = 10;
  item.baseline_y = 100;
  if (item.advance == 0) item.advance = 40;
  item.line_top = 80;
  item.line_bottom = 110;
  std::vector<display::Primitive> out;
  paint_text_run(out, item);
  return out;
}

inline std::vector<std::string> written(const std::vector<display::Primitive>& primitives, size_t from = 0) {
  std::vector<std::string> out;
  for (size_t i = from; i < primitives.size(); ++i) out.push_back(json::to_json_text(primitives[i]));
  return out;
}

inline std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "\n";
  return out;
}

// Chosen keys of a primitive as "key=value" (a missing key as "key=-"), in the order asked; the
// objects inside show their keys sorted.
inline std::string pick(const display::Primitive& p, std::initializer_list<std::string_view> keys) {
  const json::Value v = json::to_json_value(p);
  std::string out;
  for (std::string_view key : keys) {
    const json::Value* found = v.is_object() ? v.as_object().find(key) : nullptr;
    if (!out.empty()) out += ' ';
    out += std::string(key) + "=" + (found ? json::value_to_text(*found) : "-");
  }
  return out;
}

inline std::vector<std::string> pick_all(const std::vector<display::Primitive>& primitives,
                                         std::initializer_list<std::string_view> keys) {
  std::vector<std::string> out;
  for (const display::Primitive& p : primitives) out.push_back(pick(p, keys));
  return out;
}

struct Painted {
  std::vector<display::Primitive> primitives;
  std::vector<std::string> picked(std::initializer_list<std::string_view> keys) const {
    return pick_all(primitives, keys);
  }
};

// One paragraph fragment painted from the JSON texts of its block, its measure's lines and its
// fragment.
struct Paint {
  std::string block;
  std::string lines;  // the measure's lines, as a JSON array
  std::string fragment = R"({"blockId":"p","x":10,"y":20,"width":200,"height":30,"fromLine":0,"toLine":1,"pmStart":0,"pmEnd":20})";
  const build_input::ParaBordersIn* previous = nullptr;
  const build_input::ParaBordersIn* next = nullptr;
  bool stamp_line_range = true;
  PagePaintContext context;

  Painted run() const {
    const auto b = read_input<build_input::ParagraphBlockIn>(block);
    const auto m = read_input<build_input::ParagraphExtentIn>(R"({"lines":)" + lines + R"(,"totalHeight":30})");
    const auto f = read_input<build_input::ParagraphFragmentIn>(fragment);
    Painted out;
    paint_paragraph_fragment(out.primitives, f, b, m, context, previous, f.box.x, f.box.y, next, stamp_line_range);
    return out;
  }
};

// One line from run `head_run` at `head` to run `tail_run` at `tail`, 50 px wide, ascent 12, 16
// high, with extra keys.
inline std::string line(int head_run, int head, int tail_run, int tail, const std::string& extra = "") {
  return R"({"headRun":)" + std::to_string(head_run) + R"(,"headChar":)" + std::to_string(head) + R"(,"tailRun":)" +
         std::to_string(tail_run) + R"(,"tailChar":)" + std::to_string(tail) +
         R"(,"width":50,"ascent":12,"lineHeight":16)" + extra + "}";
}

// AddressSanitizer reserves terabytes of shadow memory: under it the child runs unlimited.
#if defined(__SANITIZE_ADDRESS__)
#define QMD_ADDRESS_SPACE_UNLIMITED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QMD_ADDRESS_SPACE_UNLIMITED
#endif
#endif

// Runs `body` in a child limited to 1 GiB of address space; gives its exit code.
template <class Body>
int in_limited_child(Body&& body) {
  const pid_t child = fork();
  if (child == -1) return -1;
  if (child == 0) {
#ifndef QMD_ADDRESS_SPACE_UNLIMITED
    const rlimit limit{1ull << 30, 1ull << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
    _exit(body());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -2;
  return WEXITSTATUS(status);
}

// A paragraph painter that draws each fragment as one rectangle at the place and size it is given.
inline void paragraph_as_rect(std::vector<display::Primitive>& primitives, const build_input::ParagraphFragmentIn& fragment,
                              const build_input::ParagraphBlockIn&, const build_input::ParagraphExtentIn&,
                              const PagePaintContext&, const build_input::ParaBordersIn*, double, double,
                              const build_input::ParaBordersIn*, bool) {
  display::RectPrimitive rect;
  rect.x = display::rounded_display_number(fragment.box.x);
  rect.y = display::rounded_display_number(fragment.box.y);
  rect.w = display::rounded_display_number(fragment.box.width);
  rect.h = display::rounded_display_number(fragment.box.height);
  primitives.push_back({display::OutOfLine<display::RectPrimitive>(std::move(rect)), {}});
}

// Puts `painter` in the paragraph painter's place for the life of the value, so that a test sees
// where shapes, cells, notes and stories place their paragraphs apart from what paragraphs draw.
class SwappedParagraphPainter {
 public:
  explicit SwappedParagraphPainter(ParagraphPainter painter) : saved_(body_paragraph_painter()) {
    body_paragraph_painter() = painter;
  }
  ~SwappedParagraphPainter() { body_paragraph_painter() = saved_; }
  SwappedParagraphPainter(const SwappedParagraphPainter&) = delete;
  SwappedParagraphPainter& operator=(const SwappedParagraphPainter&) = delete;

 private:
  ParagraphPainter saved_;
};

}  // namespace qmd::display_builder::testing
