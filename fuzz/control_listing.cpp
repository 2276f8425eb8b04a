// Content-control listings over fuzzed packages: the open, the seeding, the walk of the built
// stories and the listing with every default. A listing is whole or refused, lists the same bytes
// twice, answers as the stories always seeded, written into a session and read back there do
// (the same text or the same refusal, also where the listing needs no session), and every kept
// control matches a query for its own control id and is counted by hand at the size of its text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "control_listing/control_listing.hpp"
#include "control_listing/control_records_json.hpp"
#include "docx_source/part_index.hpp"
#include "opened_package.hpp"
#include "registry.hpp"

namespace qmd::fuzz::control_listing_fuzz {
namespace {

// The refusal of a listing as one text, to compare the two roads by.
std::string failure_text(const qmd::listing::ListingFailure& failure) {
  if (const auto* refused = std::get_if<qmd::structured::ExportFailure>(&failure))
    return "refused " + std::to_string(static_cast<int>(refused->code)) + " " + refused->message;
  return "failed " + std::get<qmd::listing::SessionFailure>(failure).message;
}

std::optional<std::string> listing_text(std::string_view bytes) {
  auto package = open_fuzz_package(bytes);
  if (!package) return std::nullopt;
  const bool needs_session = qmd::listing::listing_needs_session(package->entries);
  const qmd::source::PackagePartIndex index = qmd::source::package_part_index(std::move(package->entries));
  auto listed = qmd::listing::read_content_controls(package->opened.model, index, {}, nullptr, needs_session);
  auto written = qmd::listing::read_content_controls_through_session(package->opened.model, index, {}, nullptr, true);
  if (listed.ok() != written.ok()) __builtin_trap();
  if (!listed.ok()) {
    if (failure_text(listed.error()) != failure_text(written.error())) __builtin_trap();
  } else if (qmd::listing::write_listing(listed.value()) != qmd::listing::write_listing(written.value())) {
    __builtin_trap();
  }
  if (!listed.ok()) return std::nullopt;
  for (const qmd::listing::ControlSnapshot& c : listed.value().controls) {
    if (!qmd::listing::query_matches(qmd::listing::IdQuery{c.control_id}, c)) __builtin_trap();
    if (c.multi_line.has_value() != (c.control_type == "plainText")) __builtin_trap();
    if (qmd::listing::snapshot_json_size(c) != qmd::json::json_size(c)) __builtin_trap();
  }
  std::string text = qmd::listing::write_listing(listed.value());
  if (text.size() > 8388608) __builtin_trap();
  return text;
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> first = listing_text(bytes);
  if (!first) return 0;
  const std::optional<std::string> second = listing_text(bytes);
  if (!second || *first != *second) __builtin_trap();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::control_listing_fuzz
