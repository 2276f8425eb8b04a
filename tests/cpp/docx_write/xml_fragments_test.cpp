/*
 * Runs three checks on XML text, validate_xml_fragment, validate_math_fragment and
 * replay_xml_fragment, and compares the exact status each returns. The two validators read a
 * fragment between a shared wrapper start tag and its end tag, so the byte offsets in their errors
 * count the wrapper too. The replay check reads the text alone, so its offsets start at the
 * fragment. The wrapper tag is tested first, because the offsets expected later are built from its
 * length.
 */
#include "docx_write/xml_fragments.hpp"

#include <gtest/gtest.h>

#include <string>

#include "docx_read/part_tree.hpp"

namespace qmd::docx::xml_fragments_test {

using namespace qmd::opc;
namespace {

// Folds success and failure into one string, so a table row can state either and a single
// EXPECT_EQ compares the whole message.
std::string outcome(const Status<PackageError>& s) { return s.ok() ? "ok" : package_error_display(s.error()); }

constexpr const char* kSdtPr = R"(<w:sdtPr><w:id/></w:sdtPr>)";

TEST(FragmentWrapper, DeclaresEveryPrefixOnceFromTheNamespaceNames) {
  const std::string_view tag = fragment_wrapper_start_tag();
  EXPECT_TRUE(tag.starts_with("<s11:root xmlns:s11=\"urn:vestrel:serializer-fragment\" xmlns:mc=\""));
  EXPECT_TRUE(tag.ends_with(" xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"));
  // The length the namespace names give; a count that disagrees with them does not hold.
  EXPECT_EQ(tag.size(), 1597u);
  // Counting the declarations also catches a repeated prefix, which the lookups by name further
  // down would not notice.
  size_t declarations = 0;
  // Starting the next search at at + 1 steps past the match just counted; starting at the match
  // itself would loop without end.
  for (size_t at = tag.find(" xmlns:"); at != std::string_view::npos; at = tag.find(" xmlns:", at + 1)) ++declarations;
  EXPECT_EQ(declarations, 23u);
  // Every binding the engine writes on a root is declared with the same name here, so a fragment
  // that a root's declarations cover is covered by the wrapper too.
  for (const auto& b : kCanonicalBindings) {
    // The leading space and the =" after the prefix make the match cover a whole declaration, so w
    // cannot be satisfied by w14.
    const std::string declaration = " xmlns:" + std::string(b.prefix) + "=\"" + std::string(b.uri) + "\"";
    if (b.prefix == "wpc") continue;  // drawing canvases are not stored as fragments
    EXPECT_NE(tag.find(declaration), std::string_view::npos) << declaration;
  }
  // Equal data pointers show that both calls return a view of the same storage.
  EXPECT_EQ(fragment_wrapper_start_tag().data(), tag.data());  // built once
}

TEST(XmlFragmentChecks, EdgeCases) {
  // Base of the expected offsets. The unclosed fragment is 9 + 7 = 16 bytes, so with a wrapper of
  // 1597 and an end tag of 11 the error falls at byte 1624.
  const size_t wrapper = fragment_wrapper_start_tag().size();
  // The reader meets the wrapper's end tag where the fragment's should be, and reports the byte
  // after it.
  const std::string unclosed_at =
      std::to_string(wrapper + std::string_view("<w:sdtPr><w:id/>").size() + kFragmentWrapperEndTag.size());
  struct Case {
    std::string fragment;
    const char* local;
    std::string outcome;
  };
  // Even a newline or a space beside the subtree is refused. The element name is compared with its
  // prefix as written, so w14:sdtPr and a bare sdtPr both fail against w:sdtPr. In the early-close
  // row the 30 bytes are <w:sdtPr/> (10), </s11:root> (11) and <w:sdtPr> (9); the added 11 is the
  // wrapper's real end tag, where the reader finds the second tree unclosed.
  const Case cases[] = {
      {kSdtPr, "sdtPr", "ok"},
      {R"(<w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr>)", "sdtEndPr", "ok"},
      {R"(<w:drawing><wp:inline><wps:wsp/><w14:x w16du:y="1"/></wp:inline></w:drawing>)", "drawing", "ok"},
      {std::string(kSdtPr) + "\n", "sdtPr", "canonical encoding failed: validated XML fragment must contain exactly one subtree"},
      {" " + std::string(kSdtPr), "sdtPr", "canonical encoding failed: validated XML fragment must contain exactly one subtree"},
      {std::string(kSdtPr) + kSdtPr, "sdtPr", "canonical encoding failed: validated XML fragment must contain exactly one subtree"},
      {std::string(kSdtPr) + "<![CDATA[x]]>", "sdtPr", "canonical encoding failed: validated XML fragment must contain exactly one subtree"},
      {"", "sdtPr", "canonical encoding failed: validated XML fragment has no subtree"},
      {"just text", "sdtPr", "canonical encoding failed: validated XML fragment has no subtree"},
      {"<w:sdtEndPr/>", "sdtPr", "canonical encoding failed: validated XML fragment expected w:sdtPr, found w:sdtEndPr"},
      {"<sdtPr/>", "sdtPr", "canonical encoding failed: validated XML fragment expected w:sdtPr, found sdtPr"},
      {"<w14:sdtPr/>", "sdtPr", "canonical encoding failed: validated XML fragment expected w:sdtPr, found w14:sdtPr"},
      {"<w:sdtPr><w:id/>", "sdtPr",
       "malformed XML in serializer-validated-raw.xml at byte " + unclosed_at +
           ": ill-formed document: expected </w:sdtPr>, found </s11:root>"},
      {"<x:sdtPr/>", "sdtPr", "canonical encoding failed: validated XML fragment expected w:sdtPr, found x:sdtPr"},
      // A fragment cannot close the wrapper early and start a tree of its own.
      {"<w:sdtPr/></s11:root><w:sdtPr>", "sdtPr",
       "malformed XML in serializer-validated-raw.xml at byte " + std::to_string(wrapper + 30 + 11) +
           ": ill-formed document: expected </w:sdtPr>, found </s11:root>"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(validate_xml_fragment(c.fragment, "w", c.local)), c.outcome) << c.fragment;
}

TEST(MathFragmentChecks, EdgeCases) {
  struct Case {
    const char* fragment;
    // Null means that just the start of the message is compared, leaving out the byte offset and
    // the parser's detail.
    const char* outcome;
  };
  const Case cases[] = {
      {"<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>", "ok"},
      {"<m:oMathPara><m:oMath/></m:oMathPara>", "ok"},
      {"<m:r/>", "canonical encoding failed: validated math fragment expected m:oMath or m:oMathPara, found m:r"},
      {"<oMath/>", "canonical encoding failed: validated math fragment expected m:oMath or m:oMathPara, found oMath"},
      {"<w:oMath/>", "canonical encoding failed: validated math fragment expected m:oMath or m:oMathPara, found w:oMath"},
      {"<m:oMath/><m:oMath/>", "canonical encoding failed: validated math fragment must contain exactly one subtree"},
      {"", "canonical encoding failed: validated math fragment has no subtree"},
      {"<m:oMath>", nullptr},
  };
  for (const Case& c : cases) {
    const std::string got = outcome(validate_math_fragment(c.fragment));
    if (c.outcome) {
      EXPECT_EQ(got, c.outcome) << c.fragment;
    } else {
      EXPECT_TRUE(got.starts_with("malformed XML in serializer-validated-math.xml at byte ")) << got;
    }
  }
}

TEST(ReplayedFragmentChecks, ReadTheFragmentAlone) {
  struct Case {
    const char* fragment;
    const char* outcome;
  };
  // Offsets count from the fragment's first byte: in <a/>text the error is at 4 + 4 = 8, the end
  // of the input. Whitespace around the element is accepted here, while the wrapped check refuses
  // it.
  const Case cases[] = {
      {R"(<w:p xmlns:w="urn:w"><w:r/></w:p>)", "ok"},
      {"  <a/>\n", "ok"},
      {"", "canonical encoding failed: replayed fragment must contain exactly one element"},
      {" \n\t", "canonical encoding failed: replayed fragment must contain exactly one element"},
      {"<a/><b/>", "malformed XML in replayed-fragment at byte 0: multiple root elements"},
      {"<a/>text", "malformed XML in replayed-fragment at byte 8: text outside the root element"},
      {"<a>", "malformed XML in replayed-fragment at byte 3: unclosed element"},
      // The reader keeps prefixes as written, so an undeclared one stands alone as well.
      {"<w:sdtPr><w14:checkbox/></w:sdtPr>", "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(replay_xml_fragment(c.fragment)), c.outcome) << c.fragment;
}

TEST(FragmentChecks, LimitsOfTheReaderApply) {
  // The 300 levels are balanced, so nesting depth is the reason for refusal and not a missing end
  // tag.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<w:x>";
  for (int i = 0; i < 300; ++i) deep += "</w:x>";
  EXPECT_EQ(outcome(validate_xml_fragment(deep, "w", "x")),
            "resource limit xmlDepth exceeded in serializer-validated-raw.xml");
  // Thirty characters cover the kind of error and nearly the whole part name; the cut leaves the
  // detail after it out of the comparison.
  EXPECT_EQ(outcome(replay_xml_fragment("<!DOCTYPE a><a/>")).substr(0, 30), "unsafe XML in replayed-fragmen");
}

}  // namespace
}  // namespace qmd::docx::xml_fragments_test
