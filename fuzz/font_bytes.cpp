// Font bytes, hostile: the store's table-directory gate and registration, then, for a face it
// takes, the face choice over a fixed alphabet of scripts, the outlines of up to 512 glyphs, and
// the shaping of the input's last bytes as text in both directions, with and without kerning.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "text/face_choice.hpp"
#include "text/font_store.hpp"
#include "text/glyph_outline.hpp"
#include "text/text_shaping.hpp"
#include "registry.hpp"

namespace qmd::fuzz::font_bytes_fuzz {
namespace {

using namespace qmd::text;

constexpr char32_t kAlphabet[] = {
    U' ', U'A', U'z', U'0', U'~', 0xA0, 0xE9, 0xFF,    // ASCII and Latin-1
    0x05D0, 0x05EA, 0x05B4,                             // Hebrew, a point
    0x0627, 0x0644, 0x064B,                             // Arabic, a mark
    0x4E2D, 0x6587,                                     // Han
    0x1F600, 0x1F44D,                                   // emoji
    0xF041,                                             // the symbol-map copy of A
};

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  FontStore store;
  auto id = store.register_face(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!id.ok()) {
    check(store.face_count() == 0 && !font_store_error_message(id.error()).empty());
    return 0;
  }
  const FaceEntry& face = *store.face(id.value()).value();
  check(face.units_per_em() >= 16 && face.units_per_em() <= 16384);
  const FontId chain[] = {7, id.value()};
  for (int pass = 0; pass < 2; ++pass) {  // the second from the cache
    for (char32_t c : kAlphabet) {
      FaceChoice choice = font_store_face_for_char(store, chain, c);
      check(choice.font == id.value());
    }
  }
  const uint32_t glyphs = face.glyph_count() < 512 ? face.glyph_count() : 512;
  for (uint32_t glyph = 0; glyph < glyphs; ++glyph) {
    auto outline = glyph_outline(store, id.value(), static_cast<uint16_t>(glyph));
    if (!outline.ok()) {
      check(outline.error().kind == FontStoreErrorKind::GlyphOutOfRange);
      continue;
    }
    const auto& commands = outline.value().commands;
    check(commands.empty() || commands.front().verb == OutlineVerb::MoveTo);
  }
  const std::string_view text(reinterpret_cast<const char*>(data) + (size > 64 ? size - 64 : 0), size > 64 ? 64 : size);
  const FontFeature no_kerning{{'k', 'e', 'r', 'n'}, 0};
  for (RunDirection direction : {RunDirection::LeftToRight, RunDirection::RightToLeft}) {
    for (size_t features = 0; features < 2; ++features) {
      auto shaped = shape_text(store, id.value(), text, std::span(&no_kerning, features), 12, direction, "tr");
      check(shaped.ok() == face.has_shaping_face());
      if (!shaped.ok()) continue;
      for (const ShapedGlyph& g : shaped.value()) check(g.cluster < text.size() || text.empty());
    }
  }
  if (face.glyph_count() <= 0xFFFF) {
    check(!glyph_outline(store, id.value(), static_cast<uint16_t>(face.glyph_count())).ok());
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::font_bytes_fuzz
