// Reads a small XML fixture written in a test into its root element.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string_view>

#include "docx_read/part_tree.hpp"
#include "opc/parse_budget.hpp"

namespace qmd::testing {

using namespace qmd::xml;
using namespace qmd::opc;
using namespace qmd::docx;

// The root of the fixture's tree. The tree lives as long as the test program, so that a test
// can hold its root like any other element.
inline const XmlElement& read_fixture(std::string_view xml) {
  static std::deque<XmlDocument> kept;
  ParseLimits limits;
  ParseBudget budget(limits);
  auto r = parse_part_tree(xml, "fixture.xml", budget);
  if (!r.ok() || r.value().empty()) {
    ADD_FAILURE() << "fixture does not parse: " << xml;
    kept.push_back(std::move(parse_part_tree("<empty/>", "fixture.xml", budget).value()));
  } else {
    kept.push_back(std::move(r.value()));
  }
  return kept.back().root();
}

}  // namespace qmd::testing
