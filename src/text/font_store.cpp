#include "text/font_store.hpp"

#include <fmt/format.h>

#include <atomic>
#include <cstring>

#include "text/harfbuzz_face.hpp"

namespace qmd::text {

namespace {

// Identities of stores in this process: one fetch-and-add per store.
std::atomic<uint64_t> next_store_id{0};

struct RequiredTable {
  const char* name;
  uint32_t tag;
  size_t min_length;
};

constexpr RequiredTable kRequiredTables[] = {
    {"head", font_tag("head"), 54},
    {"hhea", font_tag("hhea"), 36},
    {"OS/2", font_tag("OS/2"), 78},
};

// The OpenType range; HarfBuzz reads any other value as 1000, and shaping and outlines would
// then disagree with the store's unitsPerEm.
constexpr uint16_t kMinUnitsPerEm = 16;
constexpr uint16_t kMaxUnitsPerEm = 16384;
constexpr uint32_t kHeadMagic = 0x5F0F3CF5;

FontStoreError parse_error(std::string text) {
  return FontStoreError{FontStoreErrorKind::Parse, std::move(text), 0};
}

// The head fields the text shaper checks before it trusts the table; a head it would ignore
// would leave it scaling by another unitsPerEm than ours.
Result<uint16_t, FontStoreError> read_units_per_em(std::string_view head) {
  if (font_u16(head, 0) != 1) return make_err(parse_error("the head table's major version is not 1"));
  if (font_u32(head, 12) != kHeadMagic) return make_err(parse_error("the head table's magic number is wrong"));
  const uint16_t units = font_u16(head, 18);
  if (units < kMinUnitsPerEm || units > kMaxUnitsPerEm) {
    return make_err(parse_error(fmt::format("unitsPerEm {} is outside 16 to 16384", units)));
  }
  return units;
}

}  // namespace

std::string font_store_error_message(const FontStoreError& error) {
  switch (error.kind) {
    case FontStoreErrorKind::Parse: return fmt::format("font parse error: {}", error.text);
    case FontStoreErrorKind::MissingTable: return fmt::format("font is missing required table {}", error.text);
    case FontStoreErrorKind::UnknownFontId: return "unknown FontId for this FontStore";
    case FontStoreErrorKind::GlyphOutOfRange:
      return fmt::format("glyph id {} out of range for this font", error.glyph);
    case FontStoreErrorKind::Outline: return fmt::format("glyph outline error: {}", error.text);
  }
  return {};
}

FaceEntry::~FaceEntry() = default;

FontStore::FontStore() : store_id_(next_store_id.fetch_add(1)) {}

FontStore font_store_new() { return FontStore(); }

Result<FontId, FontStoreError> FontStore::register_face(std::string_view bytes) {
  std::unique_ptr<FaceEntry> entry(new FaceEntry());
  entry->bytes_.reset(new char[bytes.size()]);
  if (!bytes.empty()) std::memcpy(entry->bytes_.get(), bytes.data(), bytes.size());
  auto tables = read_font_tables(std::string_view(entry->bytes_.get(), bytes.size()));
  if (!tables.ok()) return make_err(parse_error(std::move(tables.error())));
  entry->tables_ = std::move(tables.value());
  for (const RequiredTable& required : kRequiredTables) {
    auto table = entry->tables_.find(required.tag);
    if (!table || table->size() < required.min_length) {
      return make_err(FontStoreError{FontStoreErrorKind::MissingTable, required.name, 0});
    }
  }
  auto units = read_units_per_em(*entry->tables_.find(font_tag("head")));
  if (!units.ok()) return units.take_error();
  entry->units_per_em_ = units.value();
  entry->harfbuzz_.reset(make_harfbuzz_face(entry->tables_));
  if (hb_face_get_upem(entry->harfbuzz_->face) != entry->units_per_em_) {
    return make_err(parse_error("the text shaper reads another unitsPerEm"));
  }
  // HarfBuzz takes any bytes; a face for which it finds no glyphs is one it cannot shape.
  entry->shaping_ = entry->harfbuzz_->declared_glyph_count > 0;
  entry->glyph_count_ = hb_face_get_glyph_count(entry->harfbuzz_->face);
  if (faces_.size() == faces_.capacity()) faces_.reserve(faces_.empty() ? 8 : faces_.size() * 2);
  faces_.push_back(std::move(entry));
  return static_cast<FontId>(faces_.size() - 1);
}

Result<const FaceEntry*, FontStoreError> FontStore::face(FontId id) const {
  if (const FaceEntry* entry = find_face(id)) return entry;
  return make_err(FontStoreError{FontStoreErrorKind::UnknownFontId, {}, 0});
}

}  // namespace qmd::text
