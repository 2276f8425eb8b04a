// Opened packages read back from the model's own compact JSON, member by member.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "docx_read/header_footer_reader.hpp"
#include "docx_read/package_opener.hpp"
#include "support/model_round_trip.hpp"
#include "support/test_zip_builder.hpp"

namespace qmd::docx::model_round_trip_test {
namespace {

using testing::ZipBuilder;

// Element prefixes in the fixtures resolve only if the root declares them, so each
// WordprocessingML root below carries this declaration. A string_view cannot be joined with + to a
// literal here, so the users of it convert it to std::string first.
constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Gives a test the smallest main part around the body content under test. The body text is
// inserted unescaped, so it must already be well-formed XML.
std::string document(std::string_view body) {
  return "<w:document " + std::string(kW) + "><w:body>" + std::string(body) + "</w:body></w:document>";
}

// Builds each case as a zip in memory, opens it with default limits, and asks
// model_round_trip_failure whether the model survives its own JSON. A nullopt result means no
// member differed.
TEST(ModelRoundTrip, OpenedPackagesReadBackFromTheirCompactJson) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parts;
    bool every_story = false;  // a header, notes, comments and a chart are read
  };
  const std::string w(kW);
  // The Id "h" is what the headerReference in the third case names. Targets are relative to the
  // folder of the main part, so header1.xml means word/header1.xml and the chart means
  // word/charts/chart1.xml, the names used in that case. No body element refers to "c", so the
  // chart has to be found through this relationship alone.
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"h\" Type=\"" + std::string(kHeaderRelationshipType) + "\" Target=\"header1.xml\"/>"
      "<Relationship Id=\"c\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart\" "
      "Target=\"charts/chart1.xml\"/></Relationships>";
  // The cache declares three points but gives only indexes 0 and 2, and the text at index 2 is not
  // a number. The values therefore include a gap at index 1 as well as the readable 1.5.
  const std::string chart =
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart><c:plotArea>"
      "<c:lineChart><c:ser><c:val><c:numLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1.5</c:v></c:pt>"
      "<c:pt idx=\"2\"><c:v>x</c:v></c:pt></c:numLit></c:val></c:ser></c:lineChart></c:plotArea></c:chart>"
      "</c:chartSpace>";
  // In the second case the parts depend on each other: the paragraph names style L, the style
  // names numId 1, and that instance points at abstractNum 0. Change an id in one part and the
  // chain breaks in the next.
  const std::vector<Case> cases = {
      {"one paragraph", {{"word/document.xml", document("<w:p><w:r><w:t>Hi</w:t></w:r></w:p>")}}},
      {"styles, numbering and settings",
       {{"word/document.xml", document("<w:p><w:pPr><w:pStyle w:val=\"L\"/></w:pPr></w:p>")},
        {"word/styles.xml", "<w:styles " + w + "><w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"21\"/></w:rPr>"
                            "</w:rPrDefault></w:docDefaults><w:style w:type=\"paragraph\" w:styleId=\"L\"><w:pPr>"
                            "<w:spacing w:line=\"276\" w:lineRule=\"auto\"/><w:numPr><w:numId w:val=\"1\"/></w:numPr>"
                            "</w:pPr></w:style></w:styles>"},
        {"word/numbering.xml", "<w:numbering " + w + "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\">"
                               "<w:start w:val=\"3\"/><w:numFmt w:val=\"lowerRoman\"/><w:lvlText w:val=\"%1)\"/></w:lvl>"
                               "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>"},
        {"word/settings.xml", "<w:settings " + w + "><w:defaultTabStop w:val=\"720\"/><w:evenAndOddHeaders/>"
                              "</w:settings>"}}},
      {"a header, notes, a comment and a chart with a blank point",
       {{"word/document.xml", document("<w:p><w:commentRangeStart w:id=\"1\"/><w:r><w:footnoteReference w:id=\"1\"/>"
                                       "</w:r><w:commentRangeEnd w:id=\"1\"/></w:p><w:sectPr><w:headerReference "
                                       "w:type=\"default\" r:id=\"h\" xmlns:r=\"urn:r\"/></w:sectPr>")},
        {"word/_rels/document.xml.rels", rels},
        {"word/header1.xml", "<w:hdr " + w + "><w:p><w:r><w:t>head</w:t></w:r></w:p></w:hdr>"},
        {"word/footnotes.xml", "<w:footnotes " + w + "><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/>"
                               "</w:footnote><w:footnote w:id=\"1\"><w:p><w:r><w:t>n</w:t></w:r></w:p></w:footnote>"
                               "</w:footnotes>"},
        {"word/comments.xml", "<w:comments " + w + "><w:comment w:id=\"1\" w:author=\"A\"><w:p/></w:comment>"
                              "</w:comments>"},
        {"word/charts/chart1.xml", chart}},
       true},
  };
  for (const Case& c : cases) {
    ZipBuilder b;
    for (const auto& [name, bytes] : c.parts) b.add_stored(name, bytes);
    auto opened = open_package(b.build(), OpenRequest{}, opc::ParseLimits{});
    // Stops the whole test, later cases included, because opened is dereferenced just below and
    // holds no model after a failure.
    ASSERT_TRUE(opened.ok()) << c.name << ": " << opc::package_error_display(opened.error());
    const DocumentPackage& p = opened->model.package;
    // An empty model would round-trip trivially, so the content has to be shown to be there before
    // the comparison means anything.
    EXPECT_FALSE(p.document.content.empty()) << c.name;
    // Each optional story is tested for presence before it is dereferenced, and for content after
    // that. Without this check a reader that skipped the header, notes, comments or chart would
    // still pass the round trip.
    if (c.every_story) {
      EXPECT_TRUE(p.header_entries && !p.header_entries->empty() && p.footnotes && !p.footnotes->empty() &&
                  p.document.comments && !p.document.comments->empty() && !p.chart_entries.empty());
    }
    EXPECT_EQ(qmd::testing::model_round_trip_failure(opened->model.package), std::nullopt) << c.name;
  }
}

// Proves that the helper can fail, since the test above only ever expects it to succeed.
TEST(ModelRoundTrip, NamesTheMemberThatDoesNotReadBack) {
  DocumentPackage package;
  // The untouched package has to pass first, so that the failure below can come only from the one
  // member changed after it.
  EXPECT_EQ(qmd::testing::model_round_trip_failure(package), std::nullopt);
  package.settings.default_tab_stop = std::numeric_limits<double>::infinity();
  // JSON has no number for infinity, so the tab stop cannot come back as the value that was
  // written.
  const auto failure = qmd::testing::model_round_trip_failure(package);
  ASSERT_TRUE(failure.has_value());
  // Only the prefix is compared, which pins the name of the failing member and leaves the rest of
  // the message free to change.
  EXPECT_TRUE(failure->starts_with("settings: ")) << *failure;
}

}  // namespace
}  // namespace qmd::docx::model_round_trip_test
