// Anchored objects: positions relative to the page, margins, column or paragraph turned into page
// coordinates, and floating fragments that leave the text flow where it was.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "json/content.hpp"
#include "layout_input/image_block_io.hpp"
#include "pagination/anchored_placement.hpp"

namespace qmd::pagination::anchored_placement_test {
namespace {

// Runs the JSON through the real reader, so the cases below also cover which values the reader and
// the resolver take as absent. A read error fails the test, and the case then goes on as if there
// were no position.
std::optional<ImageRunPosition> position(const std::string& text) {
  auto r = layout::read_buffered_image_run_position(json::parse_content(text).value());
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? *r : std::nullopt;
}

// The four margins differ and the column starts 24 px right of the left margin, so taking the
// wrong edge changes the result. The margin box runs from 96 to 744 across and from 90 to 976
// down.
AnchorFrame frame(bool odd_page = true) {
  AnchorFrame f;
  f.page_width = 816;
  f.page_height = 1056;
  f.left_margin = 96;
  f.right_margin = 72;
  f.top_margin = 90;
  f.bottom_margin = 80;
  f.column_x = 120;
  f.cursor_y = 300;
  f.column_width = 288;
  f.available_height = 500;
  f.odd_page = odd_page;
  return f;
}

TEST(AnchoredPlacement, PositionsOnBothAxes) {
  struct Case {
    const char* name;
    std::string position;  // JSON, or "null"
    bool odd_page;
    AnchorPoint expected;
  };
  // The object is 200 by 100. Centered on the page it starts at (816 - 200) / 2 = 308, at the
  // column's right edge at 120 + 288 - 200 = 208, and at the bottom of the margin box at 976 - 100
  // = 876. A right-aligned object wider than its 96 px strip sticks out of the page: 96 - 200 =
  // -104. With a simple position the axes are not consulted, so a coordinate that is missing or no
  // number falls back to the column edge or the cursor.
  const Case cases[] = {
      {"no position: column edge at the cursor", "null", true, {120, 300}},
      {"page center", R"({"horizontal":{"relativeTo":"page","align":"center"}})", true, {308, 300}},
      {"offset wins over alignment", R"({"horizontal":{"relativeTo":"margin","posOffset":12,"align":"right"}})",
       true, {108, 300}},
      {"vertical without relativeTo is the paragraph", R"({"vertical":{"posOffset":10}})", true, {120, 310}},
      {"horizontal without relativeTo is the column", R"({"horizontal":{"align":"right"}})", true, {208, 300}},
      {"inside margin on an even page: the right strip", R"({"horizontal":{"relativeTo":"insideMargin"}})", false,
       {744, 300}},
      {"inside margin on an odd page: the left strip",
       R"({"horizontal":{"relativeTo":"insideMargin","align":"right"}})", true, {-104, 300}},
      {"outside relative to the page, odd", R"({"horizontal":{"relativeTo":"page","align":"outside"}})", true,
       {616, 300}},
      {"outside relative to the page, even", R"({"horizontal":{"relativeTo":"page","align":"outside"}})", false,
       {0, 300}},
      {"inside, even", R"({"horizontal":{"relativeTo":"page","align":"inside"}})", false, {616, 300}},
      {"names keep their case", R"({"horizontal":{"relativeTo":"Page","align":"Center"}})", true, {120, 300}},
      {"vertical margin bottom", R"({"vertical":{"relativeTo":"margin","align":"bottom"}})", true, {120, 876}},
      {"vertical page, top margin and bottom margin strips",
       R"({"horizontal":{"relativeTo":"rightMargin"},"vertical":{"relativeTo":"bottomMargin","posOffset":-4}})",
       true, {744, 972}},
      {"simple position with only x", R"({"useSimplePos":true,"simplePos":{"x":50},"vertical":{"posOffset":1}})",
       true, {50, 300}},
      {"simple position with a negative integer y", R"({"useSimplePos":true,"simplePos":{"x":"7","y":-3}})", true,
       {120, -3}},
      {"a simple position that is no object uses the axes",
       R"({"useSimplePos":true,"simplePos":[1,2],"horizontal":{"relativeTo":"leftMargin","posOffset":5}})", true,
       {5, 300}},
      {"simple position unused without the flag", R"({"simplePos":{"x":50,"y":60}})", true, {120, 300}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_anchor_frame(position(c.position), frame(c.odd_page), 200, 100), c.expected) << c.name;
  }
}

TEST(AnchoredPlacement, NonFiniteOffsetIsAbsent) {
  ImageRunPosition p;
  // The infinite offset counts as absent, so the alignment applies and gives 308. The vertical
  // axis has neither a usable offset nor an alignment and stays at the start of the top margin
  // strip, which is 0.
  p.horizontal = AxisPosition{"center", std::numeric_limits<double>::infinity(), "page"};
  p.vertical = AxisPosition{std::nullopt, std::numeric_limits<double>::quiet_NaN(), "topMargin"};
  EXPECT_EQ(resolve_anchor_frame(p, frame(), 200, 100), (AnchorPoint{308, 0}));
}

TEST(AnchoredPlacement, FrameOfTheCurrentRegion) {
  // Two columns with a gap of 48 are (816 - 192 - 48) / 2 = 288 px wide, so the second one starts
  // at 96 + 288 + 48 = 432.
  auto created = Paginator::create(
      {PageMargins{96, 96, 96, 96}, std::make_shared<const ColumnLayout>(ColumnLayout{2, 48}), Size{816, 1056}},
      std::nullopt);
  ASSERT_TRUE(created.ok());
  Paginator p = std::move(created).value();
  p.place_fragment(layout::ImageFragment{}, 100, 0, 10);
  p.new_page();
  p.place_fragment(layout::ImageFragment{}, 50, 0, 10);
  // The break puts the cursor at the top of the second column, so the frame must come from this
  // region and not from the first column, where 50 px are used.
  p.column_break();
  const AnchorFrame f = anchor_frame_of(p);
  EXPECT_EQ(f.column_x, 432);
  EXPECT_EQ(f.cursor_y, 96);
  EXPECT_EQ(f.available_height, 864);
  EXPECT_EQ(f.column_width, 288);
  EXPECT_FALSE(f.odd_page);
  EXPECT_EQ(place_anchored_object(std::nullopt, p, 10, 10), (AnchorPoint{432, 96}));

  layout::ImageFragment floating;
  floating.x = 5;
  floating.y = 6;
  push_floating_fragment(p, floating);
  // The second page holds the fragment placed before the column break and, after it, the floating
  // one with the x and y it was given.
  ASSERT_EQ(p.pages[1].fragments.size(), 2u);
  EXPECT_EQ(p.pages[1].fragments[1].place().x, 5);
  EXPECT_EQ(p.regions.back().y, 96);  // the flow did not move
  EXPECT_EQ(p.regions.back().column, 1u);
}

}  // namespace
}  // namespace qmd::pagination::anchored_placement_test
