/*
 * Paints a text primitive: checks its fields, resolves its font and transform, then paints either
 * its text or, when the metadata carries usable leader glyphs, repeated copies of those instead.
 * Text is split into runs of one font face, each run is shaped, and a pen carries the position
 * from glyph to glyph and run to run. The glyph budget is charged in two steps: characters before
 * shaping, then any glyphs shaping produced beyond them. Both steps share the budget held by the
 * context, and the first failure ends the painting.
 */
#include "raster/text_painting.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/utf8.hpp"
#include "raster/colors.hpp"
#include "raster/text_errors.hpp"
#include "text/face_choice.hpp"
#include "text/font_family.hpp"

namespace qmd::raster {

namespace {

using namespace text_errors;

// Unicode scalar values, a byte that is not UTF-8 counting as one (the shaper makes each such
// byte a character of its own).
uint64_t count_characters(std::string_view text) {
  uint64_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A decoded length of 0 marks a malformed byte; stepping by 1 keeps the loop moving. The bytes
    // 61 FF C3 A9 count as 3: a letter, a bad byte and a two-byte character.
    const size_t length = c < 0x80 ? 1 : decode_utf8_char(text.substr(i)).length;
    i += length == 0 ? 1 : length;
  }
  return count;
}

// The text painted for `primitive`: its own, or upper-cased under allCaps. A text that holds more
// characters than a page may paint is kept as it is (the budget refuses it), since upper-casing
// never lowers the count.
std::string_view painted_text(const display::TextRunPrimitive& primitive, std::string& upper) {
  // The view returned points into the primitive or into `upper`, so both must outlive it.
  if (!primitive.allCaps || count_characters(primitive.text) > kMaxPaintedGlyphs) return primitive.text;
  upper = text::full_upper_case(primitive.text);
  return upper;
}

// The span borrows the map's storage and is valid as long as that entry is unchanged. A chain that
// is missing and one that is empty get different error texts.
Result<std::span<const text::FontId>, std::string> find_chain(const FontChainMap& chains,
                                                              std::string_view key) {
  const auto chain = chains.find(key);
  if (chain == chains.end()) return make_err(fmt::format(fmt::runtime(kMissingChain), key));
  if (chain->second.empty()) return make_err(fmt::format(fmt::runtime(kEmptyChain), key));
  return std::span<const text::FontId>(chain->second);
}

Result<std::vector<text::ShapedGlyph>, std::string> shape_run(const text::FontStore& store, text::FontId face,
                                                              std::string_view text, float size,
                                                              text::RunDirection direction,
                                                              std::optional<std::string_view> language) {
  auto shaped = text::shape_text(store, face, text, {}, size, direction, language);
  if (!shaped.ok()) return make_err(text::font_store_error_message(shaped.error()));
  return std::move(shaped).value();
}

// What a run costs beyond its characters, which were charged before shaping.
uint64_t excess_glyphs(size_t glyphs, std::string_view text) {
  // The test keeps the unsigned subtraction from wrapping when glyphs merge: 3 characters shaped
  // to 1 glyph cost 0 extra, 2 characters shaped to 3 glyphs cost 1.
  const uint64_t characters = count_characters(text);
  return glyphs > characters ? glyphs - characters : 0;
}

}  // namespace

// Counts characters after any upper-casing, not shaped glyphs, so it matches the first charge
// paint_text_primitive makes for ordinary text.
uint64_t count_text_glyphs(const display::TextRunPrimitive& primitive) {
  std::string upper;
  return count_characters(painted_text(primitive, upper));
}

// Runs hold byte offsets, follow the text's order and cover it without gaps. If a three-byte
// character in "ab?c", standing at the question mark, needs another face, the runs are 0-2, 2-5
// and 5-6. A malformed byte takes the face chosen for U+FFFD. Empty text gives no runs.
std::vector<FaceRun> split_face_runs(const text::FontStore& store, std::span<const text::FontId> chain,
                                     std::string_view text) {
  std::vector<FaceRun> runs;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = decode_utf8_char(text.substr(i));
    const size_t length = c.length == 0 ? 1 : c.length;
    const text::FontId face = text::font_store_face_for_char(store, chain, c.length == 0 ? 0xFFFD : c.code_point).font;
    if (runs.empty() || runs.back().face != face) runs.push_back(FaceRun{i, i, face});
    i += length;
    runs.back().end = i;
  }
  return runs;
}

// Shapes without a language, which is how leader glyphs are shaped.
Result<std::vector<text::ShapedGlyph>, std::string> shape_with_face(const text::FontStore& store, text::FontId face,
                                                                    std::string_view text, float size,
                                                                    text::RunDirection direction) {
  return shape_run(store, face, text, size, direction, std::nullopt);
}

// Expects the characters of request.text to have been charged already; only the excess from
// shaping is charged here.
Status<std::string> paint_shaped_text(const TextPaintContext& context, const ShapedTextRequest& request) {
  QMD_TRY_ASSIGN(const auto chain, find_chain(context.chains, request.chain_key));
  std::vector<FaceRun> runs = split_face_runs(context.fonts, chain, request.text);
  // The pen advances in loop order from x, so right-to-left text has to start with its last run to
  // put the first one at the far end.
  if (request.rtl) std::reverse(runs.begin(), runs.end());
  const auto direction = request.rtl ? text::RunDirection::RightToLeft : text::RunDirection::LeftToRight;
  float pen = request.x;
  for (size_t r = 0; r < runs.size(); ++r) {
    const std::string_view run_text = request.text.substr(runs[r].start, runs[r].end - runs[r].start);
    QMD_TRY_ASSIGN(const auto glyphs,
                   shape_run(context.fonts, runs[r].face, run_text, request.size, direction, request.language));
    // Charged before this run's glyphs are painted; runs before it are already on the surface if
    // this fails.
    QMD_TRY(context.budget.charge_painted_glyphs(excess_glyphs(glyphs.size(), run_text)));
    for (size_t g = 0; g < glyphs.size(); ++g) {
      const text::ShapedGlyph& glyph = glyphs[g];
      // Offsets shift this glyph alone and leave the pen where it is. A positive y_offset gives a
      // smaller y.
      const GlyphPlacement placement{glyph.glyph_id, pen + glyph.x_offset, request.baseline - glyph.y_offset};
      QMD_TRY(paint_glyph(context, runs[r].face, placement, request.color, request.transform, request.size));
      pen += glyph.x_advance;
      const bool last_of_run = g + 1 == glyphs.size();
      // Glyphs that share a cluster, such as a letter and its separate mark, belong together, so
      // spacing waits until the last of them.
      if (!last_of_run && glyphs[g + 1].cluster == glyph.cluster) continue;
      // The cluster is used as a byte index into run_text, not into the whole text. Only the ASCII
      // space widens; a no-break space does not.
      if (glyph.cluster < run_text.size() && run_text[glyph.cluster] == ' ') pen += request.word_spacing;
      // No letter spacing follows the very last glyph. For "a b" with one glyph per character,
      // letter spacing 1 and word spacing 3, the pen gains 1 after the letter a and 3 + 1 after
      // the space, 5 in all.
      if (!(last_of_run && r + 1 == runs.size())) pen += request.letter_spacing;
    }
  }
  return Ok{};
}

// Shapes the leader text once so that every copy can reuse the result. The runs returned are
// already in painting order.
Result<std::vector<LeaderRun>, std::string> shape_leader_text(const TextPaintContext& context, std::string_view glyph,
                                                              std::string_view chain_key, float size,
                                                              text::RunDirection direction, uint64_t count,
                                                              std::optional<text::FontId> face) {
  std::vector<LeaderRun> runs;
  uint64_t excess = 0;
  // A given face is used for the whole text, and the font chain is not consulted.
  if (face) {
    QMD_TRY_ASSIGN(auto glyphs, shape_with_face(context.fonts, *face, glyph, size, direction));
    excess = excess_glyphs(glyphs.size(), glyph);
    runs.push_back(LeaderRun{*face, std::move(glyphs)});
  } else {
    QMD_TRY_ASSIGN(const auto chain, find_chain(context.chains, chain_key));
    for (const FaceRun& run : split_face_runs(context.fonts, chain, glyph)) {
      const std::string_view run_text = glyph.substr(run.start, run.end - run.start);
      QMD_TRY_ASSIGN(auto glyphs, shape_with_face(context.fonts, run.face, run_text, size, direction));
      excess = saturating_add(excess, excess_glyphs(glyphs.size(), run_text));
      runs.push_back(LeaderRun{run.face, std::move(glyphs)});
    }
    // Reversed for the same reason as in paint_shaped_text: each copy is painted with the pen
    // moving in list order.
    if (direction == text::RunDirection::RightToLeft && runs.size() >= 2) std::reverse(runs.begin(), runs.end());
  }
  // The excess of one copy is multiplied by the number of copies and charged before the first is
  // painted: 1 extra glyph in 200 copies costs 200. Saturation keeps a huge count from wrapping to
  // a small charge.
  QMD_TRY(context.budget.charge_painted_glyphs(saturating_mul(excess, count)));
  return runs;
}

// Letter and word spacing do not apply inside a copy. The pen is a local value, so the caller
// decides where the next copy starts.
Status<std::string> paint_leader_copy(const TextPaintContext& context, std::span<const LeaderRun> runs,
                                      const Color& color, const Transform& transform, float pen, float baseline,
                                      float size) {
  for (const LeaderRun& run : runs) {
    for (const text::ShapedGlyph& glyph : run.glyphs) {
      const GlyphPlacement placement{glyph.glyph_id, pen + glyph.x_offset, baseline - glyph.y_offset};
      QMD_TRY(paint_glyph(context, run.face, placement, color, transform, size));
      pen += glyph.x_advance;
    }
  }
  return Ok{};
}

// The caller must have checked that glyph is present and not empty and that count is present and
// not zero; both are dereferenced at once.
Status<std::string> paint_leader_glyphs(const TextPaintContext& context, const display::TextRunPrimitive& primitive,
                                        const display::LeaderGlyphMetadata& leaders, const FontShorthand& shorthand,
                                        const Color& color, const Transform& transform) {
  const std::string_view glyph = *leaders.glyph;
  const uint64_t count = *leaders.count;
  QMD_TRY(context.budget.charge_painted_glyphs(saturating_mul(count_characters(glyph), count)));
  // With no advance, or one that is not positive, nothing is painted and this is not an error, but
  // the charge above has been made.
  if (!leaders.advance) return Ok{};
  QMD_TRY_ASSIGN(const float advance, number_to_f32(*leaders.advance));
  if (!(advance > 0)) return Ok{};
  QMD_TRY_ASSIGN(const float x, leaders.x ? number_to_f32(*leaders.x) : number_to_f32(primitive.x));
  QMD_TRY_ASSIGN(const float baseline,
                 leaders.baselineY ? number_to_f32(*leaders.baselineY) : number_to_f32(primitive.baselineY));
  QMD_TRY_ASSIGN(const float size, optional_number_to_f32(leaders.size, shorthand.size));
  // Written as a negated comparison so that a NaN would be refused too.
  if (!(size > 0)) return make_err(std::string(kLeaderSize));
  // The leader's family is used as the display list gives it, neither trimmed nor unquoted.
  const std::string chain_key = leaders.font ? text::font_chain_key(*leaders.font, shorthand.bold, shorthand.italic)
                                             : shorthand.chain_key;
  // Position, size, font and colour each fall back to the primitive's own when the leader does not
  // give them.
  Color leader_color = color;
  if (leaders.color) {
    QMD_TRY_ASSIGN(leader_color, color_with_opacity(*leaders.color, context.opacity));
  }
  const bool rtl = leaders.rtl.value_or(false);
  const auto direction = rtl ? text::RunDirection::RightToLeft : text::RunDirection::LeftToRight;
  QMD_TRY_ASSIGN(const auto runs, shape_leader_text(context, glyph, chain_key, size, direction, count, leaders.fontId));
  // The budget has bounded count by the glyph's characters, at least one.
  for (uint64_t k = 0; k < count; ++k) {
    // Right-to-left changes the painting order, not the positions: with x = 100, advance 5 and
    // count 3, copies go to 110, 105, 100 instead of 100, 105, 110.
    const uint64_t i = rtl ? count - 1 - k : k;
    // Each position is computed from x rather than added up, so rounding errors do not accumulate.
    // The glyphs' own advances play no part in the distance between copies.
    const float pen = x + static_cast<float>(i) * advance;
    QMD_TRY(paint_leader_copy(context, runs, leader_color, transform, pen, baseline, size));
  }
  return Ok{};
}

Status<std::string> paint_text_primitive(const TextPaintContext& context, const display::TextRunPrimitive& primitive,
                                         const display::PrimitiveMetadata* metadata) {
  // These refusals come before the test for empty text, so an empty run with a shadow still fails.
  if (primitive.textShadow) return make_err(unsupported_field("text", "textShadow"));
  if (primitive.textOutline) return make_err(unsupported_field("text", "textOutline"));
  if (primitive.emphasisMark) return make_err(unsupported_field("text", "emphasisMark"));
  if (primitive.textEffect) return make_err(unsupported_field("text", "textEffect"));
  if (metadata && metadata->modernEffects) return make_err(unsupported_field("text", "modernEffects"));
  // Returning here skips the font lookup and the leader glyphs as well, so leaders need a
  // primitive whose text is not empty.
  if (primitive.text.empty()) return Ok{};
  QMD_TRY_ASSIGN(const FontShorthand* shorthand, context.shorthands.get(primitive.font));
  // Small caps can be asked for by the primitive or by its font shorthand, so this check has to
  // wait for the lookup.
  if (primitive.smallCaps || shorthand->small_caps) return make_err(unsupported_field("text", "smallCaps"));
  QMD_TRY_ASSIGN(const float x, number_to_f32(primitive.x));
  QMD_TRY_ASSIGN(const float baseline, number_to_f32(primitive.baselineY));
  QMD_TRY_ASSIGN(const float width, number_to_f32(primitive.width));
  const TextBox box = text_box(x, baseline, width, shorthand->size);
  QMD_TRY_ASSIGN(const Transform extent, text_extent_transform(box, primitive.rotationDeg, primitive.horizontalScale));
  // The text's own rotation and horizontal scale act first, then the context's transform.
  const Transform transform = context.transform.after(extent);
  QMD_TRY_ASSIGN(const Color color, color_with_opacity(primitive.color, context.opacity));
  if (metadata && metadata->leaderGlyphs) {
    const display::LeaderGlyphMetadata& leaders = *metadata->leaderGlyphs;
    // Usable leaders replace the text. With a count of 0 or no glyph, control falls through and
    // the text itself is painted.
    if (leaders.count.value_or(0) != 0 && leaders.glyph && !leaders.glyph->empty()) {
      return paint_leader_glyphs(context, primitive, leaders, *shorthand, color, transform);
    }
  }
  // Declared here because the view in `text` may point into it until painting ends.
  std::string upper;
  const std::string_view text = painted_text(primitive, upper);
  // Charging before shaping lets the budget refuse an overlong text before the shaper has to
  // process it.
  QMD_TRY(context.budget.charge_painted_glyphs(count_characters(text)));
  QMD_TRY_ASSIGN(const float letter_spacing, optional_number_to_f32(primitive.letterSpacing, 0));
  QMD_TRY_ASSIGN(const float word_spacing, optional_number_to_f32(primitive.wordSpacing, 0));
  std::optional<std::string_view> language;
  if (metadata && metadata->lang) language = *metadata->lang;
  return paint_shaped_text(context, ShapedTextRequest{text, shorthand->chain_key, x, baseline, shorthand->size,
                                                      letter_spacing, word_spacing, primitive.rtl.value_or(false),
                                                      language, color, transform});
}

// The context is taken by value so that the clip mask can be set for this primitive without
// changing the caller's context. The mask is built first, so a clip that fails is reported ahead
// of any refused field.
Status<std::string> paint_text_kind(TextPaintContext context, const display::TextRunPrimitive& primitive,
                                    const display::PrimitiveMetadata* metadata) {
  QMD_TRY_ASSIGN(context.columns, build_text_paint_mask(context, primitive.paintClip));
  return paint_text_primitive(context, primitive, metadata);
}

}  // namespace qmd::raster
