// Reading and writing the metadata bundles of display-list primitives (with the records nested
// in them) at 1x, 2x and 4x of 10^5 generated primitives, in MB/s of their compact text, beside
// the JSON core reading the same text into plain values (bench/json_throughput's text-to-value
// measure) in the same run; then the bytes each bundle holds once read. Reading is buffered, as
// a primitive's reader does it: the text into content, then each primitive's entries into its
// bundle. Usage: bench_display_records [primitives at 1x] [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "counted_allocation.hpp"
#include "display_list/primitive_metadata_json.hpp"
#include "json/content.hpp"

namespace {

namespace json = qmd::json;
using namespace qmd::display;

using Bundle = OutOfLine<PrimitiveMetadata>;

// The mix a builder gives: every primitive placed in the document, one in four in a table cell
// under a tracked change, one in eight in content controls with a drawing scene, a few leaders,
// comments and clips.
PrimitiveMetadata generated(size_t i) {
  const auto n = DisplayNumber::from_unsigned;
  const auto f = DisplayNumber::from_double;
  PrimitiveMetadata m;
  m.docStart = static_cast<int64_t>(i * 7);
  m.docEnd = static_cast<int64_t>(i * 7 + 5);
  m.blockId = n(i / 10);
  m.paraId = "p" + std::to_string(i / 10);
  m.lineIndex = i % 10;
  if (i % 4 == 0) {
    m.cell = TableCellRef{i % 5, i % 3, 1, 1, {}, "t1-r" + std::to_string(i % 5), {}, {}, {}, {}, true, {}, {}, {}};
    m.table = TableMetadata{"t1", 0, 5, 5, 3, 1, {}, {}, {}};
    m.revision = Revision{"Author " + std::to_string(i % 3), "2024-05-01T10:00:00Z", std::to_string(i), RevisionKind::ins};
  }
  if (i % 8 == 0) {
    m.sdt = SdtAttrs{"g" + std::to_string(i % 9), "richText", 1, "tag", {}, {}, {}, {}, {}};
    m.sdtPath = {*m.sdt};
    m.drawingScene = json::Value(json::make_object(
        {{"camera", json::Value("orthographicFront")}, {"light", json::Value(json::Array{json::Value(f(0.5).to_double())})}}));
    m.commentIds = std::vector<std::string>{"c" + std::to_string(i % 4)};
  }
  if (i % 16 == 0) {
    m.leaderGlyphs = LeaderGlyphMetadata{".", 12, f(100.5), f(14.25), n(4), n(48), "Calibri", 0, f(14.666), "#000000", false};
    m.clipGroup = ClipGroupMetadata{"clip-t1-r0-c0", ClipRect{n(10), n(20), f(100.25), n(30)}, {}};
    m.comment = CommentMetadata{"active", "u1", 2, "#ff8800", {}, "Ann", "2024-05-01", "Look again", 1, {CommentReplyMetadata{"Bo", {}, "Fine"}}};
  }
  return m;
}

void append_primitive(std::string& out, const PrimitiveMetadata& m) {
  out += "{\"kind\":\"rect\"";
  json::TextSink sink{out};
  json::ByteSink bytes(sink);
  json::OpenObject<json::ByteSink> object{bytes, true};
  write_primitive_metadata(m, object);
  out += '}';
}

std::string write_all(const std::vector<Bundle>& bundles) {
  std::string out = "[";
  for (size_t i = 0; i < bundles.size(); ++i) {
    if (i) out += ',';
    append_primitive(out, *bundles[i]);
  }
  out += ']';
  return out;
}

std::vector<Bundle> read_all(const std::string& text) {
  auto content = json::parse_content(text);
  if (!content.ok()) std::abort();
  std::vector<Bundle> bundles;
  bundles.reserve(content->elements.size());
  std::vector<const json::ContentMember*> entries;
  for (const json::Content& primitive : content->elements) {
    entries.clear();
    for (const json::ContentMember& m : primitive.members) {
      if (m.key != "kind") entries.push_back(&m);
    }
    auto read = read_primitive_metadata(entries);
    if (!read.ok()) std::abort();
    bundles.emplace_back(std::move(*read));
  }
  return bundles;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t base = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::printf("%-10s %9s %14s %14s %15s %13s %14s %14s\n", "bundles", "MB", "records_MB/s", "values_MB/s",
              "read/values", "write_MB/s", "write/values", "bytes/bundle");
  size_t sink = 0;
  for (size_t scale : {1, 2, 4}) {
    const size_t count = base * scale;
    std::vector<Bundle> made;
    made.reserve(count);
    for (size_t i = 0; i < count; ++i) made.emplace_back(generated(i));
    const std::string text = write_all(made);
    const double mb = static_cast<double>(text.size()) / 1e6;
    const double values_s = best_seconds(rounds, [&] { sink += json::parse_value(text)->as_array().size(); });
    const double records_s = best_seconds(rounds, [&] { sink += read_all(text).size(); });
    std::string written;
    const double write_s = best_seconds(rounds, [&] { written = write_all(made); });
    if (written != text) std::abort();
    const size_t before = g_in_use;
    std::vector<Bundle> held = read_all(text);
    const double per_bundle = static_cast<double>(g_in_use - before) / static_cast<double>(count);
    sink += held.size();
    std::printf("%-10zu %9.1f %14.1f %14.1f %15.2f %13.1f %14.2f %14.1f\n", count, mb, mb / records_s,
                mb / values_s, values_s / records_s, mb / write_s, values_s / write_s, per_bundle);
  }
  return sink == 0 ? 1 : 0;
}
