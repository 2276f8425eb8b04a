// The comment and note parts written from hostile records, as a save meets them. The first
// byte chooses the road: even, the rest is a JSON list of comments, which reconciliation walks
// as a story and the comment writers turn into four parts registered in the package; odd, the
// rest is a JSON list of notes written as a footnotes part. Whatever the records hold, every
// part written must read again as well-formed XML.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "docx_model/document_body_json.hpp"
#include "docx_model/notes_headers_json.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_write/comment_parts_writer.hpp"
#include "docx_write/comment_reference_reconciliation.hpp"
#include "docx_write/serializer_context.hpp"
#include "json/record.hpp"
#include "opc/parse_budget.hpp"

using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;
namespace json = qmd::json;

namespace {

constexpr std::string_view kSeed = "0000000100000000000000000000000000000000000000000000000000000000";
constexpr std::string_view kClock = "2024-05-01T12:30:00.000Z";

void check(bool condition) {
  if (!condition) std::abort();
}

void check_well_formed(std::string_view part, std::string_view name) {
  ParseLimits limits;
  ParseBudget budget(limits);
  auto tree = parse_part_tree(part, name, budget);
  if (!tree.ok()) check(!std::holds_alternative<MalformedXmlError>(tree.error().form));
}

void write_comments(std::string_view text) {
  auto comments = json::read_json_text<std::vector<Comment>>(text);
  if (!comments.ok()) return;
  SaveRequest request;
  for (const Comment& comment : *comments) {
    for (const Paragraph& paragraph : comment.content) request.body.content.emplace_back(paragraph);
  }
  const std::vector<PackageEntry> entries{
      PackageEntry{"[Content_Types].xml", std::make_shared<const std::string>("<Types></Types>")},
      PackageEntry{"word/_rels/document.xml.rels",
                   std::make_shared<const std::string>("<Relationships></Relationships>")}};
  OutputPartTable table(entries, "word/document.xml", "word/_rels/document.xml.rels");
  reconcile_comment_references(request, RelationshipIndex({}), table, {}, nullptr);
  SerializerContext context = new_serializer_context(kSeed, kClock).value();
  if (!write_comment_parts(*comments, table, context).ok()) return;
  for (std::string_view name : table.part_names()) check_well_formed(*table.find_part(name), name);
}

void write_notes(std::string_view text) {
  auto notes = json::read_json_text<std::vector<Note>>(text);
  if (!notes.ok()) return;
  SerializerContext context = new_serializer_context(kSeed, kClock).value();
  auto part = write_note_part(*notes, "footnote", "footnotes", context);
  if (part.ok()) check_well_formed(*part, "word/footnotes.xml");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    write_comments(rest);
  } else {
    write_notes(rest);
  }
  return 0;
}
