// The font store's two hot paths on DejaVu Sans: outlines of every glyph, in glyphs per second
// (bench/run.py prints fontTools' recording pen over the same glyphs beside it), and the face
// choice over a mixed-script text with a two-face chain and warm caches, in ns per character at
// 1, 2 and 4 MB (the cost per character should not grow).
#include <cstdio>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "best_time.hpp"
#include "text/face_choice.hpp"
#include "text/glyph_outline.hpp"
#include "whole_file.hpp"

namespace {

using namespace qmd::text;

constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Words of Latin, Cyrillic, Greek, Hebrew, Arabic, Han and emoji, in a fixed order, until the
// text's UTF-8 holds `bytes`.
std::u32string mixed_text(size_t bytes) {
  const std::u32string words[] = {
      U"report", U"Qualität", U"naïve", U"отчёт", U"данные", U"λόγος", U"שלום", U"עולם",
      U"مرحبا", U"العالم", U"文档", U"页面", U"\U0001F600", U"page", U"2026", U"—",
  };
  std::u32string text;
  size_t utf8 = 0;
  for (size_t i = 0; utf8 < bytes; ++i) {
    const std::u32string& word = words[(i * 7 + i / 16) % std::size(words)];
    for (char32_t c : word) {
      std::string encoded;
      qmd::append_utf8(encoded, c);
      utf8 += encoded.size();
    }
    text += word;
    text += U' ';
    ++utf8;
  }
  return text;
}

}  // namespace

int main() {
  const std::string sans = read_whole_file(kSans), mono = read_whole_file(kMono);
  if (sans.empty() || mono.empty()) {
    std::puts("font_store: DejaVu Sans and DejaVu Sans Mono are not installed (fonts-dejavu-core)");
    return 0;
  }
  FontStore store;
  const FontId mono_id = store.register_face(mono).value();
  const FontId sans_id = store.register_face(sans).value();
  const uint32_t glyphs = store.face(sans_id).value()->glyph_count();
  size_t commands = 0;
  // A round takes milliseconds: many rounds, so that one undisturbed by the machine's load is kept.
  const double outline_seconds = best_seconds(40, [&] {
    commands = 0;
    for (uint32_t g = 0; g < glyphs; ++g) commands += glyph_outline(store, sans_id, static_cast<uint16_t>(g)).value().commands.size();
  });
  std::printf("outlines %u %.0f %zu\n", glyphs, glyphs / outline_seconds, commands);

  const FontId chain[] = {mono_id, sans_id};
  for (size_t megabytes : {1, 2, 4}) {
    const std::u32string text = mixed_text(megabytes << 20);
    size_t covered = 0;
    const auto choose_all = [&] {
      covered = 0;
      for (char32_t c : text) covered += font_store_face_for_char(store, chain, c).covered;
    };
    choose_all();  // warm the caches
    const double seconds = best_seconds(5, choose_all);
    std::printf("face_choice %zu %zu %.2f %zu\n", megabytes, text.size(), seconds * 1e9 / text.size(), covered);
  }
  return 0;
}
