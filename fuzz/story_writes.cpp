// The raw story writer on operation lists decoded from arbitrary bytes: it must never crash,
// and batching must change nothing. Every list is also written one operation at a time, up to
// the first failure, into a second document; both must fail alike and hold the same story and
// the same comment anchors.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf16.hpp"
#include "docx_edit/comment_anchors.hpp"
#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_content.hpp"
#include "docx_edit/story_writes.hpp"
#include "registry.hpp"

namespace qmd::fuzz::story_writes_fuzz {
using namespace qmd;
using namespace qmd::edit;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// A cursor over the input that never runs out: past the end next() gives zeros, so an operation
// begun on the last byte is still completed. Only empty() tells the decoder to stop.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ == size_; }
  uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  // Turns a byte into a position. Below 0x80 it is the caller's default, 0x80 to 0xFE give 0 to
  // 126, and 0xFF reads one more byte to land near the top of the 32-bit range: 0x85 gives 5, and
  // 0xFF 0x02 gives 4294967293. Small, default and far out-of-range positions all come up this
  // way.
  uint32_t index(uint32_t near) {
    const uint8_t b = next();
    if (b == 0xFF) return UINT32_MAX - next();
    return b < 0x80 ? near : b - 0x80u;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

std::vector<StoryOp> decode(Bytes& in) {
  // The samples include empty text, a character of four bytes but two UTF-16 units, a lone
  // surrogate that is not valid UTF-8, and a tab.
  const char* texts[] = {"", "a", "bc", "\xF0\x9F\x98\x80", "d\xC3\xA9", "\xED\xA0\x80", "x\ty"};
  const char* names[] = {"bold", "ins", "del", "color"};
  const crdt::Value values[] = {crdt::Value(true), crdt::Value(nullptr), crdt::Value("v"), crdt::Value(1.5)};
  const char* kinds[] = {"pilcrow", "image", "sdt", "blockSdt"};
  std::vector<StoryOp> ops;
  uint32_t near = 0;  // where the last insertion ended, so batches form
  // The cap of 64 operations bounds each run, as every list is written twice.
  while (!in.empty() && ops.size() < 64) {
    const uint8_t op = in.next();
    crdt::ValueMap attributes;
    for (int k = 0; k < 4; ++k) {
      // The high four bits choose which names are set, and overlapping low bits choose their
      // values. For op 0x94, an insertion, bold takes values[0], true, and color takes values[2],
      // "v".
      if (op & (0x10 << k)) attributes.put(names[k], values[(op >> k) & 3]);
    }
    switch (op % 4) {
      case 0: {
        const std::string text = texts[in.next() % 7];
        const uint32_t index = in.index(near);
        // Positions count UTF-16 units, not bytes, so the four-byte sample moves the default on by
        // 2. Unsigned addition wraps harmlessly when the index is near the top.
        near = index + static_cast<uint32_t>(qmd::utf16_length(text));
        ops.push_back(story_op::InsertText{text, attributes, index});
        break;
      }
      case 1: ops.push_back(story_op::Delete{in.index(0), in.index(1)}); break;
      case 2: {
        const uint8_t k = in.next();
        // The payload bits are independent of the kind, so an image may carry paragraph members.
        // For k = 20 the embed is a pilcrow with paraOrigin "other" and sourceParaId "80000000".
        std::vector<std::pair<std::string, crdt::Value>> payload;
        if (k & 4) payload.emplace_back("paraOrigin", crdt::Value(k & 8 ? "synthetic" : "other"));
        if (k & 16) payload.emplace_back("sourceParaId", crdt::Value(k & 32 ? "7FFFFFFF" : "80000000"));
        if (k & 64) payload.emplace_back("sdtType", crdt::Value("date"));
        const uint32_t index = in.index(near);
        // An embed fills one position, whatever its payload.
        near = index + 1;
        ops.push_back(story_op::InsertEmbed{kinds[k & 3], std::move(payload), attributes, index});
        break;
      }
      default: {
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        // Zero to two ranges, so a comment with no range is tried as well. With only three
        // possible ids, one list can add the same comment twice.
        for (uint8_t n = in.next() % 3; n > 0; --n) ranges.emplace_back(in.index(0), in.index(1));
        ops.push_back(story_op::AddComment{"c" + std::to_string(in.next() % 3), std::move(ranges), "", "", {}});
        break;
      }
    }
  }
  return ops;
}

// Strings are quoted so that the text 'null' and a real null spell differently.
std::string spelled(const crdt::Value& v) {
  switch (v.kind()) {
    case crdt::Value::Kind::null: return "null";
    case crdt::Value::Kind::boolean: return v.as_bool() ? "true" : "false";
    case crdt::Value::Kind::string: return "'" + std::string(v.as_string()) + "'";
    case crdt::Value::Kind::number: return std::to_string(v.as_number());
    default: return "?";
  }
}

// The story's chunks with their attributes and embed entries, then every comment's anchors
// resolved to story positions.
std::string spelled(EditingDoc& doc) {
  const crdt::ReadTxn txn = doc.doc().read();
  std::string s;
  for (const crdt::Chunk& chunk : story_text(txn, "body").value().chunks(txn)) {
    s += chunk.embed ? "[" : "\"" + chunk.text + "\"";
    if (chunk.embed) {
      for (const auto& [k, e] : chunk.embed->entries(txn)) s += k + "=" + (e.value() ? spelled(*e.value()) : "?") + ",";
      s += "]";
    }
    for (const auto& [k, v] : *chunk.attributes) s += "{" + k + "=" + spelled(v) + "}";
  }
  for (const auto& [id, entry] : txn.root_map(kCommentsRoot)->entries(txn)) {
    s += " " + id + ":";
    const auto anchors = entry.map()->get(txn, "anchors");
    for (const crdt::Value& a : anchors->value()->as_array()) {
      auto anchor = read_anchor(a);
      // Every stored anchor must read back and resolve, even after a list that failed partway.
      check(anchor.ok());
      auto start = txn.resolve(anchor->start);
      auto end = txn.resolve(anchor->end);
      check(start && end);
      s += std::to_string(start->index) + "-" + std::to_string(end->index) + ",";
    }
  }
  return s;
}

std::string result_of(const Status<DocumentEditError>& r) { return r.ok() ? "ok" : edit_error_display(r.error()); }

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const std::vector<StoryOp> ops = decode(in);
  const std::string body = "body";

  EditingDoc batched;
  check(create_stories(batched, std::span(&body, 1)).ok());
  std::string batched_result;
  {
    // The inner block ends the write transaction before spelled() opens its read of the same
    // document.
    auto txn = std::move(batched.doc().write(batched.local_origin())).value();
    batched_result = result_of(write_story_ops(txn, body, ops));
  }

  EditingDoc single;
  check(create_stories(single, std::span(&body, 1)).ok());
  // Stays "ok" for an empty list, so the batched write must accept one too.
  std::string single_result = "ok";
  {
    auto txn = std::move(single.doc().write(single.local_origin())).value();
    for (const StoryOp& op : ops) {
      // One operation per call leaves the writer nothing to batch, though all the calls share one
      // transaction.
      single_result = result_of(write_story_ops(txn, body, {op}));
      if (single_result != "ok") break;
    }
  }
  check(batched_result == single_result);
  // Compared after failures too: if the third operation is refused, both documents must still show
  // the same effect of the first two.
  check(spelled(batched) == spelled(single));
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::story_writes_fuzz
