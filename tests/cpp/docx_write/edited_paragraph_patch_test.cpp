/*
 * Checks a patcher that rewrites the run text of edited paragraphs directly in a part's XML and
 * leaves the rest of the part as it was. Each test wraps a body in a document root, passes edits
 * that pair a model paragraph with its identity and place in the part, and gives the number of
 * body paragraphs the model counts. Whole strings are compared, so a stray change outside the
 * edited run fails as surely as a wrong text.
 */
#include "docx_write/edited_paragraph_patch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/story_builders.hpp"

namespace qmd::docx::edited_paragraph_patch_test {
namespace {

using document::testing::text_paragraph;

constexpr std::string_view kRoot =
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")"
    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><w:body>)";

std::string part(std::string_view body) { return std::string(kRoot) + std::string(body) + "</w:body></w:document>"; }

// Folds success and refusal into one string, so a test compares a single value and an unexpected
// refusal shows its reason in the failure message.
std::string patch_or_reason(std::string_view text, const std::vector<EditedParagraph>& edits, uint64_t count) {
  auto patched = patch_edited_paragraphs(text, edits, count);
  return patched.ok() ? std::move(patched).value() : "refused: " + patched.error().reason;
}

TEST(EditedParagraphPatch, OnlyTheRunTextOfTheEditedBodyParagraphChanges) {
  // The text box paragraph carries the same identity: nested, it is not a body paragraph, and
  // neither is one of an alternate content's fallback.
  const std::string box = R"(<w:r><w:pict><w:txbxContent><w:p w14:paraId="00000002"><w:r><w:t>box</w:t></w:r></w:p>)"
                          R"(</w:txbxContent></w:pict></w:r>)";
  const std::string alternate = R"(<mc:AlternateContent><mc:Fallback><w:p w14:paraId="00000002"/></mc:Fallback>)"
                                R"(</mc:AlternateContent>)";
  const std::string text = part(R"(<w:p w14:paraId="00000001">)" + box + "</w:p>" + alternate +
                                R"(<w:p w14:paraId="00000002" w:rsidR="1"><w:pPr><w:jc w:val="left"/></w:pPr>)"
                                R"(<w:proofErr w:type="spellStart"/><w:r w:rsidRPr="2"><w:rPr><w:lang w:val="fr-FR"/>)"
                                R"(</w:rPr><w:t>old</w:t><w:lastRenderedPageBreak/><w:t>er</w:t></w:r></w:p>)");
  // The form feed in the model text has to come out as a page break element between two text
  // elements, and the three markup characters have to be escaped.
  const Paragraph edited = text_paragraph("new\f<&>", "00000002");
  // Place 5 lies beyond the two body paragraphs, yet the edit still lands: an identity carried by
  // one body paragraph is enough, and the place is not needed.
  const std::string patched = patch_or_reason(text, {EditedParagraph{&edited, "00000002", 5}}, 2);
  std::string expected = text;
  const std::string old_text = "<w:t>old</w:t><w:lastRenderedPageBreak/><w:t>er</w:t>";
  // The expectation is cut from the source itself, so the paragraph's attributes, its properties,
  // the proofErr mark and the run's language must survive byte for byte.
  expected.replace(expected.find(old_text), old_text.size(), R"(<w:t>new</w:t><w:br w:type="page"/><w:t>&lt;&amp;&gt;</w:t>)");
  EXPECT_EQ(patched, expected);
}

TEST(EditedParagraphPatch, ARepeatedIdentityIsFoundByPlaceAndTheFreshOneWritten) {
  const std::string text = part(R"(<w:p w14:paraId="0000000A"/><w:p w14:paraId="0000000A"><w:r><w:t>b</w:t></w:r></w:p>)");
  const Paragraph edited = text_paragraph("c", "0000000F");
  // The count of 2 agrees with the part, so the zero-based place 1 selects the second twin. Its
  // attribute then takes the model's identity 0000000F, while the first twin keeps 0000000A.
  EXPECT_EQ(patch_or_reason(text, {EditedParagraph{&edited, "0000000A", 1}}, 2),
            part(R"(<w:p w14:paraId="0000000A"/><w:p w14:paraId="0000000F"><w:r><w:t>c</w:t></w:r></w:p>)"));
  // Counted otherwise than the model, the part cannot tell the two apart.
  EXPECT_EQ(patch_or_reason(text, {EditedParagraph{&edited, "0000000A", 1}}, 3),
            "refused: paragraph 0000000F has no single element in the part (2 body paragraphs carry 0000000A)");
}

TEST(EditedParagraphPatch, WhatTheEditWouldLoseIsRefused) {
  const Paragraph edited = text_paragraph("x", "00000001");
  struct Case {
    std::string body;
    std::string reason;
  };
  // The cases run from content the new text has no room for, through an identity no body paragraph
  // carries, to a paragraph left open, which breaks the scan before any lookup.
  const std::vector<Case> cases = {
      {R"(<w:p w14:paraId="00000001"><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>)",
       "paragraph 00000001 holds more than one run in the part"},
      {R"(<w:p w14:paraId="00000001"><w:smartTag><w:r><w:t>a</w:t></w:r></w:smartTag></w:p>)",
       "paragraph 00000001 holds a w:smartTag element the edit would lose"},
      {R"(<w:p w14:paraId="00000001"><w:r><w:t>a</w:t><w:ptab w:alignment="left"/></w:r></w:p>)",
       "the run of paragraph 00000001 holds a w:ptab element the edit would lose"},
      {R"(<w:p w14:paraId="00000002"/>)", "paragraph 00000001 has no single element in the part (0 body paragraphs carry 00000001)"},
      {R"(<w:p w14:paraId="00000001">)", "the part cannot be scanned"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(patch_or_reason(part(c.body), {EditedParagraph{&edited, "00000001", 0}}, 1), "refused: " + c.reason) << c.body;
  }
  // Two edits of one paragraph would compete for the same run, so the pair is refused although
  // either edit alone would pass.
  const std::string two = part(R"(<w:p w14:paraId="00000001"/>)");
  EXPECT_EQ(patch_or_reason(two, {EditedParagraph{&edited, "00000001", 0}, EditedParagraph{&edited, "00000001", 0}}, 1),
            "refused: paragraph 00000001 is edited twice");
}

TEST(EditedParagraphPatch, AnyPrefixOfTheNamespaceServes) {
  // Names are matched by namespace and not by prefix. The last element, spelled w:p with no
  // binding for w, is no body paragraph, which is why a count of 1 agrees with the part.
  const std::string text =
      R"(<x:document xmlns:x="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
      R"( xmlns:i="http://schemas.microsoft.com/office/word/2010/wordml"><x:body>)"
      R"(<x:p i:paraId="00000001"><x:r><x:rPr><x:b/></x:rPr><x:t>a</x:t></x:r></x:p><w:p w14:paraId="00000001"/>)"
      R"(</x:body></x:document>)";
  Paragraph edited = text_paragraph(" b", "00000001");
  std::string expected = text;
  // The 12 is the length of the replaced text element. The new element keeps the part's own prefix
  // x and gains xml:space because its text starts with a space.
  expected.replace(expected.find("<x:t>a</x:t>"), 12, R"(<x:t xml:space="preserve"> b</x:t>)");
  EXPECT_EQ(patch_or_reason(text, {EditedParagraph{&edited, "00000001", 0}}, 1), expected);
}

}  // namespace
}  // namespace qmd::docx::edited_paragraph_patch_test
