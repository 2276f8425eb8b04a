// The structured content is read in one pass over the text; the record framework's reader of a
// whole parsed text is the reference it must agree with, byte for byte, on what it reads and on
// every refusal and its position, whatever the text is cut short or broken by.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "structured/structured_io.hpp"
#include "support/structured_generator.hpp"

namespace qmd::structured::one_pass_test {
namespace {

// What the reader of a whole parsed text gives, in read_structured_content's terms.
std::string tree_reading(std::string_view text, DocxStructuredContent* out = nullptr) {
  auto read = json::read_json_text<DocxStructuredContent>(text);
  if (read.ok()) {
    if (out) *out = std::move(read).value();
    return "ok";
  }
  json::ReadError e = std::move(read).error();
  if (!e.has_position()) e.position = json::position_of_offset(text, text.size());
  return e.to_string();
}

std::string one_pass_reading(std::string_view text, DocxStructuredContent* out = nullptr) {
  auto read = read_structured_content(text);
  if (!read.ok()) return read.error();
  if (out) *out = std::move(read).value();
  return "ok";
}

void expect_same_reading(std::string_view text) {
  DocxStructuredContent tree, one_pass;
  const std::string expected = tree_reading(text, &tree);
  ASSERT_EQ(one_pass_reading(text, &one_pass), expected) << text;
  if (expected == "ok") ASSERT_TRUE(one_pass == tree) << text;
}

// The compact text with a line break and a space after every comma and colon outside strings,
// so that positions fall on many lines and columns.
std::string spread_over_lines(std::string_view compact) {
  std::string out;
  bool in_string = false;
  for (size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    out.push_back(c);
    if (in_string) {
      if (c == '\\' && i + 1 < compact.size()) out.push_back(compact[++i]);
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == ',' || c == ':') {
      out += "\n ";
    }
  }
  return out;
}

std::vector<std::string> sample_texts() {
  std::vector<std::string> texts;
  for (uint64_t seed : {1u, 2u, 3u}) {
    testing::SeededChoices choices(seed);
    testing::StructuredGenerator<testing::SeededChoices> gen(choices, 2);
    std::string text;
    write_structured_content(gen.root(), text);
    texts.push_back(text);
  }
  texts.push_back(spread_over_lines(texts[0]));
  // Positional forms, index tags, enumeration maps, unknown keys and keys out of order.
  texts.push_back(
      R"([1,{"markup":null},{"session":{}},["body",{"body":null}],false,[["body","body",null,null,)"
      R"(["1",null,null,null,false,[["paragraph","s","P"]]],[[0,"even"]],[{"kind":3,"extra":[1,{"a":2}],)"
      R"("anchor":["paragraph","body","P"],"id":"b","table":[1,[[true,0,4294967295,[[[2,"s",1],null,0,)"
      R"(1,2,{"restart":null},null,[{"id":"c","anchor":[5,"s","story-too-large"],"kind":0,"paragraph":)"
      R"([null,[{"kind":"tab","revisions":[],"anchor":[4,"p","h",[]],"id":"i","marks":[],"link":null}]]}]]]]]]},)"
      R"({"x":{"y":[]},"id":"d","anchor":{"story":"s","kind":"table","tableIndex":2},"kind":"break","breakType":"page"}]]],)"
      R"([{"message":"","anchor":null,"code":"markdown-lossy","severity":"info","x":1}],true])");
  return texts;
}

// Texts refused at the levels read straight from the text: a key given twice in the root, a story
// and a block, and a diagnostic's anchor tagged by index.
std::vector<std::string> refused_texts() {
  return {
      R"({"schemaVersion":1,"schemaVersion":1,"revisionView":"accepted"})",
      R"([1,"accepted","session",[],true,[{"story":"s","kind":"body","story":"t","uses":[],"blocks":[]}],[],true])",
      R"([1,"accepted","session",[],true,[{"story":"s","kind":"body","uses":[],"blocks":[{"id":"b","anchor":)"
      R"({"kind":"table","story":"s","tableIndex":2},"id":"c","kind":"break","breakType":"line"}]}],[],true])",
      R"([1,"accepted","session",[],true,[],[{"code":"truncated","severity":"info","anchor":[2,"s",1]}],true])",
  };
}

TEST(StructuredOnePass, ReadsLikeTheWholeTextReader) {
  for (const std::string& text : sample_texts()) {
    SCOPED_TRACE(text);
    ASSERT_EQ(one_pass_reading(text), "ok");
    expect_same_reading(text);
  }
}

// Every cut, every dropped byte, an element or member more at every byte, and each byte swapped
// for a few that change the shape.
TEST(StructuredOnePass, RefusesBrokenTextsAsTheWholeTextReaderDoes) {
  static constexpr std::string_view kSwaps = "\"{}[],:0-x n\\";
  std::vector<std::string> texts = sample_texts();
  for (std::string& text : refused_texts()) texts.push_back(std::move(text));
  for (const std::string& text : texts) {
    for (size_t i = 0; i <= text.size(); ++i) {
      expect_same_reading(std::string_view(text).substr(0, i));
      if (i == text.size()) break;
      std::string dropped = text;
      dropped.erase(i, 1);
      expect_same_reading(dropped);
      std::string grown = text;
      grown.insert(i, i % 2 ? ",0" : R"(,"k":0)");
      expect_same_reading(grown);
      for (size_t k = 0; k < 2; ++k) {
        std::string swapped = text;
        swapped[i] = kSwaps[(i * 5 + k * 7) % kSwaps.size()];
        expect_same_reading(swapped);
      }
    }
  }
}

TEST(StructuredOnePass, NestingAtTheBoundReadsAndOneLevelMoreIsRefusedAlike) {
  for (const auto& [levels, paragraph] : {std::pair{60, true}, {61, false}, {61, true}}) {
    std::string text;
    write_structured_content(testing::nested_controls(levels, paragraph), text);
    expect_same_reading(text);
  }
  // Arrays alone, deep enough to pass the bound at a story's uses and at the root's members.
  for (int depth : {120, 126, 127, 128, 200}) {
    const std::string opened(static_cast<size_t>(depth), '[');
    expect_same_reading(opened);
    expect_same_reading(R"({"schemaVersion":1,"revisionView":"accepted","anchorScope":"session","includedStories":)" + opened);
    expect_same_reading(R"([1,"accepted","session",[],true,[{"story":"s","kind":"body","uses":)" + opened);
  }
}

}  // namespace
}  // namespace qmd::structured::one_pass_test
