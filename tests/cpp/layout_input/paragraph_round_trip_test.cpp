// Generated paragraphs, runs and shapes written back and read again equal, nested image runs
// included, and the nesting bound that every recursive reader and writer here rests on.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "json/content.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/paragraph_block_io.hpp"
#include "support/layout_reading.hpp"

namespace qmd::layout::paragraph_round_trip_test {
namespace {

// Builds random paragraphs, shapes and runs, writes each one as JSON, reads it back and requires
// an equal record. The generator's methods call one another: a paragraph makes runs, a run may be
// an image, an image may hold a shape, and a shape holds paragraphs and further shapes, with a
// depth that falls on the way until it stops the recursion. All draws share one random engine, so
// adding or moving a draw changes the values after it. A second test nests text by hand up to the
// reader's depth limit and just past it.
class Generator {
 public:
  explicit Generator(uint64_t seed) : rng_(seed) {}

  bool chance(double p = 0.5) { return std::bernoulli_distribution(p)(rng_); }
  // The upper bound is included: index(3) yields 0 to 3, four outcomes. Switches and table lookups
  // below count on this.
  uint64_t index(uint64_t max) { return std::uniform_int_distribution<uint64_t>(0, max)(rng_); }
  double number() {
    switch (index(3)) {
      case 0: return static_cast<double>(index(2000));
      // Gives negative binary fractions: a draw of 3 with a shift of 2 becomes -0.75. A draw of 0
      // gives negative zero, which compares equal to zero.
      case 1: return std::ldexp(static_cast<double>(index(1u << 20)), -static_cast<int>(index(12))) * -1;
      case 2: return std::pow(10.0, static_cast<double>(index(40)) - 20);
      default: {
        double d;
        // Any 64-bit pattern may come up, so the draw repeats until it is finite. JSON has no form
        // for infinity or NaN, and NaN would also fail the equality check.
        do d = std::bit_cast<double>(rng_()); while (!std::isfinite(d));
        return d;
      }
    }
  }
  std::string text() {
    // Mixes plain text with characters that JSON must escape and with two-byte and four-byte UTF-8
    // sequences. The lookup below uses index(7), so it must change with the number of pieces.
    static constexpr std::string_view kPieces[] = {"a", "word ", "\"", "\\", "\n", "\x01", "\xc3\xa9", "\xf0\x9f\x98\x80"};
    std::string out;
    for (uint64_t i = index(4); i > 0; --i) out += kPieces[index(7)];
    return out;
  }
  json::Value value(int depth = 0) {
    // At depth 0 and 1 all seven kinds can come up; from depth 2 the draw stops at 4, which leaves
    // only scalars. Arrays and objects therefore nest at most two deep.
    switch (index(depth > 1 ? 4 : 6)) {
      case 0: return json::Value(rng_());
      // Ranges from -1 to -1001, so the result is always negative; the case above covers unsigned
      // values up to the full 64 bits.
      case 1: return json::Value(-static_cast<int64_t>(index(1000)) - 1);
      case 2: return json::Value(number());
      case 3: return json::Value(text());
      case 4: return json::Value(chance());
      case 5: {
        json::Array a;
        for (uint64_t i = index(3); i > 0; --i) a.push_back(value(depth + 1));
        return json::Value(std::move(a));
      }
      default: {
        json::Object o;
        for (uint64_t i = index(3); i > 0; --i) o.put(text(), value(depth + 1));
        return json::Value(std::move(o));
      }
    }
  }
  // The maker is called only when the field is to be set, about three times in ten, so an unset
  // field costs one draw and keeps its earlier value.
  template <class T, class Make>
  void maybe(std::optional<T>& field, Make make) {
    if (chance(0.3)) field = make();
  }
  template <class T, class Make>
  void maybe(json::Boxed<T>& field, Make make) {
    if (chance(0.3)) field = make();
  }
  void maybe_number(std::optional<double>& f) { maybe(f, [&] { return number(); }); }
  void maybe_text(std::optional<std::string>& f) { maybe(f, [&] { return text(); }); }
  void maybe_flag(std::optional<bool>& f) { maybe(f, [&] { return chance(); }); }
  void maybe_value(std::optional<json::Value>& f) { maybe(f, [&] { return value(); }); }
  void maybe_value(json::Boxed<json::Value>& f) { maybe(f, [&] { return value(); }); }
  BlockId id() { return chance() ? BlockId(number()) : BlockId(text()); }

  // Only formatting that writes something: a run without any reads back without the record.
  json::Boxed<RunFormatting> formatting() {
    if (chance()) return {};
    RunFormatting f;
    maybe_flag(f.bold);
    maybe(f.underline, [&] {
      return chance() ? UnderlineSpec(chance()) : UnderlineSpec(UnderlineStyled{{text(), std::nullopt}});
    });
    maybe_text(f.color);
    maybe(f.font_slots, [&] { return RunFontSlots{text(), {}, {}, text()}; });
    maybe_number(f.font_size);
    maybe(f.language, [&] { return RunLanguageSlots{{}, text(), {}}; });
    maybe_value(f.modern_effects);
    maybe(f.hyperlink, [&] { return HyperlinkInfo{text(), {}, chance(), {}, {}, text()}; });
    // The number is drawn once and repeated, so the list holds zero to two equal entries.
    maybe(f.comment_ids, [&] { return std::vector<double>(index(2), number()); });
    maybe(f.logical_order, [&] { return rng_(); });
    maybe(f.bidi_level, [&] { return static_cast<uint8_t>(index(255)); });
    maybe_text(f.change_date);
    // Set without a chance draw, so that the record has something to write even when every
    // optional field above stayed empty.
    f.kerning_min_pt = number();
    return f;
  }

  ImageRun image(int depth) {
    ImageRun r;
    r.src = text();
    r.width = number();
    r.height = number();
    maybe_text(r.alt);
    maybe(r.position, [&] { return ImageRunPosition{AxisPosition{text(), number(), {}}, {}, chance(), value(), {}, {}}; });
    maybe_number(r.crop_left);
    maybe_flag(r.flip_v);
    maybe_value(r.rotation_bounds);
    maybe(r.wrap_polygon, [&] { return std::vector<json::Value>{value(), json::Value()}; });
    maybe(r.outline, [&] { return CellBorderSpec{number(), {}, text()}; });
    maybe(r.hyperlink, [&] { return HyperlinkInfo{text(), text(), {}, {}, {}, {}}; });
    // At depth 0 an image gets no shape, which ends this path. From paragraph(3) the chain runs
    // image(3), shape(2), paragraph(1), image(1), shape(0).
    if (depth > 0 && chance(0.4)) r.inline_shape = shape(depth - 1);
    maybe_number(r.pm_end);
    return r;
  }

  Run run(int depth) {
    // Six outcomes, 0 to 5, with the last one falling to the default branch.
    switch (index(5)) {
      case 0: {
        TextRun t{formatting(), text(), {}, {}, {}};
        maybe_number(t.pm_start);
        maybe_value(t.inline_sdt_widget);
        return t;
      }
      case 1: {
        TabRun t{formatting(), {}, {}, {}, {}};
        maybe_number(t.width);
        maybe_value(t.leader_glyphs);
        return t;
      }
      case 2: return json::Boxed<ImageRun>(image(depth));
      case 3: {
        LineBreakRun b;
        maybe_number(b.pm_end);
        return b;
      }
      case 4: {
        FieldRun f{formatting(), text(), {}, {}, {}, {}, {}};
        maybe_text(f.instruction);
        maybe_number(f.pm_start);
        return json::Boxed<FieldRun>(std::move(f));
      }
      default: return UnsupportedRun{};
    }
  }

  ParagraphBlock paragraph(int depth) {
    ParagraphBlock p;
    p.id = id();
    maybe(p.sdt_groups, [&] { return std::vector<SdtGroup>(index(1), SdtGroup{text(), text()}); });
    maybe_text(p.para_id);
    for (uint64_t i = index(4); i > 0; --i) p.runs.push_back(run(depth));
    maybe(p.attrs, [&] {
      ParagraphAttrs a;
      if (chance()) a.horizontal_rules.push_back(HorizontalRule{{}, number(), number(), text(), chance(), text()});
      maybe_text(a.alignment);
      maybe(a.spacing, [&] { return ParagraphSpacing{{}, number(), {}, {}, number(), text(), {}}; });
      maybe(a.indent, [&] { return ParagraphIndent{number(), {}, {}, number()}; });
      maybe_flag(a.keep_next);
      maybe(a.borders, [&] { return ParagraphBorders{BorderStyle{text(), {}, number(), {}}}; });
      maybe(a.tabs, [&] { return std::vector<TabStop>(index(2), TabStop{text(), number(), text()}); });
      maybe(a.num_pr, [&] { return ListNumPr{number(), {}}; });
      maybe_number(a.list_marker_font_size);
      maybe_flag(a.auto_space_dn);
      maybe_value(a.p_pr_ins);
      return a;
    });
    maybe_number(p.pm_start);
    return p;
  }

  ShapeBlock shape(int depth) {
    ShapeBlock s;
    s.id = id();
    s.shape_type = text();
    for (uint64_t i = index(2); i > 0; --i) s.geometry_path.push_back(value());
    maybe_value(s.fill);
    s.width = number();
    s.height = number();
    // A shape at depth 0 has neither inner text nor children, so the mutual recursion with
    // paragraphs stops here.
    if (depth > 0) {
      // One paragraph is generated and copied zero to two times; it is drawn even when the count
      // is zero.
      maybe(s.inner_text, [&] { return std::vector<ParagraphBlock>(index(2), paragraph(depth - 1)); });
      for (uint64_t i = index(2); i > 0; --i) s.children.push_back(shape(depth - 1));
    }
    maybe(s.inner_measures, [&] { return std::vector<ParagraphExtent>{ParagraphExtent{{}, number()}}; });
    maybe(s.wrap_distances, [&] { return BoxEdges{number(), number(), number(), number()}; });
    maybe(s.position, [&] { return ImageRunPosition{}; });
    maybe(s.relative_height, [&] { return rng_(); });
    maybe_flag(s.decorative);
    maybe_number(s.doc_end);
    return s;
  }

 private:
  // Seeded once by the constructor. The engine's sequence is fixed by the C++ standard, but the
  // distributions' results may differ between standard libraries.
  std::mt19937_64 rng_;
};

TEST(ParagraphRoundTrip, GeneratedRecordsReadBackEqual) {
  Generator g(67);
  for (int i = 0; i < 1500; ++i) {
    const ParagraphBlock paragraph = g.paragraph(3);
    std::string text;
    write_paragraph_block(text, paragraph);
    auto back = read_paragraph_block(json::parse_content(text).value());
    ASSERT_TRUE(back.ok()) << text << ": " << outcome(back);
    ASSERT_EQ(*back, paragraph) << text;

    const ShapeBlock shape = g.shape(3);
    text.clear();
    write_shape_block(text, shape);
    auto shape_back = read_shape_block(json::parse_content(text).value());
    ASSERT_TRUE(shape_back.ok()) << text << ": " << outcome(shape_back);
    ASSERT_EQ(*shape_back, shape) << text;

    const layout::Run run = g.run(2);
    // The writer puts out a single run, while the reader takes an array and returns a list, hence
    // the brackets and the at(0) below.
    text = "[";
    write_layout_run(text, run);
    text += "]";
    auto run_back = read_layout_run(json::parse_content(text).value());
    ASSERT_TRUE(run_back.ok()) << text << ": " << outcome(run_back);
    ASSERT_EQ(run_back->at(0), run) << text;
  }
}

// A paragraph whose image run's inline shape holds a paragraph with such a run again, `cycles`
// times over; the innermost text run's widget adds `pad` levels of arrays. The envelope, its list,
// the entry and the block take four levels and each cycle five: the deepest level is
// 6 + 5 * cycles + pad.
std::string nested_envelope(int cycles, int pad) {
  std::string open, close;
  for (int i = 0; i < cycles; ++i) {
    open += R"({"id":1,"runs":[{"kind":"image","src":"s","width":1,"height":2,"inlineShape":{"id":"s",)"
            R"("shapeType":"r","geometryPath":[],"width":1,"height":1,"children":[],"innerText":[)";
    // Closes, in order, the inner text list, the shape, the image run, the run list and the
    // paragraph: the five levels that one cycle opens.
    close = "]}}]}" + close;
  }
  // A pad of 2 gives [[]], and a pad of 0 gives null, which adds no level.
  const std::string inner = R"({"id":1,"runs":[{"kind":"text","text":"x","inlineSdtWidget":)" +
                            (pad ? std::string(pad, '[') + std::string(pad, ']') : "null") + "}]}";
  const std::string block = open + inner + close;
  // Dropping the block's opening brace lets `kind` go in front of its other members; the block's
  // own closing brace still ends the object.
  return R"({"measured":[{"block":{"kind":"paragraph",)" + block.substr(1) +
         R"(,"measure":{"kind":"paragraph","lines":[],"totalHeight":0}}]})";
}

TEST(ParagraphRoundTrip, NestedToTheReadersLimit) {
  // 6 + 5 * 24 + 1 = 127 levels, the deepest text that is accepted.
  const auto deepest = read_layout_input(nested_envelope(24, 1));
  ASSERT_TRUE(deepest.ok()) << outcome(deepest);
  const auto& paragraph = std::get<ParagraphBlock>(deepest->measured.at(0).block);
  int cycles = 0;
  // The loop has no condition of its own: it follows the first run of each paragraph and stops at
  // the innermost one, whose run is text.
  for (const ParagraphBlock* p = &paragraph;;) {
    const auto* image = std::get_if<json::Boxed<ImageRun>>(&p->runs.at(0));
    if (!image) break;
    p = &(*image)->inline_shape->inner_text->at(0);
    ++cycles;
  }
  EXPECT_EQ(cycles, 24);
  std::string text;
  write_paragraph_block(text, paragraph);
  auto back = read_paragraph_block(json::parse_content(text).value());
  ASSERT_TRUE(back.ok()) << outcome(back);
  EXPECT_EQ(*back, paragraph);
  const ParagraphBlock copy = paragraph;
  EXPECT_EQ(copy, paragraph);

  // One more array makes 128 levels, the first depth to be refused.
  const auto beyond = read_layout_input(nested_envelope(24, 2));
  ASSERT_FALSE(beyond.ok());
  EXPECT_EQ(beyond.error().message, "recursion limit exceeded");
  // Without padding, 25 cycles reach 6 + 125 = 131 levels, so the limit also holds when records
  // rather than plain arrays make the depth.
  const auto more_cycles = read_layout_input(nested_envelope(25, 0));
  ASSERT_FALSE(more_cycles.ok());
  EXPECT_EQ(more_cycles.error().message, "recursion limit exceeded");
}

}  // namespace
}  // namespace qmd::layout::paragraph_round_trip_test
