// The exact compact texts of the section records with every member present: columns, line
// numbering, document grid, page numbering, page borders, background, header and footer
// references, note properties and the section properties that hold them. One table per family,
// a row per record.
#include <gtest/gtest.h>

#include <vector>

#include "docx_model/note_properties_json.hpp"
#include "docx_model/section_parts_json.hpp"
#include "docx_model/section_properties_json.hpp"
#include "support/golden_texts.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::section_golden_texts_test {

using qmd::testing::made;

namespace {

using testing::expect_golden_texts;
using testing::golden;

// Each row gives a label, a record and its exact text, so a renamed key, a changed key order or a
// number written without its decimal part fails. Whole numbers come out as 4320.0, and 720.5 and
// the negative -1.5 show that fractions and signs are kept.
TEST(SectionGoldenTexts, SectionParts) {
  expect_golden_texts({
      golden("Column", Column{4320, 720.5}, R"({"width":4320.0,"space":720.5})"),
      golden("LineNumbering", LineNumbering{1, 5, 360, "newPage"},
             R"({"start":1.0,"countBy":5.0,"distance":360.0,"restart":"newPage"})"),
      golden("DocumentGrid", DocumentGrid{"linesAndChars", 312, -1.5},
             R"({"type":"linesAndChars","linePitch":312.0,"charSpace":-1.5})"),
      golden("PageNumberingProperties", PageNumberingProperties{3, "upperRoman", 1, "emDash"},
             R"({"start":3.0,"format":"upperRoman","chapterStyle":1.0,"chapterSeparator":"emDash"})"),
      golden("PageBorders",
             made<PageBorders>([&](PageBorders& r) {
               // Each side gets its own style, so a writer that swapped two sides would produce a
               // different text.
               r.top = BorderSpec{.style = "single"};
               r.bottom = BorderSpec{.style = "double"};
               r.left = BorderSpec{.style = "dotted"};
               r.right = BorderSpec{.style = "dashed"};
               r.display = "firstPage";
               r.offset_from = "page";
               r.z_order = "back";
             }),
             R"({"top":{"style":"single"},"bottom":{"style":"double"},"left":{"style":"dotted"},)"
             R"("right":{"style":"dashed"},"display":"firstPage","offsetFrom":"page","zOrder":"back"})"),
      golden("SectionBackground", SectionBackground{ColorValue{.rgb = "FFFFCC"}, "background1", "80", "F2"},
             R"({"color":{"rgb":"FFFFCC"},"themeColor":"background1","themeTint":"80","themeShade":"F2"})"),
      golden("StoryReference", StoryReference{"first", "rId8"}, R"({"type":"first","rId":"rId8"})"),
  });
}

// The note ids 0 and -1 are written like other numbers: neither zero nor a negative id is taken to
// mean that the id is unset.
TEST(SectionGoldenTexts, NoteProperties) {
  expect_golden_texts({
      golden("NoteSeparatorReference", NoteSeparatorReference{"continuationSeparator", 0},
             R"({"kind":"continuationSeparator","noteId":0.0})"),
      golden("NoteProperties",
             made<NoteProperties>([&](NoteProperties& r) {
               r.position = "beneathText";
               r.num_fmt = "lowerRoman";
               r.num_start = 2;
               r.num_restart = "eachSect";
               r.custom_number_format = "[%1]";
               // The outer braces make the list and the inner ones its single element, so the text
               // has an array with one object in it.
               r.separators = std::vector<NoteSeparatorReference>{{"separator", -1}};
             }),
             R"({"position":"beneathText","numFmt":"lowerRoman","numStart":2.0,"numRestart":"eachSect",)"
             R"("customNumberFormat":"[%1]","separators":[{"kind":"separator","noteId":-1.0}]})"),
  });
}

// Sets each member by name instead of by position, and uses numbers and strings that differ from
// one another. If the writer put one member's value under another's key, say 720 and 708 for the
// header and footer distances, the golden text would show it.
SectionProperties every_section_properties_member() {
  SectionProperties s;
  s.section_id = "s1";
  s.page_width = 12240;
  s.page_height = 15840;
  s.orientation = "landscape";
  s.margin_top = 1440;
  // A negative margin must keep its sign in the text.
  s.margin_bottom = -1080;
  s.margin_left = 1800;
  s.margin_right = 1260;
  s.header_distance = 720;
  s.footer_distance = 708;
  s.gutter = 360;
  s.column_count = 2;
  s.column_space = 425;
  // A flag set to false is written as "equalWidth":false. The flags are mixed between true and
  // false to show that false isn't treated as unset.
  s.equal_width = false;
  s.separator = true;
  // One column is listed although column_count is 2. The writer copies both as they are and
  // doesn't derive one from the other.
  s.columns = std::vector<Column>{{.width = 5000}};
  s.footnote_columns = 3;
  s.section_start = "oddPage";
  s.vertical_align = "center";
  s.bidi = false;
  // The wrapper around the vector leaves no trace in the JSON; the references appear as a plain
  // array of objects.
  s.header_references = StoryReferenceList(std::vector<StoryReference>{{"default", "rId1"}});
  s.footer_references = StoryReferenceList(std::vector<StoryReference>{{"even", "rId2"}});
  s.title_pg = true;
  s.even_and_odd_headers = false;
  // From here on the nested records set a single member each, so the text also shows that their
  // unset members are omitted: {"countBy":10.0} and nothing more. The full forms of most of them
  // are pinned by the tests above.
  s.line_numbers = LineNumbering{.count_by = 10};
  s.page_numbering = PageNumberingProperties{.format = "decimal"};
  s.page_borders = made<PageBorders>([&](PageBorders& r) { r.z_order = "front"; });
  s.background = SectionBackground{.theme_color = "accent6"};
  s.footnote_pr = made<NoteProperties>([&](NoteProperties& r) { r.position = "pageBottom"; });
  s.endnote_pr = made<NoteProperties>([&](NoteProperties& r) { r.position = "docEnd"; });
  s.doc_grid = DocumentGrid{.type = "lines"};
  s.paper_src_first = 7;
  s.paper_src_other = 15;
  return s;
}

// The expected text is split into raw literals that the compiler joins, so a comma between two
// keys has to sit inside one of the pieces. A member added to the record needs a value in the
// builder and its key at the matching place here.
TEST(SectionGoldenTexts, SectionProperties) {
  expect_golden_texts({
      golden("SectionProperties", every_section_properties_member(),
             R"({"sectionId":"s1","pageWidth":12240.0,"pageHeight":15840.0,"orientation":"landscape",)"
             R"("marginTop":1440.0,"marginBottom":-1080.0,"marginLeft":1800.0,"marginRight":1260.0,)"
             R"("headerDistance":720.0,"footerDistance":708.0,"gutter":360.0,"columnCount":2.0,)"
             R"("columnSpace":425.0,"equalWidth":false,"separator":true,"columns":[{"width":5000.0}],)"
             R"("footnoteColumns":3.0,"sectionStart":"oddPage","verticalAlign":"center","bidi":false,)"
             R"("headerReferences":[{"type":"default","rId":"rId1"}],)"
             R"("footerReferences":[{"type":"even","rId":"rId2"}],"titlePg":true,"evenAndOddHeaders":false,)"
             R"("lineNumbers":{"countBy":10.0},"pageNumbering":{"format":"decimal"},)"
             R"("pageBorders":{"zOrder":"front"},"background":{"themeColor":"accent6"},)"
             R"("footnotePr":{"position":"pageBottom"},"endnotePr":{"position":"docEnd"},)"
             R"("docGrid":{"type":"lines"},"paperSrcFirst":7.0,"paperSrcOther":15.0})"),
  });
}

}  // namespace
}  // namespace qmd::docx::section_golden_texts_test
