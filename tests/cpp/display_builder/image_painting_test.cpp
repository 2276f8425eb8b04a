// Pictures on a display page: an image fragment on its box with its block's attributes, and a
// paragraph's anchored image runs placed against the page, a margin, the content area, the
// paragraph or the line, in the layer behind or in front of the text.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "display_builder/anchor_frames.hpp"
#include "display_builder/display_values.hpp"
#include "display_builder/image_painting.hpp"
#include "display_list/primitive.hpp"
#include "display_list/primitive_json.hpp"
#include "json/record.hpp"
#include "primitive_read_back.hpp"

namespace qmd::display_builder::image_painting_test {
namespace {

using testing::written;

// std::get throws if the primitive is of another kind, which fails the test. The reference points
// into the primitive and must not outlive it.
const display::ImagePrimitive& image_of(const display::Primitive& primitive) {
  return *std::get<display::OutOfLine<display::ImagePrimitive>>(primitive.kind);
}

build_input::ImageFragmentIn fragment_at(double x, double y, double w, double h) {
  build_input::ImageFragmentIn fragment;
  // The value "img" given to the box does not show up in the primitives expected below; the
  // picture's source comes from the block.
  fragment.box = build_input::FragmentBoxIn{json::Value("img"), x, y, w, h};
  return fragment;
}

// A null block is a valid argument and stands for a fragment whose block is not known.
std::string painted_fragment(const build_input::ImageFragmentIn& fragment, const build_input::ImageBlockIn* block) {
  std::vector<display::Primitive> primitives;
  paint_image_fragment(fragment, block, primitives);
  EXPECT_EQ(primitives.size(), 1u);
  // EXPECT_EQ does not stop the function, so the empty case is handled here; calling front() on an
  // empty vector would be undefined.
  return primitives.empty() ? "" : written(primitives.front());
}

build_input::SdtGroupIn group(std::string id, std::string type) {
  build_input::SdtGroupIn g;
  g.id = std::move(id);
  g.sdt_type = std::move(type);
  return g;
}

TEST(ImageFragment, WithoutABlockTheBoxAndTheFragmentsPositions) {
  build_input::ImageFragmentIn fragment = fragment_at(10.12345, 20, 30.0005, 40);
  // The fragment's own positions become docStart and docEnd. With no block the relId is empty, and
  // the box is rounded to three decimals: 10.12345 to 10.123 and 30.0005 to 30.001.
  fragment.pm_start = 5;
  fragment.pm_end = 9;
  EXPECT_EQ(painted_fragment(fragment, nullptr),
            R"({"kind":"image","relId":"","x":10.123,"y":20,"w":30.001,"h":40,"docStart":5,"docEnd":9})");
  // Positions that are not set leave out their keys instead of writing 0.
  EXPECT_EQ(painted_fragment(fragment_at(0, 0, 1, 1), nullptr), R"({"kind":"image","relId":"","x":0,"y":0,"w":1,"h":1})");
}

TEST(ImageFragment, BlockRows) {
  struct Case {
    std::string name;
    // Takes the fragment as well as the block, since some rows depend on which of the two supplies
    // a value.
    std::function<void(build_input::ImageBlockIn&, build_input::ImageFragmentIn&)> change;
    std::string expected;  // the primitive after "relId":"a","x":1,"y":2,"w":3,"h":4
  };
  const std::vector<Case> cases = {
      {"a bare block", [](auto&, auto&) {}, "}"},
      {"rotationDeg 0 wins over a rotating transform",
       [](auto& b, auto&) {
         // An angle of 0 is still a given angle, so the transform is not consulted; being 0, it is
         // then not written either.
         b.look.rotation_deg = 0;
         b.transform = "rotate(30deg)";
       },
       "}"},
      {"the transform's -90 degrees", [](auto& b, auto&) { b.transform = "rotate(-90deg)"; },
       R"(,"rotationDeg":270})"},
      {"rotationDeg as given", [](auto& b, auto&) { b.look.rotation_deg = -12.34567; }, R"(,"rotationDeg":-12.346})"},
      {"opacity, decorative and crop", [](auto& b, auto&) {
         // Opacity is rounded to three decimals like the lengths, and the crop's missing edges are
         // filled with 0.
         b.look.opacity = 0.33333;
         b.decorative = true;
         b.crop = build_input::CropIn{.left = 0.12345};
       },
       R"(,"opacity":0.333,"decorative":true,"crop":{"top":0,"right":0,"bottom":0,"left":0.123}})"},
      {"an empty alt", [](auto& b, auto&) { b.alt = ""; }, "}"},
      {"positions from the block where the fragment has none",
       [](auto& b, auto& f) {
         // Start and end are chosen separately: the start falls back to the block's 40, while the
         // fragment's end of 50 wins over the block's 41.
         b.pm_start = 40;
         b.pm_end = 41;
         f.pm_end = 50;
       },
       R"(,"docStart":40,"docEnd":50})"},
      {"two content-control groups",
       [](auto& b, auto&) { b.sdt_groups = {group("g1", "richText"), group("g2", "picture")}; },
       R"(,"sdt":{"groupId":"g2","sdtType":"picture","depth":2},)"
       R"("sdtPath":[{"groupId":"g1","sdtType":"richText","depth":1},{"groupId":"g2","sdtType":"picture","depth":2}]})"},
      {"link, title, flip and frame at the fragment's corner",
       [](auto& b, auto&) {
         b.hlink_href = "https://a.test";
         b.hlink_title = "T";
         b.look.flip_v = true;
         // The frame starts at the fragment's corner (1, 2) plus the offset, giving y 2.5, but
         // takes its size from the block, 8 by 9, and not from the fragment's 3 by 4.
         b.look.rotation_bounds = build_input::RotationBoundsIn{.offset_y = 0.5};
         b.width = 8;
         b.height = 9;
       },
       R"(,"href":"https://a.test","tooltip":"T","linkTitle":"T","flipV":true,)"
       R"("contentFrame":{"x":1,"y":2.5,"w":8,"h":9}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build_input::ImageBlockIn block;
    block.src = "a";
    build_input::ImageFragmentIn fragment = fragment_at(1, 2, 3, 4);
    c.change(block, fragment);
    // The expected text continues the fixed head, which is why a row that adds nothing is a bare
    // "}".
    EXPECT_EQ(painted_fragment(fragment, &block), R"({"kind":"image","relId":"a","x":1,"y":2,"w":3,"h":4)" + c.expected);
  }
}

TEST(ImageFragment, AltTextCutByCharacters) {
  build_input::ImageBlockIn block;
  std::string alt;
  // One-byte and two-byte characters alternate, so a cut that counted bytes would end elsewhere
  // than one that counts characters.
  for (int i = 0; i < 3000; ++i) alt += (i % 2) ? "\xC3\xA9" : "a";  // a and é in turn
  block.alt = alt;
  std::vector<display::Primitive> primitives;
  paint_image_fragment(fragment_at(0, 0, 1, 1), &block, primitives);
  ASSERT_EQ(primitives.size(), 1u);
  const std::string& cut = *image_of(primitives[0]).altText;
  // The limit is 2048 characters: 1024 times "a" at one byte and 1024 times é at two, 3072 bytes
  // in all.
  EXPECT_EQ(cut, alt.substr(0, 1024 + 2 * 1024));
  // A four-byte character counts as one. The literal is split before the b because b is a
  // hexadecimal digit and would otherwise be read as part of the \x80 escape.
  EXPECT_EQ(first_characters("a\xF0\x9F\x98\x80" "b", 2), "a\xF0\x9F\x98\x80");
  // A limit beyond the end of the text returns the whole text.
  EXPECT_EQ(first_characters("ab", 5), "ab");
}

// A US Letter page with 1-inch margins: content 624 by 864 from (96, 96).
constexpr PageFrame kLetter{816, 1056, 96, 96, 624, 864};

build_input::AnchorAxisIn axis(std::optional<std::string> relative_to, std::optional<std::string> align,
                               std::optional<double> pos_offset = std::nullopt) {
  // The struct holds the offset before the alignment, whereas this helper takes the alignment
  // first so that the offset can be left out.
  return build_input::AnchorAxisIn{std::move(relative_to), pos_offset, std::move(align)};
}

TEST(AnchorFrames, StartAndExtentFromTheContentCorner) {
  const PageFrame frame{800, 1000, 50, 70, 650, 830};  // margins 50/100 across, 70/100 down
  struct Case {
    std::optional<std::string> relative_to;
    // Each frame is a start, measured from the content's corner and so negative inside the left
    // and top margins, followed by an extent.
    AnchorFrame horizontal, vertical;
  };
  // The right band starts at the content's far edge, 650, and the bottom band at 830. A character
  // has no width, and a line or paragraph has no height, so there is nothing to align within.
  // Names are matched with their case: "Page" falls back to the content area, as a missing name
  // does.
  const Case cases[] = {
      {"page", {-50, 800}, {-70, 1000}},
      {"leftMargin", {-50, 50}, {0, 830}},
      {"rightMargin", {650, 50}, {0, 830}},  // as wide as the left margin
      {"topMargin", {0, 650}, {-70, 70}},
      {"bottomMargin", {0, 650}, {830, 70}},  // as tall as the top margin
      {"character", {0, 0}, {0, 830}},
      {"line", {0, 650}, {15, 0}},
      {"paragraph", {0, 650}, {15, 0}},
      {"margin", {0, 650}, {0, 830}},
      {"Page", {0, 650}, {0, 830}},
      {std::nullopt, {0, 650}, {0, 830}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative_to.value_or("(none)"));
    EXPECT_EQ(horizontal_anchor_frame(c.relative_to, frame), c.horizontal);
    // The 15 is the anchor's vertical place; it comes back as the start for "line" and "paragraph"
    // and has no effect on the other rows.
    EXPECT_EQ(vertical_anchor_frame(c.relative_to, frame, 15), c.vertical);
  }
  // A pixel is 9525 EMU (914400 / 96), and the result is rounded to whole pixels. Half a pixel is
  // 4762.5, so 4762 gives 0 and 4763 gives 1; 14287 lies just under one and a half pixels and
  // 14288 just over.
  for (auto [emu, px] : {std::pair{4763.0, 1.0}, {4762.0, 0.0}, {-4763.0, -1.0}, {914400.0, 96.0}, {14287.0, 1.0},
                         {14288.0, 2.0}}) {
    EXPECT_EQ(emu_to_px(emu), px) << emu;
  }
}

TEST(AnchoredImage, Placement) {
  struct Case {
    std::string name;
    std::function<void(build_input::ImageRunIn&)> change;
    // The expected corner is in page coordinates. An axis without a position starts at the
    // content's left edge, 96, or at the anchor line, 300; a run floated right ends at the
    // content's right edge instead, 96 + 624 - 200 = 520.
    double x, y;
  };
  using build_input::AnchorPosIn;
  // A 200 by 100 picture anchored in a paragraph line at y 300.
  const std::vector<Case> cases = {
      {"no position: the content's left edge, the anchor's line", [](auto&) {}, 96, 300},
      {"floated right without position", [](auto& r) { r.css_float = "right"; }, 520, 300},
      {"page, right: the right edge meets the page's", [](auto& r) {
         // The page is 816 wide, so the picture starts at 816 - 200 = 616.
         r.position = AnchorPosIn{.horizontal = axis("page", "right")};
       }, 616, 300},
      {"left ignores the offset", [](auto& r) {
         r.position = AnchorPosIn{.horizontal = axis("margin", "left", 914400)};
       }, 96, 300},
      {"margin and 914400 EMU", [](auto& r) {
         // 914400 EMU is 96 pixels, added to the content's left edge at 96.
         r.position = AnchorPosIn{.horizontal = axis("margin", std::nullopt, 914400)};
       }, 192, 300},
      {"4763 EMU is a pixel", [](auto& r) {
         r.position = AnchorPosIn{.horizontal = axis("column", std::nullopt, 4763)};
       }, 97, 300},
      {"4762 EMU is none", [](auto& r) {
         r.position = AnchorPosIn{.horizontal = axis("column", std::nullopt, 4762)};
       }, 96, 300},
      {"-4763 EMU", [](auto& r) {
         r.position = AnchorPosIn{.horizontal = axis(std::nullopt, std::nullopt, -4763)};
       }, 95, 300},
      {"centred on the right-margin band", [](auto& r) {
         // The band starts at 96 + 624 = 720 and is 96 wide. The picture is wider than that, so
         // centring moves it left of the band: 720 + (96 - 200) / 2 = 668.
         r.position = AnchorPosIn{.horizontal = axis("rightMargin", "center")};
       }, 668, 300},
      {"a character cannot align", [](auto& r) {
         // The character frame has no width, so the alignment is passed over; applied anyway, it
         // would put the picture at 96 - 200.
         r.position = AnchorPosIn{.horizontal = axis("character", "right")};
       }, 96, 300},
      {"an unknown align takes the offset", [](auto& r) {
         // "inside" is not an alignment known here, so the offset decides: the left margin starts
         // at page x 0, and 9525 EMU add one pixel.
         r.position = AnchorPosIn{.horizontal = axis("leftMargin", "inside", 9525)};
       }, 1, 300},
      {"page bottom", [](auto& r) {
         r.position = AnchorPosIn{.vertical = axis("page", "bottom")};
       }, 96, 956},
      {"centred on the top margin", [](auto& r) {
         // The margin is 96 high and the picture 100, hence (96 - 100) / 2 = -2. Without a wrap
         // type the picture is not pulled back onto the page.
         r.position = AnchorPosIn{.vertical = axis("topMargin", "center")};
       }, 96, -2},
      {"top of the bottom margin", [](auto& r) {
         // 96 + 864 = 960, which lets the picture run past the page's bottom at 1056; again there
         // is no wrap type to hold it back.
         r.position = AnchorPosIn{.vertical = axis("bottomMargin", "top")};
       }, 96, 960},
      {"a line cannot centre", [](auto& r) {
         r.position = AnchorPosIn{.vertical = axis("line", "center")};
       }, 96, 300},
      {"an inch below the paragraph", [](auto& r) {
         // 914400 EMU are 96 pixels below the anchor line: 300 + 96 = 396.
         r.position = AnchorPosIn{.vertical = axis("paragraph", std::nullopt, 914400)};
       }, 96, 396},
      {"the margin without align or offset", [](auto& r) {
         // Once a vertical position is given, its frame is used even with neither alignment nor
         // offset, so the picture sits at the content's top, 96, and not at the anchor line.
         r.position = AnchorPosIn{.vertical = axis("margin", std::nullopt)};
       }, 96, 96},
      {"square below the page is pulled up to its bottom", [](auto& r) {
         r.wrap_type = "square";
         // The offset puts the picture's top at the page's bottom edge; a square wrap limits it to
         // 1056 - 100 = 956.
         r.position = AnchorPosIn{.vertical = axis("page", std::nullopt, 1056 * 9525.0)};
       }, 96, 956},
      {"behind keeps its place", [](auto& r) {
         r.wrap_type = "behind";
         // The same offset as in the square row: just the wrap type differs, and a picture behind
         // the text is not limited to the page.
         r.position = AnchorPosIn{.vertical = axis("page", std::nullopt, 1056 * 9525.0)};
       }, 96, 1056},
      {"tight above the page comes down to 0", [](auto& r) {
         r.wrap_type = "tight";
         r.position = AnchorPosIn{.vertical = axis("page", std::nullopt, -200 * 9525.0)};
       }, 96, 0},
      {"the rotated box aligns", [](auto& r) {
         // Alignment uses the bounds of 300 by 150 in place of the picture's 200 by 100: 816 - 300
         // = 516 and 1056 - 150 = 906.
         r.look.rotation_bounds = build_input::RotationBoundsIn{.width = 300, .height = 150};
         r.position = AnchorPosIn{.horizontal = axis("page", "right"), .vertical = axis("page", "bottom")};
       }, 516, 906},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build_input::ImageRunIn run;
    run.src = "rId9";
    run.width = 200;
    run.height = 100;
    c.change(run);
    std::vector<display::Primitive> primitives;
    // The paragraph is empty, so the position depends on the run, the page frame and the anchor
    // line at 300 alone.
    paint_anchored_image(primitives, build_input::ParagraphBlockIn{}, run, kLetter, 300);
    ASSERT_EQ(primitives.size(), 1u);
    const display::ImagePrimitive& image = image_of(primitives[0]);
    EXPECT_EQ(image.x.to_double(), c.x);
    EXPECT_EQ(image.y.to_double(), c.y);
  }
}

TEST(AnchoredImage, PrimitiveAndMetadata) {
  build_input::ParagraphBlockIn paragraph;
  // A numeric id is written as blockId; a text id, tried further down, goes to blockKey.
  paragraph.id = json::Value(uint64_t{7});
  // The run carries no groups of its own here: both sdt keys come from the paragraph, with the
  // last group as the innermost.
  paragraph.sdt_groups = {group("outer", "group"), group("inner", "picture")};
  build_input::ImageRunIn run;
  run.src = "rId3";
  run.width = 100.0004;
  run.height = 50;
  run.transform = "rotate(-90deg)";
  run.look.opacity = 0.5;
  // The frame is laid from the placed picture, not from the content's edge: 96 plus one pixel for
  // 4763 EMU is 97, and the offset makes 97.25.
  run.look.rotation_bounds = build_input::RotationBoundsIn{.offset_x = 0.25};
  run.decorative = true;
  run.alt = "A chart";
  run.crop_left = 0.1;
  run.hlink_href = "https://a.test";
  run.position = build_input::AnchorPosIn{.horizontal = axis("margin", std::nullopt, 4763)};
  std::vector<display::Primitive> primitives;
  paint_anchored_image(primitives, paragraph, run, kLetter, 200.0004);
  ASSERT_EQ(primitives.size(), 1u);
  EXPECT_EQ(written(primitives[0]),
            R"({"kind":"image","relId":"rId3","x":97,"y":200,"w":100,"h":50,"rotationDeg":270,"opacity":0.5,)"
            R"("decorative":true,"crop":{"top":0,"right":0,"bottom":0,"left":0.1},"altText":"A chart","blockId":7,)"
            R"("href":"https://a.test","sdt":{"groupId":"inner","sdtType":"picture","depth":2},)"
            R"("sdtPath":[{"groupId":"outer","sdtType":"group","depth":1},{"groupId":"inner","sdtType":"picture","depth":2}],)"
            R"("contentFrame":{"x":97.25,"y":200,"w":100,"h":50}})");

  // A text id is the block key; any other id sets neither key.
  paragraph.sdt_groups.clear();
  // A default run has no source and no size, yet it still paints a primitive, with an empty relId
  // and zero width and height.
  run = build_input::ImageRunIn{};
  paragraph.id = json::Value("p1");
  // Primitives are appended, so the vector still holds the first picture and the new ones land at
  // indexes 1 and 2.
  paint_anchored_image(primitives, paragraph, run, kLetter, 0);
  paragraph.id = json::Value(true);
  paint_anchored_image(primitives, paragraph, run, kLetter, 0);
  ASSERT_EQ(primitives.size(), 3u);
  EXPECT_EQ(written(primitives[1]), R"({"kind":"image","relId":"","x":96,"y":0,"w":0,"h":0,"blockKey":"p1"})");
  EXPECT_EQ(written(primitives[2]), R"({"kind":"image","relId":"","x":96,"y":0,"w":0,"h":0})");
}

TEST(AnchoredImage, LayersTakeFloatingRunsInRunOrder) {
  const auto image_run = [](std::string src, std::optional<std::string> wrap, std::optional<std::string> mode) {
    build_input::ImageRunIn run;
    run.src = std::move(src);
    run.wrap_type = std::move(wrap);
    run.display_mode = std::move(mode);
    // The run is moved into the general run type, so that pictures and text can stand in one list.
    return build_input::RunIn(std::move(run));
  };
  build_input::ParagraphBlockIn paragraph;
  // A run floats by its wrap type or by the display mode "float". So "topAndBottom" alone belongs
  // to neither layer, but with that mode it is painted in front. "behindToo" has both signs and
  // must appear in the layer behind alone.
  paragraph.runs = {
      image_run("square", "square", std::nullopt),
      build_input::RunIn(build_input::TextRunIn{}),
      image_run("behind", "behind", std::nullopt),
      image_run("float", std::nullopt, "float"),
      image_run("topAndBottom", "topAndBottom", std::nullopt),
      image_run("none", "none", std::nullopt),
      image_run("inline", std::nullopt, "inline"),
      image_run("floatingTopAndBottom", "topAndBottom", "float"),
      image_run("behindToo", "behind", "float"),
      image_run("inFront", "inFront", std::nullopt),
  };
  const auto painted = [&](AnchorLayer layer) {
    std::vector<display::Primitive> primitives;
    paint_paragraph_anchored_images(primitives, paragraph, kLetter, layer, 0);
    std::vector<std::string> sources;
    // The sources are copied into strings because the primitives they are read from go away when
    // the lambda returns.
    for (const display::Primitive& p : primitives) sources.emplace_back(image_of(p).relId.view());
    return sources;
  };
  // Between them the two layers paint a floating picture exactly once, in the order of the runs;
  // the text run and the pictures that do not float are skipped.
  EXPECT_EQ(painted(AnchorLayer::behind_text), (std::vector<std::string>{"behind", "behindToo"}));
  EXPECT_EQ(painted(AnchorLayer::in_front_of_text),
            (std::vector<std::string>{"square", "float", "floatingTopAndBottom", "inFront"}));
}

}  // namespace
}  // namespace qmd::display_builder::image_painting_test
