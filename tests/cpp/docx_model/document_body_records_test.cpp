// The body and its sections, and comments, through their JSON forms and readers.
#include "docx_model/document_body_json.hpp"
#include "docx_model/document_body_remap.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/json_forms.hpp"

namespace qmd::docx::document_body_records_test {

using namespace qmd::opc;
namespace {

using testing::read_outcome;
using testing::ReadFrom;

// Checks how a document body, its sections and its comments are written as JSON, read back and
// refused. The reader tests loop over tables that pair an input with its expected outcome. The
// last test changes paragraph identities by walking the JSON form of a body, then looks at whether
// body and sections still share their paragraph records. Bodies come in two shapes:
// ParsedDocumentBody marks sections as index ranges over its content, while DocumentBody gives
// each section its own content.
struct Case {
  const char* text;
  // Holds either the full result, which is "ok " plus the record written again or else the error
  // message, or "*", which accepts a refusal with whatever message.
  const char* outcome;
};

TEST(DocumentBodyRecords, CompactTextKeepsDeclarationOrderAndLeavesOutAbsentMembers) {
  ParsedDocumentBody empty;
  EXPECT_EQ(json::to_json_text(empty), R"({"content":[]})");

  ParsedDocumentBody body;
  body.content.push_back(Paragraph{});
  // The range 0 to 1 spans the single paragraph, so the end index is one past the last block.
  body.sections = std::vector<SectionContentRange>{{std::nullopt, SectionProperties{}, 0, 1}};
  EXPECT_EQ(json::to_json_text(body),
            R"({"content":[{"type":"paragraph","content":[]}],"sections":[{"properties":{},"contentStart":0,"contentEnd":1}]})");

  // Clearing leaves the optional engaged, so sections is still written, now as an empty list.
  body.sections->clear();
  body.custom_root_bindings = {{"xmlns:x", "urn:x"}};
  body.comments = std::vector<Comment>{};
  EXPECT_EQ(json::to_json_text(body),
            R"({"content":[{"type":"paragraph","content":[]}],"sections":[],)"
            R"("customRootBindings":[{"name":"xmlns:x","value":"urn:x"}],"comments":[]})");
}

TEST(DocumentBodyRecords, ReadersRefuseAndAcceptAsTheFormAllows) {
  // Null counts as absent for sections and comments but is refused for customRootBindings, which
  // is left out of the output when empty. Unknown keys are skipped, while a repeated known key is
  // an error. The range 2 to 2 reads over an empty content list, so reading does not bound the
  // indexes by the content.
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
      // rfind with position 0 can match at the start alone, which makes this a prefix test.
      EXPECT_NE(got.rfind("ok ", 0), 0u) << c.text;
    } else {
      EXPECT_EQ(got, c.outcome) << c.text;
    }
  }
  // A body array one element short is refused.
  EXPECT_NE(read_outcome<DocumentBody>(R"([[],null,null,[]])").rfind("ok ", 0), 0u);
  EXPECT_EQ(read_outcome<DocumentBody>(R"({"content":[],"sections":[{"properties":{},"content":[]}]})"),
            R"(ok {"content":[],"sections":[{"properties":{},"content":[]}]})");
}

TEST(DocumentBodyRecords, CommentsWriteEveryAlwaysPresentMemberAndReadShortArrays) {
  Comment c;
  c.id = 3;
  c.author = "Ann";
  c.status = "active";
  EXPECT_EQ(json::to_json_text(c),
            R"({"id":3.0,"author":"Ann","content":[],"status":"active","paletteIndex":0.0,"blockContent":[]})");
  // Array elements stand for members in order: the seventh is done, the eighth status, the
  // thirteenth paletteIndex. Twelve are enough and leave paletteIndex at 0.0; a thirteenth of 2
  // sets it to 2.0.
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
  // Eleven elements are too few, so the tail that may be left off starts after the twelfth.
  EXPECT_NE(read_outcome<Comment>(R"([1,"A",null,null,[],null,null,"",null,null,null])").rfind("ok ", 0), 0u);
}

TEST(DocumentBodyRecords, SectionListsReadFromValues) {
  // A section can also be an array of id, properties and content; with two elements it is refused.
  const std::vector<Case> cases = {
      {"[]", "ok []"},
      {R"([{"id":null,"properties":{},"content":[]},["s2",{},[{"type":"paragraph","content":[]}]]])",
       R"(ok [{"properties":{},"content":[]},{"id":"s2","properties":{},"content":[{"type":"paragraph","content":[]}]}])"},
      {R"([{"content":[]}])", "missing field `properties`"},
      {R"([{"properties":{}}])", "missing field `content`"},
      {R"({"properties":{},"content":[]})", "*"},
      {"[5]", "*"},
      {R"([["s",{}]])", "*"},
  };
  for (const Case& c : cases) {
    auto value = json::parse_value(c.text);
    ASSERT_TRUE(value.ok()) << c.text;
    auto sections = section_list_from_json_value(*value);
    if (std::string(c.outcome) == "*") {
      EXPECT_FALSE(sections.ok()) << c.text;
    } else {
      EXPECT_EQ(sections.ok() ? "ok " + json::to_json_text(*sections) : sections.error().message, c.outcome) << c.text;
    }
  }
}

// Sets "paraId" on every paragraph object, as the save's walk does from its plan.
void give_every_paragraph(json::Value& v, const std::string& id) {
  if (v.is_array()) {
    for (json::Value& e : v.as_array()) give_every_paragraph(e, id);
  } else if (v.is_object()) {
    json::Object& o = v.as_object();
    // The type must be known to be a string before it is compared, since an object may have none
    // or one of another kind.
    if (const json::Value* type = o.find("type"); type && type->is_string() && type->as_string() == "paragraph") {
      o.put("paraId", json::Value(id));
      o.erase("repeatedParaId");
    }
    // Looping after put and erase keeps the member list unchanged during the loop. Paragraphs are
    // descended into as well, so nested ones get the id too.
    for (auto& member : o) give_every_paragraph(member.value, id);
  }
}

TEST(DocumentBodyRecords, ParagraphIdentityRemapGoesThroughTheJsonForm) {
  DocumentBody body;
  Paragraph repeated;
  repeated.repeated_para_id = true;
  body.content = {BlockContent(Paragraph{}), BlockContent(std::move(repeated))};
  // The copied content refers to the same paragraph records, so body and section share them until
  // the remap.
  body.sections = std::vector<Section>{{std::nullopt, SectionProperties{}, body.content}};

  DocumentBody remapped = body;
  ASSERT_TRUE(remap_document_body_paragraph_ids(remapped, [](json::Value& v) { give_every_paragraph(v, "0000002A"); }).ok());
  // paraId stands before content because the changed value is read back into records, which are
  // then written in declaration order.
  const std::string paragraph = R"({"type":"paragraph","paraId":"0000002A","content":[]})";
  EXPECT_EQ(json::to_json_text(remapped),
            R"({"content":[)" + paragraph + "," + paragraph + R"(],"sections":[{"properties":{},"content":[)" +
                paragraph + "," + paragraph + "]}]}");
  // The sections now hold records of their own, equal to the body's.
  const auto& in_body = std::get<json::Shared<Paragraph>>(remapped.content[0]);
  const auto& in_section = std::get<json::Shared<Paragraph>>((*remapped.sections)[0].content[0]);
  // Equality looks at what the paragraphs hold, shares_with at whether they are one record. JSON
  // cannot express sharing, so reading back builds separate records.
  EXPECT_EQ(in_body, in_section);
  EXPECT_FALSE(in_body.shares_with(in_section));

  // A walk that leaves the value unreadable fails the remap and changes nothing.
  DocumentBody kept = body;
  // Without the required content member the walk itself succeeds, and the failure comes when the
  // value is read back.
  auto failed = remap_document_body_paragraph_ids(kept, [](json::Value& v) { v.as_object().erase("content"); });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(package_error_display(failed.error()), "canonical encoding failed: missing field `content`");
  EXPECT_EQ(kept, body);
  // Equality would also hold for rebuilt copies; the sharing still in place shows that the
  // original records were kept.
  EXPECT_TRUE(std::get<json::Shared<Paragraph>>(kept.content[0])
                  .shares_with(std::get<json::Shared<Paragraph>>((*kept.sections)[0].content[0])));
}

}  // namespace
}  // namespace qmd::docx::document_body_records_test
