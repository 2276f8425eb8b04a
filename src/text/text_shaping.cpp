#include "text/text_shaping.hpp"

#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <memory>
#include <new>
#include <string>

#include "text/harfbuzz_face.hpp"

namespace qmd::text {

namespace {

// Big-endian, at `at`; returns the position after it.
size_t put_u32(std::string& out, size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) out[at + k] = static_cast<char>((value >> (24 - 8 * k)) & 0xFF);
  return at + 4;
}

std::optional<std::string_view> usable_language(std::optional<std::string_view> language) {
  if (!language || language->empty() || language->size() > kMaxShapeLanguageBytes) return std::nullopt;
  return language;
}

// Every field of the request behind fixed-width lengths, so that two keys are equal exactly when
// their requests are: font, size bits, direction, feature count and features, language, text.
std::string shape_key(FontId font, std::string_view text, std::span<const FontFeature> features, float size,
                      RunDirection direction, std::optional<std::string_view> language) {
  const size_t language_bytes = language ? 1 + language->size() : 0;
  std::string key(14 + 8 * features.size() + language_bytes + text.size(), '\0');
  size_t at = put_u32(key, 0, font);
  at = put_u32(key, at, std::bit_cast<uint32_t>(size));
  key[at++] = static_cast<char>(direction);
  at = put_u32(key, at, static_cast<uint32_t>(features.size()));
  for (const FontFeature& feature : features) {
    key.replace(at, 4, feature.tag.data(), 4);
    at = put_u32(key, at + 4, feature.value);
  }
  key[at++] = language ? '\1' : '\0';
  if (language) {
    key[at++] = static_cast<char>(language->size());
    key.replace(at, language->size(), language->data(), language->size());
    at += language->size();
  }
  key.replace(at, text.size(), text.data(), text.size());
  return key;
}

size_t key_bytes(std::string_view text, std::span<const FontFeature> features,
                 std::optional<std::string_view> language) {
  return text.size() + (language ? language->size() : 0) + 8 * features.size();
}

// The script of the first character that has one of its own. Read by us rather than guessed by
// the shaper, whose guess also fills the language from the process locale.
hb_script_t text_script(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
  for (int32_t i = 0; i < length;) {
    if (s[i] < 0x80) {  // ASCII: its letters are Latin, everything else Common
      if ((s[i] | 0x20) >= 'a' && (s[i] | 0x20) <= 'z') return HB_SCRIPT_LATIN;
      ++i;
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0) continue;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED ||
        script == USCRIPT_UNKNOWN) {
      continue;
    }
    if (const char* name = uscript_getShortName(script)) return hb_script_from_string(name, -1);
  }
  return HB_SCRIPT_INVALID;
}

// The store's buffer, emptied; made on first use.
hb_buffer_t* empty_buffer(const FontStore& store) {
  auto& kept = store.shaping_buffer();
  if (!kept) {
    auto made = std::make_unique<ShapingBuffer>();
    made->buffer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(made->buffer)) throw std::bad_alloc();
    kept.reset(made.release());
  }
  hb_buffer_clear_contents(kept->buffer);
  return kept->buffer;
}

Result<std::vector<ShapedGlyph>, FontStoreError> shape_uncached(const FontStore& store, const FaceEntry& face,
                                                                std::string_view text,
                                                                std::span<const FontFeature> features,
                                                                float size, RunDirection direction,
                                                                std::optional<std::string_view> language) {
  if (text.size() > static_cast<size_t>(INT_MAX) || features.size() > UINT_MAX) {
    return make_err(FontStoreError{FontStoreErrorKind::Parse, "the text is too long for the text shaper", 0});
  }
  hb_buffer_t* const buffer = empty_buffer(store);
  // HarfBuzz's defaults, set so that a change of the library's cannot change our glyphs.
  hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
  hb_buffer_set_flags(buffer, HB_BUFFER_FLAG_DEFAULT);
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  hb_buffer_set_direction(buffer, direction == RunDirection::RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  if (hb_script_t script = text_script(text); script != HB_SCRIPT_INVALID) hb_buffer_set_script(buffer, script);
  if (language) {
    std::string lowered(*language);
    for (char& c : lowered)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    hb_buffer_set_language(buffer, hb_language_from_string(lowered.data(), static_cast<int>(lowered.size())));
  }
  std::vector<hb_feature_t> settings;
  settings.reserve(features.size());
  for (const FontFeature& feature : features) {
    settings.push_back({HB_TAG(uint8_t(feature.tag[0]), uint8_t(feature.tag[1]), uint8_t(feature.tag[2]),
                               uint8_t(feature.tag[3])),
                        feature.value, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
  }
  if (!hb_buffer_allocation_successful(buffer)) throw std::bad_alloc();
  // OpenType shaping only: Debian's HarfBuzz would hand a face with a Silf table to Graphite, a
  // second parser of hostile bytes (which leaks on some of them) behind our gate.
  static const char* const kShapers[] = {"ot", nullptr};
  const bool shaped = hb_shape_full(face.harfbuzz().font, buffer, settings.data(),
                                    static_cast<unsigned>(settings.size()), kShapers);
  if (!hb_buffer_allocation_successful(buffer)) throw std::bad_alloc();
  if (!shaped) return make_err(FontStoreError{FontStoreErrorKind::Parse, "the text shaper rejected the font bytes", 0});

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
  const float scale = size / static_cast<float>(face.units_per_em());
  std::vector<ShapedGlyph> glyphs(count);
  for (unsigned i = 0; i < count; ++i) {
    glyphs[i] = ShapedGlyph{infos[i].codepoint, infos[i].cluster, static_cast<float>(positions[i].x_advance) * scale,
                            static_cast<float>(positions[i].x_offset) * scale,
                            static_cast<float>(positions[i].y_offset) * scale};
  }
  // HarfBuzz gives right-to-left runs in visual order already; a run that still ascends is put
  // in display order here.
  if (direction == RunDirection::RightToLeft && !glyphs.empty() && glyphs.front().cluster < glyphs.back().cluster) {
    std::reverse(glyphs.begin(), glyphs.end());
  }
  return glyphs;
}

}  // namespace

Result<std::vector<ShapedGlyph>, FontStoreError> shape_text(const FontStore& store, FontId font,
                                                            std::string_view text,
                                                            std::span<const FontFeature> features,
                                                            float size, RunDirection direction,
                                                            std::optional<std::string_view> language) {
  language = usable_language(language);
  ShapeCache& cache = store.shape_cache();
  std::optional<ShapeCache::Key> key;
  if (text.size() <= kMaxCachedTextBytes) {
    key = ShapeCache::make_key(shape_key(font, text, features, size, direction, language),
                               key_bytes(text, features, language));
    if (auto hit = cache.lookup(*key)) return std::move(*hit);
  }
  auto face = store.face(font);
  if (!face.ok()) return face.take_error();
  if (!face.value()->has_shaping_face()) {
    return make_err(FontStoreError{FontStoreErrorKind::Parse, "the text shaper rejected the font bytes", 0});
  }
  auto shaped = shape_uncached(store, *face.value(), text, features, size, direction, language);
  if (!shaped.ok()) return shaped;
  // Nothing touched the cache since the lookup missed.
  if (key && features.size() <= kMaxCachedFeatures && shaped.value().size() <= kMaxCachedGlyphs) {
    cache.insert(*key, shaped.value());
  }
  return shaped;
}

}  // namespace qmd::text
