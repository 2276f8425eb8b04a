// The shared rules of the painters: border line styles and dash arrays, one paragraph border edge
// with its numbers as the display list holds them, structural revision records and the stamping
// of block-level content controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_builder/border_lines.hpp"
#include "display_builder/sdt_stamping.hpp"
#include "display_builder/structural_revision.hpp"
#include "display_list/primitive_json.hpp"
#include "display_list/revision_records_json.hpp"
#include "paint_fixtures.hpp"

namespace qmd::display_builder::border_lines_test {
namespace {

using testing::pick;
using testing::pick_all;
using testing::read_input;
using Strings = std::vector<std::string>;

std::string edge(const std::string& json, double x1 = 0, double y1 = 0, double x2 = 10, double y2 = 0) {
  std::vector<display::Primitive> out;
  paint_border_edge(out, read_input<build_input::BorderEdgeIn>(json), x1, y1, x2, y2);
  // This return must come before the size check: EXPECT_EQ records a failure without leaving the
  // function, so out[0] would be read from an empty vector.
  if (out.empty()) return "none";
  EXPECT_EQ(out.size(), 1u);
  return json::to_json_text(out[0]);
}

// Style names are matched by exact case: "none" and "nil" draw nothing, while "None" falls through
// to a solid line. A width of 0 suppresses even a double border, but a negative width still draws
// and is written unchanged.
TEST(BorderLines, Edges) {
  struct Row {
    std::string edge;
    std::string expected;
  };
  // Whole JSON texts are compared, so member order counts. This prefix holds the default
  // coordinates of edge(), and each row goes on from strokeWidth.
  const std::string head = R"({"kind":"line","x1":0,"y1":0,"x2":10,"y2":0,)";
  // Dashes grow with the stroke but do not shrink below a minimum: dashed at 1.25 gives 4 * 1.25 =
  // 5 and 2 * 1.25 = 2.5, while dotted at 0.25 gives 1 and 1.5 although strokeWidth stays 0.25.
  const std::vector<Row> rows = {
      {"{}", head + R"("strokeWidth":1,"color":"#000000","role":"border","borderStyle":"solid","borderOwner":"paragraph"})"},
      {R"({"style":"none"})", "none"},
      {R"({"style":"nil","width":3})", "none"},
      {R"({"width":0,"style":"double"})", "none"},
      {R"({"style":"None"})", head + R"("strokeWidth":1,"color":"#000000","role":"border","borderStyle":"solid","borderOwner":"paragraph"})"},
      {R"({"style":"thinThickThinSmallGap","color":"#ff0000"})", head + R"("strokeWidth":1,"color":"#ff0000","role":"border","borderStyle":"solid","borderOwner":"paragraph"})"},
      {R"({"style":"dashDotStroked"})", head + R"("strokeWidth":1,"color":"#000000","role":"border","borderStyle":"solid","borderOwner":"paragraph"})"},
      {R"({"style":"threeDEmboss","width":2})", head + R"("strokeWidth":2,"color":"#000000","role":"border","borderStyle":"ridge","borderOwner":"paragraph"})"},
      {R"({"style":"threeDEngrave"})", head + R"("strokeWidth":1,"color":"#000000","role":"border","borderStyle":"groove","borderOwner":"paragraph"})"},
      {R"({"style":"dotted","width":0.25})", head + R"("strokeWidth":0.25,"color":"#000000","dash":[1,1.5],"role":"border","borderStyle":"dotted","borderOwner":"paragraph"})"},
      {R"({"style":"dashed","width":1.25})", head + R"("strokeWidth":1.25,"color":"#000000","dash":[5,2.5],"role":"border","borderStyle":"dashed","borderOwner":"paragraph"})"},
      {R"({"style":"dotDotDash","width":-2})", head + R"("strokeWidth":-2,"color":"#000000","dash":[4,1.5,1,1.5,1,1.5],"role":"border","borderStyle":"dashDotDot","borderOwner":"paragraph"})"},
  };
  for (const Row& row : rows) EXPECT_EQ(edge(row.edge), row.expected) << row.edge;
  // Coordinates as display numbers: thousandths, integral values as integers, no negative zero.
  EXPECT_EQ(edge("{}", 12.34567, 2.0004, -0.0001, 1e300 * 1e10),
            R"({"kind":"line","x1":12.346,"y1":2,"x2":0,"y2":0,"strokeWidth":1,"color":"#000000","role":"border","borderStyle":"solid","borderOwner":"paragraph"})");
}

TEST(BorderLines, StyleNamesAndDashes) {
  using S = display::BorderLineStyle;
  // Several names share one style: the dash length in "dashLong" and the gap in "dashSmallGap" are
  // dropped. "Dotted" with a capital is not recognised and becomes solid.
  const std::vector<std::pair<std::string, S>> names = {
      {"single", S::solid}, {"thick", S::solid}, {"Dotted", S::solid}, {"dash", S::dashed}, {"dashLong", S::dashed},
      {"dashSmallGap", S::dashed}, {"dotDash", S::dashDot}, {"dotDotDash", S::dashDotDot}, {"triple", S::triple},
      {"thinThickMediumGap", S::thinThick}, {"thickThinLargeGap", S::thickThin}, {"doubleWave", S::doubleWave},
      {"inset", S::inset}, {"outset", S::outset}, {"double", S::double_},
  };
  for (const auto& [name, style] : names) EXPECT_EQ(border_style_name(name), style) << name;
  EXPECT_EQ(border_style_name(std::nullopt), S::solid);
  // A style without dashes yields an empty optional rather than an empty array.
  EXPECT_FALSE(border_dash_pattern(S::double_, 3));
  const auto dash = border_dash_pattern(S::dashDot, 0.5);
  // ASSERT ends the test here, so the dereference below cannot reach an empty optional.
  ASSERT_TRUE(dash);
  EXPECT_EQ(json::to_json_text(*dash), "[4,1.5,1,1.5]");
  // A NaN width still gives finite dashes, the same 4 and 2 that a width of 1 gives by the ratios
  // in Edges.
  EXPECT_EQ(json::to_json_text(*border_dash_pattern(S::dashed, std::numeric_limits<double>::quiet_NaN())), "[4,2]");
}

TEST(StructuralRevision, Records) {
  using Scope = display::StructuralRevisionScope;
  using Kind = display::StructuralRevisionKind;
  // With empty revision info, author and revisionId are still written as empty strings, while the
  // date and the cell indexes are left out.
  EXPECT_EQ(json::to_json_text(structural_revision_from({}, Scope::pmark, Kind::ins)),
            R"({"scope":"pmark","author":"","revisionId":"","kind":"ins"})");
  build_input::RevisionInfoIn info;
  // The numeric id comes out as a JSON string, sign included.
  info.revision_id = -7;
  info.author = "Ann";
  info.date = "2024-01-01";
  EXPECT_EQ(json::to_json_text(structural_revision_from(info, Scope::cell, Kind::merge, 2, 3)),
            R"({"scope":"cell","author":"Ann","date":"2024-01-01","revisionId":"-7","kind":"merge","rowIndex":2,"colIndex":3})");
}

// Groups run from outermost to innermost and depth is the position plus one, so A gets 1 and B
// gets 2. A stamped primitive carries the innermost group as sdt and the whole chain as sdtPath.
TEST(SdtStamping, BlockControlsOnPrimitives) {
  const auto groups = read_input<std::vector<build_input::SdtGroupIn>>(
      R"([{"id":"A","sdtType":"group","lock":"sdtLocked"},{"id":"B","sdtType":"richText","checked":false}])");
  // A primitive that already has its own sdt keeps it and gains no path.
  display::PrimitiveMetadata inner;
  inner.sdt = display::SdtAttrs{"X", "text", 1};
  // A path without an sdt does not protect a primitive: stamping replaces Y with the chain A, B.
  display::PrimitiveMetadata stale;
  stale.sdtPath = {display::SdtAttrs{"Y", "text", 4}};
  std::vector<display::Primitive> primitives;
  auto rect = [](display::PrimitiveMetadata m) {
    return display::Primitive{display::OutOfLine<display::RectPrimitive>(display::RectPrimitive{}), std::move(m)};
  };
  primitives.push_back(rect({}));  // before the block: never touched
  primitives.push_back(rect({}));
  // Lines are passed over even inside the stamped range, so this one stays without sdt and
  // sdtPath.
  primitives.push_back(display::Primitive{display::OutOfLine<display::LinePrimitive>(display::LinePrimitive{}), {}});
  primitives.push_back(rect(inner));
  primitives.push_back(rect(stale));
  // The 1 is the index of the first primitive to stamp, that is, the list's size before the block
  // was painted.
  apply_sdt_groups(primitives, 1, groups);
  const std::string path =
      R"([{"depth":1,"groupId":"A","lock":"sdtLocked","sdtType":"group"},{"checked":false,"depth":2,"groupId":"B","sdtType":"richText"}])";
  const std::string innermost = R"({"checked":false,"depth":2,"groupId":"B","sdtType":"richText"})";
  EXPECT_EQ(pick_all(primitives, {"sdt", "sdtPath"}),
            (Strings{"sdt=- sdtPath=-", "sdt=" + innermost + " sdtPath=" + path, "sdt=- sdtPath=-",
                     R"(sdt={"depth":1,"groupId":"X","sdtType":"text"} sdtPath=-)",
                     "sdt=" + innermost + " sdtPath=" + path}));
  // One group: depth 1 and a path of one; no groups change nothing.
  std::vector<display::Primitive> one;
  one.push_back(rect({}));
  apply_sdt_groups(one, 0, std::span(groups).first(1));
  EXPECT_EQ(pick(one[0], {"sdt", "sdtPath"}),
            R"(sdt={"depth":1,"groupId":"A","lock":"sdtLocked","sdtType":"group"} sdtPath=[{"depth":1,"groupId":"A","lock":"sdtLocked","sdtType":"group"}])");
  std::vector<display::Primitive> none;
  none.push_back(rect(stale));
  // The same stale path survives here, since with an empty span it is not even cleared.
  apply_sdt_groups(none, 0, {});
  EXPECT_EQ(pick(none[0], {"sdt", "sdtPath"}), R"(sdt=- sdtPath=[{"depth":4,"groupId":"Y","sdtType":"text"}])");
}

}  // namespace
}  // namespace qmd::display_builder::border_lines_test
