// Our reader against expat on generated well-formed documents: the same elements, attributes
// and text, apart from the line ends that we keep and expat normalises.
#include <expat.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/unicode.hpp"
#include "xml/xml_capture.hpp"
#include "xml/xml_reader.hpp"
#include "xml/xml_tag_scanner.hpp"

namespace qmd::xml::xml_differential_test {
namespace {

// --- A generator of well-formed documents ------------------------------------------------------

class DocumentGenerator {
 public:
  // The seed alone decides the document, so a failing seed can be run again by itself and gives
  // the same text.
  explicit DocumentGenerator(uint32_t seed) : rng_(seed) {}

  // The XML declaration has to be the first thing in a document, so it is drawn before the
  // optional comment. What follows the root is limited to white space and an instruction, which
  // are legal there.
  std::string document() {
    std::string x;
    if (coin(2)) x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    if (coin(3)) x += "\r\n<!-- lead -->\n";
    element(x, 0);
    if (coin(3)) x += "\n<?pi tail?> \t";
    return x;
  }

 private:
  bool coin(int n) { return pick(n) == 0; }
  // The remainder of a std::mt19937 draw is used rather than a standard distribution, whose
  // results differ between libraries. `n` must be above zero.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  std::string name() {
    // Names with two colons are usable because the expat parser is created without namespace
    // processing. "é" puts a multi-byte character into tag names.
    static const char* kNames[] = {"w:p", "w:r", "w:t", "a", "b-c", "d.e", "_f", "x:y:z", "wp:inline", "é"};
    return kNames[pick(10)];
  }

  // Character data with references; `in_attribute` keeps out what the two readers normalise
  // differently there (references to white space).
  std::string chars(bool in_attribute, char quote) {
    static const char* kPieces[] = {"plain", " ", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;",
                                    "&#65;", "&#x263A;", "&#128512;", "ü", "日本", ">", "\t",
                                    "\n", "\r\n", "\r", "'", "\"", "&#10;", "&#13;", "]"};
    std::string s;
    // This is an upper bound: pieces skipped below still use up a turn, so the result may be
    // shorter or empty.
    int n = pick(6);
    for (int i = 0; i < n; ++i) {
      std::string piece = kPieces[pick(22)];
      // Line ends written as references are kept by both readers, which the line-end
      // comparison below cannot tell from literal ones next to them.
      if (piece == "&#13;" || piece == "&#10;") continue;
      // A bare quote equal to the delimiter would end the attribute value early. Callers writing
      // element text pass 0, which matches no piece, so both quotes may appear there.
      if (piece.size() == 1 && piece[0] == quote) continue;
      s += piece;
    }
    return s;
  }

  void element(std::string& x, int depth) {
    std::string n = name();
    x += "<" + n;
    int attrs = pick(4);
    for (int i = 0; i < attrs; ++i) {
      // The index in the name (at0, at1:v) keeps names within one tag distinct, since a repeated
      // attribute is not well-formed.
      char quote = coin(3) ? '\'' : '"';
      x += (coin(4) ? "\n  " : " ");
      x += "at" + std::to_string(i) + (coin(2) ? ":v" : "");
      x += coin(5) ? " = " : "=";
      x += quote + chars(true, quote) + quote;
    }
    // Past depth 6 the element is closed at once, which ends the recursion: with the root at depth
    // 0, nesting reaches at most eight levels.
    if (depth > 6 || coin(4)) {
      x += coin(2) ? "/>" : " />";
      return;
    }
    x += ">";
    int kids = pick(6);
    for (int i = 0; i < kids; ++i) {
      // Values 3 and 4 both fall to the default, so text is twice as likely as each other kind.
      // Text on both sides of a comment makes the readers join pieces into one node.
      switch (pick(5)) {
        // The filled section holds a tag and a reference that must stay literal, and a line end
        // that only expat normalises. The empty one checks that a section without content is
        // treated alike on both sides.
        case 0: x += "<![CDATA[" + std::string(coin(2) ? "a<b>&amp;\r\nc" : "") + "]]>"; break;
        case 1: x += "<!--" + std::string(coin(2) ? " note " : "") + "-->"; break;
        case 2: element(x, depth + 1); break;
        default: x += chars(false, 0);
      }
    }
    x += "</" + n + (coin(4) ? " >" : ">");
  }

  std::mt19937 rng_;
};

// --- expat's tree ------------------------------------------------------------------------------

struct ExpatTree {
  XmlTreeBuilder tree;
  // Expat reports the content of a CDATA section through the same handler as plain text, so this
  // flag decides where text() sends a piece.
  bool in_cdata = false;
  // One section may arrive in several calls. The pieces are gathered here and become a single node
  // in cdata_end().
  std::string cdata;

  static void start(void* u, const XML_Char* name, const XML_Char** atts) {
    auto* t = static_cast<ExpatTree*>(u);
    t->tree.open_element(t->tree.store(name));
    // `atts` alternates names and values and ends with a null pointer. Expat's strings are good
    // only during the callback, hence store() for both.
    for (size_t i = 0; atts[i]; i += 2) t->tree.add_attribute(t->tree.store(atts[i]), t->tree.store(atts[i + 1]));
    t->tree.end_attributes();
  }
  static void end(void* u, const XML_Char*) { static_cast<ExpatTree*>(u)->tree.close_element(); }
  static void text(void* u, const XML_Char* s, int len) {
    auto* t = static_cast<ExpatTree*>(u);
    // With no element open there is no node to hold the text.
    if (t->tree.depth() == 0) return;
    std::string_view piece(s, static_cast<size_t>(len));
    if (t->in_cdata)
      t->cdata += piece;
    else
      t->tree.append_text(piece, false);
  }
  static void cdata_start(void* u) {
    auto* t = static_cast<ExpatTree*>(u);
    t->in_cdata = true;
    t->cdata.clear();
  }
  static void cdata_end(void* u) {
    auto* t = static_cast<ExpatTree*>(u);
    // The buffer is cleared for the next section and dies with this struct, while the finished
    // document lives on, so the node needs stored text.
    t->tree.append_cdata(t->tree.store(t->cdata));
    t->in_cdata = false;
  }
};

std::optional<XmlDocument> read_with_expat(const std::string& xml) {
  XML_Parser p = XML_ParserCreate(nullptr);
  ExpatTree tree;
  XML_SetUserData(p, &tree);
  XML_SetElementHandler(p, ExpatTree::start, ExpatTree::end);
  XML_SetCharacterDataHandler(p, ExpatTree::text);
  XML_SetCdataSectionHandler(p, ExpatTree::cdata_start, ExpatTree::cdata_end);
  // The last argument marks this as the final piece, so an element still open at the end is an
  // error rather than a wait for more input.
  bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  // Freed before the result is looked at, so the refused document releases the parser too.
  XML_ParserFree(p);
  if (!ok) return std::nullopt;
  XmlDocument doc = tree.tree.finish();
  if (doc.empty()) return std::nullopt;
  return doc;
}

// Line ends normalised as XML processors do.
std::string normalise_line_ends(std::string_view t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r') {
      out += '\n';
      // A pair counts as one line end, so "x\r\ny\rz" becomes "x\ny\nz". The bound check covers a
      // carriage return in last place.
      if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      out += t[i];
    }
  }
  return out;
}

// Our tree with its line ends normalised, so it can be compared with expat's. Attribute values
// are already alike (both readers turn line ends into spaces).
XmlDocument with_normalised_line_ends(const XmlElement& root) {
  XmlTreeBuilder tree;
  auto open = [&](const XmlElement& e) {
    tree.open_element(e.name);
    for (const XmlAttribute& a : e.attributes) tree.add_attribute(a.name, a.value);
    tree.end_attributes();
  };
  // Each entry holds an element already opened in the copy and the index of its next child to
  // visit, which replaces recursion.
  std::vector<std::pair<const XmlElement*, size_t>> stack{{&root, 0}};
  open(root);
  while (!stack.empty()) {
    auto& [e, next] = stack.back();
    if (next == e->children.size()) {
      tree.close_element();
      stack.pop_back();
      continue;
    }
    // The index moves on before any descent, so the walk resumes at the following sibling when the
    // child has been closed.
    const XmlNode& n = e->children[next++];
    if (n.is_text()) {
      tree.append_text(normalise_line_ends(n.text()), false);
    } else if (n.is_cdata()) {
      tree.append_cdata(tree.store(normalise_line_ends(n.text())));
    } else {
      open(n.as_element());
      // Growing the vector may leave `e` and `next` dangling, so nothing uses them after this. `n`
      // refers to the source tree and is unaffected.
      stack.emplace_back(&n.as_element(), 0);
    }
  }
  return tree.finish();
}

TEST(XmlDifferential, SameTreesAsExpatOnGeneratedDocuments) {
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    std::string xml = DocumentGenerator(seed).document();
    auto theirs = read_with_expat(xml);
    // Checked first, so that a mistake in the generator is not taken for one in our reader.
    ASSERT_TRUE(theirs.has_value()) << "the generator wrote a document expat refuses: " << xml;
    XmlLimits limits;
    XmlBudget budget(limits);
    auto ours = parse_xml_part(xml, "gen.xml", budget);
    ASSERT_TRUE(ours.ok()) << xml_error_display(ours.error()) << "\n" << xml;
    ASSERT_EQ(ours.value().size(), 1u);
    // The copy's names and values are slices of our tree, which outlives it.
    XmlDocument mine = with_normalised_line_ends(ours.value().root());
    ASSERT_TRUE(mine.root() == theirs->root()) << xml << "\nours:   " << element_xml_string(mine.root())
                                               << "\nexpat:  " << element_xml_string(theirs->root());
  }
}

size_t expat_paragraph_count(const std::string& xml) {
  XML_Parser p = XML_ParserCreate(nullptr);
  size_t count = 0;
  XML_SetUserData(p, &count);
  XML_SetStartElementHandler(p, [](void* u, const XML_Char* name, const XML_Char**) {
    if (std::string_view(name) == "w:p") ++*static_cast<size_t*>(u);
  });
  const bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(p);
  // A non-fatal check, because the fatal ASSERT forms return without a value and this function
  // returns a count.
  EXPECT_TRUE(ok) << xml;
  return count;
}

// The lexical scanner that paragraph identities are written through must meet exactly the
// w:p elements a conforming reader sees, decoys in comments and instructions included.
TEST(XmlDifferential, LexicalScannerCountsTheParagraphsExpatSees) {
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    // Comments and instructions may follow the root, so the document stays well-formed while a
    // plain text search would count two paragraphs too many.
    const std::string xml = DocumentGenerator(seed).document() + "<!-- <w:p> --><?pi <w:p/>?>";
    const auto tags = scan_xml_tags(xml);
    ASSERT_TRUE(tags.has_value()) << xml;
    size_t starts = 0;
    // An empty-element tag is not a closing one, so `<w:p/>` adds one just as `<w:p>` does,
    // matching expat's start handler.
    for (const LexicalTag& tag : *tags) starts += !tag.closing && tag.name == "w:p";
    ASSERT_EQ(starts, expat_paragraph_count(xml)) << xml;
  }
}

std::string to_utf16le_with_bom(std::string_view utf8) {
  std::string out = "\xff\xfe";
  auto unit = [&](uint32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (size_t i = 0; i < utf8.size();) {
    // next_code_point() moves `i` past the character it decodes, which is why the loop header has
    // no step.
    uint32_t c = next_code_point(utf8, i);
    if (c >= 0x10000) {
      // Characters above U+FFFF take two units. For U+1F600 the remainder is 0xF600, whose upper
      // bits give 0xD83D and whose lower ten bits give 0xDE00.
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

TEST(XmlDifferential, Utf16ReadsAsTheSameTree) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::string xml = DocumentGenerator(seed).document();
    XmlLimits limits;
    XmlBudget budget(limits);
    auto utf8 = parse_xml_part(xml, "gen.xml", budget);
    // About half the documents still declare UTF-8 here, so the byte-order mark has to win over
    // the declaration.
    auto utf16 = parse_xml_part(to_utf16le_with_bom(xml), "gen.xml", budget);
    ASSERT_TRUE(utf8.ok() && utf16.ok()) << xml;
    ASSERT_TRUE(utf8.value().root() == utf16.value().root()) << xml;
  }
}

TEST(XmlDifferential, KeptCarriageReturnsAreTheOnlyTextDifference) {
  // The three forms are a pair and a lone carriage return in text, then a lone one in a CDATA
  // section, which forms a second child.
  const std::string xml = "<a>x\r\ny\rz<![CDATA[\r]]></a>";
  XmlLimits limits;
  XmlBudget budget(limits);
  auto ours = parse_xml_part(xml, "p", budget);
  ASSERT_TRUE(ours.ok());
  EXPECT_EQ(ours.value().front().children[0].text(), "x\r\ny\rz");
  EXPECT_EQ(ours.value().front().children[1].text(), "\r");
  auto theirs = read_with_expat(xml);
  EXPECT_EQ(theirs->root().children[0].text(), "x\ny\nz");
}

}  // namespace
}  // namespace qmd::xml::xml_differential_test
