// The builder's input read from the value its encoder wrote, beside the record reader of the same
// records from their compact text.
//
// `bench_build_input`: generated run lists of 1,000, 2,000 and 4,000 paragraphs' worth of runs
// (five runs each: text with formatting, a comment and a widget, a tab with its leader, a field,
// a line break, text in a tracked insertion), then lists of 1,000, 2,000 and 4,000 paragraph
// blocks holding the same five runs each, with their attributes and a content control. Prints,
// per scale, the records, the MB of the compact text of the value read, the value reader's and
// the text reader's MB/s and the value reader's µs per paragraph (which should stay flat from 1x
// to 4x).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "build_input/paragraph_block_json.hpp"
#include "build_input/run_records_json.hpp"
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

// One scale: the list read from its normalised value and from the value's compact text.
template <class List, class Append, class ReadValue>
bool measure(int paragraphs, Append append, ReadValue read_value) {
  auto parsed = qmd::json::parse_value(generated(paragraphs, append));
  if (!parsed.ok()) {
    std::fprintf(stderr, "unparsed input: %s\n", parsed.error().to_string().c_str());
    return false;
  }
  qmd::json::Value value = std::move(parsed).value();
  qmd::json::normalize_integral_numbers(value);
  // The compact text of the value read, which the text reader reads too.
  const std::string text = qmd::json::to_json_text(value);
  auto first = read_value(qmd::json::Value(value));
  auto from_text = qmd::json::read_json_text<List>(text);
  if (!first.ok() || !from_text.ok() || *first != *from_text) {
    std::fprintf(stderr, "the two readers disagree\n");
    return false;
  }
  // The value reader takes its value; each round gets a copy made before its clock starts.
  std::vector<qmd::json::Value> copies(5, value);
  size_t sink = 0;
  double value_s = 1e300;
  for (auto& copy : copies) {
    value_s = std::min(value_s, best_seconds(1, [&] { sink += read_value(std::move(copy))->size(); }));
  }
  const double text_s = best_seconds(5, [&] { sink += qmd::json::read_json_text<List>(text)->size(); });
  const double mb = static_cast<double>(text.size()) / 1e6;
  std::printf("%d %zu %.1f %.1f %.1f %.2f\n", paragraphs, first->size(), mb, mb / value_s, mb / text_s,
              value_s * 1e6 / paragraphs);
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

}  // namespace

int main() { return run_lists() && paragraph_block_lists() ? 0 : 1; }
