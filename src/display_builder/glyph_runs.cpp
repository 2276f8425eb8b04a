#include "display_builder/glyph_runs.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "base/utf8.hpp"
#include "display_builder/paint_numbers.hpp"
#include "display_builder/run_paint_attributes.hpp"
#include "display_list/rounded_number.hpp"
#include "text/face_choice.hpp"
#include "text/font_family.hpp"
#include "text/text_shaping.hpp"
#include "text/unicode_properties.hpp"

namespace qmd::display_builder {

namespace {

// The family a run without one is drawn in.
constexpr std::string_view kDefaultFamily = "Calibri";

// What auto spacing sees of a character.
enum class SpaceClass : uint8_t { east_asian, digit, letter, other };

struct CodeRange {
  char32_t first;
  char32_t last;
};

// Hangul, kana, bopomofo, the unified ideographs and their extensions, Yi, compatibility
// ideographs and the full-width forms.
constexpr CodeRange kEastAsian[] = {
    {0x1100, 0x11FF}, {0x3040, 0x312F}, {0x3130, 0x318F}, {0x3190, 0x319F}, {0x31A0, 0x31BF},
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF},
    {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x2FA1F},
};

SpaceClass space_class(char32_t c) {
  if (c < 0x80) {
    if (c >= '0' && c <= '9') return SpaceClass::digit;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return SpaceClass::letter;
    return SpaceClass::other;
  }
  // East Asian first: U+1100 and up are not letters here, whatever their property says.
  for (const CodeRange& r : kEastAsian) {
    if (c >= r.first && c <= r.last) return SpaceClass::east_asian;
  }
  if (c >= 0xAA && c <= 0x1FFF && text::is_alphabetic(c)) return SpaceClass::letter;
  return SpaceClass::other;
}

// Room between East Asian text and a Latin letter or a digit next to it, on the East Asian side
// or before it.
bool spaced_pair(SpaceClass ch, SpaceClass next, bool letters, bool digits) {
  if (ch == SpaceClass::east_asian) {
    return (letters && next == SpaceClass::letter) || (digits && next == SpaceClass::digit);
  }
  if (next == SpaceClass::east_asian) {
    return (letters && ch == SpaceClass::letter) || (digits && ch == SpaceClass::digit);
  }
  return false;
}

// One character at `at`; a byte that does not begin well-formed UTF-8 stands for U+FFFD.
Utf8Char char_at(std::string_view text, size_t at) {
  Utf8Char c = decode_utf8_char(text.substr(at));
  if (c.length == 0) return Utf8Char{0xFFFD, 1};
  return c;
}

uint64_t utf16_units(char32_t c) { return c > 0xFFFF ? 2 : 1; }

// A stretch of characters drawn from one face: bytes and UTF-16 units inside the item's text.
struct FaceSegment {
  size_t byte_start = 0;
  size_t byte_end = 0;
  uint64_t unit_start = 0;
  uint64_t unit_end = 0;  // left uncounted for the logically last, which ends where the item does
  text::FontId face = 0;
};

// The item's stretches in logical order, all but the last in `earlier` (text of one face, the
// usual case, allocates nothing), and the byte offsets (ascending) of the characters that auto
// spacing widens; `spacing` stays empty unless `letters` or `digits` is set.
FaceSegment cut_face_segments(std::string_view item_text, const text::FontStore& store,
                              std::span<const text::FontId> chain, bool letters, bool digits,
                              std::vector<FaceSegment>& earlier, std::vector<size_t>& spacing) {
  // A chain of one face draws every character with it, mapped or not; and ASCII holds no East
  // Asian character for auto spacing to look at. Such text is one stretch whatever it holds.
  const bool one_face = chain.size() == 1;
  const bool spaced = (letters || digits) &&
                      !std::all_of(item_text.begin(), item_text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  FaceSegment current{0, item_text.size(), 0, 0, chain[0]};
  if (one_face && !spaced) return current;
  uint64_t units = 0;
  size_t previous_at = 0;
  SpaceClass previous = SpaceClass::other;
  for (size_t at = 0; at < item_text.size();) {
    const Utf8Char c = char_at(item_text, at);
    const text::FontId face = one_face ? chain[0] : text::font_store_face_for_char(store, chain, c.code_point).font;
    if (at == 0) {
      current.face = face;
    } else if (face != current.face) {
      current.byte_end = at;
      current.unit_end = units;
      earlier.push_back(current);
      current = FaceSegment{at, item_text.size(), units, units, face};
    }
    if (spaced) {
      const SpaceClass now = space_class(c.code_point);
      if (at > 0 && spaced_pair(previous, now, letters, digits)) spacing.push_back(previous_at);
      previous = now;
      previous_at = at;
    }
    units += utf16_units(c.code_point);
    at += c.length;
  }
  current.unit_end = units;
  return current;
}

// A display number's value as the plain float that glyph runs hold.
double plain_number(double v) { return display::rounded_display_value(v); }

// Rounded half away from zero and held within an unsigned 32-bit count; not-a-number is 0.
double whole_count(double v) {
  const double r = std::round(v);
  if (!(r > 0)) return 0;
  return std::min(r, 4294967295.0);
}

// Kerning follows the font's own features once the size in half-points reaches the run's
// threshold; below it, or without one, kerning is switched off for the whole text.
bool kerning_allowed(const build_input::RunPropertiesIn& run, double s) {
  if (!run.kerning_min_pt) return false;
  const double threshold = whole_count(2 * *run.kerning_min_pt);
  return threshold != 0 && whole_count(1.5 * s) >= threshold;
}

// Sums the auto-spacing room of the characters whose offsets lie in [from, to).
double spacing_room(std::span<const size_t> spacing, size_t from, size_t to, float room) {
  double extra = 0;
  for (auto it = std::lower_bound(spacing.begin(), spacing.end(), from); it != spacing.end() && *it < to; ++it) {
    extra += room;
  }
  return extra;
}

display::Primitive glyph_run_of(const TextRunItem& item, const GlyphRunPaint& paint, const FaceSegment& segment,
                                bool logically_last, std::string font, std::vector<display::PlacedGlyph> glyphs) {
  const build_input::RunPropertiesIn& run = *item.run;
  display::GlyphRunPrimitive g;
  g.fontId = segment.face;
  g.size = plain_number(paint.size);
  g.color = paint.color;
  g.text = item.text.substr(segment.byte_start, segment.byte_end - segment.byte_start);
  g.glyphs = std::move(glyphs);
  if (item.synthetic_fallback) {
    display::ClipRect clip;
    clip.x = display::rounded_display_number(item.x);
    clip.w = display::rounded_display_number(item.advance);
    g.paintClip = std::move(clip);
  }
  g.wordSpacing = item.word_spacing;
  if (item.level % 2 == 1) g.rtl = true;
  if (run.horizontal_scale && std::fabs(*run.horizontal_scale - 100) > 2.220446049250313e-16) {
    g.horizontalScale = display::rounded_display_number(*run.horizontal_scale);
  }
  if (auto effect = text_effect_name(run)) g.textShadow = std::move(*effect);

  // The fallback font is past the leading keys: the run's bundle is held whole.
  auto metadata = display::HeldMetadata::whole_edited(*paint.metadata, [&](display::PrimitiveMetadata& m) {
    m.docStart = std::nullopt;
    m.docEnd = std::nullopt;
    if (item.pm_start) {
      m.docStart = position_plus(*item.pm_start, segment.unit_start);
      m.docEnd = position_plus(*item.pm_start, segment.unit_end);
    }
    if (logically_last) m.docEnd = item.pm_end;
    m.fallbackFont = std::move(font);
    if (run.modern_effects) m.modernEffects = *run.modern_effects;
  });
  return display::Primitive{display::OutOfLine<display::GlyphRunPrimitive>(std::move(g)), std::move(metadata)};
}

}  // namespace

bool paint_glyph_runs(std::vector<display::Primitive>& primitives, const TextRunItem& item, const GlyphRunPaint& paint) {
  const build_input::RunPropertiesIn& run = *item.run;
  const FontChainTable* table = item.font_chains;
  if (!table || !table->store || item.text.empty()) return false;
  if (flag(run.all_caps) || flag(run.small_caps) || flag(run.hidden) || flag(run.text_shadow) || flag(run.emboss) ||
      flag(run.imprint) || flag(run.text_outline) || run.emphasis_mark || run.text_effect) {
    return false;
  }
  const auto chain = table->chains.find(
      text::font_chain_key(run.font_family ? std::string_view(*run.font_family) : kDefaultFamily, flag(run.bold),
                           flag(run.italic)));
  if (chain == table->chains.end() || chain->second.empty()) return false;
  const text::FontStore& store = *table->store;

  static constexpr text::FontFeature kKerningOff{{'k', 'e', 'r', 'n'}, 0};
  const std::span<const text::FontFeature> features =
      kerning_allowed(run, paint.size) ? std::span<const text::FontFeature>() : std::span(&kKerningOff, 1);
  const bool rtl = item.level % 2 == 1;
  const text::RunDirection direction = rtl ? text::RunDirection::RightToLeft : text::RunDirection::LeftToRight;
  // A size past what a float holds is shaped at the largest one; its glyphs then round to 0.
  const float size = static_cast<float>(std::clamp(paint.size, -double(FLT_MAX), double(FLT_MAX)));
  const float room = 0.25f * size;
  const bool letters = !rtl && item.auto_space_de && room > 0;
  const bool digits = !rtl && item.auto_space_dn && room > 0;

  std::vector<FaceSegment> segments;
  std::vector<size_t> spacing;
  const FaceSegment last = cut_face_segments(item.text, store, chain->second, letters, digits, segments, spacing);
  const size_t count = segments.size() + 1;
  auto segment_at = [&](size_t index) -> const FaceSegment& { return index + 1 == count ? last : segments[index]; };

  const double word_spacing = item.word_spacing ? item.word_spacing->to_double() : 0;
  const std::optional<uint8_t> level = item.measured ? std::optional<uint8_t>(item.level) : std::nullopt;
  // Formatted once for the item: every glyph run of it names the same fallback.
  std::string font = font_shorthand(run);
  // Most glyphs sit on the baseline itself.
  const double baseline = plain_number(paint.baseline);
  const size_t first = primitives.size();
  double pen = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t index = rtl ? count - 1 - k : k;
    const FaceSegment& segment = segment_at(index);
    const std::string_view segment_text =
        item.text.substr(segment.byte_start, segment.byte_end - segment.byte_start);
    auto shaped = text::shape_text(store, segment.face, segment_text, features, size, direction, std::nullopt);
    if (!shaped.ok()) {
      primitives.resize(first);
      return false;
    }
    const std::vector<text::ShapedGlyph>& glyphs = *shaped;
    std::vector<display::PlacedGlyph> placed;
    placed.reserve(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const text::ShapedGlyph& glyph = glyphs[i];
      // The shaper's clusters are offsets into the stretch; one past it is not read.
      const size_t cluster = std::min<size_t>(glyph.cluster, segment_text.size());
      double advance = glyph.x_advance;
      if (word_spacing != 0 && cluster < segment_text.size() && segment_text[cluster] == ' ') advance += word_spacing;
      if (!spacing.empty()) {
        const size_t next = i + 1 < glyphs.size() ? std::min<size_t>(glyphs[i + 1].cluster, segment_text.size())
                                                  : segment_text.size();
        advance += spacing_room(spacing, segment.byte_start + cluster, segment.byte_start + next, room);
      }
      placed.push_back(display::PlacedGlyph{glyph.glyph_id, plain_number(item.x + pen + glyph.x_offset),
                                            glyph.y_offset == 0 ? baseline : plain_number(paint.baseline - glyph.y_offset),
                                            glyph.cluster, plain_number(advance), item.logical_order, level});
      pen += advance;
    }
    primitives.push_back(glyph_run_of(item, paint, segment, index + 1 == count,
                                      k + 1 == count ? std::move(font) : font, std::move(placed)));
  }
  // A measured item ends where the line placed its end: its last glyph takes up the difference.
  if (item.measured) {
    auto& last_run = *std::get<display::OutOfLine<display::GlyphRunPrimitive>>(primitives.back().kind);
    if (!last_run.glyphs.empty()) {
      display::PlacedGlyph& glyph = last_run.glyphs.back();
      glyph.advance = plain_number(glyph.advance + item.advance - pen);
    }
  }
  return true;
}

}  // namespace qmd::display_builder
