/*
 * Checks the seed and clock of a save and builds its starting context, in which the parsed seed
 * becomes the first state of the id allocator.
 */
#include "docx_write/serializer_context.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

constexpr std::string_view kBadClock =
    "serializer clock must be a UTC ISO-8601 millisecond timestamp";
constexpr size_t kClockLength = 24;

}  // namespace

Status<PackageError> check_serializer_clock(std::string_view seed, std::string_view clock) {
  QMD_TRY(parse_determinism_seed(seed));
  // The length test comes first and makes the two index reads valid; digits and the other
  // separators are not looked at.
  if (clock.size() != kClockLength || clock[10] != 'T' || clock[23] != 'Z') {
    return make_err(canonical_encoding(std::string(kBadClock)));
  }
  return Ok{};
}

Result<SerializerContext, PackageError> new_serializer_context(std::string_view seed,
                                                               std::string_view clock) {
  QMD_TRY(check_serializer_clock(seed, clock));
  QMD_TRY_ASSIGN(uint32_t state, parse_determinism_seed(seed));
  SerializerContext context;
  context.clock = std::string(clock);
  context.id_allocator.state = state;
  return context;
}

}  // namespace qmd::docx
