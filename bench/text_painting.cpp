// Text primitives painted through the rasteriser's text painter with DejaVu Sans, in glyphs per
// second on a new document's stores and on warm ones, beside cairo showing the same glyphs at the
// same positions through FreeType and its own glyph cache into a surface of the same size; then
// the per-text cost of clipped texts on a small and a large page, beside the target-sized mask
// per text that the column range replaces.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "raster/canvas.hpp"
#include "raster/text_painting.hpp"
#include "text/font_family.hpp"
#include "text/text_shaping.hpp"

namespace {

using namespace qmd;
using namespace qmd::raster;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kSize = 10;
constexpr float kLineHeight = 13;
constexpr uint32_t kWordsPerLine = 24;
constexpr uint32_t kPageWidth = 1600;

std::optional<std::string> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Words of 2 to 9 lower-case letters, the same on every run.
std::vector<std::string> words(size_t n) {
  std::vector<std::string> out;
  uint32_t state = 7;
  const auto next = [&] { return (state = state * 1664525u + 1013904223u) >> 8; };
  for (size_t i = 0; i < n; ++i) {
    std::string w(2 + next() % 8, 'a');
    for (char& c : w) c = static_cast<char>('a' + next() % 26);
    out.push_back(std::move(w));
  }
  return out;
}

display::TextRunPrimitive text_at(std::string text, float x, float baseline) {
  display::TextRunPrimitive t;
  t.text = std::move(text);
  t.x = display::DisplayNumber::from_double(x);
  t.baselineY = display::DisplayNumber::from_double(baseline);
  t.width = display::DisplayNumber::from_unsigned(0);
  t.font = "10px DejaVu Sans";
  t.color = "#202020";
  return t;
}

// One primitive per line of kWordsPerLine words.
std::vector<display::TextRunPrimitive> page_lines(size_t word_count) {
  const std::vector<std::string> all = words(word_count);
  std::vector<display::TextRunPrimitive> lines;
  for (size_t i = 0; i < all.size(); i += kWordsPerLine) {
    std::string line;
    for (size_t k = i; k < std::min(all.size(), i + kWordsPerLine); ++k) line += (k > i ? " " : "") + all[k];
    lines.push_back(text_at(std::move(line), 8, 12 + kLineHeight * static_cast<float>(lines.size())));
  }
  return lines;
}

struct Stores {
  text::FontStore fonts;
  FontChainMap chains;
  GlyphOutlineCache outlines;
  explicit Stores(const std::string& face) {
    chains[text::font_chain_key("DejaVu Sans", false, false)].push_back(fonts.register_face(face).value());
  }
};

bool paint_all(Stores& stores, Surface& page, const std::vector<display::TextRunPrimitive>& lines,
               const Mask* mask = nullptr) {
  FontShorthandCache shorthands;
  RenderBudget budget(uint64_t{page.width()} * page.height());
  TextPaintContext context{page, stores.fonts, stores.chains, stores.outlines, shorthands, budget, {}, mask};
  for (const auto& line : lines) {
    if (!paint_text_kind(context, line, nullptr).ok()) return false;
  }
  return true;
}

struct PlacedGlyphs {
  std::vector<cairo_glyph_t> glyphs;
};

// The glyphs our shaper places for the lines, for cairo to show.
PlacedGlyphs placed(const Stores& stores, const std::vector<display::TextRunPrimitive>& lines) {
  PlacedGlyphs out;
  for (const auto& line : lines) {
    const auto shaped = text::shape_text(stores.fonts, 0, line.text, {}, kSize, text::RunDirection::LeftToRight,
                                         std::nullopt);
    double pen = line.x.to_double();
    for (const auto& g : shaped.value()) {
      out.glyphs.push_back({g.glyph_id, pen + g.x_offset, line.baselineY.to_double() - g.y_offset});
      pen += g.x_advance;
    }
  }
  return out;
}

void cairo_show(FT_Face face, std::vector<uint32_t>& words_out, uint32_t width, uint32_t height,
                const PlacedGlyphs& glyphs) {
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(words_out.data()), CAIRO_FORMAT_ARGB32, static_cast<int>(width),
      static_cast<int>(height), static_cast<int>(width * 4));
  cairo_t* cr = cairo_create(surface);
  cairo_font_face_t* font = cairo_ft_font_face_create_for_ft_face(face, 0);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, options);
  cairo_set_font_face(cr, font);
  cairo_set_font_size(cr, kSize);
  cairo_set_source_rgb(cr, 0.125, 0.125, 0.125);
  cairo_show_glyphs(cr, glyphs.glyphs.data(), static_cast<int>(glyphs.glyphs.size()));
  cairo_font_options_destroy(options);
  cairo_destroy(cr);
  cairo_font_face_destroy(font);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

void glyph_throughput(const std::string& face_bytes, FT_Face face) {
  std::printf("text_painting: lines of %u words as text primitives, DejaVu Sans %.0f px, glyphs per second\n",
              kWordsPerLine, kSize);
  std::printf("%8s %8s %12s %12s %12s %8s %10s\n", "words", "glyphs", "ours cold", "ours warm", "cairo+FT",
              "ratio", "warm/cold");
  for (size_t n : {2500, 5000, 10000}) {
    const auto lines = page_lines(n);
    const uint32_t height = static_cast<uint32_t>(20 + kLineHeight * lines.size());
    Stores stores(face_bytes);
    const PlacedGlyphs glyphs = placed(stores, lines);
    Surface page(kPageWidth, height);
    std::vector<uint32_t> cairo_words(size_t{kPageWidth} * height);
    double cold = 1e300, warm = 1e300, peer = 1e300;
    // Rounds alternate, so that a busy spell of the machine falls on all three. Cold is a new
    // document's first page: the face registered, nothing shaped, no outline read.
    for (int round = 0; round < 5; ++round) {
      cold = std::min(cold, best_seconds(1, [&] {
                        Stores fresh(face_bytes);
                        paint_all(fresh, page, lines);
                      }));
      warm = std::min(warm, best_seconds(1, [&] { paint_all(stores, page, lines); }));
      peer = std::min(peer, best_seconds(1, [&] { cairo_show(face, cairo_words, kPageWidth, height, glyphs); }));
    }
    const double count = static_cast<double>(glyphs.glyphs.size());
    std::printf("%8zu %8zu %12.0f %12.0f %12.0f %7.2fx %9.2fx\n", n, glyphs.glyphs.size(), count / cold,
                count / warm, count / peer, peer / warm, cold / warm);
  }
}

// Texts of one short word, each clipped to its own 30 px: their cost should not grow with the
// page.
void clipped_texts(const std::string& face_bytes) {
  constexpr size_t kTexts = 100000;
  std::printf("text_painting: %zu one-word texts, each with a paintClip, warm caches, us per text\n", kTexts);
  std::printf("%12s %14s %22s\n", "page", "column range", "target-sized mask");
  for (uint32_t side : {1024u, 4096u}) {
    Stores stores(face_bytes);
    Surface page(side, side);
    std::vector<display::TextRunPrimitive> texts;
    const auto all = words(kTexts);
    for (size_t i = 0; i < kTexts; ++i) {
      auto t = text_at(all[i], static_cast<float>(i * 37 % (side - 40)), static_cast<float>(12 + i * 13 % (side - 20)));
      t.paintClip = display::ClipRect{display::DisplayNumber::from_double(t.x.to_double() + 5), {},
                                      display::DisplayNumber::from_unsigned(30), {}};
      texts.push_back(std::move(t));
    }
    paint_all(stores, page, texts);
    const double range = best_seconds(3, [&] { paint_all(stores, page, texts); });
    // The same texts through a zeroed mask of the page's size per text, its columns filled, as
    // a mask per primitive costs: timed on a sample.
    const size_t sample = side == 4096 ? 100 : 1000;
    const double masked = best_seconds(1, [&] {
      FontShorthandCache shorthands;
      RenderBudget budget(uint64_t{side} * side);
      for (size_t i = 0; i < sample; ++i) {
        Mask mask(side, side);
        const uint32_t left = static_cast<uint32_t>(texts[i].x.to_double() + 5);
        for (uint32_t y = 0; y < side; ++y)
          for (uint32_t x = left; x < std::min(side, left + 30); ++x) mask.row(y)[x] = 255;
        TextPaintContext context{page, stores.fonts, stores.chains, stores.outlines, shorthands, budget, {}, &mask};
        (void)paint_text_primitive(context, texts[i], nullptr);
      }
    });
    std::printf("%5u x %-5u %14.2f %22.2f\n", side, side, range * 1e6 / kTexts, masked * 1e6 / sample);
  }
}

}  // namespace

int main() {
  const auto face_bytes = read_file(kDejaVu);
  if (!face_bytes) {
    std::printf("text_painting: DejaVu Sans is not installed\n");
    return 0;
  }
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kDejaVu, 0, &face) != 0) {
    std::printf("text_painting: FreeType cannot read DejaVu Sans\n");
    return 0;
  }
  glyph_throughput(*face_bytes, face);
  clipped_texts(*face_bytes);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}
