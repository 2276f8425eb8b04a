// The text painters' outside input: font shorthands (with the per-render cache and the
// upper-casing of painted text), and hostile faces whose outlines the glyph painters read, turn
// into paths and fill, and the glyph coverage kept between pages, which must paint what coverage
// made anew paints. The first byte picks; the rest is a shorthand, a newline and a text, or the
// bytes of a face.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "raster/text_painting.hpp"
#include "text/font_family.hpp"
#include "registry.hpp"

namespace qmd::fuzz::raster_text_fuzz {
using namespace qmd;
using namespace qmd::raster;

namespace {

display::DisplayNumber num(double v) { return display::DisplayNumber::from_double(v); }

void read_shorthand(std::string_view input) {
  const size_t cut = input.find('\n');
  const std::string_view font = input.substr(0, cut);
  FontShorthandCache cache;
  const auto read = cache.get(font);
  if (read.ok() && !(read.value()->size > 0 && !read.value()->family.empty())) __builtin_trap();
  display::TextRunPrimitive text;
  text.text = std::string(cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1));
  text.allCaps = true;
  (void)count_text_glyphs(text);
}

void paint_with_face(std::string_view bytes) {
  text::FontStore fonts;
  const auto face = fonts.register_face(bytes);
  if (!face.ok()) return;
  FontChainMap chains;
  chains[text::font_chain_key("F", false, false)].push_back(face.value());
  GlyphOutlineCache outlines;
  FontShorthandCache shorthands;
  Surface page(64, 64);
  RenderBudget budget(64 * 64);
  const TextPaintContext context{page, fonts, chains, outlines, shorthands, budget, {}};

  display::TextRunPrimitive text;
  text.text = "Ab fi \u05E9\u05DC \u0628\u0628 x\u0301";
  text.x = num(2), text.baselineY = num(40), text.width = num(60);
  text.font = "12px F";
  text.color = "#123";
  text.letterSpacing = num(0.5);
  text.rotationDeg = num(30);
  text.paintClip = display::ClipRect{num(5), {}, num(40.5), {}};
  (void)paint_text_kind(context, text, nullptr);
  text.rtl = true;
  display::PrimitiveMetadata leaders;
  leaders.leaderGlyphs.emplace();
  leaders.leaderGlyphs->glyph = ".";
  leaders.leaderGlyphs->count = 5;
  leaders.leaderGlyphs->advance = num(3);
  (void)paint_text_kind(context, text, &leaders);

  display::GlyphRunPrimitive run;
  run.fontId = face.value();
  run.color = "#000";
  const uint32_t glyphs = std::min<uint32_t>(fonts.find_face(face.value())->glyph_count(), 48);
  for (uint32_t g = 0; g < glyphs; ++g)
    run.glyphs.push_back(display::PlacedGlyph{g, -4.0 + 5 * (g % 16), 12.0 + 16 * (g / 16), 0, 5, {}, {}});
  for (double size : {9.5, 300.0}) {
    run.size = size;
    (void)paint_glyph_run(context, run, nullptr);
  }

  // The run again at a size whose coverage the cache now holds, beside a cache that holds none.
  run.size = 9.5;
  GlyphOutlineCache uncached(GlyphCoverageLimits{0, 0});
  Surface warm(64, 64), made(64, 64);
  RenderBudget warm_budget(64 * 64), made_budget(64 * 64);
  const auto warm_painted = paint_glyph_run({warm, fonts, chains, outlines, shorthands, warm_budget, {}}, run, nullptr);
  const auto made_painted = paint_glyph_run({made, fonts, chains, uncached, shorthands, made_budget, {}}, run, nullptr);
  if (warm_painted.ok() != made_painted.ok() || warm.rgba_bytes() != made.rgba_bytes()) __builtin_trap();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) read_shorthand(rest);
  else paint_with_face(rest);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::raster_text_fuzz
