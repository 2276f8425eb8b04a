// A story written the way the raw story writer writes it: one delta inserting every
// run (an embed after every tenth), then one formatting delta per attribute name (five
// names), then the chunks read back. At 1x, 2x and 4x 100,000 runs, on the piece-list
// text and on the naive one-element-per-unit model, the same deltas on both.
// Prints per size: runs, our milliseconds, the model's milliseconds (best of five).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "base/utf16.hpp"
#include "crdt/doc.hpp"
#include "crdt/text_model.hpp"

using namespace qmd::crdt;

namespace {

struct Story {
  std::vector<DeltaOp> insertion;
  std::vector<std::vector<DeltaOp>> formatting;  // one delta per attribute name
};

Story make_story(uint32_t runs) {
  std::mt19937 rng(runs);
  const char* kWords[] = {"a", "lo", "rem", "ipsum", "\xC3\xA9t\xC3\xA9", "\xF0\x9F\x98\x80"};
  const char* kNames[] = {"bold", "color", "fontSize", "ins", "italic"};
  Story s;
  std::string pending;
  // Per name: (value, index, length) spans, as the writer records them.
  std::map<std::string, std::vector<std::tuple<Value, uint32_t, uint32_t>>> spans;
  uint32_t at = 0;
  for (uint32_t r = 0; r < runs; ++r) {
    const std::string run = kWords[rng() % 6];
    const auto n = static_cast<uint32_t>(qmd::utf16_length(run));
    for (int k = 0; k < 5; ++k) {
      if (rng() % 5 < 3) continue;
      Value v = k == 0 || k == 4 ? Value(true)
                : k == 1         ? Value(std::string("C") + std::to_string(rng() % 8))
                : k == 2         ? Value(double(16 + rng() % 6 * 2))
                                 : Value(ValueMap{{"id", int64_t(rng() % 4)}});
      spans[kNames[k]].emplace_back(std::move(v), at, n);
    }
    pending += run;
    at += n;
    if (r % 10 == 9) {
      s.insertion.push_back(DeltaOp::insert(std::move(pending)));
      pending.clear();
      s.insertion.push_back(DeltaOp::insert_map());
      ++at;
    }
  }
  if (!pending.empty()) s.insertion.push_back(DeltaOp::insert(std::move(pending)));
  for (auto& [name, list] : spans) {
    std::vector<DeltaOp> delta;
    uint32_t p = 0;
    for (auto& [value, start, len] : list) {
      if (start > p) delta.push_back(DeltaOp::retain(start - p));
      delta.push_back(DeltaOp::retain(len, ValueMap{{name, std::move(value)}}));
      p = start + len;
    }
    s.formatting.push_back(std::move(delta));
  }
  return s;
}

template <class F>
double best_ms(F&& f) {
  return 1e3 * best_seconds(5, f);
}

}  // namespace

int main() {
  std::printf("runs ours_ms model_ms\n");
  for (uint32_t scale : {1u, 2u, 4u}) {
    const uint32_t runs = 100000 * scale;
    const Story story = make_story(runs);
    size_t ours_chunks = 0;
    size_t model_chunks = 0;
    const double ours = best_ms([&] {
      Doc doc("bench", 0xFFE0000000000001ull);
      Map root = doc.root_map("stories");
      auto txn = std::move(doc.write("bench")).value();
      Text text = *root.insert_text(txn, "body");
      if (!text.apply_delta(txn, story.insertion).ok()) std::abort();
      for (const auto& delta : story.formatting) {
        if (!text.apply_delta(txn, delta).ok()) std::abort();
      }
      ours_chunks = text.chunks(txn).size();
    });
    const double naive = best_ms([&] {
      model::TextModel m;
      if (!m.apply(story.insertion)) std::abort();
      for (const auto& delta : story.formatting) {
        if (!m.apply(delta)) std::abort();
      }
      model_chunks = m.chunks().size();
    });
    if (ours_chunks != model_chunks) std::abort();
    std::printf("%u %.1f %.1f\n", runs, ours, naive);
  }
}
