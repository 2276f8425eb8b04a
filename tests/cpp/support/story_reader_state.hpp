// What a story reader needs around it in a test: limits the test may raise before reading, the
// budget over them, the story's relationships and the replacement-textId generator's state.
#pragma once

#include <cstdint>
#include <string_view>

#include "opc/parse_budget.hpp"
#include "opc/parse_limits.hpp"
#include "docx_read/block_content_reader.hpp"
#include "opc/relationships.hpp"

namespace qmd::testing {

using namespace qmd::xml;
using namespace qmd::opc;
using namespace qmd::docx;

struct StoryReaderState {
  ParseLimits limits;
  ParseBudget budget{limits};
  RelationshipMap relationships;
  uint32_t text_id_state = 1;

  StoryReadContext context(std::string_view part) {
    StoryReadContext ctx;
    ctx.inline_context = {&budget, part, &relationships, nullptr};
    ctx.text_id_state = &text_id_state;
    return ctx;
  }
};

}  // namespace qmd::testing
