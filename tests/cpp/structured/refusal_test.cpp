// What the structured-content reader refuses, with its exact messages and positions.
//
// Each row's record sits alone on line 2 of a whole structured-content text, so its column is
// easy to read off: a refusal found while reading the text directly stands right after the
// offending token; one found in a block's buffered members stands at the block's closing brace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/record.hpp"
#include "structured/structured_io.hpp"

namespace qmd::structured::refusal_test {
namespace {

const std::string kAnchor = R"({"kind":"paragraph","story":"body","paraId":"P"})";
const std::string kControl =
    R"({"controlId":"c","ooxmlId":null,"controlType":"richText","tag":null,"alias":null,"lock":null,"showingPlaceholder":false,"dataBound":false})";

// A text whose first occurrence of a piece can be swapped for another, to vary a fixture.
struct Text : std::string {
  using std::string::string;
  Text(std::string s) : std::string(std::move(s)) {}
  Text replace(std::string_view from, std::string_view to) const {
    Text t = *this;
    const size_t at = t.find(from);
    if (at != npos) t.std::string::replace(at, from.size(), to);
    return t;
  }
};

std::string root_with_blocks(const std::string& blocks) {
  return R"({"schemaVersion":1,"revisionView":"accepted","anchorScope":"snapshot","includedStories":[],)"
         R"("includeFormatting":true,"stories":[{"story":"body","kind":"body","part":null,"noteId":null,)"
         R"("comment":null,"uses":[],"blocks":[)" "\n" + blocks + "\n]}],\"diagnostics\":[],\"truncated\":false}";
}

Text block_of(const std::string& body) { return R"({"id":"b","anchor":)" + kAnchor + "," + body + "}"; }
Text paragraph_with(const std::string& inline_text) {
  return block_of(R"("kind":"paragraph","paragraph":{"styleId":null,"inlines":[)" + inline_text + "]}");
}
Text inline_of(const std::string& rest, const std::string& anchor = kAnchor) {
  return R"({"id":"i","anchor":)" + anchor + R"(,"marks":null,"link":null,"revisions":[],)" + rest + "}";
}
Text cell_of(const std::string& rest) {
  return block_of(R"("kind":"table","table":{"gridColumns":1,"rows":[{"header":false,"gridBefore":0,"gridAfter":0,"cells":[)" +
                  rest + "]}]}");
}

struct Row {
  const char* label;
  std::string line;     // line 2 of the text
  std::string message;  // without the position
  // The refusal stands right after the first occurrence of this text; empty: at the line's end,
  // "^": before the line's first byte.
  std::string after;
};

size_t column_after(const std::string& line, const std::string& after) {
  if (after.empty()) return line.size();
  if (after == "^") return 0;
  const size_t at = line.find(after);
  return at == std::string::npos ? std::string::npos : at + after.size();
}

std::string expected_of(const Row& row) {
  return row.message + " at line 2 column " + std::to_string(column_after(row.line, row.after));
}

void check_rows(const std::vector<Row>& rows, std::string (*wrap)(const std::string&)) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto read = read_structured_content(wrap(row.line));
    ASSERT_FALSE(read.ok()) << row.line;
    EXPECT_EQ(read.error(), expected_of(row));
  }
}

TEST(StructuredRefusals, BlocksAndWhatTheyHold) {
  const std::vector<Row> rows = {
      {"missing id", R"({"anchor":)" + kAnchor + R"(,"kind":"break","breakType":"line"})", "missing field `id`", ""},
      {"missing anchor", R"({"id":"b","kind":"break","breakType":"line"})", "missing field `anchor`", ""},
      {"duplicate id", R"({"id":"a","id":"b","anchor":)" + kAnchor + R"(,"kind":"break","breakType":"line"})",
       "duplicate field `id`", R"({"id":"a","id")"},
      {"missing kind", block_of(R"("breakType":"line")"), "missing field `kind`", ""},
      {"block kind 8", block_of(R"("kind":8,"element":"x")"),
       "invalid value: integer `8`, expected variant index 0 <= i < 8", ""},
      {"block kind by name, wrong case", block_of(R"("kind":"Break","breakType":"line")"),
       "unknown variant `Break`, expected one of `paragraph`, `heading`, `listItem`, `table`, `contentControl`, "
       "`sectionBreak`, `break`, `unsupported`",
       ""},
      {"block given as an array", R"(["b",)" + kAnchor + R"(,"break","line"])",
       "invalid type: sequence, expected struct Block", "^"},
      {"list item without list", block_of(R"("kind":"listItem","paragraph":{"styleId":null,"inlines":[]})"),
       "missing field `list`", ""},
      {"three-name enumeration", block_of(R"("kind":"break","breakType":"paragraph")"),
       "unknown variant `paragraph`, expected one of `line`, `page`, `column`", ""},
      {"enumeration as a number", block_of(R"("kind":"break","breakType":1)"),
       "invalid type: integer `1`, expected string or map", ""},
      {"enumeration map with two keys", block_of(R"("kind":"break","breakType":{"line":null,"page":null})"),
       "invalid value: map, expected map with a single key", ""},
      {"enumeration map holding true", block_of(R"("kind":"break","breakType":{"page":true})"),
       "invalid type: boolean `true`, expected unit", ""},
      {"section index negative", block_of(R"("kind":"sectionBreak","sectionIndex":-1,"breakType":"oddPage")"),
       "invalid value: integer `-1`, expected u32", ""},
      {"section index too large",
       block_of(R"("kind":"sectionBreak","sectionIndex":4294967296,"breakType":"oddPage")"),
       "invalid value: integer `4294967296`, expected u32", ""},
      {"section index as a float", block_of(R"("kind":"sectionBreak","sectionIndex":1.5,"breakType":"oddPage")"),
       "invalid type: floating point `1.5`, expected u32", ""},
      {"section index with an exponent", block_of(R"("kind":"sectionBreak","sectionIndex":1e0,"breakType":"oddPage")"),
       "invalid type: floating point `1.0`, expected u32", ""},
      {"outline source index 4",
       block_of(R"("kind":"heading","paragraph":{"styleId":null,"inlines":[]},"heading":{"outlineLevel":1,"source":{"kind":4}})"),
       "invalid value: integer `4`, expected variant index 0 <= i < 4", ""},
      {"builtin style without styleId",
       block_of(R"("kind":"heading","paragraph":{"styleId":null,"inlines":[]},"heading":{"outlineLevel":1,"source":{"kind":"builtinStyleId"}})"),
       "missing field `styleId`", ""},
      {"outline level 256",
       block_of(R"("kind":"heading","paragraph":{"styleId":null,"inlines":[]},"heading":{"outlineLevel":256,"source":{"kind":"direct"}})"),
       "invalid value: integer `256`, expected u8", ""},
      {"list info with six elements",
       block_of(R"("kind":"listItem","paragraph":{"styleId":null,"inlines":[]},"list":["1",null,0,"decimal",null,"tab"])"),
       "invalid length 6, expected struct ListInfo with 7 elements", ""},
      {"list info hidden flag as a number",
       block_of(R"("kind":"listItem","paragraph":{"styleId":null,"inlines":[]},"list":["1",null,0,"decimal",null,"tab",1])"),
       "invalid type: integer `1`, expected a boolean", ""},
      {"heading info with one element",
       block_of(R"("kind":"heading","paragraph":{"styleId":null,"inlines":[]},"heading":[1])"),
       "invalid length 1, expected struct HeadingInfo with 2 elements", ""},
      {"style outline source as a short array",
       block_of(R"("kind":"heading","paragraph":{"styleId":null,"inlines":[]},"heading":[1,["style"]])"),
       "invalid length 0, expected struct variant OutlineSource::Style with 1 element", ""},
      {"paragraph data with one element", block_of(R"("kind":"paragraph","paragraph":[null])"),
       "invalid length 1, expected struct ParagraphData with 2 elements", ""},
      {"table data with one element", block_of(R"("kind":"table","table":[1])"),
       "invalid length 1, expected struct TableData with 2 elements", ""},
      {"control metadata with seven elements",
       block_of(R"("kind":"contentControl","control":["c",null,"richText",null,null,null,false],"story":null,"blocks":[])"),
       "invalid length 7, expected struct ControlMetadata with 8 elements", ""},
      {"control metadata bound flag as a number",
       block_of(R"("kind":"contentControl","control":["c",null,"richText",null,null,null,false,1],"story":null,"blocks":[])"),
       "invalid type: integer `1`, expected a boolean", ""},
      {"table row with three elements", cell_of("").replace(R"({"header":false,"gridBefore":0,"gridAfter":0,"cells":[]})", "[false,0,0]"),
       "invalid length 3, expected struct TableRow with 4 elements", ""},
      {"table row with five elements", cell_of("").replace(R"({"header":false,"gridBefore":0,"gridAfter":0,"cells":[]})", "[false,0,0,[],1]"),
       "invalid length 5, expected 4 elements in sequence", ""},
      {"table cell with seven elements", cell_of(R"([)" + kAnchor + R"(,null,0,1,1,"none",null])"),
       "invalid length 7, expected struct TableCell with 8 elements", ""},
      {"cell position with one element",
       cell_of(R"([)" + kAnchor + R"(,null,0,1,0,"continue",[0],[]])"),
       "invalid length 1, expected struct CellPosition with 2 elements", ""},
      {"vertical merge with a capital", cell_of(R"([)" + kAnchor + R"(,null,0,1,1,"Continue",null,[]])"),
       "unknown variant `Continue`, expected one of `none`, `restart`, `continue`", ""},
      {"row without header", cell_of("").replace(R"("header":false,)", ""), "missing field `header`", ""},
  };
  check_rows(rows, root_with_blocks);
}

TEST(StructuredRefusals, InlinesMarksRevisionsAndCachedResults) {
  const auto field = [](const std::string& cached) {
    return paragraph_with(inline_of(R"("kind":"field","fieldType":"PAGE","instruction":"","cachedResult":)" + cached +
                                    R"(,"dirty":false,"locked":false)"));
  };
  const std::vector<Row> rows = {
      {"inline not an object", paragraph_with("1"), "invalid type: integer `1`, expected struct Inline", ""},
      {"inline missing id and kind", paragraph_with(R"({"anchor":)" + kAnchor + R"(,"revisions":[]})"),
       "missing field `id`", ""},
      {"inline kind 9", paragraph_with(inline_of(R"("kind":9)")),
       "invalid value: integer `9`, expected variant index 0 <= i < 9", ""},
      {"two-name enumeration", paragraph_with(inline_of(R"("kind":"noteReference","noteKind":"sidenote","noteId":"1")")),
       "unknown variant `sidenote`, expected `footnote` or `endnote`", ""},
      {"two kinds", paragraph_with(inline_of(R"("kind":"tab","kind":"tab")")), "duplicate field `kind`", ""},
      {"field without dirty",
       paragraph_with(inline_of(R"("kind":"field","fieldType":"PAGE","instruction":"","cachedResult":{"kind":"missing"},"locked":false)")),
       "missing field `dirty`", ""},
      {"inline without revisions",
       paragraph_with(R"({"id":"i","anchor":)" + kAnchor + R"(,"kind":"tab"})"), "missing field `revisions`", ""},
      {"anchor index 6 in an inline", paragraph_with(inline_of(R"("kind":"tab")", R"({"kind":6,"story":"s"})")),
       "invalid value: integer `6`, expected variant index 0 <= i < 6", ""},
      {"anchor kind with a capital",
       paragraph_with(inline_of(R"("kind":"tab")", R"({"kind":"Paragraph","story":"s","paraId":"P"})")),
       "unknown variant `Paragraph`, expected one of `paragraph`, `range`, `table`, `control`, `sourcePart`, "
       "`unlocated`",
       ""},
      {"unknown field inside a range anchor",
       paragraph_with(inline_of(R"("kind":"tab")",
                                R"({"kind":"range","story":"s","x":1,"start":{"paraId":"P","offset":0},"end":{"paraId":"P","offset":1},"view":"accepted"})")),
       "unknown field `x`, expected one of `story`, `start`, `end`, `view`", ""},
      {"unknown field inside a text position",
       paragraph_with(inline_of(R"("kind":"tab")",
                                R"({"kind":"range","story":"s","start":{"paraId":"P","offset":0,"x":1},"end":{"paraId":"P","offset":1},"view":"accepted"})")),
       "unknown field `x`, expected `paraId` or `offset`", ""},
      {"range view markup",
       paragraph_with(inline_of(R"("kind":"tab")",
                                R"({"kind":"range","story":"s","start":["P",0],"end":["P",1],"view":"markup"})")),
       "unknown variant `markup`, expected `accepted` or `original`", ""},
      {"range as a short array", paragraph_with(inline_of(R"("kind":"tab")", R"(["range","s"])")),
       "invalid length 1, expected struct TextRange with 4 elements", ""},
      {"text position with one element",
       paragraph_with(inline_of(R"("kind":"tab")", R"(["range","s",["P"],["P",1],"accepted"])")),
       "invalid length 1, expected struct TextPosition with 2 elements", ""},
      {"paragraph anchor with one element", paragraph_with(inline_of(R"("kind":"tab")", R"(["paragraph","s"])")),
       "invalid length 1, expected struct variant Anchor::Paragraph with 2 elements", ""},
      {"paragraph anchor with three elements", paragraph_with(inline_of(R"("kind":"tab")", R"(["paragraph","s","P","x"])")),
       "invalid length 3, expected 2 elements in sequence", ""},
      {"table anchor with one element", paragraph_with(inline_of(R"("kind":"tab")", R"([2,"s"])")),
       "invalid length 1, expected struct variant Anchor::Table with 2 elements", ""},
      {"control anchor with one element", paragraph_with(inline_of(R"("kind":"tab")", R"(["control","s"])")),
       "invalid length 1, expected struct variant Anchor::Control with 2 elements", ""},
      {"source part anchor with two elements",
       paragraph_with(inline_of(R"("kind":"tab")", R"(["sourcePart","word/document.xml","ab"])")),
       "invalid length 2, expected struct variant Anchor::SourcePart with 3 elements", ""},
      {"source part path as a string",
       paragraph_with(inline_of(R"("kind":"tab")", R"(["sourcePart","p","ab","0"])")),
       "invalid type: string \"0\", expected a sequence", ""},
      {"unlocated anchor with one element", paragraph_with(inline_of(R"("kind":"tab")", R"(["unlocated","s"])")),
       "invalid length 1, expected struct variant Anchor::Unlocated with 2 elements", ""},
      {"table index as a float",
       paragraph_with(inline_of(R"("kind":"tab")", R"({"kind":"table","story":"s","tableIndex":1.5})")),
       "invalid type: floating point `1.5`, expected u32", ""},
      {"paragraph anchor with story twice",
       paragraph_with(inline_of(R"("kind":"tab")", R"({"kind":"paragraph","story":"s","story":"s","paraId":"P"})")),
       "duplicate field `story`", ""},
      {"null story", paragraph_with(inline_of(R"("kind":"tab")", R"({"kind":"paragraph","story":null,"paraId":"P"})")),
       "invalid type: null, expected a string", ""},
      {"anchor as a string", paragraph_with(inline_of(R"("kind":"tab")", R"("body")")),
       "invalid type: string \"body\", expected internally tagged enum Anchor", ""},
      {"marks not an array", paragraph_with(inline_of(R"("kind":"tab")").replace(R"("marks":null)", R"("marks":{})")),
       "invalid type: map, expected a sequence", ""},
      {"mark index 7", paragraph_with(inline_of(R"("kind":"tab")").replace(R"("marks":null)", R"("marks":[{"kind":7}])")),
       "invalid value: integer `7`, expected variant index 0 <= i < 7", ""},
      {"mark kind false",
       paragraph_with(inline_of(R"("kind":"tab")").replace(R"("marks":null)", R"("marks":[{"kind":false}])")),
       "invalid type: boolean `false`, expected variant identifier", ""},
      {"underline alone in an array",
       paragraph_with(inline_of(R"("kind":"tab")").replace(R"("marks":null)", R"("marks":[["underline"]])")),
       "invalid length 0, expected struct variant FormattingMark::Underline with 1 element", ""},
      {"underline with a null style",
       paragraph_with(inline_of(R"("kind":"tab")").replace(R"("marks":null)", R"("marks":[{"kind":"underline","style":null}])")),
       "invalid type: null, expected a string", ""},
      {"bold with an element", paragraph_with(inline_of(R"("kind":"tab")").replace(R"("marks":null)", R"("marks":[["bold",1]])")),
       "invalid length 1, expected 0 elements in sequence", ""},
      {"revision with three elements",
       paragraph_with(inline_of(R"("kind":"tab")").replace(R"("revisions":[])", R"("revisions":[["deletion",null,null]])")),
       "invalid length 3, expected struct Revision with 4 elements", ""},
      {"revision with five elements",
       paragraph_with(inline_of(R"("kind":"tab")").replace(R"("revisions":[])", R"("revisions":[["deletion",null,null,null,1]])")),
       "invalid length 5, expected 4 elements in sequence", ""},
      {"revision kind as a number",
       paragraph_with(inline_of(R"("kind":"tab")").replace(R"("revisions":[])", R"("revisions":[{"kind":1}])")),
       "invalid type: integer `1`, expected string or map", ""},
      {"link without href", paragraph_with(inline_of(R"("kind":"tab")").replace(R"("link":null)", R"("link":{"title":"t"})")),
       "missing field `href`", ""},
      {"link with one element", paragraph_with(inline_of(R"("kind":"tab")").replace(R"("link":null)", R"("link":["h"])")),
       "invalid length 1, expected struct Link with 2 elements", ""},
      {"cached result index 3", field(R"({"kind":3})"), "invalid value: integer `3`, expected variant index 0 <= i < 3", ""},
      {"cached blocks without blocks", field(R"({"kind":"blocks","inlines":[]})"), "missing field `blocks`", ""},
      {"cached inline result alone in an array", field(R"(["inline"])"),
       "invalid length 0, expected struct variant CachedResult::Inline with 1 element", ""},
      {"cached blocks result alone in an array", field(R"(["blocks"])"),
       "invalid length 0, expected struct variant CachedResult::Blocks with 1 element", ""},
      {"cached result as a string", field(R"("missing")"),
       "invalid type: string \"missing\", expected internally tagged enum CachedResult", ""},
      {"content control inline without inlines",
       paragraph_with(inline_of(R"("kind":"contentControl","control":)" + kControl)), "missing field `inlines`", ""},
  };
  check_rows(rows, root_with_blocks);
}

// Anchors read straight from the text take their kind by name only, and refuse it where it stands.
TEST(StructuredRefusals, AnchorsReadDirectlyTakeNamesOnly) {
  const std::string table_anchor = R"({"kind":2,"story":"s","tableIndex":1})";
  const std::vector<Row> blocks = {
      {"integer kind of a top-level block's anchor",
       R"({"id":"b","anchor":)" + table_anchor + R"(,"kind":"break","breakType":"line"})",
       "invalid type: integer `2`, expected variant identifier", R"("kind":2)"},
      {"anchor kind missing", R"({"id":"b","anchor":{"story":"s"},"kind":"break","breakType":"line"})",
       "missing field `kind`", R"({"story":"s"})"},
      {"anchor kind twice",
       R"({"id":"b","anchor":{"kind":"paragraph","kind":"paragraph"},"kind":"break","breakType":"line"})",
       "duplicate field `kind`", R"("kind":"paragraph","kind")"},
      {"unknown anchor kind", R"({"id":"b","anchor":{"kind":"page"},"kind":"break","breakType":"line"})",
       "unknown variant `page`, expected one of `paragraph`, `range`, `table`, `control`, `sourcePart`, `unlocated`",
       R"("kind":"page")"},
      {"integer kind of an anchor array", R"({"id":"b","anchor":[1,"s"],"kind":"break","breakType":"line"})",
       "invalid type: integer `1`, expected variant identifier", R"([1)"},
      // A refusal inside the anchor's own fields comes once the anchor is taken whole.
      {"paragraph anchor without paraId",
       R"({"id":"b","anchor":{"kind":"paragraph","story":"s"} ,"kind":"break","breakType":"line"})",
       "missing field `paraId`", R"("story":"s"} )"},
  };
  check_rows(blocks, root_with_blocks);

  const auto diagnostics = [](const std::string& line) {
    return R"({"schemaVersion":1,"revisionView":"accepted","anchorScope":"snapshot","includedStories":[],)"
           R"("includeFormatting":true,"stories":[],"diagnostics":[)" "\n" + line + "\n],\"truncated\":false}";
  };
  const std::vector<Row> diagnostic_rows = {
      {"integer kind of a diagnostic's anchor",
       R"({"code":"truncated","severity":"info","anchor":)" + table_anchor + R"(,"message":"m"})",
       "invalid type: integer `2`, expected variant identifier", R"("kind":2)"},
      {"code that is a block kind", R"({"code":"unsupported","severity":"info","anchor":null,"message":"m"})",
       "unknown variant `unsupported`, expected one of `unsupported-content`, `unsupported-revision`, "
       "`unsupported-numbering`, `unresolved-style`, `unresolved-reference`, `provenance-unavailable`, "
       "`ambiguous-identity`, `image-data-omitted`, `field-cached-result`, `missing-field-result`, "
       "`formatting-omitted`, `stories-omitted`, `revision-content-excluded`, "
       "`merge-continuation-content-omitted`, `legacy-control-value`, `parse-warning`, `truncated`, "
       "`markdown-lossy`",
       R"("code":"unsupported")"},
      {"severity with a capital", R"({"code":"truncated","severity":"Warning","anchor":null,"message":"m"})",
       "unknown variant `Warning`, expected one of `info`, `warning`, `error`", R"("severity":"Warning")"},
      {"diagnostic with three elements", R"(["truncated","info",null])",
       "invalid length 3, expected struct Diagnostic with 4 elements", ""},
      {"diagnostic without message", R"({"code":"truncated","severity":"info"})", "missing field `message`", ""},
  };
  check_rows(diagnostic_rows, diagnostics);

  const auto stories = [](const std::string& line) {
    return R"({"schemaVersion":1,"revisionView":"accepted","anchorScope":"snapshot","includedStories":[],)"
           R"("includeFormatting":true,"stories":[)" "\n" + line + "\n],\"diagnostics\":[],\"truncated\":false}";
  };
  const std::vector<Row> story_rows = {
      {"integer kind of a comment's anchor",
       R"({"story":"comment:1","kind":"comment","comment":{"id":"1","resolved":false,"anchors":[)" + table_anchor +
           R"(]},"uses":[],"blocks":[]})",
       "invalid type: integer `2`, expected variant identifier", R"("kind":2)"},
      {"comment metadata with five elements",
       R"({"story":"comment:1","kind":"comment","comment":["1",null,null,null,false],"uses":[],"blocks":[]})",
       "invalid length 5, expected struct CommentMetadata with 6 elements", R"(false])"},
      {"comment metadata without resolved",
       R"({"story":"comment:1","kind":"comment","comment":{"id":"1","anchors":[]},"uses":[],"blocks":[]})",
       "missing field `resolved`", R"("anchors":[]})"},
      {"story kind that is a category", R"({"story":"hf:1","kind":"headers","uses":[],"blocks":[]})",
       "unknown variant `headers`, expected one of `body`, `header`, `footer`, `footnote`, `endnote`, `comment`",
       R"("kind":"headers")"},
      {"story without uses", R"({"story":"body","kind":"body","blocks":[]})", "missing field `uses`", ""},
      {"story with six elements", R"(["body","body",null,null,null,[]])",
       "invalid length 6, expected struct ExportStory with 7 elements", ""},
      {"story use with one element", R"({"story":"hf:1","kind":"header","uses":[[0]],"blocks":[]})",
       "invalid length 1, expected struct StoryUse with 2 elements", R"([[0])"},
      {"story use variant odd", R"({"story":"hf:1","kind":"header","uses":[{"sectionIndex":0,"variant":"odd"}],"blocks":[]})",
       "unknown variant `odd`, expected one of `default`, `first`, `even`", R"("variant":"odd")"},
      {"section index negative", R"({"story":"hf:1","kind":"header","uses":[{"sectionIndex":-1,"variant":"odd"}],"blocks":[]})",
       "invalid value: integer `-1`, expected u32", R"("sectionIndex":-1)"},
  };
  check_rows(story_rows, stories);
}

TEST(StructuredRefusals, RootAndSchemaVersion) {
  struct Case {
    std::string text;
    std::string message;
    std::string after;  // as for the rows above, on line 1
  };
  const std::string rest =
      R"(,"revisionView":"accepted","anchorScope":"snapshot","includedStories":[],"includeFormatting":true,"stories":[],"diagnostics":[],"truncated":false})";
  const std::vector<Case> cases = {
      // The version rule fires before anything after it is read, even what is wrong.
      {R"({"schemaVersion":2,"revisionView":"Accepted"})",
       "structured content schema version 2 is not supported; expected 1", R"({"schemaVersion":2)"},
      {R"({"schemaVersion":256)" + rest, "invalid value: integer `256`, expected u8", "256"},
      {R"({"schemaVersion":-1)" + rest, "invalid value: integer `-1`, expected u8", "-1"},
      {R"({"schemaVersion":1.5)" + rest, "invalid type: floating point `1.5`, expected u8", "1.5"},
      {R"({"schemaVersion":"1")" + rest, "invalid type: string \"1\", expected u8", R"("1")"},
      {R"({"schemaVersion":1,"revisionView":"accepted","revisionView":"accepted"})", "duplicate field `revisionView`",
       R"("accepted","revisionView")"},
      {R"({"schemaVersion":1,"revisionView":"Markup"})",
       "unknown variant `Markup`, expected one of `accepted`, `original`, `markup`", R"("Markup")"},
      {R"({"schemaVersion":1,"revisionView":"accepted","anchorScope":"snapshot","includedStories":[],"includeFormatting":true,"diagnostics":[]})",
       "missing field `stories`", ""},
      {R"({"schemaVersion":1,"revisionView":"accepted","anchorScope":"snapshot","includedStories":[],"includeFormatting":true,"stories":[],"diagnostics":[]})",
       "missing field `truncated`", ""},
      {R"(["x"])", "invalid type: string \"x\", expected u8", R"(["x")"},
      {R"([1,"accepted","snapshot",[],true,[],[]])",
       "invalid length 7, expected struct DocxStructuredContent with 8 elements", ""},
      {R"([1,"accepted","snapshot",[],true,[],[],false,0])", "trailing characters", "false,0"},
      {"{\"schemaVersion\":1" + rest + " x", "trailing characters", " x"},
      {"\"root\"", "invalid type: string \"root\", expected struct DocxStructuredContent", ""},
      {"  ", "EOF while parsing a value", ""},
      {R"({"schemaVersion":1,"revisionView":NaN})", "expected value", R"("revisionView":N)"},
      {R"({"schemaVersion":1,"revisionView":Infinity})", "expected value", R"("revisionView":I)"},
      {R"({"schemaVersion":1,"revisionView":"\ud800"})", "unexpected end of hex escape", R"(\ud800")"},
      {R"({"schemaVersion":1,"revisionView":"\ud800\u0041"})", "lone leading surrogate in hex escape",
       R"(\u0041)"},
      {"{\"schemaVersion\":1,\"revisionView\":\"\xff\"}", "invalid unicode code point", "\"\xff\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = read_structured_content(c.text);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), c.message + " at line 1 column " + std::to_string(column_after(c.text, c.after)));
  }
}

// Positional forms, enumeration maps, order-free keys, ignored keys and index tags in buffered
// content all read to the same records as the plain written form.
TEST(StructuredRefusals, AcceptedSpellingsReadLikeTheWrittenForm) {
  const std::string written = R"({"schemaVersion":1,"revisionView":"markup","anchorScope":"session","includedStories":["body","body"],"includeFormatting":false,"stories":[{"story":"body","kind":"body","part":null,"noteId":null,"comment":null,"uses":[],"blocks":[{"id":"b","anchor":{"kind":"paragraph","story":"body","paraId":"P"},"kind":"table","table":{"gridColumns":1,"rows":[{"header":true,"gridBefore":0,"gridAfter":4294967295,"cells":[{"anchor":{"kind":"table","story":"s","tableIndex":1},"story":null,"column":0,"gridSpan":1,"rowSpan":2,"verticalMerge":"restart","mergeOrigin":null,"blocks":[{"id":"c","anchor":{"kind":"unlocated","story":"s","reason":"story-too-large"},"kind":"paragraph","paragraph":{"styleId":null,"inlines":[{"id":"i","anchor":{"kind":"sourcePart","part":"p","partSha256":"h","path":[]},"marks":[],"link":null,"revisions":[{"kind":"deletion","id":null,"author":null,"date":null}],"kind":"tab"}]}}]}]}]}}]}],"diagnostics":[{"code":"markdown-lossy","severity":"info","anchor":null,"message":""}],"truncated":true})";
  const std::string spelled = R"([1,{"markup":null},{"session":{}},["body",{"body":null}],false,[["body","body",null,null,null,[],[{"kind":3,"extra":[1,{"a":2}],"anchor":["paragraph","body","P"],"id":"b","table":[1,[[true,0,4294967295,[[[2,"s",1],null,0,1,2,{"restart":null},null,[{"id":"c","anchor":[5,"s","story-too-large"],"kind":0,"paragraph":[null,[{"kind":"tab","text":"ignored","revisions":[[{"deletion":{}},null,null,null]],"anchor":[4,"p","h",[]],"id":"i","marks":[],"link":null}]]}]]]]]]}]]],[{"message":"","anchor":null,"code":"markdown-lossy","severity":"info","x":1}],true])";
  auto a = read_structured_content(written);
  auto b = read_structured_content(spelled);
  ASSERT_TRUE(a.ok()) << a.error();
  ASSERT_TRUE(b.ok()) << b.error();
  EXPECT_TRUE(*a == *b);
  std::string out;
  write_structured_content(*b, out);
  EXPECT_EQ(out, written);
}

}  // namespace
}  // namespace qmd::structured::refusal_test
