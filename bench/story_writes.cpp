// A seeded story written through the raw story writer: runs of text with a few formatting
// attributes each, an embed after every tenth run and a pilcrow after every fortieth, in reading
// order. The peer is the same writer handed one operation at a time, which is what it costs
// without batching. At 1x, 2x and 4x 20,000 runs; both must give the same chunks.
// Prints per size: runs, batched milliseconds, one-at-a-time milliseconds (best of five).
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "base/utf16.hpp"
#include "docx_edit/story_content.hpp"
#include "docx_edit/story_writes.hpp"

using namespace qmd;
using namespace qmd::edit;

namespace {

std::vector<StoryOp> make_ops(uint32_t runs) {
  std::mt19937 rng(runs);
  const char* kWords[] = {"a", "lo", "rem ", "ipsum ", "\xC3\xA9t\xC3\xA9", "\xF0\x9F\x98\x80"};
  const char* kNames[] = {"bold", "color", "fontSize", "ins", "italic"};
  std::vector<StoryOp> ops;
  ops.push_back(story_op::Delete{0, 1});
  uint32_t at = 0;
  for (uint32_t r = 0; r < runs; ++r) {
    const std::string run = kWords[rng() % 6];
    crdt::ValueMap attributes;
    for (int k = 0; k < 5; ++k) {
      if (rng() % 5 < 3) continue;
      attributes.put(kNames[k], k == 1 ? crdt::Value("C" + std::to_string(rng() % 8)) : crdt::Value(true));
    }
    const auto n = static_cast<uint32_t>(qmd::utf16_length(run));
    ops.push_back(story_op::InsertText{run, std::move(attributes), at});
    at += n;
    if (r % 10 == 9) ops.push_back(story_op::InsertEmbed{"image", {{"rId", crdt::Value("rId7")}}, {}, at++});
    if (r % 40 == 39) {
      ops.push_back(story_op::InsertEmbed{"pilcrow", {{"paraId", crdt::Value(std::to_string(r))}}, {}, at++});
    }
  }
  ops.push_back(story_op::InsertEmbed{"pilcrow", {{"paraId", crdt::Value("last")}}, {}, at});
  return ops;
}

size_t write(const std::vector<StoryOp>& ops, bool batched) {
  EditingDoc doc;
  const std::string body = "body";
  if (!create_stories(doc, std::span(&body, 1)).ok()) std::abort();
  {
    auto txn = std::move(doc.doc().write(doc.local_origin())).value();
    if (batched) {
      if (!write_story_ops(txn, body, ops).ok()) std::abort();
    } else {
      for (const StoryOp& op : ops) {
        if (!write_story_ops(txn, body, {op}).ok()) std::abort();
      }
    }
  }
  const crdt::ReadTxn txn = doc.doc().read();
  return read_story_content(doc, body, story_text(txn, body).value(), txn)->segments.size();
}

}  // namespace

int main() {
  std::printf("runs batched_ms one_at_a_time_ms\n");
  for (uint32_t scale : {1u, 2u, 4u}) {
    const uint32_t runs = 20000 * scale;
    const std::vector<StoryOp> ops = make_ops(runs);
    size_t batched_segments = 0;
    size_t single_segments = 0;
    const double batched = 1e3 * best_seconds(5, [&] { batched_segments = write(ops, true); });
    const double single = 1e3 * best_seconds(5, [&] { single_segments = write(ops, false); });
    if (batched_segments != single_segments) std::abort();
    std::printf("%u %.1f %.1f\n", runs, batched, single);
  }
}
