// A paragraph's effective formatting: the paragraph merge, style resolution with the document
// defaults and a table cell's overlay, and the emphasis comparison of two styles.
#include <gtest/gtest.h>

#include <optional>

#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "seeding/paragraph_formatting.hpp"
#include "json_values.hpp"

namespace qmd::seeding::paragraph_formatting_test {
namespace {

using json::Value;
using testing::maybe;
using testing::parsed;
using testing::ptr;
using testing::text_of;

// A non-null indentFirstLine in the overlay replaces the base's indent and its hanging flag as one
// unit. In the first row 720 arrives without a flag, so the base's hangingIndent true is removed;
// left in place, it would turn the new first-line indent into a hanging one.
TEST(ParagraphFormatting, MergeMovesTheIndentPairTogether) {
  struct Case {
    const char* base;
    const char* overlay;
    const char* merged;
  };
  // The result is written with its members in alphabetical order, whatever order the inputs use:
  // the second row's overlay names indentFirstLine first, yet the expected text starts with
  // hangingIndent. A null pointer stands for an input that is not there, and two of those give
  // absent, not an empty object.
  const Case cases[] = {
      {"{\"indentFirstLine\":360,\"hangingIndent\":true}", "{\"indentFirstLine\":720}", "{\"indentFirstLine\":720}"},
      {"{\"indentFirstLine\":360}", "{\"indentFirstLine\":720,\"hangingIndent\":true}",
       "{\"hangingIndent\":true,\"indentFirstLine\":720}"},
      // A hanging flag without its indent is not applied; a null indent changes nothing.
      {"{\"indentFirstLine\":360,\"hangingIndent\":false}", "{\"hangingIndent\":true}",
       "{\"hangingIndent\":false,\"indentFirstLine\":360}"},
      {"{\"indentFirstLine\":360,\"hangingIndent\":false}", "{\"indentFirstLine\":null,\"hangingIndent\":true}",
       "{\"hangingIndent\":false,\"indentFirstLine\":360}"},
      // Numbering, frame and borders merge member by member.
      {"{\"numPr\":{\"numId\":3,\"ilvl\":1}}", "{\"numPr\":{\"ilvl\":2}}", "{\"numPr\":{\"ilvl\":2,\"numId\":3}}"},
      {"{\"numPr\":{\"numId\":3,\"ilvl\":1}}", "{\"numPr\":null}", "{\"numPr\":{\"ilvl\":1,\"numId\":3}}"},
      {"{\"numPr\":5}", "{\"numPr\":null}", "{\"numPr\":null}"},
      {"{\"borders\":{\"top\":1}}", "{\"borders\":{\"left\":2},\"frame\":{\"w\":1}}",
       "{\"borders\":{\"left\":2,\"top\":1},\"frame\":{\"w\":1}}"},
      // The paragraph mark's run properties merge as run formatting.
      {"{\"runProperties\":{\"bold\":true}}", "{\"runProperties\":{\"italic\":true}}",
       "{\"runProperties\":{\"bold\":true,\"italic\":true}}"},
      {"{\"runProperties\":{\"color\":{\"rgb\":\"FF0000\"}}}", "{\"runProperties\":{\"color\":{\"auto\":true}}}",
       "{\"runProperties\":{\"color\":{\"rgb\":\"FF0000\"}}}"},
      {"{}", "{\"runProperties\":7}", "{}"},
      {"{\"runProperties\":{\"bold\":true}}", "{\"runProperties\":7}", "{\"runProperties\":{\"bold\":true}}"},
      // A base that is not an object is dropped; an overlay that is not one changes nothing.
      {"\"x\"", "{\"spacing\":1,\"hangingIndent\":true}", "{\"spacing\":1}"},
      {"\"x\"", "[1]", "\"x\""},
      {nullptr, nullptr, "absent"},
      {"{\"alignment\":\"left\",\"keepNext\":true}", "{\"alignment\":\"center\"}",
       "{\"alignment\":\"center\",\"keepNext\":true}"},
  };
  for (const auto& c : cases) {
    const auto base = maybe(c.base);
    const auto overlay = maybe(c.overlay);
    // Google Test prints a null char pointer as (null), so the row without inputs can be streamed
    // into the label too.
    EXPECT_EQ(text_of(merge_paragraph_formatting(ptr(base), ptr(overlay))), c.merged) << c.base << " + " << c.overlay;
  }
}

// Builds a context with the same three styles each time; a null text leaves that layer out. No
// style named Missing is put in, so the rows below use that name for a lookup that fails.
StyleContext context_with(const char* defaults, const char* overlay, std::optional<std::string> default_style) {
  StyleContext c;
  c.has_styles = true;
  c.document_defaults = maybe(defaults);
  c.paragraph_overlay = maybe(overlay);
  c.default_paragraph_style = std::move(default_style);
  // The defaults used below set spaceAfter and fontSize too, so a number tells which layer won:
  // 200 and 22 come from Normal, 100 and 20 from the defaults.
  c.styles.emplace("Normal", parsed("{\"type\":\"paragraph\",\"pPr\":{\"spaceAfter\":200},\"rPr\":{\"fontSize\":22}}"));
  c.styles.emplace("Heading1", parsed("{\"type\":\"paragraph\",\"pPr\":{\"spaceBefore\":240,\"keepNext\":true},"
                                      "\"rPr\":{\"bold\":true,\"color\":{\"rgb\":\"2F5496\"}}}"));
  // This name is found, but its record is a string with no pPr or rPr to read, which is a
  // different case from a name the table lacks.
  c.styles.emplace("Bare", parsed("\"not a record\""));
  return c;
}

// A later layer replaces just the members it sets. For Normal in a cell spaceAfter goes 100, 50,
// 200; Heading1 does not set it, so there it stops at 50. A style that is found is not laid over
// the default paragraph style: Heading1 keeps fontSize 20 from the defaults, not Normal's 22.
TEST(ParagraphFormatting, StyleFormattingLayersDefaultsOverlayAndStyle) {
  const char* defaults = "{\"pPr\":{\"spaceAfter\":100,\"spaceBefore\":0},\"rPr\":{\"fontSize\":20,\"italic\":true}}";
  const char* cell = "{\"alignment\":\"center\",\"spaceAfter\":50}";
  struct Case {
    StyleContext context;
    std::optional<std::string_view> style;
    const char* paragraph;
    const char* run;
  };
  // In the last row the document defaults hold run properties alone. That is enough to keep the
  // built-in spacing away, so the paragraph part is absent although no style was asked for.
  const Case cases[] = {
      // Nothing at all: the built-in paragraph defaults, unless a style was asked for.
      {context_with(nullptr, nullptr, std::nullopt), std::nullopt,
       "{\"lineSpacing\":259,\"lineSpacingRule\":\"auto\",\"spaceAfter\":160}", "absent"},
      {context_with(nullptr, nullptr, std::nullopt), "Missing", "absent", "absent"},
      {context_with(nullptr, cell, std::nullopt), std::nullopt,
       "{\"alignment\":\"center\",\"lineSpacing\":259,\"lineSpacingRule\":\"auto\",\"spaceAfter\":50}", "absent"},
      {context_with(nullptr, cell, std::nullopt), "Missing", "{\"alignment\":\"center\",\"spaceAfter\":50}", "absent"},
      // A missing style falls back to the default paragraph style over the defaults.
      {context_with(defaults, nullptr, "Normal"), "Missing", "{\"spaceAfter\":200,\"spaceBefore\":0}",
       "{\"fontSize\":22,\"italic\":true}"},
      {context_with(defaults, nullptr, "Normal"), std::nullopt, "{\"spaceAfter\":200,\"spaceBefore\":0}",
       "{\"fontSize\":22,\"italic\":true}"},
      {context_with(defaults, nullptr, std::nullopt), "Missing", "{\"spaceAfter\":100,\"spaceBefore\":0}",
       "{\"fontSize\":20,\"italic\":true}"},
      // The cell's overlay lies over the defaults and under the style.
      {context_with(defaults, cell, "Normal"), "Heading1",
       "{\"alignment\":\"center\",\"keepNext\":true,\"spaceAfter\":50,\"spaceBefore\":240}",
       "{\"bold\":true,\"color\":{\"rgb\":\"2F5496\"},\"fontSize\":20,\"italic\":true}"},
      {context_with(defaults, cell, "Normal"), "Normal", "{\"alignment\":\"center\",\"spaceAfter\":200,\"spaceBefore\":0}",
       "{\"fontSize\":22,\"italic\":true}"},
      {context_with(defaults, nullptr, "Normal"), "Heading1", "{\"keepNext\":true,\"spaceAfter\":100,\"spaceBefore\":240}",
       "{\"bold\":true,\"color\":{\"rgb\":\"2F5496\"},\"fontSize\":20,\"italic\":true}"},
      // A style record that is not an object adds nothing, and the built-in defaults stay away.
      {context_with(nullptr, nullptr, std::nullopt), "Bare", "absent", "absent"},
      {context_with("{\"rPr\":{\"bold\":true}}", nullptr, std::nullopt), std::nullopt, "absent", "{\"bold\":true}"},
  };
  for (const auto& c : cases) {
    const StyleFormatting f = style_formatting(c.context, c.style);
    const std::string label = c.style ? std::string(*c.style) : "no style";
    EXPECT_EQ(text_of(f.paragraph), c.paragraph) << label;
    EXPECT_EQ(text_of(f.run), c.run) << label;
  }
}

// Color and font size are not among the six values: A and B differ in both and still count as
// equal, while bold separates A from C.
TEST(ParagraphFormatting, StylesCompareByTheirSixEmphasisValues) {
  StyleContext c;
  c.has_styles = true;
  c.styles.emplace("A", parsed("{\"rPr\":{\"bold\":true,\"color\":{\"rgb\":\"FF0000\"},\"fontSize\":20}}"));
  c.styles.emplace("B", parsed("{\"rPr\":{\"bold\":true,\"color\":{\"rgb\":\"00FF00\"},\"fontSize\":30}}"));
  c.styles.emplace("C", parsed("{\"rPr\":{}}"));
  c.styles.emplace("Int", parsed("{\"rPr\":{\"bold\":1,\"underline\":{\"style\":\"single\"}}}"));
  c.styles.emplace("Float", parsed("{\"rPr\":{\"bold\":1.0,\"underline\":{\"style\":\"single\"}}}"));
  c.styles.emplace("Int2", parsed("{\"rPr\":{\"underline\":{\"style\":\"single\"},\"bold\":1}}"));
  EXPECT_TRUE(style_emphasis_equal(c, "A", "B"));
  EXPECT_FALSE(style_emphasis_equal(c, "A", "C"));
  // An unknown name and no name both yield six nulls, so they compare equal.
  EXPECT_TRUE(style_emphasis_equal(c, "Missing", std::nullopt));
  EXPECT_TRUE(style_emphasis_equal(c, "C", "Missing"));
  // The kind of number counts, so 1 and 1.0 differ; the order of members inside rPr does not, as
  // Int2 shows.
  EXPECT_FALSE(style_emphasis_equal(c, "Int", "Float"));
  EXPECT_TRUE(style_emphasis_equal(c, "Int", "Int2"));

  const auto emphasis = style_emphasis(c, "Int");
  // A value the style does not set holds its place as null, which keeps the positions fixed: bold
  // comes first and underline third.
  EXPECT_EQ(json::value_to_text(Value(json::Array(emphasis.begin(), emphasis.end()))),
            "[1,null,{\"style\":\"single\"},null,null,null]");
}

TEST(SharedStyleTable, CopiesShareTheTableUntilOneIsChanged) {
  StyleContext first;
  first.styles.emplace("A", parsed(R"({"type":"paragraph"})"));
  const StyleContext second = first;
  // Equal addresses prove that the entries were not duplicated; comparing contents would pass for
  // a deep copy as well.
  EXPECT_EQ(&second.styles.table(), &first.styles.table());

  // The write leaves the two contexts with separate tables: first sees A and B, second still sees
  // A alone. An address taken from table() before a write can't be relied on to serve both
  // contexts afterwards.
  first.styles.insert_or_assign("B", parsed(R"({"type":"character"})"));
  EXPECT_NE(&second.styles.table(), &first.styles.table());
  EXPECT_EQ(first.styles.size(), 2u);
  EXPECT_EQ(second.styles.size(), 1u);
  EXPECT_FALSE(second.styles.contains("B"));
  EXPECT_TRUE(StyleContext{}.styles.empty());
}

}  // namespace
}  // namespace qmd::seeding::paragraph_formatting_test
