/*
 * Feeds small documents to the reader and checks the tree, the exact error text or the amounts
 * charged to the budget. Most cases go through parse(), which makes a new budget for each call, or
 * failure(), which turns the outcome into one string. Tests of charging build an XmlBudget
 * themselves, since its counters add up over the parts read with it. parse_xml_part() repairs bare
 * ampersands before it reads, whereas read_xml_tree() does not, and several expected sizes and
 * texts depend on that step.
 */
#include "xml/xml_reader.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "xml/xml_capture.hpp"

namespace qmd::xml::xml_reader_test {
namespace {

constexpr std::string_view kPart = "word/document.xml";

// Callers pass temporary strings and look at the tree afterwards. That works because a part given
// as a view is copied into the document it produces.
XmlReadResult parse(std::string_view xml, const XmlLimits& limits = {}) {
  XmlBudget budget(limits);
  return parse_xml_part(xml, kPart, budget);
}

// Success becomes the word "parsed", so a single string comparison covers both outcomes and a
// mismatch shows the real error.
std::string failure(std::string_view xml, const XmlLimits& limits = {}) {
  auto r = parse(xml, limits);
  if (r.ok()) return "parsed";
  return xml_error_display(r.error());
}

// The reference points into `r`, so the result must be a named variable that is still alive, must
// have parsed and must hold an element.
const XmlElement& root(const XmlReadResult& r) { return r.value().front(); }

std::string malformed_at(size_t pos, std::string_view message) {
  return "malformed XML in word/document.xml at byte " + std::to_string(pos) + ": " +
         std::string(message);
}
const std::string kUnsafeDtd = "unsafe XML in word/document.xml: DTD/entity declarations are forbidden";
const std::string kUnsafeRef =
    "unsafe XML in word/document.xml: non-predefined or illegal entity reference";

TEST(XmlReader, RefusesMalformedAndUnsafeInput) {
  struct Case {
    std::string xml;
    std::string display;
  };
  // Most positions are where the offending token ends, not where it starts: `<x a="1<2"/>` is 12
  // bytes long and reports 12, and the text in "x<a/>" reports 1. A second root is the exception
  // and reports 0. The DOCTYPE is refused by its presence, even when it declares nothing.
  const Case cases[] = {
      {"<!DOCTYPE x><x/>", kUnsafeDtd},
      {"<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"v>\">]><x>&e;</x>", kUnsafeDtd},
      {"<x>&copy;</x>", kUnsafeRef},
      {"<x>&#1;</x>", kUnsafeRef},
      {"<x>&#xFFFE;</x>", kUnsafeRef},
      {"<x a=\"1<2\"/>", malformed_at(12, "unescaped '<' in attribute value")},
      {"<x a=\"1\" a=\"2\"/>", malformed_at(16, "duplicate attribute \"a\"")},
      {"<a><b></b>", malformed_at(10, "unclosed element")},
      {"<a>", malformed_at(3, "unclosed element")},
      {"x<a/>", malformed_at(1, "text outside the root element")},
      {"<a/>x", malformed_at(5, "text outside the root element")},
      {"<a/><![CDATA[x]]>", malformed_at(17, "text outside the root element")},
      {"<a/><b/>", malformed_at(0, "multiple root elements")},
      {"<a/>\n<b>text</b>", malformed_at(0, "multiple root elements")},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.xml), c.display) << c.xml;
}

// Failures whose wording after the family text is the reader's own.
TEST(XmlReader, ReaderDescriptionsBeginWithTheirFamily) {
  struct Case {
    std::string xml;
    std::string family;
  };
  // `&#X41;` gets this far because the ampersand repair takes it for a reference, and then the
  // reader rejects the capital X. `&copy;` in an attribute belongs to the attribute family, while
  // in text it is an UnsafeXmlError. The last byte sequences are a lone 0xFF, an encoded surrogate
  // and an overlong slash, none of them valid UTF-8.
  const Case cases[] = {
      {"<x>&#X41;</x>", "invalid character reference: "},
      {"<x>&#x0;</x>", "invalid character reference: "},
      {"<x>&#xD800;</x>", "invalid character reference: "},
      {"<x>&#x110000;</x>", "invalid character reference: "},
      {"<x>&#99999999999999999999;</x>", "invalid character reference: "},
      {"<x a=\"&copy;\"/>", "error while parsing attribute: "},
      {"<x a=\"1\"b=\"2\"/>", "error while parsing attribute: "},
      {"<x a/>", "error while parsing attribute: "},
      {"<x a=1/>", "error while parsing attribute: "},
      {"<a></b>", "ill-formed document: "},
      {"<a/></a>", "ill-formed document: "},
      {"<a", "syntax error: "},
      {"<a><!-- x </a>", "syntax error: "},
      {"<a><![CDATA[x</a>", "syntax error: "},
      {"<a><!ELEMENT a></a>", "syntax error: "},
      {"< a/>", "syntax error: "},
      {"<a>\xff</a>", "cannot decode input using UTF-8: "},
      {"<a>\xed\xa0\x80</a>", "cannot decode input using UTF-8: "},
      {"<a b=\"\xc0\xaf\"/>", "cannot decode input using UTF-8: "},
  };
  for (const auto& c : cases) {
    auto r = parse(c.xml);
    ASSERT_FALSE(r.ok()) << c.xml;
    // Null when the error has another form, such as UnsafeXmlError. The check must be fatal
    // because `m` is dereferenced right after.
    auto* m = std::get_if<MalformedXmlError>(&r.error().form);
    ASSERT_NE(m, nullptr) << c.xml << ": " << xml_error_display(r.error());
    EXPECT_TRUE(m->message.starts_with(c.family)) << c.xml << ": " << m->message;
    // Equality is allowed, since an error at the end of input is reported one past the last byte.
    EXPECT_LE(m->position, c.xml.size()) << c.xml;
  }
}

TEST(XmlReader, BadUtf8IsReportedWhereItStands) {
  auto r = parse("<a>ok\xff</a>");
  ASSERT_FALSE(r.ok());
  // "<a>ok" takes bytes 0 to 4, so the bad byte is at 5.
  EXPECT_EQ(std::get<MalformedXmlError>(r.error().form).position, 5u);
}

// Writes each UTF-16 unit as it comes, without pairing surrogates, which lets a test encode a lone
// one on purpose.
std::string utf16(std::u16string_view s, bool little_endian, bool bom) {
  std::string out;
  if (bom) out += little_endian ? "\xff\xfe" : "\xfe\xff";
  for (char16_t c : s) {
    char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    out += little_endian ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

TEST(XmlReader, DecodesUtf16AndDeclaredLatin1) {
  for (bool le : {true, false}) {
    for (bool bom : {true, false}) {
      // The declaration says UTF-16 but not which byte order, so in the runs without a mark the
      // reader has to tell the order from the bytes themselves.
      auto r = parse(utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"\u00e9\">\U0001F600</a>", le, bom));
      ASSERT_TRUE(r.ok()) << xml_error_display(r.error());
      EXPECT_EQ(*attribute_by_name(root(r), "b"), "\u00e9");
      EXPECT_EQ(root(r).children[0].text(), "\U0001F600");
    }
  }
  // Byte 0x80 comes out as the euro sign, so the declared ISO-8859-1 is decoded as windows-1252,
  // not as the control character U+0080.
  auto latin = parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe9\x80</a>");
  ASSERT_TRUE(latin.ok());
  EXPECT_EQ(root(latin).children[0].text(), "\u00e9\u20ac");

  auto bad = parse(utf16(u"<a>\xd800</a>", true, true));
  ASSERT_FALSE(bad.ok());
  // The mark takes two bytes and "<a>" six, so the lone surrogate stands at byte 8.
  EXPECT_EQ(xml_error_display(bad.error()), malformed_at(8, "cannot decode input using UTF-16LE"));
  // Positions are input bytes, not decoded ones.
  auto open = parse(utf16(u"<a>\u00e9", true, true));
  // Two bytes of mark and four units of two bytes make 10, the end of the input. Counted in
  // decoded UTF-8 it would be 5.
  EXPECT_EQ(xml_error_display(open.error()), malformed_at(10, "unclosed element"));
  // A byte-order mark is not text outside the root.
  EXPECT_TRUE(parse("\xef\xbb\xbf<a/>").ok());
}

TEST(XmlReader, TextReferencesAndCData) {
  auto r = parse("<x>a & b&#65;&#x41;&lt;&gt;&amp;&apos;&quot;<![CDATA[x & y]]>tail</x>");
  ASSERT_TRUE(r.ok()) << xml_error_display(r.error());
  const auto& kids = root(r).children;
  // References are decoded into the text around them and make no nodes of their own. Only the
  // CDATA section splits the text, giving three children.
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_TRUE(kids[0].is_text());
  EXPECT_EQ(kids[0].text(), "a & bAA<>&'\"");
  EXPECT_TRUE(kids[1].is_cdata());
  // The repair does not look for CDATA sections, and references are not decoded inside one, so the
  // inserted "amp;" stays visible here while in text it disappears again.
  EXPECT_EQ(kids[1].text(), "x &amp; y");  // the repair ran before reading
  EXPECT_TRUE(kids[2].is_text());
  EXPECT_EQ(kids[2].text(), "tail");
}

TEST(XmlReader, KeepsWhiteSpaceAndLineEndsAndMergesAcrossComments) {
  auto r = parse("\r\n<x> \r\n<y/>a<!--c-->b<?pi?>c\r</x>\n\n");
  ASSERT_TRUE(r.ok());
  // White space around the root is accepted and leaves no node. The comment and the instruction
  // leave none either, so "a", "b" and "c\r" join into one text after `<y/>`.
  const auto& kids = root(r).children;
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_EQ(kids[0].text(), " \r\n");
  EXPECT_EQ(kids[2].text(), "abc\r");
}

TEST(XmlReader, NormalisesAttributeValues) {
  struct Case {
    std::string raw;
    std::string value;
  };
  // A tab, line feed or carriage return becomes one space, and a CR LF pair becomes one space in
  // total. The same holds when they are written as references, so `&#13;&#10;` gives a single
  // space.
  const Case cases[] = {
      {"1&#10;2", "1 2"},    {"a\tb\nc\rd", "a b c d"}, {"a\r\nb", "a b"},
      {"&#60;", "<"},        {"&#13;&#10;", " "},       {"x&amp;y", "x&y"},
      {"it's", "it's"},      {"&#1;", "\x01"},          {"\xc3\xa9", "\xc3\xa9"},
  };
  for (const auto& c : cases) {
    auto r = parse("<x v=\"" + c.raw + "\"/>");
    ASSERT_TRUE(r.ok()) << c.raw << ": " << xml_error_display(r.error());
    EXPECT_EQ(*attribute_by_name(root(r), "v"), c.value) << c.raw;
  }
  auto single = parse("<x v='say \"hi\"'/>");
  EXPECT_EQ(*attribute_by_name(root(single), "v"), "say \"hi\"");
}

TEST(XmlReader, AttributesKeepDocumentOrder) {
  auto r = parse("<x z=\"1\" xmlns:w=\"u\" a=\"2\" w:b=\"3\"/>");
  ASSERT_TRUE(r.ok());
  std::vector<std::string> names;
  // Namespace declarations stay in the list at their own place and are not set aside.
  for (const auto& a : root(r).attributes) names.emplace_back(a.name);
  EXPECT_EQ(names, (std::vector<std::string>{"z", "xmlns:w", "a", "w:b"}));
}

TEST(XmlReader, EmptyPartsAndEventCounts) {
  struct Case {
    std::string xml;
    uint64_t events;
  };
  // The end of input counts as an event, so even an empty part costs 1. An empty-element tag is
  // one event, not a start and an end.
  const Case cases[] = {
      {"", 1},
      {"<?xml version=\"1.0\"?><!--c-->", 3},
      {"<a/>", 2},
      {"<a>x&amp;y</a>", 6},  // start, text, reference, text, end, end of input
  };
  for (const auto& c : cases) {
    XmlLimits limits;
    XmlBudget budget(limits);
    auto r = parse_xml_part(c.xml, kPart, budget);
    ASSERT_TRUE(r.ok()) << c.xml;
    EXPECT_EQ(budget.xml_events, c.events) << c.xml;
    // A part without elements is a success with no root, so callers must test for emptiness before
    // asking for one.
    EXPECT_EQ(r.value().empty(), c.xml.find("<a") == std::string::npos);
  }
}

TEST(XmlReader, EachLimitAllowsExactlyItsValue) {
  struct Case {
    const char* name;
    std::string xml;
    // A pointer to member lets one loop tighten any of the limits while the others keep their
    // defaults.
    uint64_t XmlLimits::*field;
    uint64_t value;  // the smallest value that parses
    const char* limit_name;
  };
  const std::string doc = "<a x=\"12\" y=\"3\"><b>hello</b><c/></a>";
  // The seven events are the start of a, the start of b, its text, its end, c, the end of a and
  // the end of input. Attribute bytes count names and values: 1 + 2 + 1 + 1 is 5.
  const Case cases[] = {
      {"bytes", doc, &XmlLimits::xml_bytes, doc.size(), "xmlBytes"},
      {"events", doc, &XmlLimits::xml_events, 7, "xmlEvents"},
      // a, x, 12, y, 3, b, hello, c
      {"text bytes", doc, &XmlLimits::xml_text_bytes, 1 + 1 + 2 + 1 + 1 + 1 + 5 + 1, "xmlTextBytes"},
      {"depth", doc, &XmlLimits::xml_depth, 2, "xmlDepth"},
      {"attributes", doc, &XmlLimits::attributes_per_element, 2, "attributesPerElement"},
      {"attribute bytes", doc, &XmlLimits::attribute_bytes, 5, "attributeBytes"},
      // the repaired length is charged: "a &amp; b" inside <a></a>
      {"repaired bytes", "<a>a & b</a>", &XmlLimits::xml_bytes, 16, "xmlBytes"},
  };
  for (const auto& c : cases) {
    XmlLimits limits;
    limits.*c.field = c.value;
    EXPECT_EQ(failure(c.xml, limits), "parsed") << c.name;
    // One less than the need must fail, and with this limit's own name, which shows that no other
    // limit stepped in first.
    limits.*c.field = c.value - 1;
    EXPECT_EQ(failure(c.xml, limits),
              std::string("resource limit ") + c.limit_name + " exceeded in word/document.xml")
        << c.name;
  }
}

TEST(XmlReader, AttributeLimitIsCheckedBeforeAMalformedAttribute) {
  XmlLimits limits;
  limits.attributes_per_element = 1;
  // The second attribute is counted before its syntax is looked at, so the missing value is not
  // what gets reported. With room for two, the syntax error appears.
  EXPECT_EQ(failure("<a x=\"1\" y/>", limits),
            "resource limit attributesPerElement exceeded in word/document.xml");
  limits.attributes_per_element = 2;
  EXPECT_NE(failure("<a x=\"1\" y/>", limits).find("error while parsing attribute"),
            std::string::npos);
}

TEST(XmlReader, OneBudgetBoundsEveryPartOfAnOpen) {
  XmlLimits limits;
  limits.xml_bytes = 10;
  XmlBudget budget(limits);
  // This part uses 9 of the 10 bytes. The second needs 5 more and is refused, and the counter
  // stays at 9 because a refused part is not charged.
  ASSERT_TRUE(parse_xml_part("<abcdef/>", "one.xml", budget).ok());
  auto second = parse_xml_part("<ab/>", "two.xml", budget);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(xml_error_display(second.error()), "resource limit xmlBytes exceeded in two.xml");
  EXPECT_EQ(budget.xml_bytes, 9u);
}

TEST(XmlReader, ReadTreeDoesNotRepair) {
  XmlLimits limits;
  XmlBudget budget(limits);
  auto r = read_xml_tree("<a>a & b</a>", kPart, budget);
  ASSERT_FALSE(r.ok());
  // Either form is accepted, because the test is about the bare ampersand being refused, not about
  // how the error is classed.
  EXPECT_TRUE(std::holds_alternative<UnsafeXmlError>(r.error().form) ||
              std::holds_alternative<MalformedXmlError>(r.error().form));
}

TEST(AmpersandRepair, RepairsOnlyBareAmpersands) {
  struct Case {
    std::string in;
    std::string out;
  };
  // An ampersand counts as bare unless a name or a number and then a semicolon follow. A name
  // cannot start with a digit or contain a space, and a number needs at least one digit, so the
  // fifth case has five repairs.
  const Case cases[] = {
      {"a & b", "a &amp; b"},
      {"&amp;&lt;&#65;&#x41;&#X41;&a-b.c:d_e9;", "&amp;&lt;&#65;&#x41;&#X41;&a-b.c:d_e9;"},
      {"&", "&amp;"},
      {"&;", "&amp;;"},
      {"&#;&#x;&#xg;&9a;&a b;", "&amp;#;&amp;#x;&amp;#xg;&amp;9a;&amp;a b;"},
      {"&copy", "&amp;copy"},
      {"&&amp;", "&amp;&amp;"},
      {"AT&T;", "AT&T;"},  // reads as a reference and is refused as one later
  };
  for (const auto& c : cases) {
    size_t n = count_bare_ampersands(c.in);
    EXPECT_EQ(repair_bare_ampersands(c.in, n), c.out) << c.in;
    // Each repair inserts the four characters "amp;", so the final size is known from the count
    // before anything is built.
    EXPECT_EQ(c.in.size() + 4 * n, c.out.size()) << c.in;
  }
}

TEST(AmpersandRepair, WorksOnUtf16Characters) {
  for (bool le : {true, false}) {
    // In UTF-16 the letter U+0926 contains the byte 0x26, which is an ampersand in ASCII. A search
    // by bytes would find a false match there, so the scan has to go by whole units.
    std::string xml = utf16(u"<a b=\"x&y\">T&J &amp; \u0926&#65;</a>", le, true);
    XmlLimits limits;
    XmlBudget budget(limits);
    auto r = parse_xml_part(xml, kPart, budget);
    ASSERT_TRUE(r.ok()) << xml_error_display(r.error());
    EXPECT_EQ(*attribute_by_name(root(r), "b"), "x&y");
    EXPECT_EQ(root(r).children[0].text(), "T&J & \u0926A");
    EXPECT_EQ(budget.xml_bytes, xml.size() + 2 * 8);  // two repairs of four UTF-16 units
  }
}

TEST(AmpersandRepair, StaysLinearOnCraftedInput) {
  // Long reference-like runs with no semicolon after many ampersands.
  std::string in;
  for (int i = 0; i < 200000; ++i) in += "&abcdefghij";
  size_t n = count_bare_ampersands(in);
  EXPECT_EQ(n, 200000u);
  XmlLimits limits;
  // One byte short of the repaired size: 2,200,000 bytes of input plus 800,000 inserted, less one.
  limits.xml_bytes = in.size() + 4 * n - 1;
  XmlBudget budget(limits);
  auto r = parse_xml_part(in, kPart, budget);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(xml_error_display(r.error()), "resource limit xmlBytes exceeded in word/document.xml");
  // The refused part has charged nothing.
  EXPECT_EQ(budget.xml_bytes, 0u);
}

// A long part is counted in pieces, cut at its half among other places (on two cores or four):
// an ampersand at the cut, a reference that runs across it and bare ones on either side are each
// counted once, as a short part counts them.
TEST(AmpersandRepair, CountsALongPartAcrossItsPieces) {
  constexpr size_t kLong = size_t{8} << 20;
  const size_t half = kLong / 2;
  // Each entry gives where the piece goes, the piece and its number of bare ampersands. `&amp;`
  // placed at half - 2 has two characters before the cut and three after it, and the run of six
  // has three on each side.
  for (const auto& [at, piece, bare] : std::vector<std::tuple<size_t, std::string, size_t>>{
           {half, "&", 1}, {half - 1, "&", 1}, {half - 2, "&amp;", 0}, {half - 1, "&amp;", 0},
           {half, "&#65;&", 1}, {half - 3, "&&&&&&", 6}, {kLong - 1, "&", 1}, {0, "&", 1}}) {
    std::string in(kLong, 'x');
    in.replace(at, piece.size(), piece);
    in.resize(kLong);
    // A window of at most 48 characters around the same piece, short enough to serve as the
    // reference count. Near the end of the string substr() returns what is left.
    const std::string shorter = in.substr(at > 16 ? at - 16 : 0, 48);
    EXPECT_EQ(count_bare_ampersands(in), bare) << at << " " << piece;
    EXPECT_EQ(count_bare_ampersands(shorter), bare) << at << " " << piece;
  }
  std::string many;
  for (size_t i = 0; many.size() < kLong; ++i) many += i % 3 ? "a & b " : "&amp; ";
  size_t expected = 0;
  // Both pieces are six characters long, so dividing by six finds the piece number again. Two in
  // every three hold a bare ampersand.
  for (size_t i = 0; i * 6 < many.size(); ++i) expected += i % 3 ? 1 : 0;
  EXPECT_EQ(count_bare_ampersands(many), expected);
}

TEST(XmlReader, DeepTreesAreReadCopiedWrittenAndDroppedWithoutRecursion) {
  // Deep enough that a function calling itself once per level would risk running out of stack, in
  // dropping the tree as well as in reading it.
  constexpr int kDepth = 200000;
  std::string xml;
  for (int i = 0; i < kDepth; ++i) xml += "<w:p>";
  xml += "t";
  for (int i = 0; i < kDepth; ++i) xml += "</w:p>";
  XmlLimits limits;
  // The nesting is exactly as deep as this limit allows.
  limits.xml_depth = kDepth;
  auto r = parse(xml, limits);
  ASSERT_TRUE(r.ok()) << xml_error_display(r.error());
  XmlDocument copy = copy_element(root(r));
  EXPECT_TRUE(copy.root() == root(r));
  EXPECT_EQ(element_xml_string(copy.root()), xml);
  std::string text;
  element_text(copy.root(), text);
  EXPECT_EQ(text, "t");
  EXPECT_FALSE(first_ordinal(copy.root()).has_value());

  // The same tree made by code, its deepest element numbered.
  XmlTreeBuilder tree;
  for (int i = 0; i < kDepth; ++i) {
    XmlElement& e = tree.open_element("w:p");
    tree.end_attributes();
    // The number sits on the innermost element, so first_ordinal() has to go all the way down to
    // find it.
    if (i == kDepth - 1) e.set_ordinal(7);
  }
  tree.append_text("t", true);
  for (int i = 0; i < kDepth; ++i) tree.close_element();
  XmlDocument made = tree.finish();
  EXPECT_EQ(first_ordinal(made.root()), 7u);
  EXPECT_EQ(element_xml_string(made.root()), xml);
  // The written XML is the same, but equality also compares ordinals, and only the built tree has
  // one.
  EXPECT_FALSE(made.root() == root(r));
}

// Names, values and texts are slices of the bytes read when nothing had to be decoded; a text
// or value with a reference, or text merged across one, is a copy. The document keeps the
// bytes, so the caller's may go.
TEST(XmlReader, TreesSliceTheBytesTheyKeep) {
  auto bytes = std::make_shared<const std::string>(
      "<w:p a=\"plain\" b=\"x &amp; y\" c=\"t\tab\">one<w:r/>two &lt; three<![CDATA[four]]>five</w:p>");
  const std::string_view kept(*bytes);
  auto inside = [&](std::string_view s) { return s.data() >= kept.data() && s.data() + s.size() <= kept.data() + kept.size(); };
  XmlLimits limits;
  XmlBudget budget(limits);
  auto r = parse_xml_part(bytes, kPart, budget);
  // Gives up the caller's share. The document holds another, which keeps `kept` and the addresses
  // tested by inside() valid.
  bytes.reset();
  ASSERT_TRUE(r.ok());
  const XmlElement& p = root(r);
  EXPECT_TRUE(inside(p.name));
  EXPECT_TRUE(inside(*p.attributes.find("a")));
  EXPECT_EQ(*p.attributes.find("b"), "x & y");
  // Decoding the reference makes the value differ from the source bytes, so it cannot be a slice
  // of them.
  EXPECT_FALSE(inside(*p.attributes.find("b")));
  EXPECT_EQ(*p.attributes.find("c"), "t ab");
  ASSERT_EQ(p.children.size(), 5u);
  EXPECT_TRUE(inside(p.children[0].text()));
  EXPECT_EQ(p.children[2].text(), "two < three");
  EXPECT_FALSE(inside(p.children[2].text()));
  EXPECT_TRUE(p.children[3].is_cdata() && inside(p.children[3].text()));
  EXPECT_EQ(p.children[4].text(), "five");
  // A copy of the source is kept when the caller keeps the bytes itself.
  std::string mine = "<a>text</a>";
  auto copied = parse_xml_part(mine, kPart, budget);
  // The new text has the same length and overwrites the old in place, so a tree that still sliced
  // `mine` would now read "else".
  mine.assign("<b>else</b>");
  EXPECT_EQ(root(copied).children[0].text(), "text");
}

TEST(XmlReader, ManyAttributesUseTheIndex) {
  std::string xml = "<a";
  for (int i = 0; i < 1024; ++i) xml += " n" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  XmlLimits limits;
  limits.attributes_per_element = 2048;
  // The added ` n77="x"/>` is 10 bytes, so the duplicate is reported at the end of the tag, as it
  // is for short tags.
  EXPECT_EQ(failure(xml + " n77=\"x\"/>", limits),
            malformed_at(xml.size() + 10, "duplicate attribute \"n77\""));
  auto ok = parse(xml + "/>");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*attribute_by_name(root(ok), "n1000"), "1000");
  EXPECT_FALSE(attribute_by_name(root(ok), "n1024").has_value());
}

}  // namespace
}  // namespace qmd::xml::xml_reader_test
