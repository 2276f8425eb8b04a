// The envelope of the builder's input: its nine keys read in one pass, then the header and footer
// value read twice, in full from a copy and as content from the value itself.

#include "build_input/build_input_wire.hpp"

#include "build_input/measured_blocks_json.hpp"
#include "build_input/page_furniture_json.hpp"
#include "build_input/page_records_json.hpp"
#include "json/part_field.hpp"
#include "json/record.hpp"

namespace qmd::build_input {

// The record as it stands in the value: `headersFooters` still raw, at its place among the others.
struct BuildInputEnvelope {
  BuildInputWire wire;
  std::optional<json::Value> headers_footers;
  friend bool operator==(const BuildInputEnvelope&, const BuildInputEnvelope&) = default;
};

// Only `layout` is required; "contractVersion" inside `options` stays there.
inline constexpr auto describe_json(json::type_tag<BuildInputEnvelope>) {
  using E = BuildInputEnvelope;
  using W = BuildInputWire;
  return json::record_of<E>("BuildInputWire", std::tuple(
      json::part_field(&E::wire, &W::contract_version, "contractVersion").may_be_left_off(),
      json::part_field(&E::wire, &W::measured, "measured").defaulted(),
      json::part_field(&E::wire, &W::options, "options").defaulted(),
      json::part_field(&E::wire, &W::layout, "layout")),
      json::field(&E::headers_footers, "headersFooters").may_be_left_off(),
      std::tuple(
      json::part_field(&E::wire, &W::font_chains, "fontChains").defaulted(),
      json::part_field(&E::wire, &W::resolved_comment_ids, "resolvedCommentIds").defaulted(),
      json::part_field(&E::wire, &W::comment_authors, "commentAuthors").defaulted(),
      json::part_field(&E::wire, &W::comment_threads, "commentThreads").defaulted()));
}

Result<BuildInputWire, json::ReadError> read_build_input(json::Value&& value) {
  auto envelope = json::read_json_value<BuildInputEnvelope>(std::move(value));
  if (!envelope.ok()) return Err<json::ReadError>{std::move(envelope).error()};
  BuildInputWire& wire = envelope->wire;
  if (envelope->headers_footers) {
    auto full = read_headers_footers_in(json::Value(*envelope->headers_footers));
    if (!full.ok()) return Err<json::ReadError>{std::move(full).error()};
    auto content = read_headers_footers_content_in(std::move(*envelope->headers_footers));
    if (!content.ok()) return Err<json::ReadError>{std::move(content).error()};
    wire.headers_footers = std::move(*full);
    wire.headers_footers_content = std::move(*content);
  }
  return std::move(wire);
}

}  // namespace qmd::build_input
