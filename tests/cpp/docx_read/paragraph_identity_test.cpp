/*
 * Checks how paragraph identities are read, chosen and written directly in the text of
 * WordprocessingML parts. The tests climb in layers: the hex form and the choice of free ids, then
 * the tag scanner, then namespace scopes fed from the scanned tags, then text insertions, and last
 * the repair and scan functions that give results for whole texts. Scanned attributes are read
 * back with the text they came from, so text and tags always travel together. Repair results are
 * compared as complete strings, so a change to quotes, white space or attribute order that the
 * tests do not expect makes them fail.
 */
#include "docx_read/paragraph_identity.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qmd::docx::paragraph_identity_test {

using namespace qmd::xml;
namespace {

// These strings are initialised in the order they are written, and kRootDeclarations (like
// kDeclaredRoot further down) is built from kW14 and kMc, so the two must stay above it.
const std::string kW14(kW14Namespace);
const std::string kMc(kMarkupCompatibilityNamespace);
// The root declarations a repair adds when nothing of w14 or mc is declared.
const std::string kRootDeclarations =
    " xmlns:w14=\"" + kW14 + "\" xmlns:mc=\"" + kMc + "\" mc:Ignorable=\"w14\"";

// Reading takes either letter case but exactly eight digits, with 7FFFFFFF as the largest value;
// writing pads to eight digits and uses upper case.
TEST(ParaId, TextFormIsEightHexDigitsBelowTheSignBit) {
  struct Case {
    const char* text;
    std::optional<uint32_t> value;
  };
  // "+0000000" and "0000 000" have the right length of eight, so a length check alone would not
  // reject them; a lenient number parser could take the sign for part of the number.
  const Case cases[] = {
      {"00000000", 0},           {"0000000A", 0xA},        {"7FFFFFFF", 0x7FFFFFFF},
      {"7fffffff", 0x7FFFFFFF},  {"1234abCD", 0x1234ABCD}, {"80000000", std::nullopt},
      {"FFFFFFFF", std::nullopt}, {"0000000", std::nullopt}, {"000000000", std::nullopt},
      {"+0000000", std::nullopt}, {"0000000G", std::nullopt}, {"0000 000", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_para_id(c.text), c.value) << c.text;
  // The explicit length keeps the NUL as an eighth character. Passed as a plain C string, the text
  // would end after seven digits and merely repeat the length case above.
  EXPECT_EQ(parse_para_id(std::string("0000000\0", 8)), std::nullopt);
  EXPECT_EQ(format_para_id(0xA), "0000000A");
  EXPECT_EQ(format_para_id(0x7FFFFFFE), "7FFFFFFE");
}

// Candidates depend on the seed alone, so a given seed and set of used ids lead to the same id on
// every run, which is why literal values can be expected here.
TEST(ParaId, FreshIdentitiesFollowTheSeededCandidates) {
  UsedParaIds used;
  EXPECT_EQ(next_free_para_id("abc", used), 0x5103BC21u);
  used.insert(0x5103BC21);
  // With the first candidate taken, the search moves on to the second candidate of the same seed,
  // not to the number after the first.
  EXPECT_EQ(next_free_para_id("abc", used), 0x272428CEu);
  // Another seed gives other candidates; an empty seed is a seed too.
  EXPECT_NE(next_free_para_id("body#0", {}), next_free_para_id("body#1", {}));
  EXPECT_TRUE(next_free_para_id("", {}).has_value());
}

TEST(ParaId, AfterSixtyFourTakenCandidatesTheSmallestFreeValueWins) {
  // The gap at 4 is deliberate: it tells "smallest free value", which gives 4, from "one above the
  // largest low value", which would give 6.
  UsedParaIds used = {0, 1, 2, 3, 5};
  std::vector<uint32_t> drawn;
  // Each id drawn goes into the used set, so the next call has to pass over it and reach a further
  // candidate. After 64 rounds the seed has none left to offer.
  for (int i = 0; i < 64; ++i) {
    std::optional<uint32_t> id = next_free_para_id("comment:7", used);
    ASSERT_TRUE(id.has_value());
    // Drawn ids lie between 1 and 0x7FFFFFFE. Both 0 and 0x7FFFFFFF parse as valid text, but they
    // are not handed out.
    EXPECT_GE(*id, 1u);
    EXPECT_LE(*id, 0x7FFFFFFEu);
    used.insert(*id);
    drawn.push_back(*id);
  }
  // Every candidate is now taken (none of them fell below 6).
  for (uint32_t id : drawn) ASSERT_GT(id, 5u);
  // 0 to 3 are taken, so the fallback gives 4. Once 4 is used as well, 5 is already in the set and
  // the answer becomes 6.
  EXPECT_EQ(next_free_para_id("comment:7", used), 4u);
  used.insert(4);
  EXPECT_EQ(next_free_para_id("comment:7", used), 6u);
}

// --- scan_xml_tags ---------------------------------------------------------------------------

std::vector<std::string> tag_names(std::string_view text) {
  std::vector<std::string> names;
  auto tags = scan_xml_tags(text);
  // A failed scan becomes a list with one odd name, which no case expects, so it cannot be
  // mistaken for a text without tags, whose list is empty.
  if (!tags) return {"<failed>"};
  // Closing tags are marked with a leading "/", but self-closing ones look like start tags:
  // "<w:p/>" gives "w:p".
  for (const LexicalTag& t : *tags) names.push_back((t.closing ? "/" : "") + std::string(t.name));
  return names;
}

TEST(ScanXmlTags, ReadsNamesAttributesAndSpans) {
  // The XML declaration is not a tag, which leaves four: a, /a, b and c. White space stands around
  // the second "=", before ">" in the end tag, and before "/>" in the last tag.
  const std::string text = "<?xml version=\"1.0\"?>\n<a x=\"1\"\ty = '2'>t</a ><b/><c\n/>";
  auto tags = scan_xml_tags(text);
  ASSERT_TRUE(tags.has_value());
  ASSERT_EQ(tags->size(), 4u);
  const LexicalTag& a = (*tags)[0];
  EXPECT_EQ(a.name, "a");
  // A span is half open: start is the offset of "<" and end lies one past ">". The insertion
  // offsets in the repair rest on the same positions in the text.
  EXPECT_EQ(a.start, text.find("<a"));
  EXPECT_EQ(a.end, text.find(">t") + 1);
  EXPECT_FALSE(a.closing || a.self_closing);
  ASSERT_EQ(a.attributes.size(), 2u);
  EXPECT_EQ(a.attributes[0].name, "x");
  EXPECT_EQ(a.attributes[0].value_in(text), "1");
  EXPECT_EQ(a.attributes[1].name, "y");
  // The value excludes its quotes, and neither single quotes nor the spaces around "=" change it.
  EXPECT_EQ(a.attributes[1].value_in(text), "2");
  EXPECT_TRUE((*tags)[1].closing);
  EXPECT_EQ((*tags)[1].name, "a");
  EXPECT_TRUE((*tags)[1].attributes.empty());
  EXPECT_TRUE((*tags)[2].self_closing);
  EXPECT_EQ((*tags)[2].name, "b");
  EXPECT_TRUE((*tags)[3].self_closing);
  // The line break before "/>" belongs to neither the name nor an attribute, and the last tag ends
  // exactly where the text does.
  EXPECT_EQ((*tags)[3].end, text.size());
}

TEST(ScanXmlTags, SkipsWhatIsNotATag) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  // Markup inside comments, CDATA sections, processing instructions and quoted values yields no
  // tags, so the first case lists one w:p although the name occurs four times. A quote of the
  // other kind inside a value does not close it. "<>" still counts as a tag, with an empty name.
  const Case cases[] = {
      {"<r><!-- <w:p> --><![CDATA[<w:p>]]><?pi <w:p>?><w:p/></r>", {"r", "w:p", "/r"}},
      {"<!--><w:p/>", {"w:p"}},  // the terminator search starts at the "<"
      {"<?><w:p/>", {"w:p"}},
      {"<!DOCTYPE r [<!ENTITY e 'a>b'>]><r/>", {"r"}},
      {"<r a=\"<w:p>\" b='\"'><w:p/></r>", {"r", "w:p", "/r"}},
      {"text only", {}},
      {"", {}},
      {"<>", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(tag_names(c.text), c.names) << c.text;
}

TEST(ScanXmlTags, FormFeedSeparatesLikeOtherWhiteSpace) {
  // FF ends a name and separates attributes, as TAB, LF, CR and SPACE do.
  const std::string text = "<w:p\fw14:paraId=\"0000000A\"\fx=\"1\"\f/><r\f>";
  auto tags = scan_xml_tags(text);
  ASSERT_TRUE(tags.has_value());
  ASSERT_EQ(tags->size(), 2u);
  EXPECT_EQ((*tags)[0].name, "w:p");
  EXPECT_TRUE((*tags)[0].self_closing);
  ASSERT_EQ((*tags)[0].attributes.size(), 2u);
  EXPECT_EQ((*tags)[0].attributes[0].name, "w14:paraId");
  EXPECT_EQ((*tags)[0].attributes[0].value_in(text), "0000000A");
  EXPECT_EQ((*tags)[0].attributes[1].name, "x");
  EXPECT_EQ((*tags)[1].name, "r");
  EXPECT_TRUE((*tags)[1].attributes.empty());

  // An mc:Ignorable list split at FF already names w14, so only the declaration is added.
  const std::string root = "<r xmlns:mc=\"" + kMc + "\" mc:Ignorable=\"w15\fw14\"><w:p/></r>";
  // If FF did not separate here, the list would hold the single name "w15\fw14", and the repair
  // would append a second w14 to it.
  EXPECT_EQ(repair_xml_para_ids(root, {{0, "0000000A"}}, true),
            "<r xmlns:mc=\"" + kMc + "\" mc:Ignorable=\"w15\fw14\" xmlns:w14=\"" + kW14 +
                "\"><w:p w14:paraId=\"0000000A\"/></r>");
}

TEST(ScanXmlTags, OddAttributeLists) {
  // An attribute without a quoted value takes the next one in the tag.
  const std::string text = "<a b c=\"1\"/><d e=\"1\"/f=\"2\"><g/ >";
  auto tags = scan_xml_tags(text);
  ASSERT_TRUE(tags.has_value());
  // b has no value of its own, so the search for a quote runs past "c=" and gives b the "1". c is
  // swallowed on the way and does not appear as an attribute.
  ASSERT_EQ((*tags)[0].attributes.size(), 1u);
  EXPECT_EQ((*tags)[0].attributes[0].name, "b");
  EXPECT_EQ((*tags)[0].attributes[0].value_in(text), "1");
  EXPECT_EQ((*tags)[1].attributes.size(), 1u);  // the list ends at "/"
  // White space between the slash and ">" does not stop a tag from being self-closing. The repair
  // meets the same form in "<r/ >", where it has to write before the slash.
  EXPECT_TRUE((*tags)[2].self_closing);
  EXPECT_EQ((*tags)[2].name, "g");
}

// One open construct fails the whole scan, and tags found before it are not returned: "<r/><!-- --
// >" fails although its first tag is complete. "<a b>" fails because b looks for a quoted value
// and there is none to take.
TEST(ScanXmlTags, FailsOnUnterminatedConstructs) {
  const char* cases[] = {
      "<!-- x",  "<r><![CDATA[ x", "<? x", "<a",      "text <",     "<a b>",  "<a b=>",
      "<a b/>",  "<a b />",        "<a b=\"x>", "<a b='x\">", "<a \"",  "<r/><!-- -- >",
  };
  for (const char* text : cases) EXPECT_FALSE(scan_xml_tags(text).has_value()) << text;
}

// --- Namespace scopes ------------------------------------------------------------------------

// Pushes the scopes of every start tag of `text`, never popping.
NamespaceScopes open_all(const std::string& text) {
  NamespaceScopes scopes;
  auto tags = scan_xml_tags(text);
  EXPECT_TRUE(tags.has_value());
  // Tags are pushed in document order, so the last one in the text is the innermost scope. The
  // texts passed here hold start tags alone, since a closing tag would be pushed like the rest.
  for (const LexicalTag& t : *tags) scopes.push(text, t);
  return scopes;
}

TEST(NamespaceScopes, InnermostScopeAndFirstDeclarationDecide) {
  const std::string text =
      "<a xmlns:p='outer' xmlns:w14=' " + kW14 + "\n'><b xmlns:p='inner' xmlns:p='second'>";
  NamespaceScopes scopes = open_all(text);
  // The inner tag declares p twice, and the first declaration counts: "inner", not "second". The
  // outer value is hidden, not lost, as the pop below shows.
  EXPECT_EQ(scopes.binding("p"), "inner");
  EXPECT_EQ(scopes.binding("w14"), kW14);  // trimmed
  EXPECT_EQ(scopes.binding("q"), std::nullopt);
  scopes.pop();
  EXPECT_EQ(scopes.binding("p"), "outer");
  scopes.pop();
  scopes.pop();  // nothing open: no effect
  EXPECT_EQ(scopes.binding("p"), std::nullopt);
}

TEST(NamespaceScopes, W14PrefixMustStillBeBoundToW14) {
  struct Case {
    std::string text;
    std::optional<std::string_view> prefix;
  };
  const std::string w14 = "'" + kW14 + "'";
  // Within one tag the first declared prefix is taken (x before y), but an inner tag goes ahead of
  // an outer one (y in the second case). A prefix rebound further in no longer counts, so the
  // third case falls back to y and the fourth finds nothing. In the last case x is declared twice,
  // and the first declaration, 'other', decides.
  const Case cases[] = {
      {"<a xmlns:x=" + w14 + " xmlns:y=" + w14 + ">", "x"},
      {"<a xmlns:x=" + w14 + "><b xmlns:y=" + w14 + ">", "y"},
      {"<a xmlns:x=" + w14 + " xmlns:y=" + w14 + "><b xmlns:x='other'>", "y"},
      {"<a xmlns:x=" + w14 + "><b xmlns:x='other'>", std::nullopt},
      {"<a xmlns:x='other'><b xmlns:x=" + w14 + ">", "x"},
      {"<a xmlns:x='other' xmlns:x=" + w14 + ">", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(find_w14_prefix(open_all(c.text)), c.prefix) << c.text;

  const std::string redeclared = "<a xmlns:x=" + w14 + "><b xmlns:x='other'>";
  NamespaceScopes scopes = open_all(redeclared);
  scopes.pop();
  // Closing the tag that hid x makes it usable again, so hiding a prefix must be undone by pop and
  // must not erase the outer binding.
  EXPECT_EQ(find_w14_prefix(scopes), "x");
}

TEST(NamespaceScopes, TracksDeclaredFreshPrefixes) {
  const std::string text =
      "<a xmlns:w14p0='u' xmlns:w14p1='u' xmlns:w14p3='u' xmlns:w14p05='u'>"
      "<b xmlns:w14p2='u' xmlns:w14p0='v'>";
  NamespaceScopes scopes = open_all(text);
  // The argument is the number to start from. The two open scopes declare 0, 1, 3 and 2, so
  // counting from 0 first finds 4 free.
  EXPECT_EQ(scopes.first_undeclared_w14p(0), 4u);
  EXPECT_EQ(scopes.first_undeclared_w14p(5), 5u);  // "w14p05" is not "w14p5"
  scopes.pop();
  // Popping b frees 2. It does not free 0, which b declared a second time but which a still holds,
  // so declarations have to be counted per number and not just flagged.
  EXPECT_EQ(scopes.first_undeclared_w14p(0), 2u);
  // Counting from 3 passes over 3, still declared on the outer tag, and stops at 4.
  EXPECT_EQ(scopes.first_undeclared_w14p(3), 4u);
}

TEST(FindParaIdAttribute, PrefersAPrefixBoundToW14OverTheUnboundW14Fallback) {
  struct Case {
    std::string text;
    std::optional<std::string> value;
  };
  // An undeclared w14 is accepted by its name alone, but a w14 bound to another namespace is not.
  // In the third case v wins although w14:paraId stands first in the tag. Names without such a
  // prefix are ignored here, while an empty prefix bound to the w14 namespace counts like any
  // other.
  const Case cases[] = {
      {"<w:p w14:paraId='1'/>", "1"},
      {"<w:p xmlns:x='urn:x' x:paraId='1'/>", std::nullopt},
      {"<w:p w14:paraId='1' xmlns:v='" + kW14 + "' v:paraId='2'/>", "2"},
      {"<w:p xmlns:w14='urn:x' w14:paraId='1'/>", std::nullopt},
      {"<w:p paraId='1' w:paraId='2' w14:paraIds='3'/>", std::nullopt},
      {"<w:p xmlns:='" + kW14 + "' :paraId='4'/>", "4"},
  };
  for (const Case& c : cases) {
    auto tags = scan_xml_tags(c.text);
    ASSERT_TRUE(tags.has_value());
    NamespaceScopes scopes;
    // The tag's own declarations have to be pushed before the lookup, because xmlns:v may stand in
    // the same tag as the v:paraId that depends on it.
    scopes.push(c.text, (*tags)[0]);
    auto found = find_para_id_attribute((*tags)[0], scopes);
    ASSERT_EQ(found.has_value(), c.value.has_value()) << c.text;
    if (found) EXPECT_EQ(found->value_in(c.text), *c.value) << c.text;
  }
}

// --- apply_text_insertions -------------------------------------------------------------------

TEST(ApplyTextInsertions, SortsByStartAndPutsLaterInsertionsFirst) {
  // Offsets refer to the original text, whatever order the entries come in: "bc" becomes "__", and
  // at offset 4 the later entry Y lands before X. Where two insertions share an offset, the order
  // they are added in therefore decides the result.
  EXPECT_EQ(apply_text_insertions("abcdef", {{4, 4, "X"}, {1, 3, "__"}, {4, 4, "Y"}, {6, 6, "!"}}),
            "a__dYXef!");
  EXPECT_EQ(apply_text_insertions("abc", {}), "abc");
  EXPECT_EQ(apply_text_insertions("", {{0, 0, "x"}}), "x");
  // Inputs no rewrite of this module makes are refused, not trusted.
  EXPECT_EQ(apply_text_insertions("abcdef", {{1, 4, "x"}, {2, 5, "y"}}), std::nullopt);
  // The end, 4, lies past the three characters of the text. In the next line the start lies after
  // the end.
  EXPECT_EQ(apply_text_insertions("abc", {{2, 4, "x"}}), std::nullopt);
  EXPECT_EQ(apply_text_insertions("abc", {{2, 1, "x"}}), std::nullopt);
}

// --- repair_xml_para_ids ---------------------------------------------------------------------

const std::string kDeclaredRoot =
    "<w:document xmlns:w=\"urn:w\" xmlns:w14=\"" + kW14 + "\"><w:body>";

// One call of repair_xml_para_ids with its full expected output. An expected nullopt means that
// the repair refuses and returns no text at all, not even a partly changed one.
struct RepairCase {
  const char* what;
  std::string text;
  // Maps a paragraph's ordinal to the id text to write. Ordinals count w:p start tags from 0 in
  // document order, nested ones included.
  ParaIdRemap remap;
  // Allows the repair to add the w14 declarations to the first tag when an inserted attribute
  // needs them.
  bool declare_on_root;
  std::optional<std::string> expected;
};

void run_repair_cases(const std::vector<RepairCase>& cases) {
  for (const RepairCase& c : cases) {
    EXPECT_EQ(repair_xml_para_ids(c.text, c.remap, c.declare_on_root), c.expected) << c.what;
  }
}

TEST(RepairXmlParaIds, WritesIntoTheParagraphTagOnly) {
  const std::string end = "</w:body></w:document>";
  // A new attribute goes right after "<w:p", before existing attributes. For an existing one just
  // the value between its quotes changes, so single quotes stay single. The whole tag name is
  // compared, so <w:pPr/> does not use up an ordinal. In the nested case the outer paragraph is 0,
  // the inner one 1 and the one after both 2.
  run_repair_cases({
      {"inserted after <w:p", kDeclaredRoot + "<w:p><w:r/></w:p>" + end, {{0, "0000000A"}}, true,
       kDeclaredRoot + "<w:p w14:paraId=\"0000000A\"><w:r/></w:p>" + end},
      {"inserted before />", kDeclaredRoot + "<w:p/>" + end, {{0, "0000000A"}}, true,
       kDeclaredRoot + "<w:p w14:paraId=\"0000000A\"/>" + end},
      {"existing value replaced", kDeclaredRoot + "<w:p w14:paraId='1234ABCD' a='b'/>" + end,
       {{0, "0000000A"}}, true, kDeclaredRoot + "<w:p w14:paraId='0000000A' a='b'/>" + end},
      {"x:paraId is not an identity",
       kDeclaredRoot + "<w:p xmlns:x=\"urn:x\" x:paraId=\"11111111\"/>" + end, {{0, "0000000A"}},
       true,
       kDeclaredRoot + "<w:p w14:paraId=\"0000000A\" xmlns:x=\"urn:x\" x:paraId=\"11111111\"/>" +
           end},
      {"other paragraph and names untouched",
       kDeclaredRoot + "<w:pPr/><w:p/><w:p>" + "</w:p>" + end, {{1, "7FFFFFFE"}}, true,
       kDeclaredRoot + "<w:pPr/><w:p/><w:p w14:paraId=\"7FFFFFFE\"></w:p>" + end},
      {"nested and several", kDeclaredRoot + "<w:p><w:p/></w:p><w:p/>" + end,
       {{0, "00000001"}, {1, "00000002"}, {2, "00000003"}}, true,
       kDeclaredRoot +
           "<w:p w14:paraId=\"00000001\"><w:p w14:paraId=\"00000002\"/></w:p>"
           "<w:p w14:paraId=\"00000003\"/>" +
           end},
      {"empty remap leaves the text", kDeclaredRoot + "<w:p/>" + end, {}, true,
       kDeclaredRoot + "<w:p/>" + end},
      {"hidden paragraphs are not counted",
       "<r><!--<w:p>--><![CDATA[<w:p>]]><?x <w:p>?><x a='<w:p>'/><w:p/></r>", {{0, "0000000A"}},
       false,
       "<r><!--<w:p>--><![CDATA[<w:p>]]><?x <w:p>?><x a='<w:p>'/><w:p w14:paraId=\"0000000A\"/>"
       "</r>"},
  });
}

TEST(RepairXmlParaIds, DeclaresW14OnTheRootWhenAnInsertionNeedsIt) {
  const std::string mc = " xmlns:mc=\"" + kMc + "\"";
  // Declarations go at the end of the root's attributes, before a closing slash. An existing
  // mc:Ignorable is extended or left alone, never written twice. If mc is bound to another
  // namespace the repair refuses, since an mc:Ignorable written there would not carry its markup
  // compatibility meaning. In the trimmed case <b> already covers the first paragraph, but the
  // second stands outside it, so the root still gets its declaration.
  run_repair_cases({
      {"nothing declared", "<w:document xmlns:w='urn:w'><w:p/></w:document>", {{0, "0000000A"}},
       true,
       "<w:document xmlns:w='urn:w'" + kRootDeclarations +
           "><w:p w14:paraId=\"0000000A\"/></w:document>"},
      {"not asked to declare", "<w:document><w:p/></w:document>", {{0, "0000000A"}}, false,
       "<w:document><w:p w14:paraId=\"0000000A\"/></w:document>"},
      {"existing mc:Ignorable gains w14",
       "<d" + mc + " mc:Ignorable=\"w15 w16se\"><w:p/></d>", {{0, "0000000A"}}, true,
       "<d" + mc + " mc:Ignorable=\"w15 w16se w14\" xmlns:w14=\"" + kW14 +
           "\"><w:p w14:paraId=\"0000000A\"/></d>"},
      {"mc:Ignorable already lists w14", "<d mc:Ignorable=\"w15\tw14 \"><w:p/></d>",
       {{0, "0000000A"}}, true,
       "<d mc:Ignorable=\"w15\tw14 \" xmlns:w14=\"" + kW14 +
           "\"><w:p w14:paraId=\"0000000A\"/></d>"},
      {"mc declared without mc:Ignorable", "<d" + mc + "><w:p/></d>", {{0, "0000000A"}}, true,
       "<d" + mc + " xmlns:w14=\"" + kW14 +
           "\" mc:Ignorable=\"w14\"><w:p w14:paraId=\"0000000A\"/></d>"},
      {"mc bound elsewhere", "<d xmlns:mc='urn:other'><w:p/></d>", {{0, "0000000A"}}, true,
       std::nullopt},
      {"self-closing root before its slash", "<r/ ><w:p/>", {{0, "0000000A"}}, true,
       "<r" + kRootDeclarations + "/ ><w:p w14:paraId=\"0000000A\"/>"},
      {"white space after the slash is kept whole", "<r/\xC2\xA0><w:p/>", {{0, "0000000A"}},
       true, "<r" + kRootDeclarations + "/\xC2\xA0><w:p w14:paraId=\"0000000A\"/>"},
      {"declarations compare trimmed of Unicode white space",
       "<d xmlns:mc='\xE3\x80\x80" + kMc + "\n'><b xmlns:w14=' " + kW14 +
           "\xC2\x85'><w:p/></b><w:p/></d>",
       {{0, "0000000A"}, {1, "0000000B"}}, true,
       "<d xmlns:mc='\xE3\x80\x80" + kMc + "\n' xmlns:w14=\"" + kW14 +
           "\" mc:Ignorable=\"w14\"><b xmlns:w14=' " + kW14 +
           "\xC2\x85'><w:p w14:paraId=\"0000000A\"/></b><w:p w14:paraId=\"0000000B\"/></d>"},
      {"root paragraph: declarations first", "<w:p/>", {{0, "0000000A"}}, true,
       "<w:p" + kRootDeclarations + " w14:paraId=\"0000000A\"/>"},
      {"root paragraph with end tag", "<w:p></w:p>", {{0, "0000000A"}}, true,
       "<w:p" + kRootDeclarations + " w14:paraId=\"0000000A\"></w:p>"},
      {"replacing a fallback value needs no declaration", "<d><w:p w14:paraId='zz'/></d>",
       {{0, "0000000A"}}, true, "<d><w:p w14:paraId='0000000A'/></d>"},
  });
}

TEST(RepairXmlParaIds, ReachesW14ThroughAnotherPrefixOrAFreshOne) {
  // Left open without ">" so that cases can add attributes. It rebinds w14, so paragraphs inside
  // cannot use that prefix even where the root declares it properly.
  const std::string other = "<w:body xmlns:w14='urn:other'";
  const std::string fresh0 = " xmlns:w14p0=\"" + kW14 + "\" w14p0:paraId=\"0000000A\"";
  const std::string fresh1 = " xmlns:w14p1=\"" + kW14 + "\" w14p1:paraId=\"0000000A\"";
  // Another prefix already bound to w14 is used first; otherwise the paragraph declares its own
  // w14pN with the lowest free number. A number is passed over if it is declared in scope or used
  // by an attribute of the tag, whose meaning the new declaration would change. A prefix "/"
  // cannot be written, as the slash would end the attribute list. A root that binds w14 elsewhere
  // is refused only when declaring on the root is asked for.
  run_repair_cases({
      {"another prefix bound to w14", "<d xmlns:v='" + kW14 + "'>" + other + "><w:p/></w:body></d>",
       {{0, "0000000A"}}, true,
       "<d xmlns:v='" + kW14 + "'>" + other + "><w:p v:paraId=\"0000000A\"/></w:body></d>"},
      {"root already declares w14: root unchanged",
       kDeclaredRoot + other + "><w:p/></w:body></w:body></w:document>", {{0, "0000000A"}}, true,
       kDeclaredRoot + other + "><w:p" + fresh0 + "/></w:body></w:body></w:document>"},
      {"w14p0 declared in scope", "<d xmlns:w14='" + kW14 + "'>" + other +
                                      " xmlns:w14p0='urn:x'><w:p/></w:body></d>",
       {{0, "0000000A"}}, true,
       "<d xmlns:w14='" + kW14 + "'>" + other + " xmlns:w14p0='urn:x'><w:p" + fresh1 +
           "/></w:body></d>"},
      {"w14p0 used by an attribute of the tag",
       "<d xmlns:w14='" + kW14 + "'>" + other + "><w:p w14p0:x='1'/></w:body></d>",
       {{0, "0000000A"}}, true,
       "<d xmlns:w14='" + kW14 + "'>" + other + "><w:p" + fresh1 +
           " w14p0:x='1'/></w:body></d>"},
      {"w14p0 out of scope again",
       "<d xmlns:w14='" + kW14 + "'>" + other + "><x xmlns:w14p0='u'/><w:p/></w:body></d>",
       {{0, "0000000A"}}, true,
       "<d xmlns:w14='" + kW14 + "'>" + other + "><x xmlns:w14p0='u'/><w:p" + fresh0 +
           "/></w:body></d>"},
      {"a prefix the tag would end at is passed over",
       "<d xmlns:w14='urn:other'><x xmlns:/='" + kW14 + "'><w:p/></x></d>", {{0, "0000000A"}},
       false, "<d xmlns:w14='urn:other'><x xmlns:/='" + kW14 + "'><w:p" + fresh0 + "/></x></d>"},
      {"root binds w14 elsewhere", "<d xmlns:w14='urn:other'><w:p/></d>", {{0, "0000000A"}},
       true, std::nullopt},
      {"root binds w14 elsewhere, no declaring", "<d xmlns:w14='urn:other'><w:p/></d>",
       {{0, "0000000A"}}, false, "<d xmlns:w14='urn:other'><w:p" + fresh0 + "/></d>"},
  });
}

TEST(RepairXmlParaIds, RefusesWhatItCannotRepair) {
  // Two paragraphs have ordinals 0 and 1, so 2 is out of range, and a commented paragraph does not
  // shift the count. Text without a start tag is refused even with nothing to write, unlike an
  // empty remap on a proper document, which returns the text unchanged.
  run_repair_cases({
      {"ordinal equal to the paragraph count", "<d><w:p/><w:p/></d>", {{2, "0000000A"}}, true,
       std::nullopt},
      {"ordinal of a hidden paragraph", "<d><!--<w:p/>--><w:p/></d>", {{1, "0000000A"}}, false,
       std::nullopt},
      {"no start tag", "</w:p>", {}, false, std::nullopt},
      {"empty text", "", {}, true, std::nullopt},
      {"unscannable", "<d><w:p a='x></d>", {{0, "0000000A"}}, true, std::nullopt},
  });
}

TEST(RepairPartParaIds, NeedsUtf8AndLetsTheLastPairWin) {
  const std::string part = kDeclaredRoot + "<w:p/><w:p/></w:body></w:document>";
  // Pairs may come in any order. Ordinal 1 is given twice, and the later "00000003" replaces
  // "00000002".
  EXPECT_EQ(repair_part_para_ids(part, {{1, "00000002"}, {0, "00000009"}, {1, "00000003"}}),
            kDeclaredRoot + "<w:p w14:paraId=\"00000009\"/><w:p w14:paraId=\"00000003\"/>" +
                "</w:body></w:document>");
  // The stray lead byte stands after the last tag, where no edit would touch it, and still the
  // part is refused: the check covers the whole text, not just the places being changed.
  EXPECT_EQ(repair_part_para_ids(part + "\xC3", {{0, "00000001"}}), std::nullopt);
  EXPECT_EQ(repair_part_para_ids("<d a='\xED\xA0\x80'><w:p/></d>", {{0, "00000001"}}),
            std::nullopt);  // an encoded surrogate is not UTF-8
  // The root declaration uses the whole root, whatever sits in it.
  EXPECT_EQ(repair_part_para_ids("<d t='\xC3\xA9'><w:p/></d>", {{0, "00000001"}}),
            "<d t='\xC3\xA9'" + kRootDeclarations + "><w:p w14:paraId=\"00000001\"/></d>");
}

// --- scan_fragment_para_ids ------------------------------------------------------------------

TEST(ScanFragmentParaIds, ListsParagraphsWithTheirCommentOrNote) {
  // The references check decoding: "&#52;" is "4", and "&#x30;000000B" becomes "0000000B". The
  // self-closing comment opens no container. The paragraph after the comments stands in none, the
  // footnote has no id, and the endnote's id cannot be decoded, so these three report no
  // container.
  const std::string text = "<w:comments xmlns:w14='" + kW14 +
                           "'><w:comment w:id='3'><w:p w14:paraId='0000000A'/><w:p/>"
                           "</w:comment><w:comment w:id='&#52;'/><w:comment w:id='&#52;'>"
                           "<w:p w14:paraId='&#x30;000000B'></w:p></w:comment><w:p/>"
                           "<w:footnote><w:p paraId='1'/></w:footnote>"
                           "<w:endnote w:id='&bad;'><w:p w:paraId='2'/></w:endnote></w:comments>";
  auto found = scan_fragment_para_ids(text);
  ASSERT_TRUE(found.has_value());
  struct Expected {
    // The decoded text as it stands in the document. It need not have the eight-digit form: "1"
    // and "2" are reported as they are.
    std::optional<std::string> para_id;
    std::optional<std::string> container_id;
  };
  const std::vector<Expected> expected = {
      {"0000000A", "3"}, {std::nullopt, "3"},         {"0000000B", "4"},
      {std::nullopt, std::nullopt}, {"1", std::nullopt}, {"2", std::nullopt},
  };
  ASSERT_EQ(found->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const ParagraphTagInfo& info = (*found)[i];
    // Numbering starts at 0 and follows document order, as the ordinals of the repair do, so an
    // ordinal found here can serve as a remap key for the same text.
    EXPECT_EQ(info.ordinal, i);
    EXPECT_EQ(info.para_id, expected[i].para_id) << i;
    EXPECT_EQ(info.container_id, expected[i].container_id) << i;
    EXPECT_EQ(text.substr(info.span.start, 4), "<w:p");
    EXPECT_EQ(text[info.span.end - 1], '>');
  }
}

TEST(ScanFragmentParaIds, TheW14AttributeComesBeforeTheNamedFallbacks) {
  // Unlike find_para_id_attribute, this scan also accepts plain paraId and w:paraId, but just when
  // no w14 attribute is found. A foreign x:paraId is passed over, which leaves "6" in the third
  // paragraph. In the fourth the w14 attribute is chosen before it is decoded, so its bad
  // reference gives no id instead of falling back to "7".
  auto found = scan_fragment_para_ids(
      "<w:p paraId='1' xmlns:v='" + kW14 + "' v:paraId='2'/><w:p paraId='3' w:paraId='4'/>"
      "<w:p xmlns:x='urn:x' x:paraId='5' w:paraId='6'/><w:p w14:paraId='&nope;' paraId='7'/>");
  ASSERT_TRUE(found.has_value());
  ASSERT_EQ(found->size(), 4u);
  EXPECT_EQ((*found)[0].para_id, "2");
  EXPECT_EQ((*found)[1].para_id, "3");
  EXPECT_EQ((*found)[2].para_id, "6");
  EXPECT_EQ((*found)[3].para_id, std::nullopt);  // found but not decodable
  // Text that cannot be scanned gives no result, which differs from an empty list of paragraphs.
  EXPECT_FALSE(scan_fragment_para_ids("<w:p a='").has_value());
}

TEST(DecodeXmlAttributeValue, PredefinedEntitiesAndCharacterReferences) {
  struct Case {
    std::string raw;
    std::optional<std::string> decoded;
  };
  // Decoding makes one pass, so "&amp;amp;" becomes "&amp;" and not "&". One bad reference rejects
  // the whole value. The numeric cases cover the limits: 10FFFF is accepted, while 110000, a
  // surrogate and 0 are not, and the twenty-digit number exceeds 64 bits, so it must not wrap
  // round to a valid code.
  const Case cases[] = {
      {"plain", "plain"},
      {"&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
      {"&#48;&#x41;&#x10FFFF;&#233;", "0A\xF4\x8F\xBF\xBF\xC3\xA9"},
      {"&amp;amp;", "&amp;"},
      {"&nbsp;", std::nullopt},
      {"&#;", std::nullopt},
      {"&#x;", std::nullopt},
      {"&#X41;", std::nullopt},
      {"&#x110000;", std::nullopt},
      {"&#xD800;", std::nullopt},
      {"&#0;", std::nullopt},
      {"&#99999999999999999999;", std::nullopt},
      {"a & b", std::nullopt},
      {"&lt", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_xml_attribute_value(c.raw), c.decoded) << c.raw;
}

// --- Crafted texts stay linear ---------------------------------------------------------------
// A quadratic walk would not finish these in any reasonable time; nothing here is timed.

TEST(CraftedText, ManyOpenScopesAndFreshPrefixes) {
  constexpr int kDepth = 50000;
  // The root holds w14 and w14p0 to w14p1999, and <b> then rebinds w14. Each paragraph below
  // therefore needs a fresh prefix, and restarting the count at 0 for each of 50000 paragraphs
  // would take about 100 million steps.
  std::string text = "<d xmlns:w14='" + kW14 + "'";
  for (int k = 0; k < 2000; ++k) text += " xmlns:w14p" + std::to_string(k) + "='u'";
  text += "><b xmlns:w14='urn:other'>";
  // These tags are never closed, so 50000 scopes stay open while the paragraphs are handled. A
  // prefix lookup that walked through them for each paragraph would be quadratic.
  for (int i = 0; i < kDepth; ++i) text += "<e xmlns:x='y'>";
  ParaIdRemap remap;
  for (uint32_t i = 0; i < kDepth; ++i) {
    // The paragraph takes one of 2000, 2001 and 2002 itself. If it holds 2000 the lowest free
    // number is 2001, otherwise it is 2000, which gives the two forms searched for below.
    text += "<w:p xmlns:w14p" + std::to_string(2000 + i % 3) + "='u'/>";
    // The same id for all of them is accepted: the repair writes what the remap says and does not
    // ask for distinct ids.
    remap[i] = "0000000A";
  }
  auto repaired = repair_xml_para_ids(text, remap, true);
  ASSERT_TRUE(repaired.has_value());
  EXPECT_NE(repaired->find("<w:p xmlns:w14p2001=\"" + kW14 +
                           "\" w14p2001:paraId=\"0000000A\" xmlns:w14p2000='u'/>"),
            std::string::npos);
  EXPECT_NE(repaired->find("<w:p xmlns:w14p2000=\"" + kW14 +
                           "\" w14p2000:paraId=\"0000000A\" xmlns:w14p2002='u'/>"),
            std::string::npos);
  // Reading the result back shows that the fresh prefixes resolve to the w14 namespace, since
  // w14p2000:paraId is not among the names accepted without a binding.
  auto fragment = scan_fragment_para_ids(*repaired);
  ASSERT_TRUE(fragment.has_value());
  ASSERT_EQ(fragment->size(), size_t{kDepth});
  EXPECT_EQ(fragment->back().para_id, "0000000A");
}

TEST(CraftedText, UnterminatedRunsFailAtOnce) {
  // Long runs of openers whose end never comes. Starting a new search for the terminator at each
  // "<" would read the rest of the text again each time.
  const std::string cases[] = {
      std::string(1 << 20, '<'),
      std::string(1 << 20, '<') + ">",
      [] {
        std::string s;
        for (int i = 0; i < 200000; ++i) s += "<a '";
        return s;
      }(),
      [] {
        std::string s;
        for (int i = 0; i < 200000; ++i) s += "<!--<?<![CDATA[";
        return s;
      }(),
  };
  EXPECT_FALSE(scan_xml_tags(cases[0]).has_value());
  // With a single ">" at the end the run is one tag: a "<" inside a tag does not start another.
  EXPECT_EQ(scan_xml_tags(cases[1])->size(), 1u);
  EXPECT_FALSE(scan_xml_tags(cases[2]).has_value());
  EXPECT_FALSE(scan_xml_tags(cases[3]).has_value());
}

}  // namespace
}  // namespace qmd::docx::paragraph_identity_test
