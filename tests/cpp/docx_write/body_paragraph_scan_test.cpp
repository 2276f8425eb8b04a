#include "docx_write/body_paragraph_scan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qmd::docx::body_paragraph_scan_test {
namespace {

constexpr std::string_view kDeclarations =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")"
    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")";

std::string part(std::string_view body, std::string_view prefix = "w") {
  std::string declarations(kDeclarations);
  if (prefix != "w") declarations.replace(declarations.find("xmlns:w="), 8, "xmlns:" + std::string(prefix) + "=");
  return "<?xml version=\"1.0\"?><" + std::string(prefix) + ":document" + declarations + "><" + std::string(prefix) +
         ":body>" + std::string(body) + "</" + std::string(prefix) + ":body></" + std::string(prefix) + ":document>";
}

// Body content with every kind of paragraph the scan tells apart.
constexpr std::string_view kOrdinaryBody =
    R"(<w:p w14:paraId="00000001"><w:r><w:pict><w:txbxContent><w:p w14:paraId="00000009"/></w:txbxContent>)"
    R"(</w:pict></w:r></w:p><mc:AlternateContent><mc:Choice Requires="wps"><w:p/></mc:Choice><mc:Fallback>)"
    R"(<w:p w14:paraId="00000002"><w:r><w:t>fallback</w:t></w:r></w:p></mc:Fallback></mc:AlternateContent>)"
    R"(<w:tbl><w:tr><w:tc><w:p w14:paraId="00000003" ><w:r><w:t xml:space="preserve"> a &gt; b </w:t></w:r></w:p>)"
    R"(</w:tc></w:tr></w:tbl><w:p w14:paraId="00000004" w:rsidR="x>y"/><w:p><w:r><w:t>plain</w:t></w:r></w:p>)";

// Each text against the one-pass scan, cut at every byte and at pairs of places: where the
// pieces join, they find what the one pass finds. Returns how many cuttings joined.
size_t joined_cuttings(const std::string& text) {
  const auto whole = scan_body_paragraphs(text);
  size_t joined = 0;
  auto check = [&](const std::vector<size_t>& cuts) {
    const auto pieces = scan_body_paragraphs_in_pieces(text, cuts);
    if (!pieces) return;
    ++joined;
    EXPECT_EQ(pieces, whole) << "cut at " << cuts.front() << (cuts.size() > 1 ? " and more" : "");
  };
  for (size_t cut = 0; cut <= text.size(); ++cut) check({cut});
  for (size_t a = 0; a <= text.size(); a += 23) {
    for (size_t b = a; b <= text.size(); b += 29) check({a, b, std::min(text.size(), b + 5)});
  }
  return joined;
}

TEST(BodyParagraphScan, PiecesThatJoinFindWhatTheOnePassFinds) {
  struct Case {
    std::string name;
    std::string text;
    bool joins;  // whether most cuttings are expected to join; else the one pass decides
  };
  const std::vector<Case> cases = {
      {"ordinary", part(kOrdinaryBody), true},
      {"another prefix", part(R"(<x:p w14:paraId="00000001"><x:r><x:t>a</x:t></x:r></x:p><x:p/>)", "x"), true},
      {"comments, CDATA and instructions holding tags",
       part(R"(<w:p><!-- <w:p> </w:p> --><w:r><w:t><![CDATA[<w:p/></w:p>]]></w:t></w:r><?pi <w:p>?></w:p>)"
            R"(<!-- <w:p/> --><w:p/><?pi <w:p></w:p> ?><![CDATA[<w:p/>]]><w:p w:rsidR="<w:p/>"/>)"),
       true},
      {"a prefix bound again below the root",
       part(R"(<w:p/><w:sdt xmlns:w="urn:other"><w:p/></w:sdt><w:p/>)"), false},
      {"pieces without a tag of their own",
       part("<w:p><w:r><w:t>" + std::string(300, 'x') + "</w:t></w:r></w:p><w:p/>"), true},
      // Cut at 23, 52 and 57, the middle piece has no tag of its own, and the next one starts
      // with what the one pass reads as the inside of the first tag.
      {"a piece without a tag before tags the one pass does not see",
       "<x:a/" + std::string(47, 'x') + "</<w:p:document>", false},
      {"a second top-level element", part(R"(<w:p/>)") + "<w:p/><w:p></w:p>", false},
      {"an end tag too many", part(R"(<w:p/></w:r><w:p/>)"), false},
      {"an element left open", part(R"(<w:p><w:p/>)"), false},
      {"a tag that does not end", part(R"(<w:p/><w:p a="1)"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t joined = joined_cuttings(c.text);
    if (c.joins) EXPECT_GT(joined, c.text.size() / 2);
  }
  // The one-pass scan itself, on the ordinary text.
  const auto found = scan_body_paragraphs(part(kOrdinaryBody));
  ASSERT_TRUE(found);
  std::vector<std::string> ids;
  for (const BodyParagraphSource& p : *found) ids.push_back(p.id ? std::string(p.id->value_in(part(kOrdinaryBody))) : "-");
  EXPECT_EQ(ids, (std::vector<std::string>{"00000001", "00000003", "00000004", "-"}));
}

TEST(BodyParagraphScan, ALongPartIsScannedInPiecesWithTheSameResult) {
  std::string body;
  while (body.size() < (size_t{9} << 20)) body += kOrdinaryBody;
  const std::string text = part(body);
  const auto whole = scan_body_paragraphs(text);
  ASSERT_TRUE(whole);
  std::vector<size_t> cuts;
  for (size_t i = 1; i < 8; ++i) cuts.push_back(text.size() / 8 * i);
  EXPECT_EQ(scan_body_paragraphs_in_pieces(text, cuts), whole);
  EXPECT_EQ(body_paragraphs_of(text), whole);
}

}  // namespace
}  // namespace qmd::docx::body_paragraph_scan_test
