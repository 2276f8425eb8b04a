// The paragraph, table and run sub-records, the image blocks, and the paragraph blocks, runs,
// image runs and shapes of the layout input on hostile bytes: every buffered reader on the content
// of the text, alone, in a list and behind null.
// What reads must write back in the layout number form, at the size the counter gives, to a
// text that reads to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "json/record.hpp"
#include "layout_input/image_block_json.hpp"
#include "layout_input/layout_json.hpp"
#include "layout_input/paragraph_block_json.hpp"
#include "layout_input/paragraph_borders_json.hpp"
#include "layout_input/paragraph_spacing_json.hpp"
#include "layout_input/run_formatting_json.hpp"
#include "layout_input/table_borders_json.hpp"
#include "registry.hpp"

namespace qmd::fuzz::layout_sub_records_fuzz {
namespace {

namespace json = qmd::json;
namespace layout = qmd::layout;

// What one read type brings: its value's life, its reader, its writers and its equality. The check
// itself is one function for all of them: as a template per type, the unit compiled fifty-two
// copies of it, each with its own result and list types, under the sanitizers.
struct Ops {
  void* (*make)();
  void (*destroy)(void*);
  json::ReadStatus (*read)(const json::Content&, json::ReadContext&, void*);
  bool (*write)(json::ByteSink&, const void*);
  bool (*equal)(const void*, const void*);
};

template <class T>
constexpr Ops ops_of{
    [] { return static_cast<void*>(new T{}); },
    [](void* value) { delete static_cast<T*>(value); },
    [](const json::Content& content, json::ReadContext& ctx, void* out) {
      return json::Codec<T>::read(content, ctx, *static_cast<T*>(out));
    },
    [](json::ByteSink& sink, const void* value) { return json::Codec<T>::write(sink, *static_cast<const T*>(value)); },
    [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); },
};

class Held {
 public:
  explicit Held(const Ops& ops) : ops_(ops), value_(ops.make()) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { ops_.destroy(value_); }
  void* get() const { return value_; }

 private:
  const Ops& ops_;
  void* value_;
};

// As json::read_json_content reads, into a value of its own.
bool read_into(const Ops& ops, const json::Content& content, void* out) {
  json::ReadContext ctx =
      json::ReadContext::for_content(json::ReadMode::buffered, {}, content, json::kMaxModelNestingDepth);
  return ops.read(content, ctx, out).ok();
}

// As layout::write_layout_json writes and json::json_size counts.
std::string layout_text(const Ops& ops, const void* value) {
  std::string out;
  json::TextSink text{out, layout::kLayoutExponent};
  json::ByteSink sink(text);
  ops.write(sink, value);
  return out;
}
uint64_t layout_size(const Ops& ops, const void* value) {
  json::SizeCounter counter{0, layout::kLayoutExponent};
  json::ByteSink sink(counter);
  ops.write(sink, value);
  return counter.count;
}

void read_and_check(const Ops& ops, const json::Content& content) {
  const Held first(ops);
  if (!read_into(ops, content, first.get())) return;
  const std::string text = layout_text(ops, first.get());
  if (layout_size(ops, first.get()) != text.size()) std::abort();
  auto again = json::parse_content(text);
  if (!again.ok()) std::abort();
  const Held back(ops);
  if (!read_into(ops, *again, back.get()) || !ops.equal(back.get(), first.get())) std::abort();
}

template <class... T>
void read_each(const json::Content& content) {
  (read_and_check(ops_of<std::optional<T>>, content), ...);
  (read_and_check(ops_of<std::vector<T>>, content), ...);
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto content = json::parse_content(text);
  if (!content.ok()) return 0;
  read_each<layout::ParagraphSpacing, layout::SpacingExplicit, layout::ParagraphIndent, layout::ListNumPr,
            layout::TabStop, layout::BorderStyle, layout::ParagraphBorders, layout::HorizontalRule,
            layout::CellBorderSpec, layout::CellBorders, layout::PreferredWidth, layout::BoxEdges,
            layout::FloatingTablePosition, layout::UnderlineSpec, layout::HyperlinkInfo, layout::RunFontSlots,
            layout::RunLanguageSlots, layout::AxisPosition, layout::ImageRunPosition, layout::ImageAnchor,
            layout::ImageBlock, layout::ParagraphAttrs, layout::ParagraphBlock, layout::Run, layout::ImageRun,
            layout::ShapeBlock>(*content);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::layout_sub_records_fuzz
