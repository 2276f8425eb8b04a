// Inputs of the painters read from small JSON texts as the builder's encoder hands them over, and
// the primitives they append written back as display-list JSON. The helpers are compiled once, in
// paint_fixtures.cpp, with the codecs they read and write through: each of the suite's units that
// included them had parsed the families' descriptions and instantiated the same readers again.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "build_input/page_furniture.hpp"
#include "build_input/page_records.hpp"
#include "build_input/paragraph_parts.hpp"
#include "build_input/paragraph_block.hpp"
#include "build_input/run_records.hpp"
#include "build_input/table_records.hpp"
#include "build_input/typeset_lines.hpp"
#include "display_builder/body_paragraphs.hpp"
#include "display_builder/paragraph_painting.hpp"
#include "display_builder/text_run_painting.hpp"
#include "display_list/primitive.hpp"
#include "display_list/rounded_number.hpp"
#include "json/value.hpp"

namespace qmd::display_builder::testing {

// T read from a small JSON text, its integral numbers normalised as the encoder's are; a text that
// does not read fails the test and gives T{}. Instantiated in paint_fixtures.cpp for the inputs the
// suite reads (a new one is added to the list there).
template <class T>
T read_input(std::string_view text);

// A run's properties from the members of a text run as JSON, "{}" for none.
build_input::RunPropertiesIn run_properties(const std::string& properties);

// `item` painted at x 10 on baseline 100, 40 px wide unless it says otherwise, in the line from 80
// to 110.
std::vector<display::Primitive> painted_in_line(TextRunItem item);

std::vector<std::string> written(const std::vector<display::Primitive>& primitives, size_t from = 0);

std::string joined(const std::vector<std::string>& texts);

// Chosen keys of a primitive as "key=value" (a missing key as "key=-"), in the order asked; the
// objects inside show their keys sorted.
std::string pick(const display::Primitive& p, std::initializer_list<std::string_view> keys);

std::vector<std::string> pick_all(const std::vector<display::Primitive>& primitives,
                                  std::initializer_list<std::string_view> keys);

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

  Painted run() const;
};

// One line from run `head_run` at `head` to run `tail_run` at `tail`, 50 px wide, ascent 12, 16
// high, with extra keys.
std::string line(int head_run, int head, int tail_run, int tail, const std::string& extra = "");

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
void paragraph_as_rect(std::vector<display::Primitive>& primitives, const build_input::ParagraphFragmentIn& fragment,
                       const build_input::ParagraphBlockIn&, const build_input::ParagraphExtentIn&,
                       const PagePaintContext&, const build_input::ParaBordersIn*, double, double,
                       const build_input::ParaBordersIn*, bool);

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
