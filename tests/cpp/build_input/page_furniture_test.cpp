// What the builder may draw around a page's body: header and footer input in its two readings,
// watermarks, the lenient render options with their page borders, and comment authors and threads.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "build_input/page_furniture_json.hpp"
#include "read_rows.hpp"

namespace qmd::build_input::page_furniture_test {
namespace {

using testing::direct;
using testing::expect_rows;
using testing::normalised;
using testing::shown;

// These adapters turn JSON text into one string that a table row can compare: "ok " and the value
// encoded again, or "error: " and the message. Because the value is encoded again, the rows also
// pin member order, number form and which members are left out; an input fontSize of 72, for
// instance, comes back as 72.0.
std::string watermark(std::string_view text) { return shown(read_watermark_in(normalised(text))); }
std::string full(std::string_view text) { return shown(read_headers_footers_in(normalised(text))); }
// Takes the same input as `full` but goes through the content reader. The rows tell the two apart
// by the struct named in the message: a variant given as `["r1"]` is refused against 9 elements in
// the full reading and against 6 in this one.
std::string content(std::string_view text) { return shown(read_headers_footers_content_in(normalised(text))); }
std::string authors(std::string_view text) { return shown(read_comment_author_in_list(normalised(text))); }
std::string threads(std::string_view text) { return shown(read_comment_thread_in_list(normalised(text))); }
// Unlike the other adapters this one has no error outcome to show, since the reader hands back a
// plain value. Its rows therefore expect bare JSON with no "ok " in front.
std::string render_options(std::string_view text) {
  const json::Value options = normalised(text);
  // The copy is taken before the read, so that the comparison after it can show that reading
  // leaves its input as it was. The check streams the row's text, because a failure here would
  // otherwise not say which row caused it.
  const json::Value before = options;
  RenderOptionsIn read = read_render_options(options);
  EXPECT_EQ(options, before) << text;
  return json::to_json_text(read);
}

// The `kind` tag selects which members apply. In an object it may follow other keys; in an array
// it is the first element and is not counted with the rest, so the nine-element row is reported as
// length 8 against 7 members. Trailing elements may be left off, which is why `["picture"]` reads.
TEST(PageFurniture, Watermarks) {
  // The tag is judged before the members: an unknown `image` is reported even though its fontSize
  // is bad too. Among members, the order of keys in the input does not decide which error is
  // reported: with fontSize "72" written before color 5, the color is the one named. A null font
  // counts as absent, whereas a null `text` is refused, because `text` falls back to an empty
  // string only when its key is missing.
  expect_rows(watermark, {
      {R"({"kind":"text"})", R"(ok {"kind":"text","text":""})"},
      {R"({"kind":"picture"})", R"(ok {"kind":"picture"})"},
      {R"({"text":"DRAFT","kind":"text","font":null,"fontSize":72,"dataUrl":"x"})",
       R"(ok {"kind":"text","text":"DRAFT","fontSize":72.0})"},
      {R"({"kind":"picture","relId":"rId1","widthEmu":914400,"other":[null]})",
       R"(ok {"kind":"picture","relId":"rId1","widthEmu":914400.0})"},
      {R"(["text","DRAFT","Arial"])", R"(ok {"kind":"text","text":"DRAFT","font":"Arial"})"},
      {R"(["picture"])", R"(ok {"kind":"picture"})"},
      {R"(["text","a",null,null,null,null,null,null,1])", "error: invalid length 8, expected 7 elements in sequence"},
      {"{}", "error: missing field `kind`"},
      {"[]", "error: missing field `kind`"},
      {R"({"Kind":"text"})", "error: missing field `kind`"},
      {R"({"kind":"image"})", "error: unknown variant `image`, expected `text` or `picture`"},
      {R"({"kind":"Text"})", "error: unknown variant `Text`, expected `text` or `picture`"},
      {R"({"kind":"image","fontSize":"big"})", "error: unknown variant `image`, expected `text` or `picture`"},
      {R"({"kind":1})", "error: invalid type: integer `1`, expected variant identifier"},
      {R"({"kind":null})", "error: invalid type: null, expected variant identifier"},
      {"5", "error: invalid type: integer `5`, expected internally tagged enum WatermarkIn"},
      {R"("text")", R"(error: invalid type: string "text", expected internally tagged enum WatermarkIn)"},
      {R"({"kind":"text","text":null})", "error: invalid type: null, expected a string"},
      {R"({"kind":"text","fontSize":"72"})", R"(error: invalid type: string "72", expected f64)"},
      {R"({"kind":"text","semitransparent":"yes"})", R"(error: invalid type: string "yes", expected a boolean)"},
      {R"({"kind":"text","fontSize":"72","color":5})", "error: invalid type: integer `5`, expected a string"},
  });
}

// The section lists and `variants` are written even when empty, while null optional members such
// as `titlePg` are left out. A variant needs `rId` and `kind`, and a variant lacking both is
// reported for `rId`. A missing `type` becomes `default`, but an explicit null is refused.
TEST(PageFurniture, HeadersAndFooters) {
  // Deliberately left without its closing brace: each row that uses it appends one more key and
  // then closes the object. Both required members are already present, so an error in such a row
  // can only come from the appended key.
  const std::string variant = R"({"rId":"r1","kind":"header")";
  // A variant's `kind` has two spellings, a plain string or a map with a single key whose value is
  // null, so `{"footer":null}` reads as `footer`. A map with no key or two keys is refused, as is
  // a value other than null. In array form the two leading members are enough: `["r1","header"]`
  // reads and `["r1"]` does not. `pmStart` is signed and keeps -3, while `sectionIndex` refuses
  // -1.
  expect_rows(full, {
      {"{}", R"(ok {"titlePageSections":[],"evenAndOddSections":[],"variants":[]})"},
      {R"({"titlePg":null,"watermark":null,"titlePageSections":[0,2],"headerDistance":36})",
       R"(ok {"titlePageSections":[0,2],"evenAndOddSections":[],"headerDistance":36.0,"variants":[]})"},
      {R"({"watermark":{"kind":"text"},"variants":[{"rId":"r1","kind":{"footer":null},"type":"even","sectionIndex":null,)"
       R"("fieldWidths":[{"pmStart":-3,"fallbackWidth":12,"perPage":[1,2.5]}]}]})",
       R"(ok {"titlePageSections":[],"evenAndOddSections":[],"watermark":{"kind":"text","text":""},"variants":[{"rId":"r1",)"
       R"("kind":"footer","type":"even","measured":[],"fieldWidths":[{"pmStart":-3,"fallbackWidth":12.0,"perPage":[1.0,2.5]}]}]})"},
      {R"({"variants":[["r1","header"]]})",
       R"(ok {"titlePageSections":[],"evenAndOddSections":[],"variants":[{"rId":"r1","kind":"header","type":"default","measured":[],"fieldWidths":[]}]})"},
      {"5", "error: invalid type: integer `5`, expected struct HeadersFootersIn"},
      {R"({"titlePg":"yes"})", R"(error: invalid type: string "yes", expected a boolean)"},
      {R"({"variants":[{"kind":"header"}]})", "error: missing field `rId`"},
      {R"({"variants":[{}]})", "error: missing field `rId`"},
      {R"({"variants":[{"rId":"r1"}]})", "error: missing field `kind`"},
      {R"({"variants":[[]]})", "error: invalid length 0, expected struct HfVariantIn with 9 elements"},
      {R"({"variants":[["r1"]]})", "error: invalid length 1, expected struct HfVariantIn with 9 elements"},
      {R"({"variants":[)" + variant + R"(,"type":"odd"}]})",
       "error: unknown variant `odd`, expected one of `default`, `first`, `even`"},
      {R"({"variants":[)" + variant + R"(,"type":null}]})", "error: invalid type: null, expected string or map"},
      {R"({"variants":[{"rId":"r1","kind":"body"}]})", "error: unknown variant `body`, expected `header` or `footer`"},
      {R"({"variants":[{"rId":"r1","kind":{"header":1}}]})", "error: invalid type: integer `1`, expected unit"},
      {R"({"variants":[{"rId":"r1","kind":{}}]})", "error: invalid value: map, expected map with a single key"},
      {R"({"variants":[{"rId":"r1","kind":{"header":null,"footer":null}}]})",
       "error: invalid value: map, expected map with a single key"},
      {R"({"variants":[{"rId":"r1","kind":3}]})", "error: invalid type: integer `3`, expected string or map"},
      {R"({"variants":[)" + variant + R"(,"sectionIndex":-1}]})", "error: invalid value: integer `-1`, expected usize"},
      {R"({"variants":[)" + variant + R"(,"fieldWidths":[{"pmStart":1.5,"fallbackWidth":1}]}]})",
       "error: invalid type: floating point `1.5`, expected i64"},
      {R"({"variants":[)" + variant + R"(,"fieldWidths":[{}]}]})", "error: missing field `pmStart`"},
      {R"({"variants":[)" + variant + R"(,"fieldWidths":[[1]]}]})",
       "error: invalid length 1, expected struct FieldWidthsIn with 3 elements"},
      {R"({"variants":[)" + variant + R"(,"fieldWidths":[{"pmStart":1,"fallbackWidth":1,"perPage":[null]}]}]})",
       "error: invalid type: null, expected f64"},
  });
  // The content reading skips the full reading's other keys, `type` and `watermark` included,
  // and has its own member order.
  expect_rows(content, {
      {"{}", R"(ok {"variants":[]})"},
      {R"({"titlePg":"x","watermark":{"kind":"odd"},"footerDistance":9,"variants":[{"rId":"r1","kind":"footer","type":"odd","visualTop":"x"}]})",
       R"(ok {"footerDistance":9.0,"variants":[{"rId":"r1","kind":"footer","measured":[],"fieldWidths":[]}]})"},
      {R"({"variants":[["r1"]]})", "error: invalid length 1, expected struct HfVariantContentIn with 6 elements"},
      {R"({"variants":[{"rId":"r1","kind":"footer","fieldWidths":[[1]]}]})",
       "error: invalid length 1, expected struct HfFieldWidthContentIn with 3 elements"},
      {"[null,null,[],[]]", "error: invalid length 4, expected fewer elements in array"},
      {"5", "error: invalid type: integer `5`, expected struct HeadersFootersContentIn"},
  });
}

// Whatever cannot be read, at any depth, is the default: no page borders.
TEST(PageFurniture, RenderOptionsAreLenient) {
  // This is how options without page borders are encoded. Rows expecting it cover both input that
  // has no borders and input whose borders could not be read.
  const std::string none = "{}";
  // Borders are kept or dropped as a whole: a readable top is lost when the left side's size is
  // the string "4". A side's `color` is held as whatever JSON it was, so 5 and an object both pass
  // through. Keys match by exact case, so `Top` is skipped and its bad style does no harm. The
  // output follows member order, with right before left, whatever the order of the input.
  expect_rows(render_options, {
      {"null", none},
      {R"({"pageSize":{"w":816,"h":1056},"contractVersion":3})", none},
      {R"({"pageBorders":null})", none},
      {R"({"pageBorders":{"top":{"style":"single","size":4,"space":24,"color":"auto"}}})",
       R"({"pageBorders":{"top":{"style":"single","color":"auto","size":4.0,"space":24.0}}})"},
      {R"({"pageBorders":{"left":{"color":{"val":"FF0000"}},"right":{"color":5},"Top":{"style":1}}})",
       R"({"pageBorders":{"right":{"color":5},"left":{"color":{"val":"FF0000"}}}})"},
      {R"({"pageBorders":{"top":"single"}})", none},
      {R"({"pageBorders":{"top":{"style":"single"},"left":{"size":"4"}}})", none},
      {R"([{"zOrder":"back"}])", R"({"pageBorders":{"zOrder":"back"}})"},
      {"[]", none},
      {"[{},{}]", none},
      {"5", none},
      {R"("pageBorders")", none},
      {R"({"pageBorders":[{"style":"a"},null,null,{"style":"d"},"all","page","back"]})",
       R"({"pageBorders":{"top":{"style":"a"},"left":{"style":"d"},"display":"all","offsetFrom":"page","zOrder":"back"}})"},
      {R"({"pageBorders":[null,null,null,null,null,null,null,null]})", none},
  });
  // Reads the borders directly, where errors are still visible. The eight nulls are one more than
  // the seven members the array form takes. In the lenient table the same array gives `{}`, which
  // alone could not tell a refused array from one whose members are all absent.
  EXPECT_EQ(shown(read_page_borders_in(normalised(R"([null,null,null,null,null,null,null,null])"))),
            "error: invalid length 8, expected fewer elements in array");
  EXPECT_EQ(shown(read_page_borders_in(normalised("5"))), "error: invalid type: integer `5`, expected struct PageBordersIn");
  // Null is a successful reading with no value, unlike 5 above. Both end as `{}` in the render
  // options, so only this direct reading shows the difference.
  EXPECT_EQ(shown(read_page_borders_in(normalised("null"))), "ok null");
}

// Author members may each be missing, so an entry with just a name or just a palette index reads.
// A null entry is an error for the list and is not skipped.
TEST(PageFurniture, Comments) {
  // `paletteIndex` is unsigned, and the two ways to miss that give different messages: -1 is an
  // integer out of range, an invalid value, while 1.5 is not an integer at all, an invalid type.
  expect_rows(authors, {
      {"[]", "ok []"},
      {R"([{"name":"Ann"}])", R"(ok [{"name":"Ann"}])"},
      {R"([{"paletteIndex":3,"color":null}])", R"(ok [{"paletteIndex":3}])"},
      {R"([["a1","Ann",2,"#ff0000"]])", R"(ok [{"id":"a1","name":"Ann","paletteIndex":2,"color":"#ff0000"}])"},
      {R"([["a1","Ann",2,"#ff0000",5]])", "error: invalid length 5, expected fewer elements in array"},
      {R"([{"paletteIndex":-1}])", "error: invalid value: integer `-1`, expected u64"},
      {R"([{"paletteIndex":1.5}])", "error: invalid type: floating point `1.5`, expected u64"},
      {"[null]", "error: invalid type: null, expected struct CommentAuthorIn"},
      {"null", "error: invalid type: null, expected a sequence"},
  });
  // Ids are signed and need not be unique: two threads with id -7 both stay, in input order. The
  // number 9223372036854775808 is 2^63, one above the largest i64, so it is refused and does not
  // wrap. A missing `replies` becomes an empty list, but null is refused. A reply's `author` is
  // not a key the reading knows, so only its text comes back.
  expect_rows(threads, {
      {R"([{"id":-7},{"id":-7,"text":"again"}])", R"(ok [{"id":-7,"replies":[]},{"id":-7,"text":"again","replies":[]}])"},
      {R"([{"replies":[{"author":"Bo","text":"yes"}]}])", R"(ok [{"replies":[{"text":"yes"}]}])"},
      {R"([{"id":"7"}])", R"(error: invalid type: string "7", expected i64)"},
      {R"([{"id":9223372036854775808}])", "error: invalid value: integer `9223372036854775808`, expected i64"},
      {R"([{"replies":null}])", "error: invalid type: null, expected a sequence"},
      {R"([{"replies":["no"]}])", R"(error: invalid type: string "no", expected struct CommentReplyIn)"},
      {R"([[1,"a","b","c","d",[],7]])", "error: invalid length 7, expected fewer elements in array"},
  });
}

}  // namespace
}  // namespace qmd::build_input::page_furniture_test
