// The main story read from arbitrary bytes block by block while the part is parsed (as the open
// reads it, plain paragraphs straight from their bytes, their records built on this thread or,
// as a long body's are, on others, and scanned on this thread or ahead on others), and from the
// part's whole tree. All must end alike: the
// same failure, or bodies with the same JSON text, and the same counts left in the budget. The
// first byte chooses the limits, tight ones letting the story's limits and the XML's fire in
// either order, whether source ordinals are recorded, and whether the paragraphs' numbering is
// resolved in a style table and numbering definitions.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/main_story_two_ways.hpp"
#include "registry.hpp"

namespace qmd::fuzz::main_story_fuzz {
using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;
namespace json = qmd::json;


int test_one_input(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ParseLimits limits;
  const uint8_t knob = data[0];
  if (knob & 1) {
    limits.xml_events = 40 + 8 * (knob >> 4);
    limits.paragraphs = 1 + ((knob >> 1) & 7);
    limits.blocks = 2 + ((knob >> 2) & 7);
    limits.xml_depth = 6 + ((knob >> 3) & 15);
    limits.nesting_depth = (knob >> 5) & 3;
    limits.tables = 1 + ((knob >> 6) & 1);
    limits.table_rows = 1 + ((knob >> 3) & 3);
    limits.table_cells = 1 + ((knob >> 1) & 7);
  }
  const bool ordinals = (knob & 6) == 6;
  static const qmd::testing::ListDefinitions kLists;
  const qmd::testing::ListDefinitions* lists = (knob & 0x0C) == 0x08 ? &kLists : nullptr;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string whole = qmd::testing::main_story_from_whole_tree(bytes, limits, ordinals, lists);
  if (whole != qmd::testing::main_story_streamed(bytes, limits, ordinals, lists)) std::abort();
  // Every plain block after the first built on other threads, in batches of two paragraphs, as
  // a long body's are.
  const BuildAsideOptions aside{1, 2};
  if (whole != qmd::testing::main_story_streamed(bytes, limits, ordinals, lists, aside)) std::abort();
  // Scanned ahead by workers in segments of a few tags, tables going out in stretches of a row
  // or two, as a long body's and a long table's are.
  const BlockPrescanOptions prescan = qmd::testing::small_prescan(64, 16);
  if (whole != qmd::testing::main_story_streamed(bytes, limits, ordinals, lists, {}, prescan)) std::abort();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::main_story_fuzz
