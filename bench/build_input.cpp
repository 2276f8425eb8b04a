// The builder's input read from the value its encoder wrote, beside the record reader of the same
// records from their compact text.
//
// `bench_build_input`: generated run lists of 1,000, 2,000 and 4,000 paragraphs' worth of runs
// (five runs each: text with formatting, a comment and a widget, a tab with its leader, a field,
// a line break, text in a tracked insertion), then lists of 1,000, 2,000 and 4,000 paragraph
// blocks holding the same five runs each, with their attributes and a content control. Prints,
// per scale, the records, the MB of the compact text of the value read, the value reader's and
// the text reader's MB/s and the value reader's µs per paragraph (which should stay flat from 1x
// to 4x). Then measured lines and drawing blocks the same way: paragraph measures of three lines
// with cluster advances, shapes of 20 path commands with fill, stroke, transform and position,
// and pictures with crop and rotation bounds (four times as many), with µs per measure, per shape
// and per picture. Then measured-block lists: tables of 50 rows by 10 cells of one paragraph each
// beside their measures (20, 40 and 80 tables), with µs per cell, and charts of 10 series of 1,000
// points each in the chart model's own form (every series in the chart's list and in its one plot
// group, as the model writes them; 10, 20 and 40 charts), with µs per chart point (10,000 a chart).
// Last, whole inputs as the encoder builds them: 500, 1,000 and 2,000 pages of 40 fragments each
// (38 paragraph lines, a picture and a shape) with their measured blocks, a footnote area a page,
// and the header and footer value, read by read_build_input, with µs per page (which should stay
// flat from 1x to 4x) and the MB/s to set beside the paragraph blocks' above and beside parsing the
// same compact text into a value.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "build_input/build_input_wire.hpp"
#include "build_input/drawing_blocks_json.hpp"
#include "build_input/measured_blocks_json.hpp"
#include "build_input/paragraph_block_json.hpp"
#include "build_input/run_records_json.hpp"
#include "build_input/typeset_lines_json.hpp"
#include "json/content.hpp"
#include "json/number_normalization.hpp"

namespace {

using qmd::build_input::ParagraphBlockIn;
using qmd::build_input::RunIn;

// One paragraph's five runs; positions as the encoder writes them, doubles that are whole.
void append_runs(std::string& out, int i) {
  const std::string p = std::to_string(i * 40);
  out += R"({"kind":"text","text":"Paragraph )" + std::to_string(i) + R"( opens with some words","pmStart":)" + p +
         R"(.0,"pmEnd":)" + p + R"(.0,"bold":true,"fontFamily":"Calibri","fontSize":11.0,"color":"#1f1f1f",)"
         R"("underline":{"style":"single"},"commentIds":[3.0],"language":{"latin":"en-US"},"logicalOrder":0,"bidiLevel":0,)"
         R"("inlineSdtWidget":{"kind":"dropdown","groupId":"g7","pos":12.0,"listItems":[{"displayText":"A","value":"a"}]}},)";
  out += R"({"kind":"tab","pmStart":)" + p + R"(.0,"pmEnd":)" + p +
         R"(.0,"width":36.5,"leaderGlyphs":{"glyph":".","count":12.0,"advance":3.1,"font":"Calibri","fontSize":11.0,"color":"#000000"},"italic":false},)";
  out += R"({"kind":"field","fieldType":"PAGE","instruction":" PAGE \\* MERGEFORMAT ","fallback":"7","pmStart":)" + p +
         R"(.0,"pmEnd":)" + p + R"(.0,"hyperlink":{"href":"https://example.com/x","history":true}},)";
  out += R"({"kind":"lineBreak","pmStart":)" + p + R"(.0,"pmEnd":)" + p + R"(.0},)";
  out += R"({"kind":"text","text":"and closes in a tracked insertion.","isInsertion":true,"changeAuthor":"A. Writer",)"
         R"("changeDate":"2024-01-01T00:00:00Z","changeRevisionId":9.0,"fontSize":10.5,"letterSpacing":0.2})";
}

// One paragraph block around the same runs, as the encoder writes it.
void append_block(std::string& out, int i) {
  const std::string p = std::to_string(i * 40);
  out += R"({"sdtGroups":[{"id":"sdt)" + std::to_string(i % 7) + R"(","sdtType":"richText","tag":"t","controlId":4.0}],)"
         R"("id":)" + std::to_string(i) + R"(.0,"paraId":"1A2B3C4D","runs":[)";
  append_runs(out, i);
  out += R"(],"attrs":{"alignment":"both","spacing":{"before":6.0,"after":12.0,"line":1.15},)"
         R"("indent":{"left":24.0,"firstLine":12.0},"tabs":[{"val":"right","pos":9360.0,"leader":"dot"}],)"
         R"("keepNext":true,"styleId":"Body","defaultFontSize":11.0,"defaultFontFamily":"Calibri"},"pmStart":)" +
         p + R"(.0,"pmEnd":)" + p + ".0}";
}

// One paragraph measure: three lines of twelve clusters each, positions whole as the encoder
// writes them.
void append_measure(std::string& out, int i) {
  out += R"({"kind":"paragraph","lines":[)";
  for (int line = 0; line < 3; ++line) {
    if (line) out.push_back(',');
    out += R"({"headRun":)" + std::to_string(line) + R"(.0,"headChar":0.0,"tailRun":)" + std::to_string(line) +
           R"(.0,"tailChar":12.0,"width":312.5,"ascent":12.75,"descent":3.25,"lineHeight":18.4,"clusterAdvances":[)";
    for (int c = 0; c < 12; ++c) {
      if (c) out.push_back(',');
      const std::string at = std::to_string(c);
      out += R"({"runIndex":)" + std::to_string(line) + R"(.0,"startChar":)" + at + R"(.0,"endChar":)" +
             std::to_string(c + 1) + R"(.0,"advance":6.25,"xOffset":)" + std::to_string(c * 6.25 + i % 7) +
             R"(,"bidiLevel":0.0,"logicalOrder":)" + at + ".0}";
    }
    out += "]}";
  }
  out += R"(],"totalHeight":55.2})";
}

// A shape of 20 path commands, as the encoder writes a shape block.
void append_shape(std::string& out, int i) {
  out += R"({"kind":"shape","id":"shape-)" + std::to_string(i) + R"(","shapeType":"custom","geometryPath":[)";
  for (int c = 0; c < 20; ++c) {
    if (c) out.push_back(',');
    const std::string x = std::to_string((c % 10) / 10.0);
    switch (c % 4) {
      case 0: out += R"({"type":"move","x":)" + x + R"(,"y":0.25})"; break;
      case 1: out += R"({"type":"line","x":1.0,"y":)" + x + "}"; break;
      case 2: out += R"({"type":"cubic","cp1x":0.1,"cp1y":0.2,"cp2x":0.3,"cp2y":0.4,"x":)" + x + R"(,"y":0.5})"; break;
      default: out += R"({"type":"close"})"; break;
    }
  }
  out += R"(],"fill":{"type":"solid","color":"#4472c4"},"stroke":{"color":"#2f528f","width":0.75,"cap":"flat"},)"
         R"("transform":{"rotation":15.0,"flipH":false},"width":120.0,"height":80.0,"effects":[],)"
         R"("position":{"horizontal":{"posOffset":914400.0,"relativeTo":"column"},"vertical":{"align":"top","relativeTo":"paragraph"},)"
         R"("relativeHeight":251658240.0,"behindDoc":false},"wrapType":"square","wrapText":"bothSides","docStart":)" +
         std::to_string(i * 3) + R"(.0,"docEnd":)" + std::to_string(i * 3 + 1) + ".0}";
}

void append_image(std::string& out, int i) {
  out += R"({"kind":"image","id":)" + std::to_string(i) + R"(.0,"src":"rId)" + std::to_string(i % 50) +
         R"(","width":240.0,"height":180.5,"alt":"A picture","rotationDeg":90.0,"rotationBounds":{"width":180.5,"height":240.0,"offsetX":-29.75,"offsetY":29.75},)"
         R"("crop":{"top":0.1,"right":0.0,"bottom":0.05,"left":0.0},"effects":[{"kind":"shadow","blur":4.0}],)"
         R"("outline":{"width":1.0,"color":"#000000"},"anchor":{"isAnchored":false},"pmStart":)" + std::to_string(i * 2) +
         R"(.0,"pmEnd":)" + std::to_string(i * 2 + 1) + ".0}";
}

// A measured table of 50 rows by 10 cells, each cell one paragraph of one text run, as the encoder
// writes it (the layout input's row heights and cell widths, which the builder skips, included).
void append_table(std::string& out, int i) {
  const std::string id = std::to_string(i);
  out += R"({"block":{"kind":"table","id":"table-)" + id + R"(","rows":[)";
  for (int r = 0; r < 50; ++r) {
    if (r) out.push_back(',');
    out += R"({"cells":[)";
    for (int c = 0; c < 10; ++c) {
      if (c) out.push_back(',');
      const std::string at = std::to_string((i * 500 + r * 10 + c) * 12);
      out += R"({"blocks":[{"kind":"paragraph","id":"c)" + std::to_string(r * 10 + c) +
             R"(","runs":[{"kind":"text","text":"Cell text )" + std::to_string(c) + R"(","pmStart":)" + at +
             R"(.0,"pmEnd":)" + at + R"(.0,"fontSize":10.0}],"pmStart":)" + at + R"(.0,"pmEnd":)" + at +
             R"(.0}],"width":60.0,"widthType":"dxa","gridStart":)" + std::to_string(c) + R"(.0,"padding":[0,5.4,0,5.4]})";
    }
    out += R"(],"height":18.0,"isHeader":)" + std::string(r == 0 ? "true" : "false") + "}";
  }
  out += R"(],"columnWidths":[60,60,60,60,60,60,60,60,60,60],"justification":"center"},"measure":{"kind":"table","rows":[)";
  for (int r = 0; r < 50; ++r) {
    if (r) out.push_back(',');
    out += R"({"cells":[)";
    for (int c = 0; c < 10; ++c) {
      if (c) out.push_back(',');
      out += R"({"blocks":[{"kind":"paragraph","lines":[{"headRun":0.0,"headChar":0.0,"tailRun":0.0,"tailChar":11.0,)"
             R"("width":48.5,"ascent":9.25,"descent":2.5,"lineHeight":13.8}],"totalHeight":13.8}],"width":60.0,"height":18.0})";
    }
    out += R"(],"height":18.0})";
  }
  out += R"(],"columnWidths":[60.0,60.0,60.0,60.0,60.0,60.0,60.0,60.0,60.0,60.0],"totalWidth":600.0,"totalHeight":900.0}})";
}

// One series of 1,000 points in the chart model's form.
void append_series(std::string& out, int k) {
  out += R"({"name":"Series )" + std::to_string(k) + R"(","categories":[)";
  for (int p = 0; p < 1000; ++p) out += (p ? ",\"C" : "\"C") + std::to_string(p) + "\"";
  out += R"(],"values":[)";
  for (int p = 0; p < 1000; ++p) out += (p ? "," : "") + std::to_string(k * 10 + (p % 97) * 0.125);
  out += R"(],"color":"#4472C4","index":)" + std::to_string(k) + R"(.0,"order":)" + std::to_string(k) +
         R"(.0,"valueFormula":"Sheet1!$B$2:$B$1001","axisIds":["1","2"],"smooth":false})";
}

// A chart block of 10 series of 1,000 points, its payload in the chart model's form.
void append_chart(std::string& out, int i) {
  std::string series;
  for (int k = 0; k < 10; ++k) {
    if (k) series.push_back(',');
    append_series(series, k);
  }
  out += R"({"block":{"kind":"chart","id":"chart-)" + std::to_string(i) +
         R"(","width":480.0,"height":320.0,"chart":{"type":"chart","chartType":"line","title":"Trend",)"
         R"("legend":{"position":"bottom","visible":true},"series":[)" + series +
         R"(],"plotGroups":[{"chartType":"line","grouping":"standard","axisIds":["1","2"],"series":[)" + series +
         R"(],"varyColors":false,"showDataLabels":false,"hiLowLines":false,"upDownBars":false,"marker":true}],)"
         R"("axisList":[{"id":"1","axisType":"category","position":"bottom","reversed":false,"hidden":false,)"
         R"("majorGridlines":false,"minorGridlines":false},{"id":"2","axisType":"value","position":"left","reversed":false,)"
         R"("hidden":false,"majorGridlines":true,"minorGridlines":false,"numberFormat":"General"}],"relativeHeight":251658240.0}},)"
         R"("measure":{"kind":"chart","width":480.0,"height":320.0}})";
}

template <class Append>
std::string generated(int paragraphs, Append append) {
  std::string out = "[";
  for (int i = 0; i < paragraphs; ++i) {
    if (i) out.push_back(',');
    append(out, i);
  }
  out.push_back(']');
  return out;
}

// The value the builder reads: the text parsed, its integral numbers made integers.
bool normalised_value(const std::string& text, qmd::json::Value& out) {
  auto parsed = qmd::json::parse_value(text);
  if (!parsed.ok()) {
    std::fprintf(stderr, "unparsed input: %s\n", parsed.error().to_string().c_str());
    return false;
  }
  out = std::move(parsed).value();
  qmd::json::normalize_integral_numbers(out);
  return true;
}

// One scale: the list read from its normalised value and from the value's compact text.
// The last figure is µs per item, an item being `units_per_record` parts of each record (the
// cells of a table, the points of a chart).
template <class List, class Append, class ReadValue>
bool measure(int paragraphs, Append append, ReadValue read_value, int units_per_record = 1) {
  qmd::json::Value value;
  if (!normalised_value(generated(paragraphs, append), value)) return false;
  // The compact text of the value read, which the text reader reads too.
  const std::string text = qmd::json::to_json_text(value);
  auto first = read_value(qmd::json::Value(value));
  auto from_text = qmd::json::read_json_text<List>(text);
  if (!first.ok() || !from_text.ok() || *first != *from_text) {
    std::fprintf(stderr, "the two readers disagree\n");
    return false;
  }
  // The value reader takes its value; each round gets a copy made before its clock starts.
  size_t sink = 0;
  double value_s = 1e300;
  for (int round = 0; round < 5; ++round) {
    qmd::json::Value copy = value;
    value_s = std::min(value_s, best_seconds(1, [&] { sink += read_value(std::move(copy))->size(); }));
  }
  const double text_s = best_seconds(5, [&] { sink += qmd::json::read_json_text<List>(text)->size(); });
  const double mb = static_cast<double>(text.size()) / 1e6;
  std::printf(units_per_record > 1 ? "%d %zu %.1f %.1f %.1f %.4f\n" : "%d %zu %.1f %.1f %.1f %.2f\n", paragraphs,
              first->size(), mb, mb / value_s, mb / text_s,
              value_s * 1e6 / (static_cast<double>(paragraphs) * units_per_record));
  return sink != 0;
}

bool run_lists() {
  std::printf("paragraphs runs mb value_mb_s text_mb_s value_us_per_paragraph\n");
  for (int paragraphs : {1000, 2000, 4000}) {
    if (!measure<std::vector<RunIn>>(paragraphs, append_runs, qmd::build_input::read_run_list)) return false;
  }
  return true;
}

bool paragraph_block_lists() {
  std::printf("blocks blocks mb value_mb_s text_mb_s value_us_per_block\n");
  for (int blocks : {1000, 2000, 4000}) {
    if (!measure<std::vector<ParagraphBlockIn>>(blocks, append_block, qmd::build_input::read_paragraph_block_list)) {
      return false;
    }
  }
  return true;
}

template <class Record>
qmd::Result<std::vector<Record>, qmd::json::ReadError> read_list(qmd::json::Value&& value) {
  return qmd::json::read_json_value<std::vector<Record>>(std::move(value));
}

bool measure_and_drawing_lists() {
  using qmd::build_input::ImageBlockIn;
  using qmd::build_input::ParagraphExtentIn;
  using qmd::build_input::ShapeBlockIn;
  std::printf("measures measures mb value_mb_s text_mb_s value_us_per_measure\n");
  for (int measures : {1000, 2000, 4000}) {
    if (!measure<std::vector<ParagraphExtentIn>>(measures, append_measure, read_list<ParagraphExtentIn>)) return false;
  }
  std::printf("shapes shapes mb value_mb_s text_mb_s value_us_per_shape\n");
  for (int shapes : {1000, 2000, 4000}) {
    if (!measure<std::vector<ShapeBlockIn>>(shapes, append_shape, read_list<ShapeBlockIn>)) return false;
  }
  // A picture is a tenth of a shape's size: four times as many keep the list past the caches at 1x
  // too, so that the scales compare reading and not where the list fits.
  std::printf("images images mb value_mb_s text_mb_s value_us_per_image\n");
  for (int images : {4000, 8000, 16000}) {
    if (!measure<std::vector<ImageBlockIn>>(images, append_image, read_list<ImageBlockIn>)) return false;
  }
  return true;
}

bool table_and_chart_lists() {
  using qmd::build_input::MeasuredBlockIn;
  using qmd::build_input::read_measured_block_list;
  std::printf("tables tables mb value_mb_s text_mb_s value_us_per_cell\n");
  for (int tables : {20, 40, 80}) {
    if (!measure<std::vector<MeasuredBlockIn>>(tables, append_table, read_measured_block_list, 500)) return false;
  }
  std::printf("charts charts mb value_mb_s text_mb_s value_us_per_point\n");
  for (int charts : {10, 20, 40}) {
    if (!measure<std::vector<MeasuredBlockIn>>(charts, append_chart, read_measured_block_list, 10000)) return false;
  }
  return true;
}

// One page's fragments, its measured blocks appended to `measured`, as the encoder writes them.
void append_page(std::string& out, std::string& measured, int page) {
  const std::string n = std::to_string(page);
  out += R"({"number":)" + std::to_string(page + 1) + R"(.0,"pageLabel":")" + std::to_string(page + 1) +
         R"(","sectionIndex":0.0,"sectionPageIndex":)" + n + R"(.0,"size":{"w":816.0,"h":1056.0},)"
         R"("margins":{"top":96.0,"right":96.0,"bottom":96.0,"left":96.0,"header":48.0,"footer":48.0},)"
         R"("headerFooterRefs":{"headerDefault":"rId1","footerDefault":"rId2"},"orientation":"portrait",)"
         R"("columns":{"count":1.0,"gap":36.0},"noteAreas":[{"kind":"footnote","y":980.0,"height":28.0,"columns":1.0,)"
         R"("notes":[{"id":)" + n + R"(.0,"blocks":[{"kind":"paragraph","id":"fn)" + n +
         R"(","runs":[{"kind":"text","text":"A note.","fontSize":9.0}]}],"measures":[{"kind":"paragraph",)"
         R"("lines":[{"width":40.0,"ascent":8.0,"lineHeight":12.0}],"totalHeight":12.0}],"height":12.0,)"
         R"("anchorDocStart":)" + n + R"(.0,"displayLabel":"1"}],"pageIndex":)" + n + R"(.0}],"fragments":[)";
  for (int f = 0; f < 40; ++f) {
    const std::string id = n + "-" + std::to_string(f);
    const std::string y = std::to_string(96 + f * 20);
    if (f) out.push_back(',');
    if (!measured.empty()) measured.push_back(',');
    if (f == 38) {
      out += R"({"kind":"image","blockId":)" + n + R"(.0,"x":96.0,"y":)" + y +
             R"(.0,"width":240.0,"height":180.5,"isAnchored":false,"pmStart":4.0,"pmEnd":5.0})";
      measured += R"({"block":)";
      append_image(measured, page);
      measured += R"(,"measure":{"kind":"image","width":240.0,"height":180.5}})";
    } else if (f == 39) {
      out += R"({"kind":"shape","blockId":"shape-)" + n + R"(","x":300.0,"y":)" + y +
             R"(.0,"width":120.0,"height":80.0,"docStart":7.0,"docEnd":8.0,"isAnchored":true,"zIndex":3.0})";
      measured += R"({"block":)";
      append_shape(measured, page);
      measured += R"(,"measure":{"kind":"shape","width":120.0,"height":80.0}})";
    } else {
      out += R"({"kind":"paragraph","blockId":")" + id + R"(","x":96.0,"y":)" + y +
             R"(.0,"width":624.0,"height":18.4,"fromLine":0.0,"toLine":1.0,"pmStart":)" + std::to_string(f * 40) +
             R"(.0,"pmEnd":)" + std::to_string(f * 40 + 39) + R"(.0,"resolvedLines":[]})";
      measured += R"({"block":{"kind":"paragraph","id":")" + id +
                  R"(","runs":[{"kind":"text","text":"One line of body text on the page.","fontSize":11.0,)"
                  R"("fontFamily":"Calibri","pmStart":0.0,"pmEnd":33.0}],"attrs":{"spacing":{"after":8.0}}},)"
                  R"("measure":{"kind":"paragraph","lines":[{"headRun":0.0,"headChar":0.0,"tailRun":0.0,"tailChar":33.0,)"
                  R"("width":310.5,"ascent":11.25,"descent":3.0,"lineHeight":18.4}],"totalHeight":18.4}})";
    }
  }
  out += "]}";
}

std::string whole_input(int pages) {
  std::string layout;
  std::string measured;
  for (int page = 0; page < pages; ++page) {
    if (page) layout.push_back(',');
    append_page(layout, measured, page);
  }
  return R"({"measured":[)" + measured + R"(],"options":{"contractVersion":1.0,"pageSize":{"w":816.0,"h":1056.0}},)"
         R"("layout":{"pageSize":{"w":816.0,"h":1056.0},"pageGap":24.0,"pages":[)" + layout + R"(]},)"
         R"("headersFooters":{"titlePg":false,"headerDistance":48.0,"footerDistance":48.0,)"
         R"("watermark":{"kind":"text","text":"DRAFT","fontSize":72.0,"layout":"diagonal"},"variants":[)"
         R"({"rId":"rId1","kind":"header","measured":[{"block":{"kind":"paragraph","id":"h","runs":[{"kind":"field",)"
         R"("fieldType":"PAGE","fallback":"1"}]},"measure":{"kind":"paragraph","totalHeight":14.0}}],"height":14.0,)"
         R"("fieldWidths":[{"pmStart":1.0,"fallbackWidth":7.0,"perPage":[7.0,7.0,14.0]}]},{"rId":"rId2","kind":"footer"}]},)"
         R"("fontChains":{"Calibri":[1.0,2.0]},"commentAuthors":[{"id":"a","name":"Ann","paletteIndex":1.0}],)"
         R"("commentThreads":[{"id":1.0,"authorId":"a","text":"Check","replies":[{"text":"Done"}]}]})";
}

bool whole_inputs() {
  std::printf("pages fragments mb value_mb_s parse_mb_s value_us_per_page\n");
  for (int pages : {500, 1000, 2000}) {
    qmd::json::Value value;
    if (!normalised_value(whole_input(pages), value)) return false;
    const std::string text = qmd::json::to_json_text(value);
    const double mb = static_cast<double>(text.size()) / 1e6;
    size_t fragments = 0;
    double value_s = 1e300;
    for (int round = 0; round < 5; ++round) {
      qmd::json::Value copy = value;
      bool ok = true;
      value_s = std::min(value_s, best_seconds(1, [&] {
        auto read = qmd::build_input::read_build_input(std::move(copy));
        ok = read.ok() && read->headers_footers.has_value();
        if (!ok) {
          std::fprintf(stderr, "refused: %s\n", read.ok() ? "no header and footer input" : read.error().to_string().c_str());
          return;
        }
        fragments = 0;
        for (const auto& page : read->layout.pages) fragments += page.fragments.size();
      }));
      if (!ok) return false;
    }
    // The yardstick: parsing the same compact text into a value, which the encoder never does.
    size_t sink = 0;
    const double parse_s = best_seconds(3, [&] { sink += qmd::json::parse_value(text).ok(); });
    std::printf("%d %zu %.1f %.1f %.1f %.2f\n", pages, fragments, mb, mb / value_s, sink ? mb / parse_s : 0.0,
                value_s * 1e6 / pages);
  }
  return true;
}

}  // namespace

int main() {
  return run_lists() && paragraph_block_lists() && measure_and_drawing_lists() && table_and_chart_lists() &&
                 whole_inputs()
             ? 0
             : 1;
}
