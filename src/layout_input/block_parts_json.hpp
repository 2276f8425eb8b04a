// The JSON descriptions of the records in layout_input/block_parts.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "json/record.hpp"
#include "layout_input/block_parts.hpp"

namespace qmd::layout {

// Tried as a number first, then as a text; anything else matches neither.
template <std::same_as<json::type_tag<BlockId>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::untagged<R>("BlockId", json::variant<double>(), json::variant<std::string>());
}

// Every element of the array form is needed, the optional fields' included.
template <std::same_as<json::type_tag<SdtGroup>> Tag>
constexpr auto describe_json(Tag) {
  using G = json::described_t<Tag>;
  return json::record<G>("SdtGroup",
      json::field(&G::id, "id"),
      json::field(&G::sdt_type, "sdtType"),
      json::field(&G::tag, "tag"),
      json::field(&G::alias, "alias"),
      json::field(&G::lock, "lock"),
      json::field(&G::checked, "checked"),
      json::field(&G::bound, "bound"),
      json::field(&G::repeating_item, "repeatingItem"),
      json::field(&G::control_id, "controlId"),
      json::field(&G::pos, "pos"),
      json::field(&G::control_state, "controlState"),
      json::field(&G::properties, "properties"));
}

}  // namespace qmd::layout

// Their codecs are lowered once, in block_parts_json.cpp.
#define QMD_BLOCK_PARTS_JSON_RECORDS(X) \
  X(::qmd::layout::BlockId)             \
  X(::qmd::layout::SdtGroup)
QMD_BLOCK_PARTS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
