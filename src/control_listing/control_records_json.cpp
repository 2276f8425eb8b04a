// The listing's codecs, lowered once; the query reader and matcher; the listing's writer.
#include "control_listing/control_records_json.hpp"

#include "control_listing/control_listing.hpp"
#include "json/text_writer.hpp"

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

namespace {

// `"key":` opening an object, and `,"key":` after a member.
constexpr uint64_t first_key(std::string_view key) { return key.size() + 3; }
constexpr uint64_t next_key(std::string_view key) { return key.size() + 4; }
// `{"kind":"name"`: a tagged object before its own members, its closing brace left out.
constexpr uint64_t tagged(std::string_view name) { return 1 + first_key("kind") + name.size() + 2; }

uint64_t text_size(std::string_view s) { return json::string_json_size(s); }
uint64_t optional_text_size(const std::optional<std::string>& s) { return s ? text_size(*s) : 4; }
uint64_t bool_size(bool b) { return b ? 4 : 5; }

}  // namespace

uint64_t snapshot_json_size(const ControlSnapshot& c) {
  const std::string_view placement = c.placement == Placement::block ? "\"block\"" : "\"inline\"";
  uint64_t size = 1 + first_key("controlId") + text_size(c.control_id) + next_key("ooxmlId") +
                  optional_text_size(c.ooxml_id) + next_key("controlType") + text_size(c.control_type) +
                  next_key("tag") + optional_text_size(c.tag) + next_key("alias") + optional_text_size(c.alias) +
                  next_key("lock") + optional_text_size(c.lock) + next_key("showingPlaceholder") +
                  bool_size(c.showing_placeholder) + next_key("dataBound") + bool_size(c.data_bound) +
                  next_key("placement") + placement.size() + next_key("anchor");
  // Every listed control but those kept only as source XML is anchored by its control id.
  if (const auto* a = std::get_if<structured::ControlAnchor>(&c.anchor)) {
    size += tagged("control") + next_key("story") + text_size(a->story) + next_key("controlId") +
            text_size(a->control_id) + 1;
  } else {
    size += json::json_size(c.anchor);
  }
  size += next_key("parentControlId") + optional_text_size(c.parent_control_id) + next_key("value");
  if (const auto* t = std::get_if<TextValue>(&c.value)) {
    size += tagged("text") + next_key("text") + text_size(t->text) + 1;
  } else {
    const UnavailableReason reason = std::get<UnavailableValue>(c.value).reason;
    size += tagged("unavailable") + next_key("reason") + json::json_size(reason) + 1;
  }
  size += next_key("multiLine") + (c.multi_line ? bool_size(*c.multi_line) : 4) + next_key("effectiveLock") + 1 +
          first_key("content") + bool_size(c.effective_lock.content) + next_key("control") +
          bool_size(c.effective_lock.control) + next_key("known") + bool_size(c.effective_lock.known) + 1;
  return size + 1;
}

bool listing_fits(const ContentControlListing& listing, uint64_t max_bytes) {
  // The listing without its controls through its description, each control counted by hand.
  const ContentControlListing frame{listing.schema_version, listing.anchor_scope, listing.included_stories, {},
                                    listing.complete, listing.diagnostics};
  uint64_t size = json::json_size(frame);
  for (size_t i = 0; i < listing.controls.size() && size <= max_bytes; ++i)
    size += (i > 0 ? 1 : 0) + snapshot_json_size(listing.controls[i]);
  return size <= max_bytes;
}

std::string write_listing(const ContentControlListing& listing) { return json::to_json_text(listing); }

}  // namespace qmd::listing
