/*
 * Hands package limit errors and counter charges to the XML layer's helpers and gives the outcome
 * back in the package's error types.
 */
#include "opc/parse_budget.hpp"

namespace qmd::opc {

using namespace qmd::xml;

PackageError limit_error(std::string_view limit, std::string_view part) {
  return xml_limit_error(limit, part);
}

BudgetStatus ParseBudget::charge(uint64_t& counter, uint64_t amount, uint64_t limit,
                                 std::string_view limit_name, std::string_view part) {
  return charge_xml(counter, amount, limit, limit_name, part);
}

}  // namespace qmd::opc
