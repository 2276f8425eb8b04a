// The codecs of the story content's inline level (fields, hyperlinks, inline controls, inline
// nodes and their tracked changes), lowered once here for every user of them. The header's list
// of the story content's records declares these and the block level's together.
#include "docx_model/story_content_json.hpp"

QMD_DEFINE_JSON_CODEC(::qmd::docx::StructuredFieldContent)
QMD_DEFINE_JSON_CODEC(::qmd::docx::StructuredFieldTree)
QMD_DEFINE_JSON_CODEC(::qmd::docx::SimpleField)
QMD_DEFINE_JSON_CODEC(::qmd::docx::ComplexField)
QMD_DEFINE_JSON_CODEC(::qmd::docx::Hyperlink)
QMD_DEFINE_JSON_CODEC(::qmd::docx::InlineSdt)
QMD_DEFINE_JSON_CODEC(::qmd::docx::InlineNode)
QMD_DEFINE_JSON_CODEC(::qmd::docx::TrackedInline)

namespace qmd::json {

bool Codec<docx::ParagraphContentItem>::write(ByteSink& s, const Item& v) { return detail::write_held(s, v); }

Value Codec<docx::ParagraphContentItem>::to_value(const Item& v) { return detail::held_to_value(v); }

ReadStatus Codec<docx::ParagraphContentItem>::read(const Content& c, ReadContext& ctx, Item& out) {
  const std::string* type = detail::string_type_of(c);
  if (!type) {
    if (c.incomplete) return detail::interrupted(ctx);
    return detail::fail_at(ctx, std::string(docx::kParagraphContentNeedsType), detail::offset_after_look(c));
  }
  size_t index = 0;
  for (const auto& kind : docx::kParagraphItemKinds) {
    if (kind.type == *type) index = kind.index;
  }
  switch (index) {
    case 1: return read_as<docx::TrackedInline>(c, ctx, out);
    case 2: return read_as<docx::RangeStart>(c, ctx, out);
    case 3: return read_as<docx::RangeEnd>(c, ctx, out);
    case 4: return read_as<docx::CommentRange>(c, ctx, out);
    default: return read_as<docx::InlineNode>(c, ctx, out);
  }
}

template <class T>
ReadStatus Codec<docx::ParagraphContentItem>::read_as(const Content& c, ReadContext& ctx, Item& out) {
  T value{};
  QMD_TRY(Codec<T>::read(c, ctx, value));
  out = Item(std::move(value));
  return Ok{};
}

}  // namespace qmd::json
