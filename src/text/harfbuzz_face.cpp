/*
 * Builds HarfBuzz's face and font over tables that were already checked, and frees them again.
 * HarfBuzz asks reference_table for each table it needs, so the FontTables must stay at the same
 * address, with its bytes alive, as long as the face. make_harfbuzz_face settles the glyph count
 * before freezing the face and creating the font from it.
 */
#include "text/harfbuzz_face.hpp"

#include <algorithm>
#include <memory>
#include <new>

#include "text/font_store.hpp"

namespace qmd::text {

namespace {

hb_blob_t* reference_table(hb_face_t*, hb_tag_t tag, void* user_data) {
  const auto* tables = static_cast<const FontTables*>(user_data);
  std::string_view bytes;
  if (tag == HB_TAG_NONE) {
    bytes = tables->bytes();
  } else if (auto table = tables->find(tag)) {
    bytes = *table;
  } else {
    return hb_blob_get_empty();
  }
  // The blob borrows the bytes: no copy is made, and no destroy callback is given because the blob
  // does not own them.
  return hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                        nullptr, nullptr);
}

// A glyf font without maxp has no declared glyph count, and HarfBuzz draws no glyph beyond it;
// loca still says how many glyphs the face holds, so outlines need not depend on maxp.
uint32_t glyph_count_from_loca(const FontTables& tables) {
  auto head = tables.find(font_tag("head"));
  auto loca = tables.find(font_tag("loca"));
  if (!head || !loca || !tables.find(font_tag("glyf")) || head->size() < 54) return 0;
  // The head field at offset 50 gives the width of loca's entries, and loca has one entry more
  // than there are glyphs: 202 bytes of 2-byte entries are 101 entries, hence 100 glyphs.
  const size_t entry = font_u16(*head, 50) == 0 ? 2 : 4;
  const size_t entries = loca->size() / entry;
  return entries < 2 ? 0 : static_cast<uint32_t>(std::min<size_t>(entries - 1, 65536));
}

}  // namespace

HarfBuzzFace::~HarfBuzzFace() {
  if (font) hb_font_destroy(font);
  if (face) hb_face_destroy(face);
}

void HarfBuzzFaceDeleter::operator()(HarfBuzzFace* face) const noexcept { delete face; }

ShapingBuffer::~ShapingBuffer() {
  if (buffer) hb_buffer_destroy(buffer);
}

void ShapingBufferDeleter::operator()(ShapingBuffer* buffer) const noexcept { delete buffer; }

HarfBuzzFace* make_harfbuzz_face(const FontTables& tables) {
  auto built = std::make_unique<HarfBuzzFace>();
  built->face = hb_face_create_for_tables(reference_table, const_cast<FontTables*>(&tables), nullptr);
  // HarfBuzz reports a failed creation by returning its shared empty face, not null; clearing the
  // field makes the destructor skip it.
  if (built->face == hb_face_get_empty()) {
    built->face = nullptr;
    throw std::bad_alloc();
  }
  // Read before the fallback below replaces it, since registration decides from this count whether
  // the face can shape.
  built->declared_glyph_count = hb_face_get_glyph_count(built->face);
  if (built->declared_glyph_count == 0) {
    if (uint32_t count = glyph_count_from_loca(tables)) hb_face_set_glyph_count(built->face, count);
  }
  // The count must be set before this, as HarfBuzz ignores changes to an immutable face.
  hb_face_make_immutable(built->face);
  built->font = hb_font_create(built->face);
  if (built->font == hb_font_get_empty()) {
    built->font = nullptr;
    throw std::bad_alloc();
  }
  hb_font_make_immutable(built->font);
  return built.release();
}

}  // namespace qmd::text
