// The content-control query reader: any text is read or refused without a crash, and a query that
// reads writes back to a text that reads as the same query.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "control_listing/control_listing.hpp"
#include "control_listing/control_records_json.hpp"
#include "registry.hpp"

namespace qmd::fuzz::control_query_fuzz {
int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto query = qmd::listing::read_content_control_query(text);
  if (!query.ok()) return 0;
  auto again = qmd::listing::read_content_control_query(qmd::json::to_json_text(query.value()));
  if (!again.ok() || !(again.value() == query.value())) __builtin_trap();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::control_query_fuzz
