// The codecs of the story content's block level (paragraphs, block controls and tables), lowered
// once here for every user of them. The inline level has its own unit (story_inline_json.cpp), as
// have runs (run_json.cpp) and the items and properties paragraphs hold (story_items_json.cpp):
// one unit for them all took the compiler half a minute.
#include "docx_model/story_content_json.hpp"

QMD_DEFINE_JSON_CODEC(::qmd::docx::Paragraph)
QMD_DEFINE_JSON_CODEC(::qmd::docx::BlockSdt)
QMD_DEFINE_JSON_CODEC(::qmd::docx::TableCell)
QMD_DEFINE_JSON_CODEC(::qmd::docx::TableRow)
QMD_DEFINE_JSON_CODEC(::qmd::docx::Table)

namespace qmd::json {

std::string Codec<docx::BlockContent>::expecting() { return "untagged enum " + std::string(docx::kBlockContentName); }

bool Codec<docx::BlockContent>::write(ByteSink& s, const Block& v) { return detail::write_held(s, v); }

Value Codec<docx::BlockContent>::to_value(const Block& v) { return detail::held_to_value(v); }

ReadStatus Codec<docx::BlockContent>::read(const Content& c, ReadContext& ctx, Block& out) {
  if (c.incomplete) return detail::interrupted(ctx);
  detail::BufferedScope buffered(ctx);
  const std::string* type = detail::string_type_of(c);
  const bool control_first = type && *type == "blockSdt";
  if ((control_first && try_as<docx::BlockSdt>(c, ctx, out)) ||
      try_as<docx::Paragraph>(c, ctx, out) || try_as<docx::Table>(c, ctx, out) ||
      (!control_first && try_as<docx::BlockSdt>(c, ctx, out)) ||
      try_as<docx::RawInlineXml>(c, ctx, out)) {
    return Ok{};
  }
  return detail::fail(messages::no_untagged_variant(docx::kBlockContentName));
}

template <class T>
bool Codec<docx::BlockContent>::try_as(const Content& c, ReadContext& ctx, Block& out) {
  // The same step bound as every untagged union: retries stay linear in the input.
  if (ctx.steps > ctx.step_limit) return false;
  ++ctx.steps;
  T value{};
  if (!Codec<T>::read(c, ctx, value)) return false;
  out = Block(Shared<T>(std::move(value)));
  return true;
}

}  // namespace qmd::json
