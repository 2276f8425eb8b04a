#include "opc/parse_budget.hpp"

#include "base/checked.hpp"

namespace qmd::opc {

using namespace qmd::xml;

PackageError limit_error(std::string_view limit, std::string_view part) {
  return PackageError{ResourceLimitError{std::string(part), std::string(limit)}};
}

BudgetStatus ParseBudget::charge(uint64_t& counter, uint64_t amount, uint64_t limit,
                                 std::string_view limit_name, std::string_view part) {
  auto total = checked_add(counter, amount);
  if (!total || *total > limit) return make_err(limit_error(limit_name, part));
  counter = *total;
  return Ok{};
}

}  // namespace qmd::opc
