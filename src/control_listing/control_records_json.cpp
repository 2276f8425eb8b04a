// The listing's codecs, lowered once; the query reader and matcher; the listing's writer.
#include "control_listing/control_records_json.hpp"

#include "control_listing/control_listing.hpp"

QMD_CONTROL_LISTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::listing {

bool query_matches(const ContentControlQuery& query, const ControlSnapshot& control) {
  auto equal = [](const std::optional<std::string>& field, const std::string& wanted) {
    return field && *field == wanted;
  };
  return std::visit(
      [&](const auto& q) {
        using Q = std::decay_t<decltype(q)>;
        if constexpr (std::is_same_v<Q, IdQuery>) return control.control_id == q.control_id;
        if constexpr (std::is_same_v<Q, TagQuery>) return equal(control.tag, q.tag);
        if constexpr (std::is_same_v<Q, OoxmlIdQuery>) return equal(control.ooxml_id, q.ooxml_id);
        if constexpr (std::is_same_v<Q, AliasQuery>) return equal(control.alias, q.alias);
      },
      static_cast<const ContentControlQuery::variant&>(query));
}

Result<ContentControlQuery, std::string> read_content_control_query(std::string_view text) {
  // In one pass, as the structured content is read, so that a refusal names where it stopped.
  auto read = json::read_json_text_in_one_pass<ContentControlQuery>(text);
  if (!read.ok()) return make_err(json::placed_message(std::move(read).error(), text));
  return std::move(read).value();
}

bool listing_fits(const ContentControlListing& listing, uint64_t max_bytes) {
  json::ByteBudget budget{0, max_bytes};
  return json::write_json_budgeted(listing, budget);
}

std::string write_listing(const ContentControlListing& listing) { return json::to_json_text(listing); }

}  // namespace qmd::listing
