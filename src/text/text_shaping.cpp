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

void append_u32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::optional<std::string_view> usable_language(std::optional<std::string_view> language) {
  if (!language || language->empty() || language->size() > kMaxShapeLanguageBytes) return std::nullopt;
  return language;
}

// Every field of the request behind fixed-width lengths, so that two keys are equal exactly when
// their requests are.
std::string shape_key(FontId font, std::string_view text, std::span<const FontFeature> features, float size,
                      RunDirection direction, std::optional<std::string_view> language) {
  std::string key;
  key.reserve(16 + features.size() * 8 + (language ? language->size() : 0) + text.size());
  append_u32(key, font);
  append_u32(key, std::bit_cast<uint32_t>(size));
  key.push_back(static_cast<char>(direction));
  append_u32(key, static_cast<uint32_t>(features.size()));
  for (const FontFeature& feature : features) {
    key.append(feature.tag.data(), feature.tag.size());
    append_u32(key, feature.value);
  }
  key.push_back(language ? '\1' : '\0');
  if (language) {
    key.push_back(static_cast<char>(language->size()));
    key += *language;
  }
  key += text;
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

struct BufferDeleter {
  void operator()(hb_buffer_t* buffer) const noexcept { hb_buffer_destroy(buffer); }
};

Result<std::vector<ShapedGlyph>, FontStoreError> shape_uncached(const FaceEntry& face, std::string_view text,
                                                                std::span<const FontFeature> features,
                                                                float size, RunDirection direction,
                                                                std::optional<std::string_view> language) {
  if (text.size() > static_cast<size_t>(INT_MAX) || features.size() > UINT_MAX) {
    return make_err(FontStoreError{FontStoreErrorKind::Parse, "the text is too long for the text shaper", 0});
  }
  std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
  // HarfBuzz's defaults, set so that a change of the library's cannot change our glyphs.
  hb_buffer_set_cluster_level(buffer.get(), HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
  hb_buffer_set_flags(buffer.get(), HB_BUFFER_FLAG_DEFAULT);
  hb_buffer_add_utf8(buffer.get(), text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  hb_buffer_set_direction(buffer.get(), direction == RunDirection::RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  if (hb_script_t script = text_script(text); script != HB_SCRIPT_INVALID) hb_buffer_set_script(buffer.get(), script);
  if (language) {
    std::string lowered(*language);
    for (char& c : lowered)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    hb_buffer_set_language(buffer.get(), hb_language_from_string(lowered.data(), static_cast<int>(lowered.size())));
  }
  std::vector<hb_feature_t> settings;
  settings.reserve(features.size());
  for (const FontFeature& feature : features) {
    settings.push_back({HB_TAG(uint8_t(feature.tag[0]), uint8_t(feature.tag[1]), uint8_t(feature.tag[2]),
                               uint8_t(feature.tag[3])),
                        feature.value, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
  }
  if (!hb_buffer_allocation_successful(buffer.get())) throw std::bad_alloc();
  // OpenType shaping only: Debian's HarfBuzz would hand a face with a Silf table to Graphite, a
  // second parser of hostile bytes (which leaks on some of them) behind our gate.
  static const char* const kShapers[] = {"ot", nullptr};
  const bool shaped = hb_shape_full(face.harfbuzz().font, buffer.get(), settings.data(),
                                    static_cast<unsigned>(settings.size()), kShapers);
  if (!hb_buffer_allocation_successful(buffer.get())) throw std::bad_alloc();
  if (!shaped) return make_err(FontStoreError{FontStoreErrorKind::Parse, "the text shaper rejected the font bytes", 0});

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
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
  std::string key;
  if (text.size() <= kMaxCachedTextBytes) {
    key = shape_key(font, text, features, size, direction, language);
    if (auto hit = cache.lookup(key, key_bytes(text, features, language))) return std::move(*hit);
  }
  auto face = store.face(font);
  if (!face.ok()) return face.take_error();
  if (!face.value()->has_shaping_face()) {
    return make_err(FontStoreError{FontStoreErrorKind::Parse, "the text shaper rejected the font bytes", 0});
  }
  auto shaped = shape_uncached(*face.value(), text, features, size, direction, language);
  if (!shaped.ok()) return shaped;
  if (!key.empty() && features.size() <= kMaxCachedFeatures && shaped.value().size() <= kMaxCachedGlyphs) {
    cache.insert(key, key_bytes(text, features, language), shaped.value());
  }
  return shaped;
}

}  // namespace qmd::text
