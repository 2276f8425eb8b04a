// Reads a small XML fixture written in a test into its root element.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "docx_read/part_tree.hpp"
#include "opc/parse_budget.hpp"

namespace qmd::testing {

using namespace qmd::xml;
using namespace qmd::opc;
using namespace qmd::docx;

inline XmlElement read_fixture(std::string_view xml) {
  ParseLimits limits;
  ParseBudget budget(limits);
  auto r = parse_part_tree(xml, "fixture.xml", budget);
  if (!r.ok() || r.value().empty()) {
    ADD_FAILURE() << "fixture does not parse: " << xml;
    return XmlElement("empty");
  }
  return std::move(r.value().front());
}

}  // namespace qmd::testing
