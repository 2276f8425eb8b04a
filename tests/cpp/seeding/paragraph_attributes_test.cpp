// The pilcrow's attributes: what a paragraph has besides its content, resolved through its
// style where the document has styles.
#include <gtest/gtest.h>

#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "seeding/paragraph_attributes.hpp"
#include "seeding/paragraph_seeding.hpp"
#include "json_values.hpp"

namespace qmd::seeding::paragraph_attributes_test {
namespace {

using json::Value;
using testing::parsed;

// Checks which attributes a seeded paragraph's pilcrow gets and which source wins for each: the
// paragraph's own formatting, its list rendering, its style or the document defaults. styled()
// supplies a small style sheet whose entries differ just enough to tell these sources apart.
// attribute() seeds one paragraph and reads back one attribute as text, and the table test calls
// it for each case, with that style sheet or with a default context. The last test skips seeding
// and hands a map straight to the filter that renames and drops entries.
StyleContext styled() {
  StyleContext c;
  c.has_styles = true;
  // This style adds italic to the default text formatting even when the paragraph names no style.
  // A Heading paragraph therefore ends up with bold from Heading, italic from here and size 22
  // from the document defaults.
  c.default_character_style = "DefChar";
  // These are the lowest layer: an empty paragraph gets spaceAfter 100 from here, while a size of
  // 10 or 12 in the paragraph's own run properties replaces 22.
  c.document_defaults = parsed(R"({"pPr":{"spaceAfter":100},"rPr":{"size":22}})");
  // Heading carries a list and indents together, so the cases can show that switching its list off
  // also removes its indents.
  c.styles.emplace("Heading", parsed(R"({"pPr":{"numPr":{"numId":5},"indentFirstLine":720,"hangingIndent":true,
      "contextualSpacing":true,"alignment":"center"},"rPr":{"bold":true}})"));
  c.styles.emplace("List3", parsed(R"({"pPr":{"numPr":{"numId":3}}})"));
  // Here the style itself has numId 0. That yields no numPr attribute, yet its first-line indent
  // of 5 still reaches a paragraph that also sets numId 0, unlike Heading's 720.
  c.styles.emplace("NoList", parsed(R"({"pPr":{"numPr":{"numId":0},"indentFirstLine":5}})"));
  c.styles.emplace("DefChar", parsed(R"({"rPr":{"italic":true}})"));
  // Reached through the styleId inside a paragraph's run properties, not through the paragraph
  // style, so its caps join Heading's bold in one result.
  c.styles.emplace("Emph", parsed(R"({"rPr":{"caps":true}})"));
  return c;
}

// The pilcrow attribute `key` of the paragraph, or "absent".
std::string attribute(const char* paragraph, const StyleContext& context, std::string_view key) {
  const SeededParagraph p = seed_paragraph(parsed(paragraph), context, {});
  const Value* v = p.pilcrow_attributes.find(key);
  // A string value keeps its JSON quotes, so an attribute holding the word absent could not be
  // mistaken for a missing one.
  return v != nullptr ? json::value_to_text(*v) : "absent";
}

TEST(PilcrowAttributes, EachAttributeFromItsSource) {
  const StyleContext none;
  const StyleContext styles = styled();
  struct Case {
    const char* paragraph;
    bool with_styles;
    // One paragraph often appears under several keys, because a choice of source must hold for
    // related attributes together. With a first line of 0 and no hanging, the list's 360 and its
    // hanging flag are both taken; with 0 and hanging set, both stay the paragraph's own.
    const char* key;
    // Compared as exact JSON text, so number form and key order count: a marker font size of 11 is
    // expected as 11.0, and "b" comes before "spacingExplicit" although the input has them the
    // other way round.
    const char* value;
  };
  // Near misses stand beside the plain cases. A marker font size of 0 or "11" is dropped while 11
  // is kept, and a first line of "0" as a string does not give way to the list's 360 as the number
  // 0 does. For pPrDel, the id comes out as revisionId, while the null author and the unlisted key
  // disappear. A page break sets pageBreakBeforeRun only when text follows it in the paragraph.
  const Case cases[] = {
      {"{}", false, "hangingIndent", "false"},
      {"{}", true, "hangingIndent", "false"},
      {"{}", true, "spaceAfter", "100"},
      {"{}", true, "pStyle", "absent"},
      {R"({"formatting":{"styleId":"Heading","spaceAfter":null}})", true, "pStyle", R"("Heading")"},
      {R"({"formatting":{"styleId":"Heading"}})", true, "alignment", R"("center")"},
      {R"({"formatting":{"styleId":"Heading"}})", false, "alignment", "absent"},
      // The first line and the hanging flag come from one source.
      {R"({"formatting":{"indentFirstLine":0,"hangingIndent":false},"listRendering":{"indentFirstLine":360,
          "hangingIndent":true}})", false, "indentFirstLine", "360"},
      {R"({"formatting":{"indentFirstLine":0,"hangingIndent":false},"listRendering":{"indentFirstLine":360,
          "hangingIndent":true}})", false, "hangingIndent", "true"},
      {R"({"formatting":{"indentFirstLine":0,"hangingIndent":true}})", false, "indentFirstLine", "0"},
      {R"({"formatting":{"indentFirstLine":0,"hangingIndent":true}})", false, "hangingIndent", "true"},
      {R"({"formatting":{"indentFirstLine":"0"},"listRendering":{"indentFirstLine":360}})", false, "indentFirstLine",
       R"("0")"},
      {R"({"formatting":{"indentFirstLine":-240}})", false, "hangingIndent", "false"},
      {R"({"formatting":{"styleId":"Heading"}})", true, "indentFirstLine", "720"},
      {R"({"formatting":{"styleId":"Heading"}})", true, "hangingIndent", "true"},
      {R"({"formatting":{"styleId":"Heading"}})", true, "numPr", R"({"numId":5})"},
      // numId 0 switches the style's list off: no fallback to the style's indents.
      {R"({"formatting":{"styleId":"Heading","numPr":{"numId":0}}})", true, "numPr", R"({"numId":0})"},
      {R"({"formatting":{"styleId":"Heading","numPr":{"numId":0}}})", true, "indentFirstLine", "absent"},
      {R"({"formatting":{"styleId":"Heading","numPr":{"numId":0}}})", true, "hangingIndent", "false"},
      {R"({"formatting":{"styleId":"NoList","numPr":{"numId":0}}})", true, "indentFirstLine", "5"},
      {R"({"formatting":{"styleId":"List3"}})", true, "numPr", R"({"numId":3})"},
      {R"({"formatting":{"styleId":"NoList"}})", true, "numPr", "absent"},
      {R"({"formatting":{"indentLeft":1},"listRendering":{"indentLeft":2}})", false, "indentLeft", "1"},
      {R"({"listRendering":{"indentLeft":2}})", false, "indentLeft", "2"},
      {R"({"listRendering":{"markerFontSize":0}})", false, "listMarkerFontSize", "absent"},
      {R"({"listRendering":{"markerFontSize":"11"}})", false, "listMarkerFontSize", "absent"},
      {R"({"listRendering":{"markerFontSize":11}})", false, "listMarkerFontSize", "11.0"},
      {R"({"listRendering":{"markerHidden":false}})", false, "listMarkerHidden", "absent"},
      {R"({"listRendering":{"markerHidden":true}})", false, "listMarkerHidden", "true"},
      {R"({"listRendering":{"levelNumFmts":[]}})", false, "listLevelNumFmts", "[]"},
      {R"({"listRendering":{"markerFontFamily":"","markerSuffix":"tab"}})", false, "listMarkerFontFamily", "absent"},
      {R"({"listRendering":{"markerSuffix":"tab","numFmt":"bullet"}})", false, "listMarkerSuffix", R"("tab")"},
      {R"({"listRendering":{"numFmt":"bullet","isBullet":true}})", false, "listNumFmt", R"("bullet")"},
      {R"({"formatting":{"contextualSpacing":true}})", false, "contextualSpacing", "absent"},
      {R"({"formatting":{"contextualSpacing":true}})", true, "contextualSpacing", "true"},
      {R"({"formatting":{"spacingExplicit":false,"a":null}})", false, "spacingExplicit", "absent"},
      {R"({"formatting":{"spacingExplicit":false,"a":null,"b":{"c":null}}})", false, "_originalFormatting",
       R"({"b":{},"spacingExplicit":false})"},
      {R"({"sectionProperties":{"sectionStart":"nextPage","x":null}})", false, "sectPr", R"({"sectionStart":"nextPage"})"},
      {R"({"sectionProperties":{"sectionStart":"nextPage"}})", false, "sectionBreakType", R"("nextPage")"},
      {R"({"sectionProperties":{"sectionStart":"other"}})", false, "sectionBreakType", "absent"},
      {R"({"sectionProperties":{"sectionStart":"other"}})", false, "sectPr", R"({"sectionStart":"other"})"},
      {R"({"content":[{"type":"run","content":[{"type":"break","breakType":"page"},{"type":"text","text":"a"}]}]})",
       false, "pageBreakBeforeRun", "true"},
      {R"({"content":[{"type":"run","content":[{"type":"break","breakType":"page"}]}]})", false,
       "pageBreakBeforeRun", "absent"},
      {R"({"content":[{"type":"run","content":[{"type":"text","text":"a"},{"type":"break","breakType":"page"}]}]})",
       false, "pageBreakBeforeRun", "absent"},
      {R"({"pPrIns":{}})", false, "pPrIns", "{}"},
      {R"({"pPrDel":{"id":3,"author":null,"date":"d","other":1}})", false, "pPrDel", R"({"date":"d","revisionId":3})"},
      {R"({"propertyChanges":[]})", false, "pPrChange", "absent"},
      {R"({"propertyChanges":[{"id":1}]})", false, "pPrChange", R"([{"id":1}])"},
      {R"({"content":[]})", false, "_originalRunBoundaries", "absent"},
      // Default run formatting: the paragraph's own without styles; through the style chain with them.
      {R"({"formatting":{"runProperties":{"bold":true}}})", false, "defaultTextFormatting", R"({"bold":true})"},
      {"{}", false, "defaultTextFormatting", "absent"},
      {R"({"formatting":{"styleId":"Heading"}})", true, "defaultTextFormatting",
       R"({"bold":true,"italic":true,"size":22})"},
      {R"({"formatting":{"styleId":"Heading","runProperties":{"styleId":"Emph","size":10}}})", true,
       "defaultTextFormatting", R"({"bold":true,"caps":true,"italic":true,"size":10,"styleId":"Emph"})"},
      {R"({"formatting":{"runProperties":{"size":12}}})", true, "defaultTextFormatting",
       R"({"italic":true,"size":12})"},
  };
  for (const Case& c : cases) {
    // EXPECT lets the remaining cases run after a mismatch, and the message names the paragraph
    // and key because the table has no case names.
    EXPECT_EQ(attribute(c.paragraph, c.with_styles ? styles : none, c.key), c.value)
        << c.paragraph << " " << c.key << (c.with_styles ? " with styles" : "");
  }
}

TEST(PilcrowAttributes, FilterDropsRenamesAndStrips) {
  json::Object map;
  // This key, the next two and renderedPageBreakBefore have real values and are still left out of
  // the result, so they are dropped by name. "gone" is dropped because its value is null.
  map.put("numPrFromStyle", true);
  map.put("paraId", "1");
  map.put("textId", "2");
  map.put("renderedPageBreakBefore", true);
  map.put("gone", Value());
  map.put("styleId", "S");
  // Nulls are stripped from objects at every depth but kept as array elements, where removal would
  // shift the positions: [null,{"c":null}] becomes [null,{}].
  map.put("_sectionProperties", parsed(R"({"a":null,"b":[null,{"c":null}]})"));
  EXPECT_EQ(json::value_to_text(Value(pilcrow_attribute_entries(std::move(map)))),
            R"({"pStyle":"S","sectPr":{"b":[null,{}]}})");
}

}  // namespace
}  // namespace qmd::seeding::paragraph_attributes_test
