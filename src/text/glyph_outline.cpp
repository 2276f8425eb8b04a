/*
 * Draws one glyph by letting HarfBuzz call back into a recorder, then hands the recorded commands
 * to the caller with the face's unitsPerEm. glyph_outline checks the font id and glyph first, then
 * passes a DrawTarget on its own stack as the callbacks' data pointer. The callback table holds no
 * state of a drawing, so one table serves every call.
 */
#include "text/glyph_outline.hpp"

#include <new>

#include "text/harfbuzz_face.hpp"

namespace qmd::text {

namespace {

// The recorder behind HarfBuzz's C callbacks, which no exception may cross: running out of
// memory is noted and raised once HarfBuzz has returned.
struct DrawTarget {
  OutlineRecorder recorder;
  // Once set, later callbacks record nothing, and glyph_outline throws instead of returning the
  // partial outline.
  bool out_of_memory = false;

  // Growing the command list can throw std::bad_alloc, which is caught here; any other exception
  // would end the program at the noexcept boundary.
  template <class F>
  void record(F&& f) noexcept {
    if (out_of_memory) return;
    try {
      f(recorder);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
  }
};

DrawTarget& target(void* data) { return *static_cast<DrawTarget*>(data); }

void move_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  target(data).record([&](OutlineRecorder& r) { r.move_to(x, y); });
}
void line_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  target(data).record([&](OutlineRecorder& r) { r.line_to(x, y); });
}
void quad_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
  target(data).record([&](OutlineRecorder& r) { r.quad_to(cx, cy, x, y); });
}
void cubic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y,
              float x, float y, void*) {
  target(data).record([&](OutlineRecorder& r) { r.curve_to(c1x, c1y, c2x, c2y, x, y); });
}
void close_path(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
  target(data).record([](OutlineRecorder& r) { r.close(); });
}

// Built on the first call and kept for the life of the process; the static's initialisation runs
// once even if threads race to it.
hb_draw_funcs_t* recorder_funcs() {
  static hb_draw_funcs_t* const funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(f, move_to, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(f, line_to, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(f, quad_to, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(f, cubic_to, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(f, close_path, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

// Without this test a face with no outlines would give empty command lists, which look the same as
// the outline of a space.
bool has_outline_table(const FontTables& tables) {
  return tables.find(font_tag("glyf")) || tables.find(font_tag("CFF ")) || tables.find(font_tag("CFF2"));
}

}  // namespace

Result<GlyphOutline, FontStoreError> glyph_outline(const FontStore& store, FontId font, uint16_t glyph) {
  auto found = store.face(font);
  if (!found.ok()) return found.take_error();
  const FaceEntry& face = *found.value();
  // With a glyph count of 100, glyphs 0 to 99 pass.
  if (glyph >= face.glyph_count() || !has_outline_table(face.tables())) {
    return make_err(FontStoreError{FontStoreErrorKind::GlyphOutOfRange, {}, glyph});
  }
  hb_draw_funcs_t* funcs = recorder_funcs();
  DrawTarget drawn;
  hb_font_get_glyph_shape(face.harfbuzz().font, glyph, funcs, &drawn);
  // HarfBuzz's frames are gone by now, so throwing crosses no C code.
  if (drawn.out_of_memory) throw std::bad_alloc();
  return GlyphOutline{std::move(drawn.recorder.commands()), face.units_per_em()};
}

}  // namespace qmd::text
