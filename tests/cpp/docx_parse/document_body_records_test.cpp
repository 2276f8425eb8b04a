// The body and its sections, and comments, through their JSON forms and readers.
#include "docx_parse/model/document_body.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_forms.hpp"

namespace qmd::docx_parse {
namespace {

using testing::read_outcome;
using testing::ReadFrom;

// An outcome of "*" asks only for a refusal with whatever message. Just the ParsedDocumentBody
// loop understands it; the comment test compares the outcome literally.
struct Case {
  const char* text;
  const char* outcome;
};

TEST(DocumentBodyRecords, CompactTextKeepsDeclarationOrderAndLeavesOutAbsentMembers) {
  ParsedDocumentBody empty;
  // The content list is written even when empty, while the other members leave no key.
  EXPECT_EQ(json::to_json_text(empty), R"({"content":[]})");

  ParsedDocumentBody body;
  body.content.push_back(Paragraph{});
  // The nullopt is the section's id, which the text leaves out; 0 and 1 become contentStart and
  // contentEnd.
  body.sections = std::vector<SectionContentRange>{{std::nullopt, SectionProperties{}, 0, 1}};
  EXPECT_EQ(json::to_json_text(body),
            R"({"content":[{"type":"paragraph","content":[]}],"sections":[{"properties":{},"contentStart":0,"contentEnd":1}]})");

  // Clearing empties the list but keeps the optional set, so "sections":[] is still written.
  // Assigning nullopt would drop the key.
  body.sections->clear();
  body.custom_root_bindings = {{"xmlns:x", "urn:x"}};
  body.comments = std::vector<Comment>{};
  EXPECT_EQ(json::to_json_text(body),
            R"({"content":[{"type":"paragraph","content":[]}],"sections":[],)"
            R"("customRootBindings":[{"name":"xmlns:x","value":"urn:x"}],"comments":[]})");
}

TEST(DocumentBodyRecords, ReadersRefuseAndAcceptAsTheFormAllows) {
  // A null stands for absent in sections and comments, but customRootBindings refuses it. That is
  // why the array row passes [] in the fourth place and null in the others after content.
  const std::vector<Case> cases = {
      {R"({})", "missing field `content`"},
      {R"({"content":[],"content":[]})", "duplicate field `content`"},
      {R"({"content":[],"customRootBindings":null})", "*"},
      {R"({"content":[],"unknown":5,"sections":null,"comments":null})", R"(ok {"content":[]})"},
      {R"({"content":[],"sections":[]})", R"(ok {"content":[],"sections":[]})"},
      {R"([[{"type":"paragraph","content":[]}],null,null,[],null])",
       R"(ok {"content":[{"type":"paragraph","content":[]}]})"},
      {R"({"content":[],"sections":[{"id":null,"properties":{},"contentStart":2,"contentEnd":2}]})",
       R"(ok {"content":[],"sections":[{"properties":{},"contentStart":2,"contentEnd":2}]})"},
  };
  for (const Case& c : cases) {
    const std::string got = read_outcome<ParsedDocumentBody>(c.text, ReadFrom::text);
    if (std::string(c.outcome) == "*") {
      // Searching backwards from position 0 can match only at the start, so 0 means the text
      // begins with "ok " and the input was accepted.
      EXPECT_NE(got.rfind("ok ", 0), 0u) << c.text;
    } else {
      EXPECT_EQ(got, c.outcome) << c.text;
    }
  }
  // A body array one element short is refused.
  EXPECT_NE(read_outcome<DocumentBody>(R"([[],null,null,[]])").rfind("ok ", 0), 0u);
  // Sections of this body carry their own content, where those of ParsedDocumentBody carry a start
  // and end index.
  EXPECT_EQ(read_outcome<DocumentBody>(R"({"content":[],"sections":[{"properties":{},"content":[]}]})"),
            R"(ok {"content":[],"sections":[{"properties":{},"content":[]}]})");
}

TEST(DocumentBodyRecords, CommentsWriteEveryAlwaysPresentMemberAndReadShortArrays) {
  Comment c;
  c.id = 3;
  c.author = "Ann";
  c.status = "active";
  // Content, paletteIndex and blockContent were never set, yet they are written with their
  // defaults.
  EXPECT_EQ(json::to_json_text(c),
            R"({"id":3.0,"author":"Ann","content":[],"status":"active","paletteIndex":0.0,"blockContent":[]})");
  // The first row has 12 entries and stops before paletteIndex, which becomes 0. The second adds a
  // thirteenth, 2, and only blockContent is defaulted. An object may leave out status, which
  // becomes "", but not id.
  const std::vector<Case> cases = {
      {R"([1,"A",null,null,[],null,true,"resolved",null,null,null,null])",
       R"(ok {"id":1.0,"author":"A","content":[],"done":true,"status":"resolved","paletteIndex":0.0,"blockContent":[]})"},
      {R"([1,"A",null,null,[],null,null,"",null,null,null,null,2])",
       R"(ok {"id":1.0,"author":"A","content":[],"status":"","paletteIndex":2.0,"blockContent":[]})"},
      {R"({"author":"A","content":[]})", "missing field `id`"},
      {R"({"id":1.5,"author":"A","content":[]})",
       R"(ok {"id":1.5,"author":"A","content":[],"status":"","paletteIndex":0.0,"blockContent":[]})"},
  };
  for (const Case& k : cases) EXPECT_EQ(read_outcome<Comment>(k.text), k.outcome) << k.text;
  // Eleven entries are one too few, so only the members from paletteIndex on may be missing from
  // an array.
  EXPECT_NE(read_outcome<Comment>(R"([1,"A",null,null,[],null,null,"",null,null,null])").rfind("ok ", 0), 0u);
}

}  // namespace
}  // namespace qmd::docx_parse
