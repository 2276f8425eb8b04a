// The builder's whole input: its nine members, the two readings of the header and footer value,
// the one refusal a bad input gives, and the value the encoder builds over the extras "{}".
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "build_input/build_input_wire.hpp"
#include "build_input/page_furniture_json.hpp"
#include "json/record.hpp"
#include "read_rows.hpp"

namespace qmd::build_input::build_input_wire_test {
namespace {

using testing::expect_rows;
using testing::normalised;

// A successful read collapses to the bare word "ok", so one table can mix accepted and refused
// inputs. What was read is not looked at here; the tests below do that through read_ok.
std::string refusal(std::string_view text) {
  auto read = read_build_input(normalised(text));
  return read.ok() ? "ok" : read.error().to_string();
}

// A failed read records a test failure that carries the input and the error, then hands back a
// default value so that the caller keeps running. Further failures after such a message may
// therefore just be that default. EXPECT is needed because gtest's ASSERT macros can return only
// from functions with no result.
BuildInputWire read_ok(std::string_view text) {
  auto read = read_build_input(normalised(text));
  EXPECT_TRUE(read.ok()) << text << ": " << (read.ok() ? "" : read.error().to_string());
  return read.ok() ? std::move(*read) : BuildInputWire{};
}

TEST(BuildInputWire, Refusals) {
  // The layout stands fourth in the array form and cannot be left out, while the three members
  // before it can. That is why both `[]` and a three-value array stop at index 3 and report length
  // 3. Keys match by exact spelling, so `Layout` counts as an unknown key and the layout is still
  // missing. 4294967296 is 2^32, one above the largest u32.
  expect_rows(refusal, {
      {"{}", "missing field `layout`"},
      {R"({"Layout":{}})", "missing field `layout`"},
      {"5", "invalid type: integer `5`, expected struct BuildInputWire"},
      {"[]", "invalid length 3, expected struct BuildInputWire with 9 elements"},
      {"[null,[],null]", "invalid length 3, expected struct BuildInputWire with 9 elements"},
      {"[null,[],null,{},null,{},[],[],[]]", "ok"},
      {"[null,[],null,{},null,{},[],[],[],5]", "invalid length 10, expected fewer elements in array"},
      {R"({"layout":null})", "invalid type: null, expected struct LayoutIn"},
      {R"({"layout":{},"measured":null})", "invalid type: null, expected a sequence"},
      {R"({"layout":{},"contractVersion":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"layout":{},"contractVersion":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"layout":{},"fontChains":null})", "invalid type: null, expected a map"},
      {R"({"layout":{},"fontChains":{"Body":null}})", "invalid type: null, expected a sequence"},
      {R"({"layout":{},"fontChains":{"Body":[-1]}})", "invalid value: integer `-1`, expected u32"},
      {R"({"layout":{},"fontChains":{"Body":[1.5]}})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"layout":{},"resolvedCommentIds":[1,"2"]})", R"(invalid type: string "2", expected i64)"},
      {R"({"layout":{},"commentAuthors":null})", "invalid type: null, expected a sequence"},
      {R"({"layout":{},"commentThreads":null})", "invalid type: null, expected a sequence"},
      {R"({"layout":{},"commentAuthors":[{"paletteIndex":2.5}]})", "invalid type: floating point `2.5`, expected u64"},
      // The key that sorts first is reported.
      {R"({"layout":5,"fontChains":5})", "invalid type: integer `5`, expected a map"},
      {R"({"layout":{"pages":[{"size":5,"margins":5}]}})", "invalid type: integer `5`, expected struct MarginsIn"},
      // The header and footer value is read after every other member, in full first; an array
      // valid in full is too long for the content reading.
      {R"({"layout":{},"headersFooters":5})", "invalid type: integer `5`, expected struct HeadersFootersIn"},
      {R"({"headersFooters":5})", "missing field `layout`"},
      {R"({"layout":{},"headersFooters":5,"measured":null})", "invalid type: null, expected a sequence"},
      {R"({"layout":{},"headersFooters":{"variants":[{"rId":"r","kind":"header","type":"odd"}]}})",
       "unknown variant `odd`, expected one of `default`, `first`, `even`"},
      {R"({"layout":{},"headersFooters":{"variants":[{"rId":"r","kind":"body"}]}})",
       "unknown variant `body`, expected `header` or `footer`"},
      {R"({"layout":{},"headersFooters":{"watermark":{"kind":"image","fontSize":"x"}}})",
       "unknown variant `image`, expected `text` or `picture`"},
      {R"({"layout":{},"headersFooters":[null,null,[],[1],10,20,null,[]]})",
       "invalid length 8, expected fewer elements in array"},
  });
}

// The value the encoder builds when a document is laid out with the extras "{}": measured blocks,
// the layout options (with their own "contractVersion") and the pages, nothing else.
TEST(BuildInputWire, EncoderValueOverEmptyExtras) {
  // The contract version here sits inside `options`, with none at the top level. The input is
  // shaped this way so that the checks below can tell the two places apart.
  const BuildInputWire wire = read_ok(
      R"({"measured":[{"block":{"kind":"paragraph","id":"p1"},"measure":{"kind":"paragraph","totalHeight":14}}],)"
      R"("options":{"contractVersion":3,"pageSize":{"w":816,"h":1056},"margins":{"top":96}},)"
      R"("layout":{"pageSize":{"w":816,"h":1056},"pageGap":24,"headers":[],"footers":[],"pages":[{"number":1,)"
      R"("size":{"w":816,"h":1056},"margins":{"top":96,"right":96,"bottom":96,"left":96},"orientation":"portrait",)"
      R"("fragments":[{"kind":"paragraph","blockId":"p1","x":96,"y":96,"width":624,"height":14,"fromLine":0,"toLine":1,)"
      R"("resolvedLines":[]}]}]}})");
  // The 3 inside `options` must not be lifted into the top-level member, which stays unset because
  // its own key is absent.
  EXPECT_FALSE(wire.contract_version.has_value());
  EXPECT_FALSE(wire.headers_footers.has_value());
  EXPECT_FALSE(wire.headers_footers_content.has_value());
  EXPECT_TRUE(wire.font_chains.empty());
  EXPECT_TRUE(wire.resolved_comment_ids.empty());
  EXPECT_TRUE(wire.comment_authors.empty());
  EXPECT_TRUE(wire.comment_threads.empty());
  EXPECT_EQ(wire.measured.size(), 1u);
  ASSERT_EQ(wire.layout.pages.size(), 1u);
  EXPECT_EQ(wire.layout.pages[0].number, 1u);
  ASSERT_EQ(wire.layout.pages[0].fragments.size(), 1u);
  // std::get throws if the variant holds another alternative, so this also proves that the kind
  // "paragraph" chose the paragraph fragment.
  EXPECT_EQ(std::get<ParagraphFragmentIn>(wire.layout.pages[0].fragments[0]).to_line.value, 1u);
  // The options are kept as a JSON value, not as a typed record, so they compare equal to the same
  // text normalised on its own.
  EXPECT_EQ(wire.options, normalised(R"({"contractVersion":3,"pageSize":{"w":816,"h":1056},"margins":{"top":96}})"));
  // Typed reading of the options is a separate step. None of the three keys given here moves the
  // result away from its defaults.
  EXPECT_TRUE(read_render_options(wire.options) == RenderOptionsIn{});
}

TEST(BuildInputWire, Members) {
  // The whole-input reader accepts any JSON under `options`, even a number or a string. A wrong
  // shape there is not refused at this stage.
  for (std::string_view options : {"null", "5", "[1,{}]", R"("x")"}) {
    EXPECT_EQ(read_ok(R"({"layout":{},"options":)" + std::string(options) + "}").options, normalised(options));
  }
  // A missing `options` reads as JSON null, so it cannot be told apart from an explicit null
  // afterwards.
  EXPECT_TRUE(read_ok(R"({"layout":{}})").options.is_null());

  const BuildInputWire given = read_ok(
      R"({"layout":{},"contractVersion":7,"fontChains":{"Body":[1,2],"Head":[]},"resolvedCommentIds":[1,-2],)"
      R"("commentAuthors":[{"name":"Ann"}],"commentThreads":[{"id":4},{"id":4}],"headersFooters":{}})");
  EXPECT_EQ(given.contract_version, 7u);
  EXPECT_EQ(given.font_chains.at("Body"), (std::vector<uint32_t>{1, 2}));
  // A font with an empty chain keeps its entry in the map; at() would throw if the key had been
  // dropped.
  EXPECT_TRUE(given.font_chains.at("Head").empty());
  EXPECT_EQ(given.resolved_comment_ids, (std::vector<int64_t>{1, -2}));
  EXPECT_EQ(given.comment_authors.size(), 1u);
  // Both threads carry id 4 and both are kept: the reader does not merge or refuse repeated ids.
  EXPECT_EQ(given.comment_threads.size(), 2u);
  // The single key `headersFooters` fills two members, one for each reading. An empty object makes
  // both present with default contents, unlike the null below.
  EXPECT_TRUE(given.headers_footers == HeadersFootersIn{});
  EXPECT_TRUE(given.headers_footers_content == HeadersFootersContentIn{});

  // For these two members null means the same as absent. That does not hold for the layout, the
  // measured blocks or the font chains, whose nulls the refusal table shows as errors.
  const BuildInputWire nulls = read_ok(R"({"layout":{},"contractVersion":null,"headersFooters":null})");
  EXPECT_FALSE(nulls.contract_version.has_value());
  EXPECT_FALSE(nulls.headers_footers.has_value());
  EXPECT_FALSE(nulls.headers_footers_content.has_value());

  // Each reading has its own member order: the same three values are sections to the full
  // reading and variants to the content reading.
  const BuildInputWire by_position = read_ok("[null,[],null,{},[null,null,[]]]");
  EXPECT_TRUE(by_position.headers_footers.has_value());
  EXPECT_TRUE(by_position.headers_footers_content.has_value());
  // The full reading runs first and gets past a number in the third place, so the refusal comes
  // from the content reading, which wants a variant there.
  EXPECT_EQ(refusal("[null,[],null,{},[null,null,[0]]]"),
            "invalid type: integer `0`, expected struct HfVariantContentIn");
}

}  // namespace
}  // namespace qmd::build_input::build_input_wire_test
