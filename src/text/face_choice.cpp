#include "text/face_choice.hpp"

#include "text/harfbuzz_face.hpp"

namespace qmd::text {

namespace {

// HarfBuzz's choice of Unicode subtable; for a face whose only map is a Windows symbol map it
// already retries U+F000 + c for c below U+0100 when c itself has no glyph.
CoverageRecord look_up(const FaceEntry& face, char32_t c) {
  hb_codepoint_t glyph = 0;
  if (c > 0x10FFFF || !hb_font_get_nominal_glyph(face.harfbuzz().font, c, &glyph) || glyph == 0 ||
      glyph > 0xFFFF) {
    return CoverageRecord{false, 0};
  }
  return CoverageRecord{true, static_cast<uint16_t>(glyph)};
}

}  // namespace

FaceChoice font_store_face_for_char(const FontStore& store, std::span<const FontId> chain, char32_t c) {
  if (chain.empty()) return FaceChoice{false, kNoFontId};
  for (FontId id : chain) {
    const FaceEntry* face = store.find_face(id);
    if (!face) continue;
    CoverageCache& cache = face->coverage_cache();
    std::optional<CoverageRecord> record = cache.find(c);
    if (!record) {
      cache.count_lookup();
      record = look_up(*face, c);
      cache.store(c, *record);
    }
    if (record->covered) return FaceChoice{true, id};
  }
  return FaceChoice{false, chain.back()};
}

}  // namespace qmd::text
