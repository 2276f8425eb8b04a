// Shaping a document-like corpus run by run with DejaVu Sans: 100,000 words of a repeated
// vocabulary, Latin with Hebrew and Arabic paragraphs, each word and its space one run. Ours with
// a warm cache and with a cold one (every run new to the cache), beside HarfBuzz called directly
// on the same runs without a cache (same settings, one reused buffer), at 1x, 2x and 4x the
// corpus; glyphs per second. With a path argument it also writes the 1x runs there, one per line
// as "L text" or "R text", for bench/run.py's Pillow peer.
#include <hb.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "text/text_shaping.hpp"
#include "whole_file.hpp"

namespace {

using namespace qmd::text;

constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kSize = 14.6667f;

struct Run {
  std::string text;
  RunDirection direction;
};

std::string word_from(std::mt19937& rng, const std::vector<std::string>& syllables) {
  std::string word;
  const int parts = 1 + static_cast<int>(rng() % 3);
  for (int i = 0; i < parts; ++i) word += syllables[rng() % syllables.size()];
  return word;
}

// A vocabulary per script, words drawn with a skew towards the common ones, paragraphs of 40 to
// 120 words, one paragraph in eight Hebrew and one in eight Arabic.
std::vector<Run> corpus(size_t words) {
  std::mt19937 rng(20261216);
  const std::vector<std::string> latin = {"re", "port", "in", "ter", "na", "tion", "al", "con", "tract", "de", "li",
                                          "ver", "y", "pro", "ject", "fi", "nance", "an", "nu", "ment", "ö", "é"};
  const std::vector<std::string> hebrew = {"\u05E9", "\u05DC\u05D5", "\u05DD", "\u05E2", "\u05D5\u05DC", "\u05DE",
                                           "\u05D3\u05D5", "\u05D7", "\u05E1\u05E4", "\u05E8"};
  const std::vector<std::string> arabic = {"\u0645", "\u0631\u062D", "\u0628\u0627", "\u0627\u0644", "\u0639\u0627",
                                           "\u0644\u0645", "\u062A\u0642", "\u0631\u064A\u0631", "\u0643\u062A"};
  std::vector<std::vector<std::string>> vocabulary(3);
  for (int script = 0; script < 3; ++script) {
    const auto& syllables = script == 0 ? latin : script == 1 ? hebrew : arabic;
    for (int i = 0; i < (script == 0 ? 3000 : 600); ++i) vocabulary[script].push_back(word_from(rng, syllables));
  }
  std::vector<Run> runs;
  runs.reserve(words);
  size_t paragraph = 0;
  while (runs.size() < words) {
    const int script = paragraph % 8 == 3 ? 1 : paragraph % 8 == 6 ? 2 : 0;
    const size_t length = 40 + rng() % 81;
    for (size_t i = 0; i < length && runs.size() < words; ++i) {
      const auto& list = vocabulary[script];
      // The square of a uniform draw favours the first words, as a text favours its common ones.
      const double u = std::uniform_real_distribution<double>(0, 1)(rng);
      runs.push_back({list[static_cast<size_t>(u * u * list.size())] + " ",
                      script == 0 ? RunDirection::LeftToRight : RunDirection::RightToLeft});
    }
    ++paragraph;
  }
  return runs;
}

size_t shape_ours(const FontStore& store, const std::vector<Run>& runs) {
  size_t glyphs = 0;
  for (const Run& run : runs) glyphs += shape_text(store, 0, run.text, {}, kSize, run.direction, std::nullopt).value().size();
  return glyphs;
}

// HarfBuzz alone, as shape_text sets it up, without the cache or the copies.
size_t shape_direct(hb_font_t* font, hb_buffer_t* buffer, const std::vector<Run>& runs) {
  size_t glyphs = 0;
  float sink = 0;
  const float scale = kSize / 2048.0f;
  for (const Run& run : runs) {
    hb_buffer_clear_contents(buffer);
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
    hb_buffer_add_utf8(buffer, run.text.data(), static_cast<int>(run.text.size()), 0, static_cast<int>(run.text.size()));
    hb_buffer_set_direction(buffer, run.direction == RunDirection::RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) sink += static_cast<float>(positions[i].x_advance) * scale;
    glyphs += count;
  }
  return sink < 0 ? 0 : glyphs;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string sans = read_whole_file(kSans);
  if (sans.empty()) {
    std::puts("text_shaping: DejaVu Sans is not installed (fonts-dejavu-core)");
    return 0;
  }
  hb_blob_t* blob = hb_blob_create(sans.data(), static_cast<unsigned>(sans.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  hb_buffer_t* buffer = hb_buffer_create();
  {
    // One untimed pass first, so that no figure pays for the process's first allocations.
    FontStore first;
    first.register_face(sans).value();
    shape_ours(first, corpus(100000));
  }
  for (size_t scale : {1, 2, 4}) {
    const std::vector<Run> runs = corpus(100000 * scale);
    if (scale == 1 && argc > 1) {
      std::ofstream out(argv[1], std::ios::binary);
      for (const Run& run : runs) out << (run.direction == RunDirection::RightToLeft ? "R " : "L ") << run.text << '\n';
    }
    std::vector<Run> distinct;
    {
      FontStore counting;
      counting.register_face(sans).value();
      for (const Run& run : runs) {
        const uint64_t misses = counting.shape_cache().counters().misses;
        shape_text(counting, 0, run.text, {}, kSize, run.direction, std::nullopt).value();
        if (counting.shape_cache().counters().misses != misses) distinct.push_back(run);
      }
    }
    FontStore warm;
    warm.register_face(sans).value();
    size_t glyphs = shape_ours(warm, runs);
    const double warm_seconds = best_seconds(5, [&] { glyphs = shape_ours(warm, runs); });
    const double direct_seconds = best_seconds(5, [&] { shape_direct(font, buffer, runs); });
    // Each cold round gets a store of its own whose face has shaped once already (at another
    // size, so nothing of the corpus is cached): the face's tables load on first use, which is
    // the face's cost, not the cache's.
    std::vector<FontStore> cold(5);
    for (FontStore& store : cold) {
      store.register_face(sans).value();
      shape_text(store, 0, "warm up שלום مرحبا", {}, 1.0f,
                 RunDirection::LeftToRight, std::nullopt).value();
    }
    size_t distinct_glyphs = 0, round = 0;
    const double cold_seconds = best_seconds(5, [&] { distinct_glyphs = shape_ours(cold[round++], distinct); });
    const double direct_distinct_seconds = best_seconds(5, [&] { shape_direct(font, buffer, distinct); });
    std::printf("shaping %zu %zu %zu %.0f %.0f %zu %zu %.0f %.0f\n", scale, runs.size(), glyphs, glyphs / warm_seconds,
                glyphs / direct_seconds, distinct.size(), distinct_glyphs, distinct_glyphs / cold_seconds,
                distinct_glyphs / direct_distinct_seconds);
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return 0;
}
