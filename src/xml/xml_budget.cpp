/*
 * Adds to a read's running counters, comparing the sum with its limit first.
 */
#include "xml/xml_budget.hpp"

#include "base/checked.hpp"

namespace qmd::xml {

XmlStatus XmlBudget::charge_xml(uint64_t& counter, uint64_t amount, uint64_t limit,
                                std::string_view limit_name, std::string_view part) {
  auto total = checked_add(counter, amount);
  // With limit 256, 255 plus 1 passes and 255 plus 2 fails.
  if (!total || *total > limit) return make_err(xml_limit_error(limit_name, part));
  counter = *total;
  return Ok{};
}

}  // namespace qmd::xml
