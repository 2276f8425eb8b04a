// The JSON descriptions of the records in docx_model/text_formatting.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/text_formatting.hpp"
#include "docx_model/boxed_json.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "docx_model/text_effects_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<TextFormatting>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
  return json::record<F>("TextFormatting",
      json::field(&F::bold, "bold"),
      json::field(&F::bold_cs, "boldCs"),
      json::field(&F::italic, "italic"),
      json::field(&F::italic_cs, "italicCs"),
      json::field(&F::underline, "underline"),
      json::field(&F::strike, "strike"),
      json::field(&F::double_strike, "doubleStrike"),
      json::field(&F::vert_align, "vertAlign"),
      json::field(&F::small_caps, "smallCaps"),
      json::field(&F::all_caps, "allCaps"),
      json::field(&F::hidden, "hidden"),
      json::field(&F::color, "color"),
      json::field(&F::highlight, "highlight"),
      json::field(&F::shading, "shading"),
      json::field(&F::font_size, "fontSize"),
      json::field(&F::font_size_cs, "fontSizeCs"),
      json::field(&F::font_family, "fontFamily"),
      json::field(&F::language, "language"),
      json::field(&F::spacing, "spacing"),
      json::field(&F::position, "position"),
      json::field(&F::scale, "scale"),
      json::field(&F::kerning, "kerning"),
      json::field(&F::effect, "effect"),
      json::field(&F::emphasis_mark, "emphasisMark"),
      json::field(&F::emboss, "emboss"),
      json::field(&F::imprint, "imprint"),
      json::field(&F::outline, "outline"),
      json::field(&F::shadow, "shadow"),
      json::field(&F::modern_effects, "modernEffects"),
      json::field(&F::rtl, "rtl"),
      json::field(&F::cs, "cs"),
      json::field(&F::snap_to_grid, "snapToGrid"),
      json::field(&F::style_id, "styleId"));
}

// The position of a member key in declaration order (33 for any other key). Defined beside the
// codec: inline, it compiled the whole description in every unit that included this header.
size_t match_text_formatting_key(std::string_view key);

}  // namespace qmd::docx

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_TEXT_FORMATTING_JSON_RECORDS(X) \
  X(::qmd::docx::TextFormatting)
QMD_TEXT_FORMATTING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
