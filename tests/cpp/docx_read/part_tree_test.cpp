/*
 * Checks the tree that parse_part_tree builds from a part's XML: the namespace declarations it
 * copies onto pict and object elements, the ordinal and identity attribute it gives paragraphs,
 * and the marks for blocks that may hold field characters. Each parse gets a fresh ParseBudget, so
 * nothing one case uses up counts against the next. Elements are reached by reference into the
 * parsed document, so the helpers keep the document alive or copy what they need into strings.
 */
#include "docx_read/part_tree.hpp"

#include <gtest/gtest.h>

#include <deque>

#include <optional>

#include "opc/package_error.hpp"
#include "opc/parse_budget.hpp"

namespace qmd::docx::part_tree_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

// Binding w to kW or v to kV is canonical, so such a declaration is not copied onto a drawing.
// Binding a to kA is not canonical and is copied like any other alias.
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kV = "urn:schemas-microsoft-com:vml";
constexpr std::string_view kA = "http://schemas.openxmlformats.org/drawingml/2006/main";

// The leading space lets the result follow a tag name or another declaration directly.
std::string decl(std::string_view name, std::string_view uri) {
  return " " + std::string(name) + "=\"" + std::string(uri) + "\"";
}

// The attributes of the first pict or object element, written name=value.
std::vector<std::string> drawing_attributes(const std::string& xml, const ParseLimits& limits = {}) {
  ParseBudget budget(limits);
  auto r = parse_part_tree(xml, "word/document.xml", budget);
  EXPECT_TRUE(r.ok()) << package_error_display(r.error());
  if (!r.ok()) return {};
  // The search goes by local name, so an unprefixed pict is found as well. A pict is taken before
  // an object wherever the two stand, and the XML has to contain one of them.
  const XmlElement* d = find_descendant(r.value().front(), "pict");
  if (!d) d = find_descendant(r.value().front(), "object");
  std::vector<std::string> out;
  // The text is copied because r, and the tree with it, ends when this function returns.
  for (const auto& a : d->attributes) out.push_back(std::string(a.name) + "=" + std::string(a.value));
  return out;
}

using Attrs = std::vector<std::string>;

XmlReadResult parse(std::string_view xml) {
  ParseLimits limits;
  ParseBudget budget(limits);
  return parse_part_tree(xml, "t.xml", budget);
}

// The root of the tree read from `xml`; the tree lives as long as the test program.
const XmlElement& read(std::string_view xml) {
  // A deque does not move its elements when it grows at the end, so references returned by earlier
  // calls stay valid.
  static std::deque<XmlDocument> kept;
  auto r = parse(xml);
  EXPECT_TRUE(r.ok()) << package_error_display(r.error());
  kept.push_back(std::move(r.value()));
  return kept.back().root();
}

// The reference points into r, so the caller has to hold the result in a variable for as long as
// it uses the element.
const XmlElement& root(const XmlReadResult& r) { return r.value().front(); }

// A drawing receives the non-canonical bindings in scope that its subtree uses, placed after its
// own attributes. A prefix the drawing declares itself is not added a second time.
TEST(DrawingNamespaceAliases, CopiesTheAliasesTheDrawingUses) {
  const std::string canonical = decl("xmlns:w", kW) + decl("xmlns:v", kV);
  const std::string v_alias = decl("xmlns:v", "urn:other-vml");
  struct Case {
    const char* name;
    std::string xml;
    Attrs attrs;
  };
  // Use means a prefix on an element or a name listed in mc:Ignorable; the default namespace
  // counts only when an unprefixed element occurs. Re-binding a prefix keeps its place but takes
  // the nearest value, so b stays ahead of a with urn:b2. A canonical declaration removes the
  // entry, so binding v again afterwards puts it behind a.
  const Case cases[] = {
      {"only canonical bindings", "<w:document" + canonical + "><w:pict><v:shape/></w:pict></w:document>", {}},
      {"alias used in subtree",
       "<w:document" + v_alias + "><w:pict id=\"1\"><v:shape/></w:pict></w:document>",
       {"id=1", "xmlns:v=urn:other-vml"}},
      {"declared by the drawing itself",
       "<w:document" + v_alias + "><w:pict xmlns:v=\"urn:mine\"><v:shape/></w:pict></w:document>",
       {"xmlns:v=urn:mine"}},
      {"cancelled by a canonical re-declaration",
       "<w:document" + v_alias + "><w:p" + decl("xmlns:v", kV) + "><w:pict><v:shape/></w:pict></w:p></w:document>",
       {}},
      {"alias not used", "<w:document" + v_alias + "><w:pict><w:r/></w:pict></w:document>", {}},
      {"default namespace, unprefixed element",
       "<w:document xmlns=\"urn:d\"><w:pict><shape/></w:pict></w:document>", {"xmlns=urn:d"}},
      {"default namespace, everything prefixed",
       "<w:document xmlns=\"urn:d\"><w:pict a:x=\"1\"><w:r/></w:pict></w:document>", {"a:x=1"}},
      {"prefix used only in mc:Ignorable",
       "<w:document" + decl("xmlns:q", "urn:q") + "><w:pict><w:r mc:Ignorable=\"q  w14\"/></w:pict></w:document>",
       {"xmlns:q=urn:q"}},
      {"DrawingML prefix inside an object",
       "<w:document" + decl("xmlns:a", kA) + "><w:object><a:graphic/></w:object></w:document>",
       {"xmlns:a=" + std::string(kA)}},
      {"unprefixed pict", "<w:document" + v_alias + "><pict><v:shape/></pict></w:document>",
       {"xmlns:v=urn:other-vml"}},
      {"order of first declaration, nearest value",
       "<w:document" + decl("xmlns:b", "urn:b1") + decl("xmlns:a", "urn:a") + "><w:body" +
           decl("xmlns:b", "urn:b2") + "><w:pict><a:x/><b:y/></w:pict></w:body></w:document>",
       {"xmlns:b=urn:b2", "xmlns:a=urn:a"}},
      {"re-declared after a canonical cancel goes last",
       "<w:document" + decl("xmlns:v", "urn:v1") + decl("xmlns:a", "urn:a") + "><w:body" +
           decl("xmlns:v", kV) + "><w:p" + decl("xmlns:v", "urn:v2") +
           "><w:pict><a:x/><v:y/></w:pict></w:p></w:body></w:document>",
       {"xmlns:a=urn:a", "xmlns:v=urn:v2"}},
      {"scope ends with the declaring element",
       "<w:document><w:body" + v_alias + "/><w:pict><v:shape/></w:pict></w:document>", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(drawing_attributes(c.xml), c.attrs) << c.name;
}

TEST(DrawingNamespaceAliases, NestedDrawingsEachGetWhatTheirSubtreeUses) {
  std::string xml = "<w:document" + decl("xmlns:a", "urn:a") + decl("xmlns:b", "urn:b") +
                    "><w:pict><a:x/><w:object><b:y/></w:object></w:pict></w:document>";
  ParseLimits limits;
  ParseBudget budget(limits);
  auto r = parse_part_tree(xml, "p", budget);
  ASSERT_TRUE(r.ok());
  const XmlElement& pict = *find_descendant(r.value().front(), "pict");
  const XmlElement& object = *find_descendant(pict, "object");
  // The outer drawing needs a for its own child and b for the object nested in it, because its
  // subtree includes that object's content.
  EXPECT_EQ(pict.attributes.size(), 2u);
  ASSERT_EQ(object.attributes.size(), 1u);
  EXPECT_EQ(object.attributes[0].name, "xmlns:b");
}

// The outer drawing gets urn:x in all three cases, even where the only v:shape lies below a
// re-binding, since use is judged by prefix alone. The inner one follows the bindings at its own
// position, and with nothing between them it repeats the declaration its parent drawing already
// received.
TEST(DrawingNamespaceAliases, NestedDrawingsSeeTheScopeOfTheirOwnAncestors) {
  struct Case {
    const char* name;
    std::string between;  // declarations on an element between the outer and inner drawing
    std::vector<std::string> outer, inner;
  };
  const Case cases[] = {
      {"cancelled between", decl("xmlns:v", kV), {"xmlns:v=urn:x"}, {}},
      {"re-bound between", decl("xmlns:v", "urn:y"), {"xmlns:v=urn:x"}, {"xmlns:v=urn:y"}},
      {"nothing between", "", {"xmlns:v=urn:x"}, {"xmlns:v=urn:x"}},
  };
  for (const auto& c : cases) {
    std::string xml = "<w:document" + decl("xmlns:v", "urn:x") + "><w:pict><w:r" + c.between +
                      "><w:object><v:shape/></w:object></w:r></w:pict></w:document>";
    ParseLimits limits;
    ParseBudget budget(limits);
    auto r = parse_part_tree(xml, "p", budget);
    ASSERT_TRUE(r.ok());
    auto attrs = [](const XmlElement& e) {
      std::vector<std::string> out;
      for (const auto& a : e.attributes) out.push_back(std::string(a.name) + "=" + std::string(a.value));
      return out;
    };
    const XmlElement& outer = *find_descendant(r.value().front(), "pict");
    EXPECT_EQ(attrs(outer), c.outer) << c.name;
    EXPECT_EQ(attrs(*find_descendant(outer, "object")), c.inner) << c.name;
  }
}

TEST(DrawingNamespaceAliases, AddedDeclarationsAreBoundedByTheElementLimits) {
  const std::string xml = "<w:document" + decl("xmlns:v", "urn:x") +
                          "><w:pict id=\"1\"><v:shape/></w:pict></w:document>";
  ParseLimits limits;
  // The root and the pict each have one attribute in the source, so the source alone stays within
  // this limit. The copied xmlns:v would be the second attribute on the pict.
  limits.attributes_per_element = 1;
  ParseBudget one(limits);
  EXPECT_EQ(package_error_display(parse_part_tree(xml, "p", one).error()),
            "resource limit drawingNamespaceAliases exceeded in p");
  // Restores the default attribute count, so that only the byte limit can decide the next two
  // parses.
  limits = ParseLimits{};
  // Names and values count, without equals signs or quotes: "id" and "1" make 3, "xmlns:v" 7 and
  // "urn:x" 5, together 15.
  limits.attribute_bytes = 3 + 7 + 5;  // id=1 and xmlns:v=urn:x exactly
  ParseBudget fits(limits);
  EXPECT_TRUE(parse_part_tree(xml, "p", fits).ok());
  // At 14 bytes the source attributes still fit, 12 on the root and 3 on the pict, so it is the
  // added declaration that goes over.
  limits.attribute_bytes -= 1;
  ParseBudget over(limits);
  EXPECT_EQ(package_error_display(parse_part_tree(xml, "p", over).error()),
            "resource limit drawingNamespaceAliases exceeded in p");
}

// Prefix and URI must match as a pair: w with a foreign URI fails, and so does the
// WordprocessingML URI as default namespace.
TEST(DrawingNamespaceAliases, CanonicalTable) {
  EXPECT_TRUE(is_canonical_declaration("xmlns:w", kW));
  EXPECT_FALSE(is_canonical_declaration("xmlns:w", "urn:w"));
  EXPECT_FALSE(is_canonical_declaration("xmlns:a", kA));
  EXPECT_FALSE(is_canonical_declaration("xmlns", kW));
  EXPECT_TRUE(is_canonical_declaration("xmlns:w16sdtdh",
                                       "http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash"));
}

TEST(PartTree, NumbersParagraphsAndFindsTheirIdentityAttribute) {
  const std::string w14 = "http://schemas.microsoft.com/office/word/2010/wordml";
  auto r = parse("<w:body xmlns:w14=\"" + w14 +
                 "\"><w:p w14:paraId=\"1\"/><x:p/><w:tbl><w:p/></w:tbl></w:body>");
  ASSERT_TRUE(r.ok());
  const XmlElement& body = root(r);
  const XmlElement& p0 = body.children[0].as_element();
  EXPECT_EQ(p0.ordinal(), 0u);
  EXPECT_EQ(p0.key_attribute(), "w14:paraId");
  // The undeclared x:p takes no number, so the paragraph inside the table is 1 rather than 2.
  EXPECT_FALSE(body.children[1].as_element().ordinal().has_value());
  EXPECT_EQ(body.children[2].as_element().children[0].as_element().ordinal(), 1u);
  EXPECT_FALSE(body.ordinal().has_value());

  struct Case {
    std::string xml;
    std::optional<std::string> id_attribute;
  };
  // The identity attribute is found by its namespace, whatever the prefix. The name w14:paraId is
  // accepted only while w14 is undeclared, and a properly bound attribute beats it: with both
  // present, q:paraId is chosen although it comes second. A declaration on the paragraph itself
  // already applies to its own attributes.
  const Case cases[] = {
      {"<w:p xmlns:w14=\"" + w14 + "\" w14:paraId=\"1\"/>", "w14:paraId"},
      {"<w:p xmlns:w14=\"urn:other\" w14:paraId=\"1\"/>", std::nullopt},
      {"<w:p w14:paraId=\"1\"/>", "w14:paraId"},  // undeclared: taken by its name
      {"<w:p x:paraId=\"1\"/>", std::nullopt},
      {"<r xmlns:q=\"" + w14 + "\"><w:p xmlns:q=\"urn:other\" q:paraId=\"1\"/></r>", std::nullopt},
      {"<r xmlns:q=\"urn:other\"><w:p xmlns:q=\"" + w14 + "\" q:paraId=\"1\"/></r>", "q:paraId"},
      {"<r xmlns:q=\"" + w14 + "\"><s><w:p w14:paraId=\"1\" q:paraId=\"2\"/></s></r>", "q:paraId"},
      // A paragraph under another prefix bound to WordprocessingML; DrawingML's a:p is none.
      {"<r xmlns:x=\"" + std::string(kW) + "\"><x:p w14:paraId=\"1\"/></r>", "w14:paraId"},
      {"<r xmlns:x=\"urn:other\"><x:p w14:paraId=\"1\"/></r>", std::nullopt},
      {"<r xmlns:a=\"" + std::string(kA) + "\"><a:p w14:paraId=\"1\"/></r>", std::nullopt},
  };
  for (const auto& c : cases) {
    auto p = parse(c.xml);
    ASSERT_TRUE(p.ok()) << c.xml;
    const XmlElement* e = &root(p);
    // When the root is the paragraph it is used directly. Otherwise the search by local name also
    // reaches x:p and a:p, which the negative cases need.
    if (e->name != "w:p") e = find_descendant(*e, "p");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->key_attribute(), c.id_attribute) << c.xml;
    // Only w:p start tags are numbered, as the passes over a part's text count them.
    EXPECT_EQ(e->ordinal().has_value(), e->name == "w:p") << c.xml;
  }
}

// One parse whose declarations change between paragraphs: each paragraph's identity attribute
// follows the bindings in scope where it opens, and so does the fallback on w14.
TEST(PartTree, IdentityAttributesFollowTheBindingsAsTheyChange) {
  const std::string w14(kParagraphIdNamespace);
  auto p = parse("<r xmlns:q=\"" + w14 + "\"><w:p q:paraId=\"1\"/><s xmlns:q=\"urn:other\"><w:p q:paraId=\"2\"/>"
                 "<w:p xmlns:w14=\"urn:other\" w14:paraId=\"3\"/><w:p w14:paraId=\"4\"/></s><w:p q:paraId=\"5\"/>"
                 "<w:p xmlns:q=\"urn:other\" q:paraId=\"6\"/><w:p q:paraId=\"7\"/></r>");
  ASSERT_TRUE(p.ok());
  std::vector<std::string> keys;
  for (const XmlNode& n : root(p).children) {
    const XmlElement& e = n.as_element();
    // The s element is replaced by the paragraphs inside it, so the keys line up with the seven
    // paragraphs in document order.
    for (const XmlElement* para : e.name == "s" ? children_named(e.children, "w", "p")
                                                : std::vector<const XmlElement*>{&e})
      keys.push_back(std::string(para->key_attribute().value_or("-")));
  }
  // Inside s, q is foreign, so paragraph 2 has no key. Paragraph 3 binds w14 elsewhere and loses
  // the fallback, which works again for paragraph 4. Closing s restores q for 5, and the
  // re-binding on 6 ends with that element, so 7 finds its key again.
  EXPECT_EQ(keys, (std::vector<std::string>{"q:paraId", "-", "-", "w14:paraId", "q:paraId", "-", "q:paraId"}));
}

TEST(PartTree, FirstParagraphOrdinal) {
  const XmlElement& e = read("<n><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:t>b<![CDATA[c]]></w:t></w:p></n>");
  // The root is no paragraph, so the answer comes from the first one below it; a paragraph asked
  // directly answers with its own number.
  EXPECT_EQ(first_ordinal(e), 0u);
  EXPECT_EQ(first_ordinal(e.children[1].as_element()), 1u);
  EXPECT_FALSE(first_ordinal(read("<x><y/></x>")).has_value());
}

// Which blocks the tally may skip: each top-level child's mark, written as 1 (may hold a field
// character) or 0.
TEST(PartTree, MarksTheParagraphsHoldingFieldCharacters) {
  struct Case {
    std::string body;
    std::string marks;
  };
  const std::string fc = R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)";
  const Case cases[] = {
      {"<w:p/><w:p/>", "00"},  // no field character at all
      {"<w:p/><w:p>" + fc + "</w:p><w:p/>", "010"},
      // Inside a nested paragraph (a text box's): the outer one holds it too, and so does a
      // paragraph under another prefix, which was never numbered.
      {"<w:p><w:r><w:pict><w:p>" + fc + "</w:p></w:pict></w:r></w:p><w:p/><x:p>" + fc + "</x:p>", "101"},
      // Other blocks are always walked once the part holds any; an unnumbered block too.
      {"<w:tbl/><w:p/><w:p>" + fc + "</w:p>", "101"},
      {"<w:p/>" + fc + "<w:p/>", "00"},  // the run between them is not a block
  };
  for (const Case& c : cases) {
    ParseLimits limits;
    ParseBudget budget(limits);
    // The parser fills the marks through its last argument, and they are looked up by element
    // afterwards, so the tree in r has to be alive while they are queried.
    FieldCharMarks marks;
    // Here w is bound to urn:w, yet w:p paragraphs are still marked one by one, so they are
    // recognised by their written name.
    const std::string xml = R"(<w:body xmlns:w="urn:w" xmlns:x="urn:x">)" + c.body + "</w:body>";
    auto r = parse_part_tree(xml, "word/document.xml", budget, &marks);
    ASSERT_TRUE(r.ok()) << c.body;
    std::string got;
    // Runs are passed over because the marks concern blocks: in the last case three children give
    // only two digits.
    for (const XmlNode& n : r.value().front().children)
      if (n.as_element().name != "w:r") got += marks.may_hold(n.as_element()) ? '1' : '0';
    EXPECT_EQ(got, c.marks) << c.body;
  }
}

}  // namespace
}  // namespace qmd::docx::part_tree_test
