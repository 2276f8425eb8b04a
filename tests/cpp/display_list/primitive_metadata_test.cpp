// The metadata bundle flat in a primitive's object: which keys it takes, how each reads and
// writes back, the free-form values, the depth bound, and a round trip of generated bundles.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "record_rows.hpp"
#include "support/golden_texts.hpp"

namespace qmd::display::primitive_metadata_test {
namespace {

using testing::metadata_round_trip;
using testing::primitive_text;

// A row passes when metadata_round_trip gives exactly the expected text, so a refusal is pinned
// down to the wording of its message. The prefix tells the stage that refused: "error: " comes
// from the metadata reader, while text that does not parse as JSON would give "unparsed: ".
struct Row {
  std::string input;     // a primitive's object
  std::string expected;  // its metadata written after {"kind":"rect", or "error: " and the message
};

// Null and empty are told apart key by key. For commentIds, null counts as absent while [] is kept
// and written back; for sdtPath and effects, [] writes no key and null is refused as not being a
// sequence. Output follows the bundle's own key order, not the input's: flipH before opacity goes
// in, opacity before flipH comes out.
TEST(PrimitiveMetadata, KeysReadAndWriteBackInTheirForms) {
  // The integer rows sit on the edges of their types. For docEnd, 9223372036854775807 is the
  // largest signed 64-bit value and is kept; one more is still parsed as an integer, so it is
  // refused as an invalid value. 18446744073709551616 is past the unsigned 64-bit range too, so it
  // parses as floating point and the refusal is about the type. A repeated known key is refused
  // even if its first value is null, but inside the free-form drawingScene the last of two equal
  // keys wins.
  const std::vector<Row> rows = {
      {R"({"kind":"rect","x":1})", R"({"kind":"rect"})"},
      {R"({"unknown":{"a":[1,2]},"Href":"x"})", R"({"kind":"rect"})"},
      {R"({"commentIds":[]})", R"({"kind":"rect","commentIds":[]})"},
      {R"({"commentIds":null})", R"({"kind":"rect"})"},
      {R"({"commentIds":["c1","c2"]})", R"({"kind":"rect","commentIds":["c1","c2"]})"},
      {R"({"commentIds":[1]})", "error: invalid type: integer `1`, expected a string"},
      {R"({"commentIds":"c1"})", "error: invalid type: string \"c1\", expected a sequence"},
      {R"({"sdtPath":[],"effects":[]})", R"({"kind":"rect"})"},
      {R"({"sdtPath":null})", "error: invalid type: null, expected a sequence"},
      {R"({"effects":null})", "error: invalid type: null, expected a sequence"},
      {R"({"effects":[null,{"b":1,"a":2}]})", R"({"kind":"rect","effects":[null,{"a":2,"b":1}]})"},
      {R"({"sdtPath":[["g","t"],{"groupId":"h","sdtType":"u","depth":2}]})", R"({"kind":"rect","sdtPath":[{"groupId":"g","sdtType":"t"},{"groupId":"h","sdtType":"u","depth":2}]})"},
      {R"({"docStart":1.0})", "error: invalid type: floating point `1.0`, expected i64"},
      {R"({"docStart":-5,"docEnd":9223372036854775807})", R"({"kind":"rect","docStart":-5,"docEnd":9223372036854775807})"},
      {R"({"docEnd":9223372036854775808})", "error: invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"docEnd":18446744073709551616})", "error: invalid type: floating point `1.8446744073709552e19`, expected i64"},
      {R"({"fromLine":-1})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"bidiLevel":255})", R"({"kind":"rect","bidiLevel":255})"},
      {R"({"bidiLevel":256})", "error: invalid value: integer `256`, expected u8"},
      {R"({"blockId":7})", R"({"kind":"rect","blockId":7})"},
      {R"({"blockId":7.0})", R"({"kind":"rect","blockId":7.0})"},
      {R"({"blockId":-3})", R"({"kind":"rect","blockId":-3})"},
      {R"({"blockId":"7"})", "error: invalid type: string \"7\", expected a JSON number"},
      {R"({"href":null,"href":"x"})", "error: duplicate field `href`"},
      {R"({"href":"a","href":"b"})", "error: duplicate field `href`"},
      {R"({"listMarkerRevision":"del"})", R"({"kind":"rect","listMarkerRevision":"del"})"},
      {R"({"listMarkerRevision":{"ins":{}}})", R"({"kind":"rect","listMarkerRevision":"ins"})"},
      {R"({"listMarkerRevision":"moved"})", "error: unknown variant `moved`, expected `ins` or `del`"},
      {R"({"style":"dashDotDot"})", R"({"kind":"rect","style":"dashDotDot"})"},
      {R"({"drawingScene":{"b":1,"a":{"d":[2.0,-1],"c":null}}})", R"({"kind":"rect","drawingScene":{"a":{"c":null,"d":[2.0,-1]},"b":1}})"},
      {R"({"drawingScene":{"a":1,"a":2}})", R"({"kind":"rect","drawingScene":{"a":2}})"},
      {R"({"drawingScene":null,"fillPaint":false})", R"({"kind":"rect","fillPaint":false})"},
      {R"({"revision":null})", R"({"kind":"rect"})"},
      {R"({"revision":1})", "error: invalid type: integer `1`, expected struct Revision"},
      {R"({"field":{}})", R"({"kind":"rect","field":{}})"},
      {R"({"field":null})", R"({"kind":"rect"})"},
      {R"({"comment":{}})", R"({"kind":"rect","comment":{}})"},
      {R"({"chart":{}})", "error: missing field `label`"},
      {R"({"contentFrame":{}})", R"({"kind":"rect","contentFrame":{}})"},
      {R"({"flipH":false,"opacity":0.5})", R"({"kind":"rect","opacity":0.5,"flipH":false})"},
      {R"({"inlineShapeAtom":true,"table":["t",0,1,1,1],"paraId":"p"})", R"({"kind":"rect","paraId":"p","table":{"tableId":"t","rowStart":0,"rowEnd":1,"rowCount":1,"columnCount":1},"inlineShapeAtom":true})"},
      {R"({"leaderGlyphs":"."})", "error: invalid type: string \".\", expected struct LeaderGlyphMetadata"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed input
  // names the row that failed.
  for (const Row& row : rows) EXPECT_EQ(metadata_round_trip(row.input), row.expected) << row.input;
}

TEST(PrimitiveMetadata, TakesOnlyTheEntriesHandedToIt) {
  // A kind takes its own keys (here `opacity`) before the metadata sees the rest.
  auto content = json::parse_content(R"({"opacity":0.5,"decorative":true,"x":1})");
  // The members are indexed and the result is dereferenced below, so the test has to stop here if
  // parsing failed.
  ASSERT_TRUE(content.ok());
  // Members stand in the order of the text: 0 is opacity, 1 is decorative, 2 is x. The list holds
  // bare pointers into content, so content must stay alive and unchanged until the read is done.
  const std::vector<const json::ContentMember*> rest = {&content->members[1], &content->members[2]};
  auto read = read_primitive_metadata(rest);
  ASSERT_TRUE(read.ok());
  // The parsed object does contain opacity, so an empty field here shows that the reader works
  // from the list alone and does not look back at the whole object. The unknown x in the list is
  // passed over without a refusal.
  EXPECT_FALSE(read->opacity.has_value());
  EXPECT_EQ(read->decorative, true);
  EXPECT_FALSE(read->empty());
  // A default bundle has no key set, and the text on the next line shows that it adds nothing
  // after the kind.
  EXPECT_TRUE(PrimitiveMetadata{}.empty());
  EXPECT_EQ(primitive_text(PrimitiveMetadata{}), R"({"kind":"rect"})");
}

// Free-form values count towards the 127 levels of the whole text, the primitive's object first.
TEST(PrimitiveMetadata, FreeFormValuesNestAsDeepAsTheTextAllows) {
  // Builds a text exactly this many levels deep: the object is the first and the arrays make up
  // the rest, so nested(3) gives {"drawingScene":[[]]}. The argument must be at least 1, because
  // levels - 1 is cast to an unsigned size and a negative result would become a huge count.
  const auto nested = [](int levels) {
    return R"({"drawingScene":)" + std::string(static_cast<size_t>(levels - 1), '[') +
           std::string(static_cast<size_t>(levels - 1), ']') + "}";
  };
  const std::string deepest = nested(127);
  // The 16 characters cut off are the opening brace, the quoted key and its colon. What is left,
  // the arrays and the closing brace, ends the expected text as it stands.
  EXPECT_EQ(metadata_round_trip(deepest), R"({"kind":"rect","drawingScene":)" + deepest.substr(16));
  // Searching backwards from position 0 can only match at the start, so this is a prefix test that
  // leaves the end of the message open. The "unparsed: " prefix shows that the depth limit acts in
  // parse_content, before the metadata reader is reached.
  EXPECT_EQ(metadata_round_trip(nested(128)).rfind("unparsed: recursion limit exceeded", 0), 0u);
}

// Pairs records with the exact text expected for them. The records are built by position, so an
// empty brace leaves that field unset and its key must be missing from the text. Inserting or
// moving a field in one of these types shifts the values after it, and the rows here have to move
// with it.
std::vector<qmd::testing::GoldenText> golden_rows() {
  using qmd::testing::golden;
  // The three makers fix the form of a number as well as its value, and the form shows in the
  // text: n(10) is written 10, f(7.0) keeps its fraction as 7.0, and i(-2) is written -2.
  const auto n = DisplayNumber::from_unsigned;
  const auto f = DisplayNumber::from_double;
  const auto i = DisplayNumber::from_signed;
  // Keys that are not set on this bundle, such as structuralRevision or drawingScene, must be
  // missing from its golden text, so setting another one here means adding it to the text at its
  // place in the key order.
  PrimitiveMetadata m;
  m.docStart = -1;
  m.docEnd = 2;
  m.blockId = f(7.0);
  m.blockKey = std::string("b");
  m.fragmentDocStart = 3;
  m.fragmentDocEnd = 4;
  m.paraId = std::string("p");
  m.fromLine = 0;
  m.toLine = 1;
  m.lineIndex = 2;
  // Only row, col, the two spans and cellId are given. The empty header list writes no key, just
  // like the unset flags around it.
  m.cell = TableCellRef{1, 2, 1, 1, {}, "c", {}, {}, {}, {}, {}, {}, {}, {}};
  m.commentIds = std::vector<std::string>{"k"};
  m.field = FieldMetadata{{}, std::string("page"), {}};
  m.noteRef = NoteRefMetadata{std::string("footnote"), 1};
  m.revision = Revision{"a", "d", "r", RevisionKind::del};
  m.listMarker = true;
  m.listMarkerRevision = RevisionKind::ins;
  m.href = std::string("h");
  // A flag set to false is still present and is written as false; only an unset one is left out.
  m.linkHistory = false;
  m.sdt = SdtAttrs{"g", "t", 1, {}, {}, {}, {}, {}, {}};
  m.sdtPath = {SdtAttrs{"g", "t", {}, {}, {}, {}, {}, {}, {}}};
  m.chart = ChartA11yAttrs{"l"};
  m.bidiLevel = 1;
  m.style = BorderLineStyle::double_;
  m.opacity = f(0.5);
  // With the second and third fields unset, the text goes straight from x to h.
  m.contentFrame = ContentFrame{n(1), {}, {}, i(-2)};
  // A null inside the list is an element of its own and is written as null, unlike a null given
  // for a whole drawingScene, which counts as absent.
  m.effects = {json::Value(), json::Value(int64_t{-1})};
  m.border = json::Value(json::make_object({{"w", json::Value(uint64_t{1})}}));
  m.fallbackFont = std::string("F");
  m.inlineShapeAtom = true;
  return {
      golden("PrimitiveMetadata", m,
             R"({"docStart":-1,"docEnd":2,"blockId":7.0,"blockKey":"b","fragmentDocStart":3,"fragmentDocEnd":4,)"
             R"("paraId":"p","fromLine":0,"toLine":1,"lineIndex":2,"cell":{"row":1,"col":2,"rowSpan":1,"colSpan":1,"cellId":"c"},)"
             R"("commentIds":["k"],"field":{"type":"page"},"noteRef":{"kind":"footnote","id":1},)"
             R"("revision":{"author":"a","date":"d","revisionId":"r","kind":"del"},"listMarker":true,"listMarkerRevision":"ins",)"
             R"("href":"h","linkHistory":false,"sdt":{"groupId":"g","sdtType":"t","depth":1},"sdtPath":[{"groupId":"g","sdtType":"t"}],)"
             R"("chart":{"label":"l"},"bidiLevel":1,"style":"double","opacity":0.5,"contentFrame":{"x":1,"h":-2},)"
             R"("effects":[null,-1],"border":{"w":1},"fallbackFont":"F","inlineShapeAtom":true})"),
      golden("Revision", Revision{"a", "2024-01-01", "7", RevisionKind::ins},
             R"({"author":"a","date":"2024-01-01","revisionId":"7","kind":"ins"})"),
      golden("StructuralRevision",
             StructuralRevision{StructuralRevisionScope::cell, "a", "d", "7", StructuralRevisionKind::merge, 1, 2},
             R"({"scope":"cell","author":"a","date":"d","revisionId":"7","kind":"merge","rowIndex":1,"colIndex":2})"),
      golden("FieldMetadata", FieldMetadata{"c", "t", "PAGE \\* MERGEFORMAT"},
             R"({"category":"c","type":"t","instruction":"PAGE \\* MERGEFORMAT"})"),
      golden("NoteRefMetadata", NoteRefMetadata{"endnote", -2}, R"({"kind":"endnote","id":-2})"),
      golden("InlineSdtWidgetAttrs",
             InlineSdtWidgetAttrs{"dropdown", "comboBox", "g", 5, "t", "a", true, 3, "v", 0,
                                  {InlineSdtListItemAttrs{"One", "1"}}, "d", "en-US", false},
             R"({"kind":"dropdown","controlKind":"comboBox","groupId":"g","pos":5,"tag":"t","alias":"a","checked":true,)"
             R"("controlId":3,"value":"v","selectedIndex":0,"listItems":[{"displayText":"One","value":"1"}],)"
             R"("dateFormat":"d","dateLanguage":"en-US","locked":false})"),
      golden("SdtAttrs", SdtAttrs{"g", "richText", 2, "t", "a", "sdtLocked", false, true, false},
             R"({"groupId":"g","sdtType":"richText","depth":2,"tag":"t","alias":"a","lock":"sdtLocked","checked":false,"bound":true,"repeatingItem":false})"),
      golden("TableMetadata", TableMetadata{"t1", 0, 2, 5, 3, 1, "c", "d", "t0"},
             R"({"tableId":"t1","rowStart":0,"rowEnd":2,"rowCount":5,"columnCount":3,"headerRowCount":1,"caption":"c","description":"d","parentTableId":"t0"})"),
      golden("TableCellRef",
             TableCellRef{0, 1, 2, 3, true, "c", false, true, false, {"h1", "h2"}, true, false, true, false},
             R"({"row":0,"col":1,"rowSpan":2,"colSpan":3,"continuation":true,"cellId":"c","isHeader":false,"repeatedHeader":true,)"
             R"("noWrap":false,"headerIds":["h1","h2"],"ownsTopBorder":true,"ownsRightBorder":false,"ownsBottomBorder":true,"ownsLeftBorder":false})"),
      golden("ContentFrame", ContentFrame{n(10), f(20.5), i(-1), f(0.0)}, R"({"x":10,"y":20.5,"w":-1,"h":0.0})"),
      golden("CommentMetadata",
             CommentMetadata{"active", "u1", 3, "#ff0000", true, "Ann", "d", "text", 17,
                             {CommentReplyMetadata{"Bo", "d2", "re"}}},
             R"({"status":"active","authorId":"u1","paletteIndex":3,"color":"#ff0000","selected":true,"authorName":"Ann",)"
             R"("date":"d","text":"text","replyCount":17,"replies":[{"authorName":"Bo","date":"d2","text":"re"}]})"),
      golden("LeaderGlyphMetadata",
             LeaderGlyphMetadata{".", 12, f(1e16), f(1.5e-7), f(0.00025), n(40), "Calibri", 4294967295u, f(12.0), "#000000", false},
             R"({"glyph":".","count":12,"x":1e16,"baselineY":1.5e-7,"advance":0.00025,"width":40,"font":"Calibri",)"
             R"("fontId":4294967295,"size":12.0,"color":"#000000","rtl":false})"),
      golden("HighlightSliceMetadata", HighlightSliceMetadata{1, 9, f(11.5), n(3), true},
             R"({"sourceStart":1,"sourceEnd":9,"ascent":11.5,"descent":3,"includesTrailingWhitespace":true})"),
      golden("ChartA11yAttrs", ChartA11yAttrs{"Sales \"2024\"\n"}, R"({"label":"Sales \"2024\"\n"})"),
      golden("ClipGroupMetadata", ClipGroupMetadata{"clip-t1-r0-c1", ClipRect{n(1), n(2), f(3.25), i(-4)}, f(0.75)},
             R"({"id":"clip-t1-r0-c1","clip":{"x":1,"y":2,"w":3.25,"h":-4},"opacity":0.75})"),
      golden("ShapePathCommand", ShapePathCommand(ShapeCubic{n(1), n(2), n(3), n(4), n(5), f(6.25)}),
             R"({"type":"cubic","cp1x":1,"cp1y":2,"cp2x":3,"cp2y":4,"x":5,"y":6.25})"),
      golden("ShapePathCommand", ShapePathCommand(ShapeQuad{n(1), n(2), n(3), n(4)}),
             R"({"type":"quad","cpx":1,"cpy":2,"x":3,"y":4})"),
      golden("ShapePathCommand", ShapePathCommand(ShapeClose{}), R"({"type":"close"})"),
      golden("ShapeStrokePrimitive", ShapeStrokePrimitive{"#112233", f(0.75), "dash"},
             R"({"color":"#112233","width":0.75,"dash":"dash"})"),
      golden("ShapeTransformPrimitive", ShapeTransformPrimitive{f(-90.5), true, true},
             R"({"rotation":-90.5,"flipH":true,"flipV":true})"),
      golden("Crop", Crop{f(0.1), n(0), f(0.25), n(1)}, R"({"top":0.1,"right":0,"bottom":0.25,"left":1})"),
  };
}

TEST(DisplayRecords, GoldenTexts) { qmd::testing::expect_golden_texts(golden_rows()); }

// Generated bundles with every key drawn at random: written, read back from the entries of the
// written object, equal.
class Generator {
 public:
  // The same seed gives the same bundles, so a failure can be repeated. The engine's sequence is
  // fixed by the C++ standard, the helpers take remainders instead of library distributions, and
  // the draws inside braces are evaluated from left to right.
  explicit Generator(uint32_t seed) : rng_(seed) {}

  // Fields are drawn independently of one another, so bundles range from sparse to nearly full.
  // Nested records mix drawn values with fixed and unset ones.
  PrimitiveMetadata metadata() {
    PrimitiveMetadata m;
    // The draw is widened to a signed 64-bit value before 2^31 is taken off, which gives
    // -2147483648 to 2147483647. Subtracting in an unsigned type would wrap instead of going below
    // zero.
    if (coin()) m.docStart = static_cast<int64_t>(rng_()) - (int64_t{1} << 31);
    if (coin()) m.blockId = number();
    if (coin()) m.blockKey = text();
    if (coin()) m.fromLine = rng_();
    if (coin()) m.cell = TableCellRef{rng_(), rng_(), 1, 2, flag(), text(), flag(), {}, {}, {text(), text()}, {}, flag(), {}, {}};
    // The second coin separates a list that is present but empty, written as [], from one with a
    // single entry. Both differ from an unset field, which writes no key.
    if (coin()) m.commentIds = coin() ? std::vector<std::string>{} : std::vector<std::string>{text()};
    if (coin()) m.field = FieldMetadata{text(), {}, text()};
    if (coin()) m.revision = Revision{text(), text(), text(), coin() ? RevisionKind::ins : RevisionKind::del};
    if (coin()) m.listMarkerRevision = RevisionKind::del;
    if (coin()) m.structuralRevision = StructuralRevision{StructuralRevisionScope::row, text(), {}, text(), StructuralRevisionKind::merge, rng_(), {}};
    if (coin()) m.linkHistory = flag();
    // An empty sdtPath writes no key, so leaving the list alone is how this key is left out.
    if (coin()) m.sdtPath.push_back(SdtAttrs{text(), text(), rng_(), {}, text(), {}, flag(), {}, {}});
    if (coin()) m.inlineSdtWidget = InlineSdtWidgetAttrs{text(), {}, text(), -7, {}, {}, {}, {}, {}, 2, {InlineSdtListItemAttrs{text(), {}}}, {}, {}, true};
    // The cast keeps the low eight bits, so the values cover 0 to 255, the whole range the reader
    // accepts for this key.
    if (coin()) m.bidiLevel = static_cast<uint8_t>(rng_());
    if (coin()) m.comment = CommentMetadata{text(), {}, rng_(), {}, flag(), {}, {}, text(), 3, {CommentReplyMetadata{}}};
    if (coin()) m.clipGroup = ClipGroupMetadata{text(), ClipRect{number(), {}, number(), number()}, number()};
    if (coin()) m.leaderGlyphs = LeaderGlyphMetadata{text(), rng_(), number(), {}, number(), {}, {}, static_cast<uint32_t>(rng_()), number(), {}, flag()};
    if (coin()) m.highlightSlice = HighlightSliceMetadata{rng_(), {}, number(), number(), flag()};
    // Draws 0 to 14. Each of these has to be a style that can be written and read back, so the
    // bound must follow the enumeration if that changes.
    if (coin()) m.style = static_cast<BorderLineStyle>(rng_() % 15);
    if (coin()) m.contentFrame = ContentFrame{number(), {}, number(), {}};
    if (coin()) m.effects = {value(2), json::Value()};
    // Null as the whole value is no value at all.
    if (json::Value v = value(3); !v.is_null()) m.drawingScene = std::move(v);
    if (coin()) m.table = TableMetadata{text(), 0, rng_(), rng_(), 4, {}, text(), {}, {}};
    if (coin()) m.inlineShapeAtom = true;
    return m;
  }

 private:
  bool coin() { return rng_() & 1; }
  // One draw decides among three outcomes: 0 is unset, 1 is true, 2 is false. It is stored first
  // because drawing again for the second test would compare a different number.
  std::optional<bool> flag() {
    const uint32_t r = rng_() % 3;
    return r == 0 ? std::nullopt : std::optional<bool>(r == 1);
  }
  std::string text() {
    // Chosen for what the writer must escape or pass through: an empty string, a quote and a
    // backslash, control characters, and two-byte UTF-8 letters.
    static const char* const kTexts[] = {"", "a", "t\"q\\", "\x01\n\t", "r\xc3\xa9sum\xc3\xa9", "clip-t1-r0-c0"};
    // The remainder has to equal the number of texts above; a larger one would read past the
    // array, a smaller one would leave texts unused.
    return kTexts[rng_() % 6];
  }
  DisplayNumber number() {
    switch (rng_() % 3) {
      case 0: return DisplayNumber::from_unsigned(rng_());
      // The final - 1 keeps zero out, so this case yields -1 to -1000: a remainder of 0 gives -1
      // and 999 gives -1000.
      case 1: return DisplayNumber::from_signed(-static_cast<int64_t>(rng_() % 1000) - 1);
      // The conversion to int32_t brings in negative values. Dividing by 1024, a power of two, is
      // exact in a double, so 1536 gives 1.5, and a whole result such as 2048 / 1024 still has the
      // floating form and is written 2.0.
      default: return DisplayNumber::from_double(static_cast<double>(static_cast<int32_t>(rng_())) / 1024.0);
    }
  }
  // Arrays and objects are among the choices only while depth is above 0, and each one passes
  // depth - 1 on, so value(3) nests at most three containers. The cut-off tests for exactly 0, so
  // the starting depth must not be negative.
  json::Value value(int depth) {
    switch (depth == 0 ? rng_() % 4 : rng_() % 6) {
      case 0: return json::Value();
      case 1: return json::Value(text());
      case 2: return number_value();
      case 3: return json::Value(coin());
      case 4: return json::Value(json::Array{value(depth - 1), value(depth - 1)});
      // The keys are given as b, then a, although objects are written back with a first, so the
      // round trip also covers the ordering of keys.
      default: return json::Value(json::make_object({{"b", value(depth - 1)}, {"a", value(depth - 1)}}));
    }
  }
  json::Value number_value() { return json::Codec<DisplayNumber>::to_value(number()); }

  // Each helper advances this one engine, so adding, removing or moving a draw changes what is
  // generated after it for the same seed.
  std::mt19937 rng_;
};

// Checks both the value and the text. Equal bundles show that nothing was lost in reading, and the
// second writing must match the first byte for byte, which would also expose a difference that the
// equality did not compare.
TEST(PrimitiveMetadata, GeneratedBundlesRoundTrip) {
  Generator gen(77);
  for (int k = 0; k < 2000; ++k) {
    const PrimitiveMetadata m = gen.metadata();
    const std::string text = primitive_text(m);
    auto content = json::parse_content(text);
    ASSERT_TRUE(content.ok()) << text;
    // The entries include the kind that primitive_text puts first; the metadata reader skips it as
    // a key it does not know. They point into content, which lives until the end of this pass.
    auto read = read_primitive_metadata(testing::entries_of(*content));
    ASSERT_TRUE(read.ok()) << read.error().to_string() << " in " << text;
    EXPECT_EQ(*read, m) << text;
    EXPECT_EQ(primitive_text(*read), text);
  }
}

// A primitive holds a bundle in its short form when only leading keys are present, whole
// otherwise; either way it gives back the same bundle and writes the same keys.
TEST(PrimitiveMetadata, HeldInTheSmallestFormThatKeepsEveryKey) {
  // Does for a held bundle what primitive_text does for a plain one, so the two texts can be
  // compared directly. The brace and the kind are put in by hand, which is why the object is
  // started as one that already has a member.
  const auto written = [](const HeldMetadata& held) {
    std::string out = "{\"kind\":\"rect\"";
    json::TextSink sink{out};
    json::ByteSink bytes(sink);
    json::OpenObject<json::ByteSink> object{bytes, true};
    write_primitive_metadata(held, object);
    return out + '}';
  };
  // The two bundles differ only in href. The first three keys fit the short form; adding href is
  // what forces the whole one.
  PrimitiveMetadata leading;
  leading.docStart = 3;
  leading.paraId = std::string("p1");
  leading.revision = Revision{"Ann", "d", "1", RevisionKind::del};
  PrimitiveMetadata whole = leading;
  whole.href = std::string("#a");
  EXPECT_FALSE(HeldMetadata(PrimitiveMetadata{}).has_value());
  // Looping over addresses lets the checks below tell which bundle is in hand by comparing
  // pointers.
  for (const PrimitiveMetadata* m : {&leading, &whole}) {
    const HeldMetadata held(*m);
    // Together with the next line this requires exactly one of the two accessors to be non-null,
    // and the right one for each bundle.
    EXPECT_EQ(held.leading() != nullptr, m == &leading);
    EXPECT_EQ(held.whole() != nullptr, m == &whole);
    EXPECT_EQ(held.value(), *m);
    EXPECT_EQ(written(held), primitive_text(*m));
    // A copy shares the held form and outlives the holder it came from.
    std::optional<HeldMetadata> first(held);
    const HeldMetadata copy = *first;
    // Compares addresses, not contents, so a copy that duplicated the storage would fail here. The
    // cast to const void* gives both branches of the conditional a common type.
    EXPECT_EQ(copy.whole() ? static_cast<const void*>(copy.whole()) : copy.leading(),
              first->whole() ? static_cast<const void*>(first->whole()) : first->leading());
    first.reset();
    EXPECT_EQ(copy.value(), *m);
    EXPECT_EQ(written(copy), primitive_text(*m));
  }
  // Edited whole in place: the same as the edited bundle held, the bundle it came from untouched.
  const HeldMetadata edited =
      HeldMetadata::whole_edited(leading, [](PrimitiveMetadata& m) { m.href = std::string("#a"); });
  // The source bundle alone would fit the short form, so a non-null whole form reflects the edited
  // result. Equality with a holder built directly from the same keys then shows that the way a
  // holder was made does not matter.
  ASSERT_NE(edited.whole(), nullptr);
  EXPECT_EQ(edited, HeldMetadata(whole));
  EXPECT_EQ(written(edited), primitive_text(whole));
  EXPECT_FALSE(leading.href);

  // Another seed than the round-trip test, so the holder is tried on a different series of
  // bundles. No JSON is read here; the bundle goes straight into the holder and back.
  Generator gen(78);
  for (int k = 0; k < 500; ++k) {
    const PrimitiveMetadata m = gen.metadata();
    const HeldMetadata held(m);
    EXPECT_EQ(held.has_value(), !m.empty());
    EXPECT_EQ(held.value(), m);
    EXPECT_EQ(written(held), primitive_text(m));
    // Taking the bundle out and holding it again must give an equal holder.
    EXPECT_EQ(held, HeldMetadata(held.value()));
  }
}

}  // namespace
}  // namespace qmd::display::primitive_metadata_test
