// The layout driver end to end: envelope text in, the layout result (or the one failure) out. Rows
// compare a digest of the pages: each page's number (its size when not the result's, "f" for a
// filler) and its fragments in page order, each with its kind, its rows or lines, x and y, its
// height, and what sets it apart (pm range, "~" for absent carried flags, z index, floating or
// anchored mark).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/layout_result_io.hpp"
#include "pagination/contextual_spacing.hpp"
#include "pagination/layout_document.hpp"
#include "pagination/measured_fixtures.hpp"
#include "pagination/page_flow.hpp"

namespace qmd::pagination::layout_document_test {
namespace {

using namespace fixtures;

// Ten significant digits drop the trailing zeros of whole numbers, so 96 prints as "96", and still
// print 2147483647, the largest stacking order expected below, in full. The same text goes into
// the JSON the helpers build.
std::string num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// Starts with the failure's kind, so a row that expects a refusal checks the kind along with the
// message.
std::string failure_text(const LayoutFailure& f) {
  return std::string(f.kind == LayoutFailureKind::invalid ? "invalid: " : "unsupported: ") + f.message;
}

void describe(std::ostringstream& out, const layout::LayoutFragment& fragment) {
  const layout::FragmentPlace& place = fragment.place();
  const auto at = [&] { return "@" + num(place.x) + "," + num(place.y) + "h" + num(place.height); };
  // Prints nothing when both ends are absent, and "-" for a single absent end. That keeps "no
  // range" apart from a range with one open side, such as "pm-:30".
  const auto pm = [&] {
    if (!place.pm_start && !place.pm_end) return std::string();
    return " pm" + (place.pm_start ? num(*place.pm_start) : "-") + ":" + (place.pm_end ? num(*place.pm_end) : "-");
  };
  // The cast picks the fragment's variant base for std::visit. The lambda is generic, so one body
  // serves each fragment type and the branches are chosen at compile time.
  std::visit(
      [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, layout::ParagraphFragment>) {
          out << " P" << f.from_line << "-" << f.to_line << at() << pm();
          // Tests whether the flags are present, not their value. A paragraph that fits on one
          // page carries both flags as false and gets no mark; only the fragment of a paragraph
          // without lines gets one.
          if (!f.carried_from_prev && !f.carried_to_next) out << "~";
        } else if constexpr (std::is_same_v<F, layout::TableFragment>) {
          out << " T" << f.row_start << "-" << f.row_end << at();
        } else {
          out << " " << (std::is_same_v<F, layout::ImageFragment>   ? "I"
                         : std::is_same_v<F, layout::ShapeFragment> ? "S"
                         : std::is_same_v<F, layout::ChartFragment> ? "C"
                                                                    : "B")
              << at();
          // The requires expression asks whether this fragment type has the member at all. A type
          // without it skips the mark instead of failing to compile, and the two checks below work
          // the same way.
          if constexpr (requires { f.is_anchored; }) {
            if (f.is_anchored) out << " anchored";
          }
          if constexpr (requires { f.is_floating; }) {
            if (f.is_floating) out << " floating";
          }
          if constexpr (requires { f.z_index; }) {
            if (f.z_index) out << " z" << num(*f.z_index);
          }
        }
      },
      static_cast<const layout::LayoutFragment::variant&>(fragment));
}

// Pages are joined by a space, and a size is printed only where it differs from the result's own,
// so the usual row stays short. Widths, block ids and margins are not part of the digest; the
// tests that compare the written text cover those.
std::string digest(const layout::LayoutResult& result) {
  std::ostringstream out;
  for (const layout::LayoutPage& page : result.pages) {
    // The stream is still empty at the first page, which is how the separator is left out there.
    out << (out.tellp() > 0 ? " #" : "#") << page.number;
    if (!(page.size == result.page_size)) out << "(" << num(page.size.w) << "x" << num(page.size.h) << ")";
    if (page.parity_filler) out << "f";
    out << ":";
    for (const layout::LayoutFragment& fragment : page.fragments) describe(out, fragment);
  }
  return out.str();
}

// An entry may itself be several entries joined by commas, as the keep-with-next chain is. Empty
// options leave the key out altogether, so the reader's defaults apply.
std::string envelope(const std::vector<std::string>& entries, const std::string& options = "") {
  std::string measured;
  for (const std::string& e : entries) measured += (measured.empty() ? "" : ",") + e;
  return R"({"measured":[)" + measured + "]" + (options.empty() ? "" : R"(,"options":)" + options) + "}";
}

// The layout of an envelope, its written text's measure checked; the failure's text otherwise.
struct Laid {
  std::string digest;
  std::string text;
};

// Every row that goes through here also checks that the measured size equals the length of the
// text really written. A refusal by the driver is a result, returned in the digest with an empty
// text, so rows can expect it.
Laid lay(const std::string& text) {
  auto input = layout::read_layout_input(text);
  // Text the reader rejects is a mistake in the test's input and not an outcome to compare, so it
  // is reported together with the envelope.
  if (!input.ok()) {
    ADD_FAILURE() << input.error().to_string() << "\n" << text;
    return {};
  }
  auto laid = layout_document(std::move(input).value());
  if (!laid.ok()) return {failure_text(laid.error()), ""};
  std::string written = layout::write_layout_result(laid->result);
  EXPECT_EQ(layout::measure_layout_result(laid->result), written.size());
  return {digest(laid->result), std::move(written)};
}

// Each line covers the first character of run 0, which matches the default run "a" of the
// paragraphs built from it. The heights are what the tests vary.
std::string lines_of(const std::vector<double>& heights) {
  std::string lines;
  for (const double h : heights) {
    lines += (lines.empty() ? "" : ",") +
             std::string(R"({"headRun":0,"headChar":0,"tailRun":0,"tailChar":1,"width":1,"ascent":1,"descent":1,)") +
             R"("lineHeight":)" + num(h) + "}";
  }
  return lines;
}

// A paragraph of lines of the given heights; `members` are the block's keys after its runs.
std::string para(const std::vector<double>& heights, const std::string& members = "",
                 const std::string& runs = R"([{"kind":"text","text":"a"}])") {
  // The total is the exact sum of the lines, so it adds no height of its own to what the lines
  // take.
  double total = 0;
  for (const double h : heights) total += h;
  return entry(R"({"kind":"paragraph","id":"p","runs":)" + runs + members + "}",
               R"({"kind":"paragraph","lines":[)" + lines_of(heights) + R"(],"totalHeight":)" + num(total) + "}");
}

std::string lines(size_t count, double height, const std::string& members = "") {
  return para(std::vector<double>(count, height), members);
}

// An object block of `kind` with its measure; `members` follow the block's size.
std::string object(const std::string& kind, double width, double height, const std::string& members = "") {
  // The same size goes into the block and its measure, so the two agree and a test gives it only
  // once.
  const std::string size = R"("width":)" + num(width) + R"(,"height":)" + num(height);
  std::string block = R"({"kind":")" + kind + R"(","id":"o",)" + size;
  // Each kind gets the extra keys its block has besides the size. The caller's members come last
  // and must start with a comma.
  if (kind == "image") block += R"(,"src":"a")";
  if (kind == "chart") block += R"(,"chart":null)";
  if (kind == "shape") block += R"(,"shapeType":"rect","geometryPath":[],"children":[])";
  if (kind == "textBox") block += R"(,"content":[])";
  const std::string inner = kind == "textBox" ? R"(,"innerMeasures":[])" : "";
  return entry(block + members + "}", R"({"kind":")" + kind + R"(",)" + size + inner + "}");
}

// An image without an anchor stands in the flow and takes exactly its height, with no spacing.
// That makes it a simple way to set how much room is left for the next block.
std::string filler(double height) { return object("image", 10, height); }

// A header row of one 30-px line and a body row of lines 20 and 20.
std::string header_table() {
  // Returns the row's block and the start of its measure, which ends right after the height key.
  // The caller appends the number and the closing brace, as in "30}" and "40}" below.
  const auto row = [](const std::string& members, const std::vector<double>& heights) {
    return std::make_pair(R"({"id":1,"cells":[{"id":1,"blocks":[{"kind":"paragraph","id":1,"runs":[]}]}])" +
                              members + "}",
                          R"({"cells":[{"blocks":[{"kind":"paragraph","lines":[)" + lines_of(heights) +
                              R"(],"totalHeight":0}],"width":1,"height":0}],"height":)");
  };
  // The body row can be split between its two lines. A first piece is then 30 + 20 = 50 px high,
  // and the piece on the next page is 50 as well, because the header row is repeated above the
  // second line.
  const auto [h1, e1] = row(R"(,"isHeader":true)", {30});
  const auto [h2, e2] = row("", {20, 20});
  return entry(R"({"kind":"table","id":"t","rows":[)" + h1 + "," + h2 + "]}",
               R"({"kind":"table","rows":[)" + e1 + "30}," + e2 + R"(40}],"columnWidths":[],"totalWidth":624,)"
               R"("totalHeight":70})");
}

// Starts with a comma because it is appended after the block's runs.
const std::string kKeepNext = R"(,"attrs":{"keepNext":true})";

struct Row {
  const char* name;
  std::string envelope;
  std::string expected;
};

// Compares digests only. A refused envelope has its failure text as digest, so one table can mix
// layouts and refusals.
void check(const std::vector<Row>& rows) {
  for (const Row& row : rows) EXPECT_EQ(lay(row.envelope).digest, row.expected) << row.name;
}

// Compares the whole written text, which also pins what the digest leaves out: key order, block
// id, margins, resolved lines, and numbers written as 96.0 for positions but as 0 for line
// indexes. The column is 816 - 2 x 96 = 624 px wide.
TEST(LayoutDocument, OneParagraphExactly) {
  const std::string text =
      R"({"measured":[{"block":{"kind":"paragraph","id":"p1","pmStart":0,"pmEnd":3,"runs":[{"kind":"text",)"
      R"("text":"ab","pmStart":1,"pmEnd":3}]},"measure":{"kind":"paragraph","lines":[{"headRun":0,"headChar":0,)"
      R"("tailRun":0,"tailChar":2,"width":10,"ascent":8,"descent":2,"lineHeight":12}],"totalHeight":12}}]})";
  EXPECT_EQ(lay(text).text,
            R"({"pageSize":{"w":816.0,"h":1056.0},"pages":[{"number":1,"fragments":[{"kind":"paragraph",)"
            R"("blockId":"p1","x":96.0,"y":96.0,"width":624.0,"pmStart":0.0,"pmEnd":3.0,"fromLine":0,"toLine":1,)"
            R"("height":12.0,"carriedFromPrev":false,"carriedToNext":false,"resolvedLines":[{"segments":[{"run":)"
            R"({"kind":"text","text":"ab","pmStart":1.0,"pmEnd":3.0},"text":"ab"}]}]}],"margins":{"top":96.0,)"
            R"("right":96.0,"bottom":96.0,"left":96.0,"header":96.0,"footer":96.0},"size":{"w":816.0,"h":1056.0}}]})");
  // Without blocks: one page, as the page model writes an empty one.
  EXPECT_EQ(lay(R"({"measured":[]})").text,
            R"({"pageSize":{"w":816.0,"h":1056.0},"pages":[{"number":1,"fragments":[],"margins":{"top":96.0,)"
            R"("right":96.0,"bottom":96.0,"left":96.0,"header":96.0,"footer":96.0},"size":{"w":816.0,"h":1056.0}}]})");
}

// Negative top and bottom margins are written as their absolute values, while a negative right
// margin stays as it is. A header or footer distance that is not given takes the absolute top or
// bottom margin: a top of -72 gives a header of 72, and a bottom of -40 a footer of 40. A header
// that is given stays, such as 30 beside a top of 50.
TEST(LayoutDocument, DocumentMarginsAsWritten) {
  const struct {
    const char* margins;
    const char* written;
  } rows[] = {
      {"", R"("top":96.0,"right":96.0,"bottom":96.0,"left":96.0,"header":96.0,"footer":96.0)"},
      {R"({"top":-72,"right":96,"bottom":96,"left":96})",
       R"("top":72.0,"right":96.0,"bottom":96.0,"left":96.0,"header":72.0,"footer":96.0)"},
      {R"({"top":50,"right":-10,"bottom":-40,"left":20,"header":30})",
       R"("top":50.0,"right":-10.0,"bottom":40.0,"left":20.0,"header":30.0,"footer":40.0)"},
  };
  for (const auto& row : rows) {
    // An empty margins text leaves the options out, which covers the defaults of 96 on every side.
    const std::string options = *row.margins ? std::string(R"({"margins":)") + row.margins + "}" : "";
    const std::string text = lay(envelope({}, options)).text;
    EXPECT_NE(text.find(std::string(R"("margins":{)") + row.written + "}"), std::string::npos) << text;
  }
}

TEST(LayoutDocument, PageDefaultsAndRefusals) {
  const std::string kNoWidth = "invalid: layoutDocument: page size and margins yield no content area";
  const std::string kNoHeight = "invalid: Paginator: page size and margins yield no content area";
  // Holds the closing brace of the options, so the rows that use it leave theirs open.
  const std::string restarted = R"(,"bodyBreakType":"nextPage"})";
  // The limits are tested from both sides. Margins of 400 and 416 use up the 816 px of width and
  // are refused, while 415 leaves one px and passes. A page height of 192 less two margins of 96
  // is zero and refused; with a top of -96 the sum would be 192 px of room if the sign counted.
  // When width and height are both used up, the message about the width is the one reported.
  check({
      {"no margins: 864 px of height", envelope({filler(800), filler(64)}), "#1: I@96,96h800 I@96,896h64"},
      {"no margins: one px more moves on", envelope({filler(800), filler(65)}), "#1: I@96,96h800 #2: I@96,96h65"},
      {"no width left", envelope({}, R"({"margins":{"top":96,"right":416,"bottom":96,"left":400}})"), kNoWidth},
      {"one px of width", envelope({}, R"({"margins":{"top":96,"right":415,"bottom":96,"left":400}})"), "#1:"},
      {"no height left, after the passes before the Paginator",
       envelope({lines(1, 10, R"(,"attrs":{"keepNext":true})"), section_break()},
                R"({"pageSize":{"w":816,"h":192}})"),
       kNoHeight},
      {"the top counted absolute", envelope({}, R"({"pageSize":{"w":816,"h":192},"margins":{"top":-96,"right":0,)"
                                                R"("bottom":96,"left":0}})"),
       kNoHeight},
      {"the width is tested first",
       envelope({}, R"({"pageSize":{"w":816,"h":192},"margins":{"top":96,"right":416,"bottom":96,"left":400}})"),
       kNoWidth},
      {"the final page size only for the last section", envelope({filler(10), section_break(), filler(10)},
                                                                 R"({"finalPageSize":{"w":612,"h":792}})"),
       "#1: I@96,96h10 #2(612x792): I@96,96h10"},
      {"a first restart of 2 opens page 1 before the flow with the parity mismatched: the aligned section "
       "starts on the even page 2",
       envelope({filler(10), section_break(), filler(10)},
                R"({"sectionPageRestarts":[{"start":2,"alignParity":false},{"start":1,"alignParity":true}])" + restarted),
       "#1: I@96,96h10 #2: I@96,96h10"},
      {"a null first restart leaves the parity matched: page 2 a filler",
       envelope({filler(10), section_break(), filler(10)},
                R"({"sectionPageRestarts":[null,{"start":1,"alignParity":true}])" + restarted),
       "#1: I@96,96h10 #2f: #3: I@96,96h10"},
      {"an empty restart list", envelope({}, R"({"sectionPageRestarts":[]})"), "#1:"},
  });
  // The result's page size is the document's, whatever the last section's.
  EXPECT_EQ(lay(envelope({}, R"({"finalPageSize":{"w":612,"h":792}})")).text.rfind(
                R"({"pageSize":{"w":816.0,"h":1056.0},"pages":[{"number":1,"fragments":[],)", 0),
            0u);
}

TEST(LayoutDocument, EveryRefusalIsOneFailure) {
  const std::string para_measure = R"({"kind":"paragraph","lines":[],"totalHeight":0})";
  const std::string image_measure = R"({"kind":"image","width":1,"height":1})";
  // Gives the block a measure of another kind: an image measure for a paragraph, and a paragraph
  // measure for anything else.
  const auto mismatched = [&](const std::string& kind, const std::string& members) {
    return entry(R"({"kind":")" + kind + R"(","id":1)" + members + "}", kind == "paragraph" ? image_measure
                                                                                                : para_measure);
  };
  // A refusal replaces the whole result, even when blocks before it were already placed, so these
  // digests hold a message and no pages. The section page of 100 px fails because its margins
  // alone take 192. The last row is no refusal: break blocks are laid out whatever their measure
  // says.
  check({
      {"an unknown block kind after placed blocks", envelope({filler(10), lines(2, 10), entry(R"({"kind":"mystery"})",
                                                                                              para_measure)}),
       "unsupported: unknown block kind"},
      {"an unknown run kind",
       envelope({filler(10), para({10}, "", R"([{"kind":"text","text":"a"},{"kind":"mystery"}])")}),
       "unsupported: unknown run kind"},
      {"paragraph", envelope({mismatched("paragraph", R"(,"runs":[])")}),
       "invalid: layoutParagraph: expected paragraph measure"},
      {"table", envelope({mismatched("table", R"(,"rows":[])")}), "invalid: layoutTable: expected table measure"},
      {"image", envelope({mismatched("image", R"(,"src":"a","width":1,"height":1)")}),
       "invalid: layoutImage: expected image measure"},
      {"shape", envelope({mismatched("shape", R"(,"shapeType":"r","geometryPath":[],"children":[],"width":1,"height":1)")}),
       "invalid: layoutShape: expected shape measure"},
      {"chart", envelope({mismatched("chart", R"(,"chart":null,"width":1,"height":1)")}),
       "invalid: layoutChart: expected chart measure"},
      {"text box", envelope({mismatched("textBox", R"(,"width":1,"content":[])")}),
       "invalid: layoutTextBox: expected textBox measure"},
      {"a floating table without rows", envelope({entry(R"({"kind":"table","id":1,"rows":[],"floating":{}})",
                                                        R"({"kind":"table","rows":[],"columnWidths":[],)"
                                                        R"("totalWidth":1,"totalHeight":1})")}),
       "invalid: floating table without measurable rows"},
      {"a section's page without height",
       envelope({filler(10), section_break(), filler(10)}, R"({"finalPageSize":{"w":816,"h":100}})"),
       "invalid: Paginator: section page size and margins yield no content area"},
      {"breaks take any measure (a column break in the only column opens a page)",
       envelope({entry(R"({"kind":"pageBreak","id":1})", para_measure), entry(R"({"kind":"columnBreak","id":1})",
                                                                              image_measure),
                 filler(10)}),
       "#1: #2: I@96,96h10"},
  });
}

// Every paragraph's spacing in document order, cells after the list that holds their table:
// before/after, "-" for a missing record or value.
void spacing_of(const layout::LayoutBlock& block, std::string& out) {
  // Blocks that are neither paragraph nor table add nothing to the text. A missing spacing record
  // prints a single "-", while a record with missing values would print "-/-".
  if (const auto* p = std::get_if<layout::ParagraphBlock>(&block)) {
    const auto value = [](const std::optional<double>& v) { return v ? num(*v) : std::string("-"); };
    const bool has = p->attrs && p->attrs->spacing;
    out += (out.empty() ? "" : " ") +
           (has ? value(p->attrs->spacing->before) + "/" + value(p->attrs->spacing->after) : std::string("-"));
  } else if (const auto* t = std::get_if<json::Boxed<layout::TableBlock>>(&block)) {
    // Goes through the cells in row order and calls itself for their blocks, so a table within a
    // cell is covered at any depth.
    for (const auto& row : (*t)->rows) {
      for (const auto& cell : row.cells) {
        for (const auto& inner : cell.blocks) spacing_of(inner, out);
      }
    }
  }
}

// A paragraph that asks for contextual spacing loses the space that faces a neighbour of the same
// style, and only its own space. With two asking neighbours the first goes from 12/10 to 12/0 and
// the second to 0/10. When only the first asks, the second keeps 12/10. Two paragraphs without a
// style count as the same style.
TEST(LayoutDocument, ContextualSpacingBetweenNeighbours) {
  const auto p = [](const std::string& attrs, const std::string& runs = R"([{"kind":"text","text":"a"}])") {
    return R"({"kind":"paragraph","id":1,"runs":)" + runs + R"(,"attrs":)" + attrs + "}";
  };
  // Has no braces of its own, so the cases can put different style keys in front of it.
  const std::string both = R"("contextualSpacing":true,"spacing":{"before":12,"after":10})";
  const std::string styled = R"({"effectiveStyleId":"S",)" + both + "}";
  // A table of one row and one cell. The cell argument may hold several blocks joined by commas,
  // or another table.
  const auto table = [&](const std::string& cell, const std::string& members = "") {
    return R"({"kind":"table","id":1,"rows":[{"id":1,"cells":[{"id":1,"blocks":[)" + cell + "]}]}]" + members + "}";
  };
  const std::string empty_runs = R"([{"kind":"text","text":""}])";
  struct Case {
    const char* name;
    std::vector<std::string> blocks;
    const char* expected;
  };
  const Case cases[] = {
      {"same style, both ask", {p(styled), p(styled)}, "12/0 0/10"},
      {"only the first asks", {p(styled), p(R"({"effectiveStyleId":"S","spacing":{"before":12,"after":10}})")},
       "12/0 12/10"},
      {"an empty effective style falls back to the style",
       {p(R"({"effectiveStyleId":"","styleId":"S",)" + both + "}"), p(styled)}, "12/0 0/10"},
      {"other styles", {p(styled), p(R"({"styleId":"T",)" + both + "}")}, "12/10 12/10"},
      {"no style on either", {p("{" + both + "}"), p("{" + both + "}")}, "12/0 0/10"},
      {"no spacing record: none is made", {p(R"({"styleId":"S","contextualSpacing":true})"), p(styled)}, "- 0/10"},
      {"an empty paragraph before a table with its style first: the cell paragraph keeps its before",
       {p(styled, empty_runs), table(p(styled))}, "12/0 12/10"},
      {"a paragraph with text before such a table", {p(styled), table(p(styled))}, "12/10 12/10"},
      {"an empty paragraph before a floating table", {p(styled, empty_runs), table(p(styled), R"(,"floating":{})")},
       "12/10 12/10"},
      {"paragraphs of a nested table's cell, list by list",
       {p(styled), table(table(p(styled) + "," + p(styled)))}, "12/10 12/0 0/10"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> entries;
    for (const std::string& block : c.blocks) {
      // Each block gets the same empty paragraph measure, tables included, so the expected spacing
      // follows from the blocks alone.
      entries.push_back(entry(block, R"({"kind":"paragraph","lines":[],"totalHeight":0})"));
    }
    layout::Input input = read_input(entries);
    // Changes the spacing inside the measured blocks in place, which is why the input is not const
    // and the blocks are read again afterwards.
    contextual_spacing_measured(input.measured);
    std::string got;
    for (const auto& m : input.measured) spacing_of(m.block, got);
    EXPECT_EQ(got, c.expected) << c.name;
  }
  // The pass runs before the flow: both spaces gone, the second paragraph stands right below.
  const std::string styled_lines = R"(,"attrs":{"styleId":"S",)" + both + "}";
  // The first paragraph keeps its space before and starts at 96 + 12 = 108. The second starts at
  // 108 + 20 = 128, so neither the 10 after nor the 12 before is left between them.
  EXPECT_EQ(lay(envelope({para({20}, styled_lines), para({20}, styled_lines)})).digest,
            "#1: P0-1@96,108h20 P0-1@96,128h20");
}

TEST(LayoutDocument, KeepWithNextChains) {
  // Two entries in one string. Both ask to stay with what follows, so together they form one chain
  // that ends at the block after them.
  const std::string chain = lines(1, 100, kKeepNext) + "," + lines(1, 100, kKeepNext);
  // The chain needs 100 + 100 and the table's first piece of 30 + 20, which makes 250. A filler of
  // 664 leaves 864 - 664 = 200, so the chain moves; 604 leaves 260, so it stays and the table is
  // split after that first piece. The two 500 px paragraphs need 1000, more than the 864 of an
  // empty page, so moving them would not keep them together.
  check({
      {"250 needed, 200 left: a new page", envelope({filler(664), chain, header_table()}),
       "#1: I@96,96h664 #2: P0-1@96,96h100 P0-1@96,196h100 T0-2@96,296h70"},
      {"260 left: it stays", envelope({filler(604), chain, header_table()}),
       "#1: I@96,96h604 P0-1@96,700h100 P0-1@96,800h100 T0-2@96,900h50 #2: T1-2@96,96h50"},
      {"taller than a column: it stays", envelope({filler(100), lines(1, 500, kKeepNext), lines(1, 500), lines(1, 10)}),
       "#1: I@96,96h100 P0-1@96,196h500 #2: P0-1@96,96h500 P0-1@96,596h10"},
  });
  // The height a chain needs: its paragraphs with their spacing and the first piece of the next
  // block, whatever its kind.
  const std::string member = lines(1, 100, R"(,"attrs":{"keepNext":true,"spacing":{"before":5,"after":7}})");
  // The chain's own paragraph takes 5 + 100 + 7 = 112, and the rest is the next block's first
  // piece. With widow control six lines need two, 112 + 20 = 132. Three lines need all of them,
  // 142, because any cut would leave a single line on one side. The table adds 30 + 20 and gives
  // 162.
  const struct {
    const char* name;
    std::string next;
    double height;
  } needs[] = {
      {"six lines with widow control: two", lines(6, 10), 132},
      {"without: one", lines(6, 10, R"(,"attrs":{"widowControl":false})"), 122},
      {"kept whole: six", lines(6, 10, R"(,"attrs":{"keepLines":true})"), 172},
      {"three lines with widow control: all", lines(3, 10), 142},
      {"a table: its header and the first piece of the first body row", header_table(), 162},
      {"an image", filler(40), 152},
      {"a text box", object("textBox", 10, 40), 152},
      {"a shape, by its measure", object("shape", 10, 40), 152},
      {"a chart, by its measure", object("chart", 10, 40), 152},
      {"a page break: nothing", page_break(), 112},
  };
  for (const auto& n : needs) {
    const layout::Input input = read_input({member, n.next});
    const KeepChains chains = collect_keep_chains(input.measured);
    // The block after the member does not ask to be kept with its own next one, so there is
    // exactly one chain.
    ASSERT_EQ(chains.chains.size(), 1u) << n.name;
    EXPECT_EQ(keep_chain_height(input.measured, chains.chains.begin()->second), n.height) << n.name;
  }
  // On a page without fragments the chain stays, wherever the cursor is.
  const layout::Input input = read_input({chain, header_table()});
  auto created = Paginator::create({PageMargins{96, 96, 96, 96}, nullptr, Size{816, 1056}}, std::nullopt);
  ASSERT_TRUE(created.ok());
  Paginator p = std::move(created).value();
  p.new_page();
  // Leaves 960 - 800 = 160 px, less than the 250 the chain needs. The chain stays only because the
  // page has no fragment yet.
  p.current_region().y = 800;
  // Chains are found by the index of their first block, here 0.
  keep_with_next(input.measured, collect_keep_chains(input.measured).chains.at(0), p);
  EXPECT_EQ(p.pages.size(), 1u);
  EXPECT_EQ(p.before_suppression, 0);
}

TEST(LayoutDocument, ObjectsInTheFlowAndAnchored) {
  const std::string after10 = R"(,"attrs":{"spacing":{"after":10}})";
  // The extra keys go inside the anchor object, after isAnchored. At an offset of 50 the default
  // width of 100 reaches to 150 and so into the text column, which starts at 96; a width of 40
  // ends at 90 and stays clear of it.
  const auto anchored = [](const std::string& anchor, double width = 100) {
    return object("image", width, 30, R"(,"anchor":{"isAnchored":true)" + anchor + "}");
  };
  // The 40 px paragraph covers 96 to 136, so an anchored image at 100 that overlaps it is moved
  // down to 136. Anchored images push each other down as well: 96, 126, 156, 186. The order is -1
  // behind the text and at least 1 otherwise, and 5000000000 is capped at 2147483647. Anchored and
  // floating objects do not move the cursor, so the shape or text box in the flow after one still
  // starts at 96.
  check({
      {"an image not anchored stands in the flow with no spacing of its own",
       envelope({para({20}, after10), object("image", 10, 50, R"(,"anchor":{"isAnchored":false})")}),
       "#1: P0-1@96,96h20 I@96,126h50"},
      {"anchored without a position at offsetH and the cursor",
       envelope({para({40}), anchored(R"(,"offsetH":50)")}), "#1: P0-1@96,96h40 I@50,136h30 anchored z1"},
      {"pushed below the paragraph it overlaps", envelope({para({40}), anchored(R"(,"offsetH":50,"offsetV":100)")}),
       "#1: P0-1@96,96h40 I@50,136h30 anchored z1"},
      {"unless it may overlap",
       envelope({para({40}), anchored(R"(,"offsetH":50,"offsetV":100,"allowOverlap":true)")}),
       "#1: P0-1@96,96h40 I@50,100h30 anchored z1"},
      {"clear of the paragraph beside it", envelope({para({40}), anchored(R"(,"offsetH":50,"offsetV":100)", 40)}),
       "#1: P0-1@96,96h40 I@50,100h30 anchored z1"},
      {"stacking order",
       envelope({anchored(R"(,"behindDoc":true,"relativeHeight":5)"), anchored(R"(,"relativeHeight":0)"),
                 anchored(R"(,"relativeHeight":251658240)"), anchored(R"(,"relativeHeight":5000000000)"),
                 anchored(R"(,"allowOverlap":true,"position":{"relativeHeight":7})")}),
       "#1: I@96,96h30 anchored z-1 I@96,126h30 anchored z1 I@96,156h30 anchored z251658240 "
       "I@96,186h30 anchored z2147483647 I@96,96h30 anchored z7"},
      {"a shape with a position is anchored; without, in the flow",
       envelope({object("shape", 10, 20, R"(,"position":{},"behindDoc":true)"), object("shape", 10, 20),
                 object("shape", 10, 20, R"(,"position":{},"relativeHeight":9)")}),
       "#1: S@96,96h20 anchored z-1 S@96,96h20 S@96,116h20 anchored z9"},
      {"text boxes float by display mode or one of the wrap names, case included",
       envelope({object("textBox", 10, 20, R"(,"displayMode":"float")"),
                 object("textBox", 10, 20, R"(,"wrapType":"Square")"),
                 object("textBox", 10, 20, R"(,"wrapType":"behind")"),
                 object("textBox", 10, 20, R"(,"wrapType":"topAndBottom")")}),
       "#1: B@96,96h20 floating z1 B@96,96h20 B@96,116h20 floating z-1 B@96,116h20 floating z1"},
      {"a chart with a position stands in the flow",
       envelope({para({20}, after10), object("chart", 10, 20, R"(,"position":{},"behindDoc":true)")}),
       "#1: P0-1@96,96h20 C@96,126h20"},
  });
  // The stacking order as written.
  const std::string text =
      lay(envelope({anchored(R"(,"behindDoc":true)"), anchored(R"(,"relativeHeight":5000000000)")})).text;
  // The digest prints the order in its own short form; here the written number is checked,
  // including the capped one.
  EXPECT_NE(text.find(R"("isAnchored":true,"zIndex":-1.0})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("isAnchored":true,"zIndex":2147483647.0})"), std::string::npos) << text;
}

TEST(LayoutDocument, Breaks) {
  const std::string before12 = R"(,"attrs":{"spacing":{"before":12}})";
  // Two columns of (624 - 48) / 2 = 288 px, so the second starts at 96 + 288 + 48 = 432.
  const std::string two_columns = R"({"columns":{"count":2,"gap":48}})";
  // A count of 1.5 gives columns of 624 / 1.5 = 416 px, so the second starts at 96 + 416 = 512. A
  // column break keeps the space after of the paragraph before it: 5 of the 12 px count as given,
  // and the next paragraph starts at 96 + 7 = 103. After a page break the space before is dropped
  // and the paragraph starts at 96.
  check({
      {"two page breaks open one page; the next block starts with no space before",
       envelope({lines(1, 20), page_break(), page_break(), para({20}, before12)}),
       "#1: P0-1@96,96h20 #2: P0-1@96,96h20"},
      {"a column break in the last column opens a page",
       envelope({lines(1, 20), column_break(), lines(1, 20), column_break(), lines(1, 20)}, two_columns),
       "#1: P0-1@96,96h20 P0-1@432,96h20 #2: P0-1@96,96h20"},
      {"a count of 1.5 allows a second column, of 416 px",
       envelope({column_break(), lines(1, 20)}, R"({"columns":{"count":1.5,"gap":0}})"), "#1: P0-1@512,96h20"},
      {"in an empty first column it still moves on", envelope({column_break(), lines(1, 20)}, two_columns),
       "#1: P0-1@432,96h20"},
      {"the space after before a column break reduces the space before after it",
       envelope({para({20}, R"(,"attrs":{"spacing":{"after":5}})"), column_break(),
                 para({20}, R"(,"attrs":{"spacing":{"before":12}})")},
                two_columns),
       "#1: P0-1@96,96h20 P0-1@432,103h20"},
      {"page break before at the top of an empty page opens none",
       envelope({para({20}, R"(,"attrs":{"pageBreakBefore":true})"),
                 para({20}, R"(,"attrs":{"pageBreakBeforeRun":true})")}),
       "#1: P0-1@96,96h20 #2: P0-1@96,96h20"},
  });
}

// A page whose column is 500 px high, `left` of it free for the paragraph after the filler.
std::string with_left(double left, const std::string& paragraph) {
  // The page height of 692 less two margins of 96 gives the 500 px. The filler takes the rest, so
  // the value of left must not exceed 500.
  return envelope({filler(500 - left), paragraph}, R"({"pageSize":{"w":816,"h":692}})");
}

TEST(LayoutDocument, ParagraphPlacement) {
  const std::string no_widow = R"(,"attrs":{"widowControl":false})";
  const std::string kept = R"(,"attrs":{"keepLines":true})";
  // With widow control neither side of a cut may hold a single line. Three lines with room for two
  // would leave one over, so all three move. With 190 px left nine lines fit, but the tenth would
  // stand alone, so eight stay and two move. A kept-whole paragraph of 600 px fits no column and
  // is cut like any other, at 500 / 20 = 25 lines. In the last row the lines start at 96 + 430 +
  // 12 = 538, and the paragraph after them at 96 + 160 + 10 = 266.
  check({
      {"an empty paragraph takes no space before",
       envelope({para({20}, R"(,"attrs":{"spacing":{"before":12}})", R"([{"kind":"text","text":""}])")}),
       "#1: P0-1@96,96h20"},
      {"unless it is explicit",
       envelope({para({20}, R"(,"attrs":{"spacing":{"before":12},"spacingExplicit":{"before":true}})",
                      R"([{"kind":"text","text":""}])")}),
       "#1: P0-1@96,108h20"},
      {"no runs and no lines: one empty fragment with its space after",
       envelope({para({}, R"(,"pmStart":4,"pmEnd":4,"attrs":{"spacing":{"after":10}})", "[]"), lines(1, 20)}),
       "#1: P0-0@96,96h0 pm4:4~ P0-1@96,106h20"},
      {"three lines, 50 left: moved whole", with_left(50, lines(3, 20)), "#1: I@96,96h450 #2: P0-3@96,96h60"},
      {"ten lines, 50 left: two here", with_left(50, lines(10, 20)),
       "#1: I@96,96h450 P0-2@96,546h40 #2: P2-10@96,96h160"},
      {"30 left: the orphan moves on", with_left(30, lines(10, 20)), "#1: I@96,96h470 #2: P0-10@96,96h200"},
      {"30 left without widow control: one line stays", with_left(30, lines(10, 20, no_widow)),
       "#1: I@96,96h470 P0-1@96,566h20 #2: P1-10@96,96h180"},
      {"190 left: the widow takes a line with it", with_left(190, lines(10, 20)),
       "#1: I@96,96h310 P0-8@96,406h160 #2: P8-10@96,96h40"},
      {"one line kept whole", with_left(10, lines(1, 20, kept)), "#1: I@96,96h490 #2: P0-1@96,96h20"},
      {"kept whole but taller than a column", with_left(500, lines(30, 20, kept)),
       "#1: I@96,96h0 P0-25@96,96h500 #2: P25-30@96,96h100"},
      {"the second fragment has no space before, only the last the space after",
       envelope({filler(430), lines(10, 20, R"(,"attrs":{"spacing":{"before":12,"after":10}})"), lines(1, 20)},
                R"({"pageSize":{"w":816,"h":692}})"),
       "#1: I@96,96h430 P0-2@96,538h40 #2: P2-10@96,96h160 P0-1@96,266h20"},
  });
}

TEST(LayoutDocument, FragmentPositions) {
  // Unlike lines_of, this sets the runs and characters a line starts and ends at, because the
  // positions are worked out from them.
  const auto line = [](int head_run, int head_char, int tail_run, int tail_char, double height) {
    return R"({"headRun":)" + std::to_string(head_run) + R"(,"headChar":)" + std::to_string(head_char) +
           R"(,"tailRun":)" + std::to_string(tail_run) + R"(,"tailChar":)" + std::to_string(tail_char) +
           R"(,"width":1,"ascent":1,"descent":1,"lineHeight":)" + num(height) + "}";
  };
  // Widow control is off because a paragraph of two lines could not be cut between them otherwise.
  const auto paragraph = [](const std::string& members, const std::string& lines) {
    return entry(R"({"kind":"paragraph","id":"p",)" + members + R"(,"attrs":{"widowControl":false}})",
                 R"({"kind":"paragraph","lines":[)" + lines + R"(],"totalHeight":40})");
  };
  // The text run covers positions 10 to 15 with five characters. The tab has only a start and the
  // line break only an end, so each shows which side a fragment can take from it.
  const std::string runs =
      R"("runs":[{"kind":"text","text":"abcde","pmStart":10,"pmEnd":15},{"kind":"tab","pmStart":15},)"
      R"({"kind":"lineBreak","pmEnd":30}])";
  // Each paragraph is cut after its first line.
  const auto cut = [](const std::string& paragraph) {
    // The filler takes 844 of the 864 px and leaves 20, room for exactly one line.
    return envelope({filler(844), paragraph});
  };
  // A position inside a text run is the run's start plus the character index: characters 1 to 3
  // give 10 + 1 = 11 and 10 + 3 = 13. A tail character of 9 lies past the text and stops at the
  // run's end, 15. The block's own positions, where given, replace the start of its first fragment
  // and the end of its last. Where the end would not lie after the start, as with 12 and 10, it
  // becomes 12 + 1 = 13.
  check({
      {"a line's head and tail within their text run",
       cut(paragraph(runs, line(0, 1, 0, 3, 20) + "," + line(0, 3, 0, 9, 20))),
       "#1: I@96,96h844 P0-1@96,940h20 pm11:13 #2: P1-2@96,96h20 pm13:15"},
      {"the block's positions at its two ends",
       cut(paragraph(runs + R"(,"pmStart":1,"pmEnd":99)", line(0, 1, 0, 3, 20) + "," + line(0, 3, 0, 9, 20))),
       "#1: I@96,96h844 P0-1@96,940h20 pm1:13 #2: P1-2@96,96h20 pm13:99"},
      {"a tab's start, its start plus one at a tail; a line break's end",
       cut(paragraph(runs, line(1, 0, 1, 0, 20) + "," + line(2, 0, 2, 0, 20))),
       "#1: I@96,96h844 P0-1@96,940h20 pm15:16 #2: P1-2@96,96h20 pm-:30"},
      {"a head run past the runs takes the block's start",
       cut(paragraph(runs + R"(,"pmStart":1)", line(0, 0, 0, 2, 20) + "," + line(5, 0, 0, 5, 20))),
       "#1: I@96,96h844 P0-1@96,940h20 pm1:12 #2: P1-2@96,96h20 pm1:15"},
      {"fractional and negative positions flow through as they are",
       cut(paragraph(runs + R"(,"pmStart":-2.5,"pmEnd":99.25)", line(0, 0, 0, 1, 20) + "," + line(0, 1, 0, 2, 20))),
       "#1: I@96,96h844 P0-1@96,940h20 pm-2.5:11 #2: P1-2@96,96h20 pm11:99.25"},
      {"an end not after the start is one past it", cut(paragraph(runs, line(0, 2, 0, 2, 20) + "," + line(0, 2, 0, 0, 20))),
       "#1: I@96,96h844 P0-1@96,940h20 pm12:13 #2: P1-2@96,96h20 pm12:13"},
  });
  // The line with a head run past the runs shows no segment.
  const std::string text =
      lay(cut(paragraph(runs + R"(,"pmStart":1)", line(0, 0, 0, 2, 20) + "," + line(5, 0, 0, 5, 20)))).text;
  // The placement of such a line is still kept: the fragment has its height and a position range,
  // only without text to show.
  EXPECT_NE(text.find(R"("resolvedLines":[{"segments":[]}])"), std::string::npos) << text;
}

// Entries of the column-walk regressions: a 300-px paragraph, a section break, then a final
// continuous section of `columns` columns holding `tail`.
std::string column_walk(const std::string& columns, const std::string& tail) {
  // The first section leaves 864 - 300 = 564 px on the page, and the continuous section starts
  // below it on the same page.
  return envelope({lines(1, 300), section_break(), tail},
                  R"({"bodyBreakType":"continuous","columns":{"count":)" + columns + R"(,"gap":0}})");
}

// The last count is 2 to the power of 70, more than a 64-bit integer can hold, and a loop over
// 1e12 columns would not end in useful time. Both must give the same placement as three columns,
// so the work may not depend on the size of the count.
TEST(LayoutDocument, ColumnWalksEndAtOnce) {
  const std::string tails[] = {object("image", 10, 700), para({400, 400, 10, 10, 10})};
  for (const std::string& tail : tails) {
    const std::string three = lay(column_walk("3", tail)).digest;
    // Makes sure the tail really ran out of room on the first page. If it fitted there, the
    // columns would not be walked to the end and the comparisons below would show nothing.
    EXPECT_NE(three.find("#2:"), std::string::npos) << three;
    EXPECT_EQ(lay(column_walk("1e12", tail)).digest, three);
    EXPECT_EQ(lay(column_walk("1180591620717411303424", tail)).digest, three);
  }
}

// A paragraph and a table cut over thousands of pages, each with an id of 1 MB: every fragment
// refers to its block's id (2 MB of input must not become gigabytes of pages), and the measure
// of the written text counts the id once per fragment without walking it each time.
TEST(LayoutDocument, FragmentsReferToTheirBlocksId) {
  // A line of 1000 px is higher than the 864 px column, so each line gets a page of its own. Two
  // rows of 500 px do not fit on one page either, so the rows do the same.
  constexpr size_t kLines = 10000;
  constexpr size_t kRows = 2000;
  const std::string paragraph_id(size_t{1} << 20, 'p');
  const std::string table_id(size_t{1} << 20, 't');
  const std::string paragraph =
      entry(R"({"kind":"paragraph","id":")" + paragraph_id + R"(","runs":[{"kind":"text","text":"a"}]})",
            R"({"kind":"paragraph","lines":[)" + lines_of(std::vector<double>(kLines, 1000)) +
                R"(],"totalHeight":1e7})");
  const std::string table =
      entry(R"({"kind":"table","id":")" + table_id + R"(","rows":[)" +
                repeat(R"({"id":1,"cells":[{"id":1,"blocks":[]}]})", kRows) + "]}",
            R"({"kind":"table","rows":[)" +
                repeat(R"({"cells":[{"blocks":[],"width":1,"height":500}],"height":500})", kRows) +
                R"(],"columnWidths":[],"totalWidth":624,"totalHeight":1e6})");
  // Calls the driver directly instead of lay, which would write the text out: with an id of 1 MB
  // in each of 12000 fragments that is more than 12 GB.
  auto laid = layout_document(read_input({paragraph, table}));
  ASSERT_TRUE(laid.ok()) << failure_text(laid.error());

  // The laid-out document keeps the measured blocks beside the result. The ids in the fragments
  // are views into these blocks, so the blocks must live as long as the pages are read.
  const auto& blocks = *laid->measured;
  const std::string& kept_paragraph = std::get<std::string>(std::get<layout::ParagraphBlock>(blocks[0].block).id);
  const std::string& kept_table =
      std::get<std::string>(std::get<json::Boxed<layout::TableBlock>>(blocks[1].block)->id);
  size_t of_paragraph = 0;
  size_t of_table = 0;
  for (const layout::LayoutPage& page : laid->result.pages) {
    for (const layout::LayoutFragment& fragment : page.fragments) {
      const auto* id = std::get_if<std::string_view>(&fragment.place().block_id);
      ASSERT_TRUE(id);
      ASSERT_EQ(id->size(), size_t{1} << 20);
      // Compares the addresses and not the characters: equal text in a copy would not count. Each
      // match adds one.
      of_paragraph += id->data() == kept_paragraph.data();
      of_table += id->data() == kept_table.data();
    }
  }
  EXPECT_EQ(of_paragraph, kLines);
  EXPECT_EQ(of_table, kRows);
  // One page for each line and each row, 10000 + 2000, and the first row does not share the page
  // of the last line.
  EXPECT_EQ(laid->result.pages.size(), kLines + kRows);
  // The bound is 12000 x 1048576, about 12.6 billion bytes, which does not fit in 32 bits; hence
  // the 64-bit type before the shift.
  EXPECT_GT(layout::measure_layout_result(laid->result), uint64_t{kLines + kRows} << 20);
}

}  // namespace
}  // namespace qmd::pagination::layout_document_test
