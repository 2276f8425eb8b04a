// The structured content's codecs, lowered once, and the reading rules the record framework
// does not carry itself: enumeration names and the schema version.
#include "structured/content_json.hpp"

#include <fmt/format.h>

namespace qmd::structured::detail {

size_t find_name(std::string_view name, const std::string_view* names, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (names[i] == name) return i;
  }
  return count;
}

// A name as a string, or an object whose one key is the name holding null or an empty object.
json::ReadStatus read_enum_index(const json::Content& c, json::ReadContext& ctx, const std::string_view* names,
                                 size_t count, size_t& index) {
  using json::Content;
  if (c.incomplete) return json::detail::interrupted(ctx);
  if (c.kind == Content::Kind::string) {
    index = find_name(c.text, names, count);
    if (index == count) return json::detail::fail_at(ctx, json::messages::unknown_variant(c.text, names, count), c.end);
    return Ok{};
  }
  if (c.kind == Content::Kind::object) {
    if (c.members.size() != 1) {
      return json::detail::value_error(ctx, c, "map with a single key");
    }
    const json::ContentMember& m = c.members[0];
    index = find_name(m.key, names, count);
    if (index == count) return json::detail::fail_at(ctx, json::messages::unknown_variant(m.key, names, count), m.key_end);
    const bool unit = m.value.is_null() || (m.value.kind == Content::Kind::object && m.value.members.empty());
    if (!unit) return json::detail::type_error(ctx, m.value, "unit");
    return Ok{};
  }
  return json::detail::type_error(ctx, c, "string or map");
}

json::ReadStatus read_schema_version(const json::Content& c, json::ReadContext& ctx, SchemaVersion& out) {
  uint8_t version = 0;
  QMD_TRY(json::Codec<uint8_t>::read(c, ctx, version));
  if (version != 1) {
    return json::detail::fail_at(
        ctx, fmt::format("structured content schema version {} is not supported; expected {}", version, 1), c.end);
  }
  out.value = version;
  return Ok{};
}

}  // namespace qmd::structured::detail

QMD_STRUCTURED_INLINE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
