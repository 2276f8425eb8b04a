// The metadata's codec, lowered once here, and its readers and writer over a primitive's object.

#include "display_list/primitive_metadata_json.hpp"

#include <utility>

// Turns a primitive's metadata from JSON entries into a full bundle, from a bundle into the
// compact shared form, and from either back into JSON. Reading fills a PrimitiveMetadata;
// converting that to HeldMetadata moves the leading keys aside and looks at what is left to choose
// the form. Writing goes straight from the form held, while painters get a full bundle again
// through WholeMetadata and value().
QMD_PRIMITIVE_METADATA_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::display {

QMD_SPECIAL_MEMBERS_DEFINED(PrimitiveMetadata)
QMD_COMPARISON_DEFINED(PrimitiveMetadata)
QMD_SPECIAL_MEMBERS_DEFINED(LeadingMetadata)
QMD_COMPARISON_DEFINED(LeadingMetadata)

bool PrimitiveMetadata::empty() const {
  // Built once and compared member by member, so a commentIds that is present but holds no ids
  // still makes the bundle non-empty.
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

bool write_primitive_metadata(const HeldMetadata& metadata, json::OpenObject<json::ByteSink>& object) {
  if (const LeadingMetadata* leading = metadata.leading()) {
    // No bundle is rebuilt for this: the short form's keys are the first keys of the whole record,
    // in the same order, so both forms write alike.
    return json::codec_write_members(json::codec_of<LeadingMetadata>(), object, leading);
  }
  if (const PrimitiveMetadata* whole = metadata.whole()) return write_primitive_metadata(*whole, object);
  // Holding no metadata writes no key and counts as success.
  return true;
}

namespace {

// Moves the leading keys between the bundle and its short form, each way.
template <class From, class To>
void move_leading_keys(From& from, To& to) {
  to.docStart = from.docStart;
  to.docEnd = from.docEnd;
  to.fragmentDocStart = from.fragmentDocStart;
  to.fragmentDocEnd = from.fragmentDocEnd;
  to.fromLine = from.fromLine;
  to.toLine = from.toLine;
  to.lineIndex = from.lineIndex;
  to.blockId = from.blockId;
  to.blockKey = std::move(from.blockKey);
  to.paraId = std::move(from.paraId);
  to.cell = std::move(from.cell);
  to.commentIds = std::move(from.commentIds);
  to.field = std::move(from.field);
  to.noteRef = std::move(from.noteRef);
  to.revision = std::move(from.revision);
  // The numbers above were copied, which leaves the source set; without these resets the
  // constructor's second empty() test would still see docStart and never choose the short form.
  from.docStart.reset();
  from.docEnd.reset();
  from.fragmentDocStart.reset();
  from.fragmentDocEnd.reset();
  from.fromLine.reset();
  from.toLine.reset();
  from.lineIndex.reset();
  from.blockId.reset();
}

}  // namespace

HeldMetadata::HeldMetadata(PrimitiveMetadata metadata) {
  if (metadata.empty()) return;
  LeadingMetadata leading;
  move_leading_keys(metadata, leading);
  // With the leading keys moved out, anything left forces the whole form. A bundle with docStart 5
  // alone ends here; one with docStart 5 and an href gets its docStart moved back and is held
  // whole.
  if (metadata.empty()) {
    held_ = reinterpret_cast<uintptr_t>(new Shared<LeadingMetadata>(std::move(leading)));
    return;
  }
  move_leading_keys(leading, metadata);
  held_ = reinterpret_cast<uintptr_t>(new Shared<PrimitiveMetadata>(std::move(metadata))) | kWhole;
}

WholeMetadata::WholeMetadata(const HeldMetadata& held) {
  if (held.whole()) {
    bundle_ = held.whole();
  } else if (held.leading()) {
    // The pointer leads into this object's own made_, which is why the class cannot be copied.
    bundle_ = &made_.emplace(held.value());
  }
}

PrimitiveMetadata HeldMetadata::value() const {
  if (whole()) return *whole();
  PrimitiveMetadata out;
  if (leading()) {
    // The held form may be shared by other holders, so the keys are moved out of a copy, never out
    // of the form itself.
    LeadingMetadata copy = *leading();
    move_leading_keys(copy, out);
  }
  return out;
}

}  // namespace qmd::display
