// The watermark record through its JSON forms, and its detection in header trees.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "opc/media.hpp"
#include "docx_model/watermark_json.hpp"
#include "docx_read/watermark_detection.hpp"
#include "json/canonical_record.hpp"
#include "opc/relationships.hpp"
#include "support/json_forms.hpp"
#include "support/xml_fixture.hpp"

namespace qmd::docx::watermark_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::expect_round_trip;
using testing::read_fixture;
using testing::read_outcome;
using testing::ReadFrom;

// JSON has no literal for NaN, so this value shows what the writer does with a number it cannot
// spell.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// --- JSON forms ----------------------------------------------------------------------------------

TEST(WatermarkJson, WritesKindFirstThenFieldsInOrderLeavingAbsentOut) {
  // The trailing nullopt is the font size. An absent optional leaves its key out of the written
  // text altogether, which is different from a key written as null.
  const Watermark text = TextWatermark{"DRAFT", "Calibri", "#C0C0C0", true, "diagonal", std::nullopt};
  EXPECT_EQ(json::to_json_text(text),
            R"({"kind":"text","text":"DRAFT","font":"Calibri","color":"#C0C0C0","semitransparent":true,)"
            R"("layout":"diagonal"})");
  // A default picture still writes scale and washout. They are plain fields with defaults, not
  // optionals, and the reader insists on both, so the writer may not drop them when they hold 1.0
  // and false.
  const Watermark picture = PictureWatermark{};
  EXPECT_EQ(json::to_json_text(picture), R"({"kind":"picture","scale":1.0,"washout":false})");
  // The sizes are set from integers but held as floating point, so 3810000 comes out as 3810000.0.
  // The -1 shows that the writer passes a negative size through without a range check.
  const Watermark full = PictureWatermark{"rId1", "word/media/a.png", "image/png", "data:image/png;base64,AA==",
                                          0.5, true, 3810000, -1};
  EXPECT_EQ(json::to_json_text(full),
            R"({"kind":"picture","relId":"rId1","mediaPath":"word/media/a.png","contentType":"image/png",)"
            R"("dataUrl":"data:image/png;base64,AA==","scale":0.5,"washout":true,"widthEmu":3810000.0,)"
            R"("heightEmu":-1.0})");
  // The value form and the canonical value hold the same keys, ordered by key bytes.
  EXPECT_EQ(json::value_to_text(json::to_json_value(text)),
            R"({"color":"#C0C0C0","font":"Calibri","kind":"text","layout":"diagonal","semitransparent":true,)"
            R"("text":"DRAFT"})");
  ASSERT_TRUE(json::to_canonical_value(full).ok());
}

// The records are picked for values that are easy to lose: non-ASCII letters, escaped quotes, a
// fractional font size, a width of 0 that must not turn into an absent one, and a height of 1e12.
TEST(WatermarkJson, RoundTripsThroughEveryForm) {
  const Watermark records[] = {
      TextWatermark{"DRAFT", "Calibri", "#C0C0C0", true, "diagonal", std::nullopt},
      TextWatermark{"\u00e9t\u00e9 \"quoted\"", "Arial Black", "red", false, "vertical", 36.5},
      PictureWatermark{},
      PictureWatermark{"rId1", "word/media/a.png", "image/png", "data:image/png;base64,AA==", 1, true, 0, 1e12},
  };
  for (const Watermark& w : records) expect_round_trip(w);
}

// Each case compares the whole outcome: either "ok " and the record written out again, or the
// exact error message. Rewording an error in the reader therefore breaks this test.
TEST(WatermarkJson, ReaderFollowsTheTaggedUnionRules) {
  struct Case {
    const char* json;
    const char* outcome;
  };
  // The record may come as an object, with kind at any position, or as an array, with kind first
  // and the fields in declared order. Null is accepted for optional fields and refused for
  // required ones. The lengths in the array errors do not count the kind: the text array of six
  // elements is reported as length 5, and the picture array of ten as length 9.
  const Case cases[] = {
      {R"({"kind":"text","text":"T","font":"Calibri","color":"#C0C0C0","semitransparent":true,"layout":"diagonal"})",
       R"(ok {"kind":"text","text":"T","font":"Calibri","color":"#C0C0C0","semitransparent":true,"layout":"diagonal"})"},
      {R"({"text":"T","font":"Calibri","color":"#C0C0C0","semitransparent":true,"layout":"diagonal","kind":"text"})",
       R"(ok {"kind":"text","text":"T","font":"Calibri","color":"#C0C0C0","semitransparent":true,"layout":"diagonal"})"},
      {R"({"kind":"picture","scale":1,"washout":false})", R"(ok {"kind":"picture","scale":1.0,"washout":false})"},
      {R"({"kind":"picture","relId":null,"widthEmu":null,"scale":2,"washout":true,"heightEmu":7})",
       R"(ok {"kind":"picture","scale":2.0,"washout":true,"heightEmu":7.0})"},
      // Keys of the other kind, and unknown keys at any depth, are skipped and not written back.
      {R"({"kind":"text","scale":1,"x":{"y":[1,{"z":null}]},"text":"","font":"f","color":"c","semitransparent":false,"layout":"vertical","fontSize":12})",
       R"(ok {"kind":"text","text":"","font":"f","color":"c","semitransparent":false,"layout":"vertical","fontSize":12.0})"},
      {R"({"kind":"picture","scale":1})", "missing field `washout`"},
      {R"({"kind":"text","text":"T","font":"F","color":"C","semitransparent":true})", "missing field `layout`"},
      {R"({"kind":"Text","text":"T"})", "unknown variant `Text`, expected `text` or `picture`"},
      {R"({"text":"T"})", "missing field `kind`"},
      {R"({"kind":true})", "invalid type: boolean `true`, expected variant identifier"},
      {R"({"kind":"picture","scale":1,"washout":"true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"kind":"picture","scale":null,"washout":true})", "invalid type: null, expected f64"},
      {R"({"kind":"text","text":null,"font":"F","color":"C","semitransparent":true,"layout":"l"})",
       "invalid type: null, expected a string"},
      {R"({"kind":"text","text":"T","font":"F","color":"C","semitransparent":true,"layout":5})",
       "invalid type: integer `5`, expected a string"},
      {R"(["text","T","F","C",false,"horizontal",null])",
       R"(ok {"kind":"text","text":"T","font":"F","color":"C","semitransparent":false,"layout":"horizontal"})"},
      {R"(["picture",null,null,null,null,1,false,null,5])",
       R"(ok {"kind":"picture","scale":1.0,"washout":false,"heightEmu":5.0})"},
      {R"(["text","T","F","C",false,"horizontal"])",
       "invalid length 5, expected struct TextWatermark with 6 elements"},
      {R"(["picture",null,null,null,null,1,false,null,null,null])",
       "invalid length 9, expected 8 elements in sequence"},
      {R"("text")", "invalid type: string \"text\", expected internally tagged enum Watermark"},
  };
  // The input is printed on failure because all the cases share this one line.
  for (const auto& c : cases) EXPECT_EQ(read_outcome<Watermark>(c.json), c.outcome) << c.json;

  // Repeated keys exist only in text.
  EXPECT_EQ(read_outcome<Watermark>(R"({"kind":"picture","kind":"picture","scale":1,"washout":true})", ReadFrom::text),
            "duplicate field `kind`");
  // The second scale is refused rather than replacing the first, so a repeated key cannot silently
  // change the value.
  EXPECT_EQ(read_outcome<Watermark>(R"({"kind":"picture","scale":1,"scale":2,"washout":true})", ReadFrom::text),
            "duplicate field `scale`");
}

TEST(WatermarkJson, NonFiniteFloatsAreWrittenAsNull) {
  // The font size is present but not a number. Its key is still written, with null, unlike the
  // absent font size in the tests above, which leaves no key.
  const Watermark text = TextWatermark{"T", "F", "C", false, "horizontal", kNaN};
  const std::string written = json::to_json_text(text);
  EXPECT_EQ(written, R"({"kind":"text","text":"T","font":"F","color":"C","semitransparent":false,)"
                     R"("layout":"horizontal","fontSize":null})");
  // Reading does not restore the NaN. Null in an optional field reads as absent, so this record
  // comes back without a font size, and writing it again would drop the key.
  auto back = json::read_json_text<Watermark>(written);
  ASSERT_TRUE(back.ok());
  EXPECT_FALSE(std::get<TextWatermark>(*back).font_size.has_value());

  // Scale is a required field, so the same rule has a harsher result: infinity is written as null,
  // and the reader refuses null where it expects a number. Such a picture can be written but not
  // read back.
  PictureWatermark picture;
  picture.scale = std::numeric_limits<double>::infinity();
  const std::string refused = json::to_json_text(Watermark(picture));
  EXPECT_EQ(refused, R"({"kind":"picture","scale":null,"washout":false})");
  EXPECT_FALSE(json::read_json_text<Watermark>(refused).ok());
}

// --- Detection -----------------------------------------------------------------------------------

constexpr std::string_view kImageBytes = "PNG!";

// Wraps the body in one run of one paragraph and declares the prefixes that the cases use, so a
// case holds only the markup it is about. A body with another prefix has to declare it itself, as
// the x:shape case further down does.
std::string header(std::string_view body) {
  return std::string(
             R"(<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
             R"( xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office")"
             R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
             R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
             R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
             R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><w:p><w:r>)") +
         std::string(body) + "</w:r></w:p></w:hdr>";
}

// The two lookups that detection needs besides the header tree. A default one has no relationships
// and no media, which is enough for text watermarks.
struct Package {
  RelationshipMap relationships;
  MediaEntries media;
};

// Only the relationship's target varies. The image part stays at word/media/image1.png, so a test
// can point rId1 at it under another spelling, or at nothing.
Package picture_package(std::string_view target = "media/image1.png") {
  Package p;
  p.relationships.put(Relationship{
      "rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", std::string(target), {}});
  std::vector<PackageEntry> entries{
      PackageEntry{"word/media/image1.png", std::make_shared<const std::string>(kImageBytes)}};
  p.media = build_media_entries(entries);
  return p;
}

// The compact text of the detected watermark, or "none".
std::string detect(std::string_view body, const Package& package = picture_package()) {
  const XmlElement& root = read_fixture(header(body));
  // The result is empty when no shape gives a watermark. Turning that into "none" lets the cases
  // compare plain strings, since no JSON text of a record can equal it.
  const auto w = detect_watermark(root, package.relationships, package.media.table);
  return w ? json::to_json_text(*w) : "none";
}

// Word's text watermark, with the shape's style, fill and text path given by the case.
std::string text_shape(std::string_view style, std::string_view fill, std::string_view text_path,
                       std::string_view extra = R"(fillcolor="silver")") {
  // The shape's id contains WaterMark, as in a real header. The extra attributes default to a
  // silver fill, so a case about a missing fill colour has to pass an empty string.
  return std::string(R"(<w:pict><v:shapetype id="_x0000_t136" coordsize="21600,21600"/>)"
                     R"(<v:shape id="PowerPlusWaterMarkObject357831064" o:spid="_x0000_s2049" type="#_x0000_t136" style=")") +
         std::string(style) + "\" " + std::string(extra) + ">" + std::string(fill) + std::string(text_path) +
         "</v:shape></w:pict>";
}

// Rotation is the one declaration here that reaches the expected record: 315 is beyond 5 degrees,
// so the layout is diagonal. The position, size and z-index leave no trace in a text watermark.
constexpr std::string_view kWordStyle =
    "position:absolute;margin-left:0;margin-top:0;width:412.4pt;height:247.45pt;rotation:315;"
    "z-index:-251658752;mso-position-horizontal:center;mso-position-horizontal-relative:margin";
// The missing leading zero is deliberate input: ".5" must still be read as a number below 1 and so
// give a semitransparent watermark.
constexpr std::string_view kHalfFill = R"(<v:fill opacity=".5"/>)";
// The XML reader turns these entities into real quotes, so detection sees a quoted family name.
// The 1pt font size is not taken over: the expected records built by text_json have no font size.
constexpr std::string_view kConfidential =
    R"(<v:textpath style="font-family:&quot;Calibri&quot;;font-size:1pt" string="CONFIDENTIAL"/>)";

// Builds the expected text with the same writer that detect uses, so these cases test detection
// and not JSON formatting. The font size is fixed as absent, which makes each comparison also
// check that none was detected.
std::string text_json(std::string_view text, std::string_view font, std::string_view color, bool semi,
                      std::string_view layout) {
  return json::to_json_text(Watermark(TextWatermark{std::string(text), std::string(font), std::string(color), semi,
                                                    std::string(layout), std::nullopt}));
}

TEST(WatermarkDetection, TextWatermarkFromAVmlTextPath) {
  struct Case {
    std::string body;
    std::string watermark;
  };
  // Some edge results: "-5.5fd" is diagonal, so the unit suffix does not scale the number down.
  // With "ROTATION:90;rotation:0" it is the 0 that counts. The opacities "32768f" and "half" do
  // not give a number below 1, so the text counts as opaque. A colour name such as silver is kept
  // as written, while "#d8d8d8 [2732]" ends in the same default as no colour at all.
  const Case cases[] = {
      {text_shape(kWordStyle, kHalfFill, kConfidential), text_json("CONFIDENTIAL", "Calibri", "silver", true, "diagonal")},
      // Layout: more than 5 degrees either way is diagonal.
      {text_shape("rotation:5", "", kConfidential), text_json("CONFIDENTIAL", "Calibri", "silver", false, "horizontal")},
      {text_shape("rotation:-5", "", kConfidential), text_json("CONFIDENTIAL", "Calibri", "silver", false, "horizontal")},
      {text_shape("rotation:-5.5fd", "", kConfidential), text_json("CONFIDENTIAL", "Calibri", "silver", false, "diagonal")},
      {text_shape("ROTATION:90;rotation:0", "", kConfidential), text_json("CONFIDENTIAL", "Calibri", "silver", false, "horizontal")},
      // Opacity: only the first fill child, below 1.
      {text_shape("", R"(<v:fill opacity="1"/>)", kConfidential), text_json("CONFIDENTIAL", "Calibri", "silver", false, "horizontal")},
      {text_shape("", R"(<v:fill/><v:fill opacity="0.5"/>)", kConfidential), text_json("CONFIDENTIAL", "Calibri", "silver", false, "horizontal")},
      {text_shape("", R"(<v:fill opacity="32768f"/>)", kConfidential), text_json("CONFIDENTIAL", "Calibri", "silver", false, "horizontal")},
      {text_shape("", R"(<v:fill opacity="half"/>)", kConfidential), text_json("CONFIDENTIAL", "Calibri", "silver", false, "horizontal")},
      // Colour: through the VML colour rules; none gives silver's hex.
      {text_shape("", "", kConfidential, ""), text_json("CONFIDENTIAL", "Calibri", "#C0C0C0", false, "horizontal")},
      {text_shape("", "", kConfidential, R"(fillcolor="#3Fa")"), text_json("CONFIDENTIAL", "Calibri", "#3Fa", false, "horizontal")},
      {text_shape("", "", kConfidential, R"(fillcolor="#d8d8d8 [2732]")"), text_json("CONFIDENTIAL", "Calibri", "#C0C0C0", false, "horizontal")},
      // Font: quotes, undecoded entities and blanks cleaned away.
      {text_shape("", "", R"(<v:textpath style="font-family:&quot;Arial Black&quot;" string="A"/>)"),
       text_json("A", "Arial Black", "silver", false, "horizontal")},
      {text_shape("", "", R"(<v:textpath style="font-family:&amp;quot;Arial Black&amp;quot;" string="A"/>)"),
       text_json("A", "Arial Black", "silver", false, "horizontal")},
      {text_shape("", "", R"(<v:textpath style="font-family:&quot; ' &quot;" string="A"/>)"),
       text_json("A", "Calibri", "silver", false, "horizontal")},
      {text_shape("", "", R"(<v:textpath style="font-size:1pt" string="A"/>)"),
       text_json("A", "Calibri", "silver", false, "horizontal")},
      {text_shape("", "", R"(<v:textpath/>)"), text_json("", "Calibri", "silver", false, "horizontal")},
      // Any v:shape with a text path counts, marked as a watermark or not.
      {R"(<w:pict><v:shape id="WordArt1" fillcolor="red"><v:textpath string="Hi"/></v:shape></w:pict>)",
       text_json("Hi", "Calibri", "red", false, "horizontal")},
  };
  for (const auto& c : cases) EXPECT_EQ(detect(c.body), c.watermark) << c.body;
}

// The limit is 32767 bytes of UTF-8, not characters. Of 40000 one-byte letters 32767 remain, but
// the cut moves back when it would fall inside a longer character, so the result can be a little
// shorter than the limit.
TEST(WatermarkDetection, TextIsCutToItsLimitAtACharacterBoundary) {
  const std::string ascii(40000, 'W');
  const std::string ascii_body = text_shape("", "", "<v:textpath string=\"" + ascii + "\"/>");
  const XmlElement& root = read_fixture(header(ascii_body));
  // An empty package shows that a text watermark is found without consulting relationships or
  // media.
  Package none;
  auto w = detect_watermark(root, none.relationships, none.media.table);
  // Stops the test here if nothing was found, because the next line reads the result without
  // checking it again.
  ASSERT_TRUE(w);
  EXPECT_EQ(std::get<TextWatermark>(*w).text, std::string(32767, 'W'));

  // A three-byte character on bytes 32766 to 32768 (counting from 1) is left out whole.
  const std::string split = std::string(32765, 'W') + "\u20ac" + "tail";
  // The limit falls after the second byte of the euro sign. Keeping 32767 bytes would leave broken
  // UTF-8, so the text ends at 32765 and "tail" is lost as well.
  const XmlElement& root2 = read_fixture(header(text_shape("", "", "<v:textpath string=\"" + split + "\"/>")));
  w = detect_watermark(root2, none.relationships, none.media.table);
  ASSERT_TRUE(w);
  EXPECT_EQ(std::get<TextWatermark>(*w).text, std::string(32765, 'W'));
}

// Calls the cleaning directly, because some of these inputs, such as the control character 0x01,
// cannot appear in an XML attribute.
TEST(WatermarkDetection, FontFamilyCleaning) {
  struct Case {
    std::optional<std::string_view> family;
    const char* font;
  };
  // Quotes, quote entities and blanks are stripped from the ends repeatedly, in any mixture, until
  // something else is met. Control characters go from the middle too, as in the Courier case. When
  // nothing is left the font is Calibri, the same as for an absent family.
  const Case cases[] = {
      {std::nullopt, "Calibri"},
      {"", "Calibri"},
      {"\"Arial Black\"", "Arial Black"},
      {"'Times New Roman'", "Times New Roman"},
      {"&quot;&quot;Arial&quot;&quot;", "Arial"},
      {"A&quot;B", "A&quot;B"},  // only at the ends
      {"\tCourier\x01 New\x7f ", "Courier New"},
      {" \"\" ' ", "Calibri"},
      {"\u00a0Segoe\u00a0", "Segoe"},
  };
  for (const auto& c : cases) EXPECT_EQ(watermark_font_family(c.family), c.font) << c.family.value_or("(absent)");
  // The limit is 255 bytes. The last letter takes bytes 255 and 256, so only its first half would
  // fit, and the whole letter is dropped.
  const std::string long_family = std::string(254, 'F') + "\u00e9";  // 256 bytes: the last character would split
  EXPECT_EQ(watermark_font_family(long_family), std::string(254, 'F'));
}

// The attributes are pasted into v:imagedata as they stand, so a case chooses which id attribute
// is present and in what order. The default id contains Watermark, which marks the shape as a
// candidate. Cases about unmarked shapes pass another id.
std::string picture_shape(std::string_view style, std::string_view image_data_attributes,
                          std::string_view id = "WordPictureWatermark1") {
  return "<w:pict><v:shape id=\"" + std::string(id) + R"(" o:spid="_x0000_s2050" type="#_x0000_t75" style=")" +
         std::string(style) + R"(" o:allowincell="f"><v:imagedata )" + std::string(image_data_attributes) +
         "/></v:shape></w:pict>";
}

TEST(WatermarkDetection, PictureWatermarkFromVmlImageData) {
  // The fields a picture gains once its id leads to a media part. The data URL is the base64 of
  // the four bytes "PNG!", and the closing comma lets the scale follow directly.
  const std::string found = R"("relId":"rId1","mediaPath":"word/media/image1.png","contentType":"image/png",)"
                            R"("dataUrl":"data:image/png;base64,UE5HIQ==",)";
  struct Case {
    std::string body;
    std::string watermark;
  };
  // Lengths are turned into EMU: 400px at 9525 each and 300pt at 12700 each both give 3810000, so
  // the first case has equal width and height. The huge width in the last case would be 1.905e12
  // EMU and is left out, while the picture itself is still reported. Washout becomes true in the
  // case with unprefixed gain and blacklevel.
  const Case cases[] = {
      {picture_shape("position:absolute;width:400px;height:300pt;z-index:-1", R"(r:id="rId1" o:title="logo" gain="19661f" blacklevel="22938f")"),
       R"({"kind":"picture",)" + found + R"("scale":1.0,"washout":true,"widthEmu":3810000.0,"heightEmu":3810000.0})"},
      // A bare number is points here; an unusable length gives no size.
      {picture_shape("width:300;height:5em", R"(r:id="rId1")"),
       R"({"kind":"picture",)" + found + R"("scale":1.0,"washout":false,"widthEmu":3810000.0})"},
      {picture_shape("", R"(r:embed="rId1")"), R"({"kind":"picture",)" + found + R"("scale":1.0,"washout":false})"},
      {picture_shape("", R"(id="rId1")"), R"({"kind":"picture",)" + found + R"("scale":1.0,"washout":false})"},
      // The first id present decides, even when empty.
      {picture_shape("", R"(r:id="" r:embed="rId1")"), R"({"kind":"picture","scale":1.0,"washout":false})"},
      // An id that names no relationship keeps the id alone.
      {picture_shape("", R"(r:id="rId9")"), R"({"kind":"picture","relId":"rId9","scale":1.0,"washout":false})"},
      // o:gain makes the shape a candidate but does not wash the picture out.
      {picture_shape("", R"(r:id="rId1" o:gain="1")", "shape7"),
       R"({"kind":"picture",)" + found + R"("scale":1.0,"washout":false})"},
      {picture_shape("width:200000000px", R"(r:id="rId1")"), R"({"kind":"picture",)" + found + R"("scale":1.0,"washout":false})"},
  };
  for (const auto& c : cases) EXPECT_EQ(detect(c.body), c.watermark) << c.body;
}

TEST(WatermarkDetection, PictureMediaIsFoundUnderTheTargetsLikelyNames) {
  const Package package = picture_package();
  const MediaTable& media = package.media.table;
  // Seven spellings of one part. They differ in leading slashes, letter case, a parent step and
  // the word/ prefix, and the last two can match by file name alone, since their folders are
  // missing or wrong.
  const char* found[] = {"media/image1.png", "/word/media/image1.png", "//media/IMAGE1.PNG", "../media/image1.png",
                         "word/media/image1.png", "image1.png", "elsewhere/deep/image1.png"};
  for (const char* target : found) {
    const MediaEntry* entry = find_watermark_media(target, media);
    ASSERT_NE(entry, nullptr) << target;
    EXPECT_EQ(entry->path, "word/media/image1.png");
  }
  EXPECT_EQ(find_watermark_media("media/image2.png", media), nullptr);
  // A target that ends in a slash has an empty file name. It must find nothing, or the match by
  // file name could return an unrelated part.
  EXPECT_EQ(find_watermark_media("media/", media), nullptr);

  // Through the relationship: the header's relationship target leads to the media part.
  EXPECT_EQ(detect(picture_shape("", R"(r:id="rId1")"), picture_package("../media/image1.png")),
            R"({"kind":"picture","relId":"rId1","mediaPath":"word/media/image1.png","contentType":"image/png",)"
            R"("dataUrl":"data:image/png;base64,UE5HIQ==","scale":1.0,"washout":false})");
  // With an empty target the relationship exists but leads to no media. The watermark is still
  // reported, with its id and without path, type or data.
  EXPECT_EQ(detect(picture_shape("", R"(r:id="rId1")"), picture_package("")),
            R"({"kind":"picture","relId":"rId1","scale":1.0,"washout":false})");
}

TEST(WatermarkDetection, PictureWatermarksShareTheMediaEntrysDataUrl) {
  // One package serves both detections. With a package built for each call, the handles would
  // belong to different media entries and the comparisons below would prove nothing.
  const Package package = picture_package();
  const XmlElement& root = read_fixture(header(picture_shape("", R"(r:id="rId1")")));
  const auto first = detect_watermark(root, package.relationships, package.media.table);
  const auto second = detect_watermark(root, package.relationships, package.media.table);
  ASSERT_TRUE(first && second);
  const auto& url = std::get<PictureWatermark>(*first).data_url;
  ASSERT_TRUE(url);
  const MediaEntry* entry = find_watermark_media("media/image1.png", package.media.table);
  // The first star opens the optional and the second the handle, so addresses are compared here
  // and not text. Equal text at another address would mean that the image data had been
  // duplicated.
  EXPECT_EQ(&**url, &entry->data_url);  // a handle on the entry's text, not a copy
  EXPECT_TRUE(url->shares_with(*std::get<PictureWatermark>(*second).data_url));
}

// Both shapes are valid watermarks, so each order is tried: the result must follow document order
// and not prefer one kind.
TEST(WatermarkDetection, FirstShapeThatGivesAWatermarkWins) {
  const std::string text = text_shape("", "", kConfidential);
  const std::string picture = picture_shape("", R"(r:id="rId1")");
  EXPECT_EQ(detect(text + picture), text_json("CONFIDENTIAL", "Calibri", "silver", false, "horizontal"));
  // The first 21 characters reach just into the relId key, enough to tell a picture with an id
  // from a text watermark.
  EXPECT_EQ(detect(picture + text).substr(0, 21), R"({"kind":"picture","re)");
  // A candidate with neither a text path nor image data is passed over.
  EXPECT_EQ(detect(R"(<w:pict><v:shape id="MyWaterMark"/></w:pict>)" + text),
            text_json("CONFIDENTIAL", "Calibri", "silver", false, "horizontal"));
}

TEST(WatermarkDetection, OrdinaryShapesAreNoWatermark) {
  // The first case carries a usable image and fails only by its id, as image data needs a mark on
  // the shape, while a text path does not. The x:shape case is in the VML namespace but has
  // another prefix, so elements are matched by their written name, v: included.
  const std::string cases[] = {
      // A picture in the header that is not marked as a watermark.
      picture_shape("width:100pt", R"(r:id="rId1")", "Picture 1"),
      // Other VML elements than v:shape are not looked at.
      R"(<w:pict><v:rect id="PowerPlusWaterMarkObject1"><v:textpath string="X"/></v:rect></w:pict>)",
      R"(<w:pict><x:shape xmlns:x="urn:schemas-microsoft-com:vml" id="Watermark"><x:textpath string="X"/></x:shape></w:pict>)",
      // A watermark candidate with nothing to draw.
      R"(<w:pict><v:shape id="PowerPlusWaterMarkObject1" type="#_x0000_t136"/></w:pict>)",
      // DrawingML alone: a WordArt shape is no watermark.
      R"(<w:drawing><wps:wsp><wps:txbx/><wps:bodyPr><a:prstTxWarp prst="textPlain"/></wps:bodyPr></wps:wsp></w:drawing>)",
      "",
  };
  // The default package holds the image for rId1, so "none" here cannot come from a picture that
  // failed to resolve.
  for (const auto& body : cases) EXPECT_EQ(detect(body), "none") << body;
}

TEST(WatermarkDetection, VmlFallbackOfAlternateContentIsFound) {
  // The Choice branch holds a drawing that gives no watermark, so the search has to go on into the
  // Fallback branch instead of stopping at the first alternative.
  const std::string body =
      R"(<mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wps:wsp><wps:bodyPr/></wps:wsp></w:drawing></mc:Choice>)"
      R"(<mc:Fallback>)" + text_shape(kWordStyle, kHalfFill, kConfidential) + "</mc:Fallback></mc:AlternateContent>";
  // The same record as for this shape placed directly in the run: the surrounding AlternateContent
  // changes nothing in it.
  EXPECT_EQ(detect(body), text_json("CONFIDENTIAL", "Calibri", "silver", true, "diagonal"));
}

}  // namespace
}  // namespace qmd::docx::watermark_test
