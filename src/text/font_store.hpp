// The registry of the font faces one document may draw with. Nothing looks for fonts on the
// machine: a face exists only when the caller registers its bytes, and every glyph that is
// measured or painted comes from a face of a store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "text/coverage_cache.hpp"
#include "text/font_tables.hpp"
#include "text/shape_cache.hpp"

namespace qmd::text {

// A face's position in its store, counted from 0 in registration order. It means something only
// to the store that issued it.
using FontId = uint32_t;

enum class FontStoreErrorKind : uint8_t { Parse, MissingTable, UnknownFontId, GlyphOutOfRange, Outline };

struct FontStoreError {
  FontStoreErrorKind kind = FontStoreErrorKind::Parse;
  // Parse and Outline: the refusal's text; MissingTable: the table's tag.
  std::string text;
  // GlyphOutOfRange: the glyph.
  uint16_t glyph = 0;
};

std::string font_store_error_message(const FontStoreError& error);

// The text shaper's prepared face and font (text/harfbuzz_face.hpp); only this layer sees inside.
struct HarfBuzzFace;
struct HarfBuzzFaceDeleter {
  void operator()(HarfBuzzFace* face) const noexcept;
};
// The shaper's buffer, kept by the store between calls.
struct ShapingBuffer;
struct ShapingBufferDeleter {
  void operator()(ShapingBuffer* buffer) const noexcept;
};

// One registered face: immutable after registration except for its coverage cache.
class FaceEntry {
 public:
  FaceEntry(const FaceEntry&) = delete;
  FaceEntry& operator=(const FaceEntry&) = delete;
  ~FaceEntry();

  std::string_view font_bytes() const { return tables_.bytes(); }
  const FontTables& tables() const { return tables_; }
  uint16_t units_per_em() const { return units_per_em_; }
  // Every face that register_font adds draws at its own width.
  float horizontal_factor() const { return 1.0f; }
  // Whether the text shaper accepted the bytes; a face without one still takes part in the
  // face choice and gives outlines, but shaping with it fails.
  bool has_shaping_face() const { return shaping_; }
  // Glyphs the face's outlines are asked for: the face's glyph count.
  uint32_t glyph_count() const { return glyph_count_; }
  const HarfBuzzFace& harfbuzz() const { return *harfbuzz_; }
  // Changed through shared access: the store is used by one thread at a time.
  CoverageCache& coverage_cache() const { return coverage_; }

 private:
  friend class FontStore;
  FaceEntry() = default;

  std::unique_ptr<char[]> bytes_;
  FontTables tables_;  // over bytes_
  uint16_t units_per_em_ = 0;
  bool shaping_ = false;
  uint32_t glyph_count_ = 0;
  std::unique_ptr<HarfBuzzFace, HarfBuzzFaceDeleter> harfbuzz_;  // over tables_
  mutable CoverageCache coverage_;
};

// Faces are only appended, so a FontId the store returned stays valid for the store's life.
// Not for two threads at once: its caches change under shared access without locks.
class FontStore {
 public:
  // No faces and the next store id of the process.
  FontStore();
  FontStore(FontStore&&) noexcept = default;
  FontStore& operator=(FontStore&&) noexcept = default;

  // Identity of this store in the process: no two stores share one, and consumers that keep
  // data derived from its faces check it.
  uint64_t store_id() const { return store_id_; }
  size_t face_count() const { return faces_.size(); }

  // Copies the bytes, reads them as one font (Parse), requires head of 54 bytes, hhea of 36 and
  // OS/2 of 78, in that order (MissingTable), and appends the face. A refusal, or memory running
  // out (std::bad_alloc), leaves the store as it was. Same bytes twice are two faces.
  Result<FontId, FontStoreError> register_face(std::string_view bytes);

  // The face of `id`, or UnknownFontId.
  Result<const FaceEntry*, FontStoreError> face(FontId id) const;
  // The face of `id`, or null when it names none.
  const FaceEntry* find_face(FontId id) const {
    return id < faces_.size() ? faces_[id].get() : nullptr;
  }
  // Whole shaped runs (text/text_shaping.hpp); changed through shared access.
  ShapeCache& shape_cache() const { return shape_cache_; }
  std::unique_ptr<ShapingBuffer, ShapingBufferDeleter>& shaping_buffer() const { return shaping_buffer_; }

 private:
  std::vector<std::unique_ptr<FaceEntry>> faces_;
  uint64_t store_id_ = 0;
  mutable ShapeCache shape_cache_;
  mutable std::unique_ptr<ShapingBuffer, ShapingBufferDeleter> shaping_buffer_;
};

FontStore font_store_new();

}  // namespace qmd::text
