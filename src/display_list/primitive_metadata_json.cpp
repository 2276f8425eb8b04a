// The metadata's codec, lowered once here, and its readers and writer over a primitive's object.

#include "display_list/primitive_metadata_json.hpp"

QMD_PRIMITIVE_METADATA_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::display {

bool PrimitiveMetadata::empty() const {
  static const PrimitiveMetadata none;
  return *this == none;
}

Result<PrimitiveMetadata, json::ReadError> read_primitive_metadata(std::span<const json::ContentMember* const> entries) {
  json::ReadContext ctx;
  ctx.mode = json::ReadMode::buffered;
  ctx.max_depth = json::kMaxModelNestingDepth;
  PrimitiveMetadata out;
  QMD_TRY(json::codec_read_members(json::codec_of<PrimitiveMetadata>(), entries, 0, ctx, &out));
  return out;
}

bool write_primitive_metadata(const PrimitiveMetadata& metadata, json::OpenObject<json::ByteSink>& object) {
  return json::codec_write_members(json::codec_of<PrimitiveMetadata>(), object, &metadata);
}

}  // namespace qmd::display
