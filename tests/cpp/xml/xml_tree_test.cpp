/*
 * Checks name and attribute lookups, copying, comparing and writing of element trees, the
 * streaming of children to hooks, and two number parsers that need no tree. Trees come either from
 * read(), which parses a string, or from an XmlTreeBuilder. The builder is driven in document
 * order: open an element, add its attributes, end them, add content, close it, and finally call
 * finish() for the document. Results are mostly compared as written XML, which shows structure and
 * escaping but not annotations such as ordinals.
 */
#include "xml/xml_tree.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "xml/xml_capture.hpp"
#include "xml/xml_numbers.hpp"
#include "xml/xml_reader.hpp"

namespace qmd::xml::xml_tree_test {
namespace {

// The root of the tree read from `xml`; the tree lives as long as the test program.
const XmlElement& read(std::string_view xml) {
  // A deque leaves its elements where they are when it grows at the end, so references returned by
  // earlier calls stay valid as later trees are added.
  static std::deque<XmlDocument> kept;
  XmlLimits limits;
  XmlBudget budget(limits);
  auto r = parse_xml_part(xml, "t.xml", budget);
  EXPECT_TRUE(r.ok()) << xml_error_display(r.error());
  kept.push_back(std::move(r.value()));
  return kept.back().root();
}

// A tree made by code: <w:p w:rsid="00CD" b="2"><w:r/>t</w:p>.
XmlDocument made_paragraph() {
  XmlTreeBuilder tree;
  tree.open_element("w:p");
  EXPECT_TRUE(tree.add_attribute("w:rsid", "00CD"));
  EXPECT_TRUE(tree.add_attribute("b", "2"));
  // A repeated name is refused and the first value stays, as the "2" expected from this tree
  // elsewhere shows.
  EXPECT_FALSE(tree.add_attribute("b", "3"));
  tree.end_attributes();
  tree.open_element("w:r");
  tree.end_attributes();
  tree.close_element();
  // Content goes to the innermost open element. The run has just been closed, so this text belongs
  // to the paragraph.
  tree.append_text("t", false);
  tree.close_element();
  return tree.finish();
}

TEST(XmlNames, LocalPartAndPrefix) {
  EXPECT_EQ(local_name("w:p"), "p");
  // The split is at the first colon, so the local part may contain another one.
  EXPECT_EQ(local_name("a:b:c"), "b:c");
  EXPECT_EQ(local_name("val"), "val");
  EXPECT_EQ(qualified_prefix("w:p"), "w");
  EXPECT_FALSE(qualified_prefix("val").has_value());
  EXPECT_TRUE(name_matches("w:p", "w", "p"));
  // The local part decides, and a different or missing prefix still matches.
  EXPECT_TRUE(name_matches("x:p", "w", "p"));
  EXPECT_TRUE(name_matches("p", "w", "p"));
  EXPECT_FALSE(name_matches("w:pp", "w", "p"));
}

TEST(XmlQueries, ChildrenByName) {
  const XmlElement& e = read("<w:r>text<rPr n=\"1\"/><w:rPr n=\"2\"/><x:rPr n=\"3\"/><w:t/></w:r>");
  // Matching by local part takes the first hit in document order, here the unprefixed element,
  // although a `w:` one follows. child_exact() compares the whole name, including case.
  EXPECT_EQ(*attribute_by_name(*child_named(e.children, "w", "rPr"), "n"), "1");
  EXPECT_EQ(*attribute_by_name(*child_exact(e.children, "w:rPr"), "n"), "2");
  EXPECT_EQ(*attribute_by_name(*child_by_local_name(e.children, "rPr"), "n"), "1");
  EXPECT_EQ(children_named(e.children, "w", "rPr").size(), 3u);
  EXPECT_EQ(child_exact(e.children, "rpr"), nullptr);
  // The word "text" is character data here, and lookups by name consider elements only.
  EXPECT_EQ(child_named(e.children, "w", "text"), nullptr);
}

TEST(XmlQueries, AttributeLookupByExactName) {
  const XmlElement& both = read("<e w:val=\"a\" val=\"b\" x:val=\"c\"/>");
  const XmlElement& plain = read("<e val=\"b\" x:val=\"c\"/>");
  const XmlElement& other = read("<e x:val=\"c\"/>");
  EXPECT_EQ(attribute_value(both, "w", "val"), "a");
  // The prefixed name is tried first and the bare name second. Another prefix is not accepted,
  // unlike in child_named(), so `x:val` is not found.
  EXPECT_EQ(attribute_value(plain, "w", "val"), "b");
  EXPECT_EQ(attribute_value(both, std::nullopt, "val"), "b");
  EXPECT_FALSE(attribute_value(other, "w", "val").has_value());
  EXPECT_FALSE(attribute_by_name(other, "val").has_value());
}

TEST(XmlQueries, FindDescendantSearchesSixtyFourLevels) {
  auto nested = [](int levels) -> const XmlElement& {
    std::string xml;
    for (int i = 0; i < levels; ++i) xml += "<d>";
    xml += "<w:target/>";
    for (int i = 0; i < levels; ++i) xml += "</d>";
    return read(xml);
  };
  // The target lies 64 steps below the outermost element, the last depth searched. One more level
  // hides it.
  EXPECT_NE(find_descendant(nested(64), "target"), nullptr);
  EXPECT_EQ(find_descendant(nested(65), "target"), nullptr);
  const XmlElement& e = read("<a><b><t n=\"1\"/></b><t n=\"2\"/></a>");
  // The match nested in the first child comes before the later sibling that is nearer to the root.
  EXPECT_EQ(*attribute_by_name(*find_descendant(e, "t"), "n"), "1");  // pre-order
  // The starting element is itself a candidate.
  EXPECT_EQ(find_descendant(e, "a"), &e);
}

TEST(XmlQueries, ElementText) {
  const XmlElement& e = read("<n><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:t>b<![CDATA[c]]></w:t></w:p></n>");
  std::string text = ">";
  element_text(e, text);
  // The text is appended, so what the string held before stays in front. CDATA content is
  // included.
  EXPECT_EQ(text, ">abc");
}

TEST(XmlElementValue, CopyRenameCompareAndBuild) {
  const XmlElement& e = read("<w:r a=\"1\"><w:delText>x</w:delText><w:p/></w:r>");
  XmlDocument copy = copy_element(e);
  EXPECT_TRUE(copy.root() == e);
  XmlDocument renamed = copy_element(e, [](std::string_view name, XmlTreeBuilder& tree) {
    // Both branches store the name in the new tree, so the copy does not depend on the bytes
    // behind `e`.
    return name == "w:delText" ? tree.store("w:t") : tree.store(name);
  });
  EXPECT_FALSE(renamed.root() == e);
  EXPECT_EQ(renamed.root().children[0].as_element().name, "w:t");
  EXPECT_EQ(e.children[0].as_element().name, "w:delText");

  XmlDocument made = made_paragraph();
  EXPECT_EQ(element_xml_string(made.root()), "<w:p w:rsid=\"00CD\" b=\"2\"><w:r/>t</w:p>");
  EXPECT_EQ(made.root().attributes[1].name, "b");

  // Equality sees the annotations as well, and a copy keeps them.
  const XmlElement& p1 = read("<a><w:p/></a>");
  XmlTreeBuilder tree;
  tree.open_element("a");
  tree.end_attributes();
  tree.open_element("w:p").set_ordinal(1);
  tree.end_attributes();
  tree.close_element();
  tree.close_element();
  XmlDocument p2 = tree.finish();
  // Both trees have the same names and structure. The ordinal on the inner paragraph is the only
  // difference.
  EXPECT_FALSE(p1 == p2.root());
  EXPECT_TRUE(copy_element(p2.root()).root() == p2.root());
  EXPECT_EQ(copy_element(p2.root()).root().children[0].as_element().ordinal(), 1u);
}

TEST(XmlAttributesIndex, ManyAttributesStayConsistent) {
  XmlTreeBuilder tree;
  tree.open_element("e");
  for (int i = 0; i < 300; ++i)
    ASSERT_TRUE(tree.add_attribute(tree.store("a" + std::to_string(i)), tree.store(std::to_string(i))));
  // Repeated names are still found when many attributes are present, and a refused one adds
  // nothing to the size checked below.
  for (int i = 0; i < 300; i += 7) ASSERT_FALSE(tree.add_attribute(tree.store("a" + std::to_string(i)), "x"));
  tree.end_attributes();
  XmlElement& e = tree.close_element();
  const XmlAttribute extra[] = {{"b1", "1"}, {"b2", "2"}};
  // Attributes can still be added to a closed element as long as the tree is not finished. They go
  // after the existing 300 and must be found by name too.
  tree.append_attributes(e, extra);
  XmlDocument doc = tree.finish();
  const XmlAttributes& attrs = doc.root().attributes;
  EXPECT_EQ(attrs.size(), 302u);
  for (int i = 0; i < 310; ++i) {
    const std::string_view* v = attrs.find("a" + std::to_string(i));
    if (i >= 300)
      EXPECT_EQ(v, nullptr);
    else
      EXPECT_EQ(*v, std::to_string(i));
  }
  EXPECT_EQ(*attrs.find("b2"), "2");
  EXPECT_EQ(attrs[0].name, "a0");
}

TEST(RawCapture, WritesTheTreeBack) {
  struct Case {
    std::string xml;
    std::string captured;
  };
  // Values are always written in double quotes, so a double quote inside becomes `&quot;` while an
  // apostrophe stays. In text both stay. An element without children is written as an empty tag,
  // and anything before the root is dropped.
  const Case cases[] = {
      {"<x a='\"'><y/></x>", "<x a=\"&quot;\"><y/></x>"},
      {"<x a=\"&lt;&amp;&gt;'\">&lt;&amp;&gt;\"'</x>", "<x a=\"&lt;&amp;&gt;'\">&lt;&amp;&gt;\"'</x>"},
      {"<x a=\"1&#9;2\">&#65;</x>", "<x a=\"1 2\">A</x>"},
      {"<?xml version=\"1.0\"?>\n<w:x xmlns:w=\"u\">\r\n <w:y></w:y></w:x>",
       "<w:x xmlns:w=\"u\">\r\n <w:y/></w:x>"},
  };
  for (const auto& c : cases) EXPECT_EQ(element_xml_string(read(c.xml)), c.captured) << c.xml;

  // A CDATA section cannot hold its own terminator, so one that does is written as two.
  XmlTreeBuilder tree;
  tree.open_element("x");
  tree.end_attributes();
  tree.append_cdata("a]]>b");
  tree.close_element();
  XmlDocument c = tree.finish();
  EXPECT_EQ(element_xml_string(c.root()), "<x><![CDATA[a]]]]><![CDATA[>b]]></x>");
  // Strings are compared rather than trees, because the single section built above comes back as
  // two nodes.
  EXPECT_EQ(element_xml_string(read(element_xml_string(c.root()))), element_xml_string(c.root()));

  // Tabs and line breaks set into a value by an editor are written unchanged.
  tree.open_element("x");
  tree.add_attribute("a", "1\t2'");
  tree.end_attributes();
  tree.close_element();
  XmlDocument e = tree.finish();
  std::string out;
  element_to_xml_sdt(e.root(), out);
  // This writer escapes the apostrophe, which element_xml_string() leaves alone.
  EXPECT_EQ(out, "<x a=\"1\t2&apos;\"/>");

  // A root's declarations given to one of its elements come after its own, unless it has them.
  const XmlElement& note = read("<w:footnote xmlns:a=\"u\" w:id=\"1\"/>");
  // `xmlns:a` is already declared on the element and keeps its own value "u". Only `xmlns:b` is
  // added.
  const XmlAttribute bindings[] = {{"xmlns:a", "v"}, {"xmlns:b", "w"}};
  EXPECT_EQ(element_xml_string(note, bindings),
            "<w:footnote xmlns:a=\"u\" w:id=\"1\" xmlns:b=\"w\"/>");
}

// Hooks that stream the children of the first child of the root named "body", keeping a copy
// of each as it is handed over.
class StreamBody final : public XmlTreeHooks {
 public:
  std::span<const NamespaceBinding> known_bindings() const override { return {}; }
  void element_opened(XmlElement&, const NamespaceScope&) override {}
  std::vector<std::string_view>* popped_declarations() override { return nullptr; }
  XmlStatus element_closed(XmlElement&, const NamespaceScope&, XmlTreeBuilder&, XmlBudget&,
                           std::string_view) override {
    return Ok{};
  }
  bool streams_children(const XmlElement&, const XmlElement& child) override { return child.name == "body"; }
  // The child is written out during the call, because its memory is used again afterwards and a
  // kept reference would not stay good.
  void streamed_child_closed(const XmlElement& child) override { handed.push_back(element_xml_string(child)); }

  std::vector<std::string> handed;
};

// Streamed children are handed over whole, in order, and leave nothing in the tree; what lies
// outside the streaming element stays; the memory of one child's subtree serves the next.
TEST(StreamedChildren, HandedOverWholeThenDropped) {
  std::string many;
  for (int i = 0; i < 3000; ++i) many += "<p n=\"" + std::to_string(i) + "\"><r>a &amp; b</r><r/></p>";
  const std::string xml = "<doc a=\"1\"><head><x>h</x></head><body k=\"v\">" + many +
                          "<p><q>&lt;</q></p> tail</body><after><y/></after></doc>";
  XmlLimits limits;
  XmlBudget budget(limits);
  StreamBody hooks;
  auto streamed = read_xml_tree(xml, "t.xml", budget, &hooks);
  ASSERT_TRUE(streamed.ok()) << xml_error_display(streamed.error());
  // The 3000 generated paragraphs and the one written by hand after them.
  ASSERT_EQ(hooks.handed.size(), 3001u);
  EXPECT_EQ(hooks.handed[7], R"(<p n="7"><r>a &amp; b</r><r/></p>)");
  EXPECT_EQ(hooks.handed.back(), "<p><q>&lt;</q></p>");
  // Only child elements are streamed. Text directly inside the body stays in the tree, as do the
  // body's own attributes.
  EXPECT_EQ(element_xml_string(streamed->root()),
            R"(<doc a="1"><head><x>h</x></head><body k="v"> tail</body><after><y/></after></doc>)");
  XmlBudget whole_budget(limits);
  auto whole = read_xml_tree(xml, "t.xml", whole_budget);
  ASSERT_TRUE(whole.ok());
  // The tree without the streamed children must need less than an eighth of the memory, which
  // fails if their memory is kept instead of reused.
  EXPECT_LT(streamed->arena_bytes() * 8, whole->arena_bytes());
  // Streaming changes what is kept, not what is charged.
  EXPECT_EQ(budget.xml_events, whole_budget.xml_events);

  // A failure met after streamed children is the parse's, as without streaming.
  XmlBudget failing_budget(limits);
  StreamBody failing;
  auto failed = read_xml_tree("<doc><body><p/><p></body></doc>", "t.xml", failing_budget, &failing);
  ASSERT_FALSE(failed.ok());
  // The first paragraph was complete and had been handed over before the unclosed second one
  // caused the error, so a consumer may hold children of a document that then fails.
  EXPECT_EQ(failing.handed.size(), 1u);
}

TEST(LeadingNumber, ReadsTheLeadingInteger) {
  struct Case {
    std::string text;
    std::optional<double> value;
  };
  // Leading white space is skipped, including the no-break and ideographic spaces, then come an
  // optional sign and digits up to the first other character. "2e12" therefore gives 2, and "- 1"
  // gives nothing because no digit follows the sign.
  const Case cases[] = {
      {"  -12.7pt", -12},    {"12 ", 12},        {"", std::nullopt}, {"12pt", 12},
      {"1.5", 1},            {"+", std::nullopt}, {"x1", std::nullopt}, {"+7", 7},
      {"\u00a0\u3000" "5", 5}, {"2e12", 2},     {"- 1", std::nullopt},
      {std::string(400, '9'), std::nullopt},  // past the largest double
  };
  for (const auto& c : cases) EXPECT_EQ(parse_leading_number(c.text), c.value) << c.text;
  auto zero = parse_leading_number("-0");
  ASSERT_TRUE(zero.has_value());
  // Negative zero compares equal to zero, so only the sign bit shows that the minus was kept.
  EXPECT_TRUE(std::signbit(*zero));
}

TEST(MeasureNumber, UniversalMeasuresAndPlainNumbers) {
  struct Case {
    std::string text;
    bool may_be_negative;
    bool valid;
    double value;
  };
  // Measures come out in twentieths of a point, rounded to whole numbers: 1.5in is 1.5 × 1440 =
  // 2160, and 2mm is 113.39, so 113. A fraction needs digits on both sides of the dot and is
  // accepted only with a unit, while a plus sign is accepted only without one. When negatives are
  // not allowed, plain numbers stop at the largest unsigned 64-bit value.
  const Case cases[] = {
      {"1.5in", false, true, 2160},   {"-2mm", true, true, -113},     {"-2mm", false, false, 0},
      {"+5", true, true, 5},          {"+5", false, true, 5},         {"5.0", true, false, 0},
      {"-5", false, false, 0},        {"-5", true, true, -5},         {".5in", false, false, 0},
      {"1.in", false, false, 0},      {"1e3in", false, false, 0},     {"+1in", true, false, 0},
      {" \t12pt\r\n", false, true, 240}, {"1pc", false, true, 240},   {"1pi", false, true, 240},
      {"1cm", false, true, 567},      {"10mm", false, true, 567},     {"", false, false, 0},
      {"in", false, false, 0},        {"18446744073709551615", false, true, 18446744073709551615.0},
      {"18446744073709551616", false, false, 0},
      {"99999999999999999999", false, false, 0},
      {"99999999999999999999", true, true, 1e20},
      {std::string(400, '9') + "pt", false, false, 0},
  };
  for (const auto& c : cases) {
    MeasureNumber m = parse_measure_number(c.text, c.may_be_negative);
    EXPECT_EQ(m.valid, c.valid) << c.text << " " << c.may_be_negative;
    // The value is checked only for valid input, so the zeros beside refused cases are
    // placeholders.
    if (c.valid) EXPECT_EQ(m.value, c.value) << c.text;
  }
}

}  // namespace
}  // namespace qmd::xml::xml_tree_test
