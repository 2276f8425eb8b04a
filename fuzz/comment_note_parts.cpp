// The comment, note, header and footer parts written from hostile records, as a save meets
// them. The first byte chooses the road: even, the rest is a JSON list of comments, which
// reconciliation walks as a story and the comment writers turn into four parts registered in the
// package; its two low bits set, the rest is a JSON list of headers and footers, whose picture
// watermarks get their media and relationships before the parts are written; otherwise odd, the
// rest is a JSON list of notes written as a footnotes part. Whatever the records hold, every
// part written must read again as well-formed XML.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "docx_model/document_body_json.hpp"
#include "docx_model/notes_headers_json.hpp"
#include "docx_read/header_footer_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_write/comment_parts_writer.hpp"
#include "docx_write/comment_reference_reconciliation.hpp"
#include "docx_write/header_footer_parts.hpp"
#include "docx_write/watermark_pictures.hpp"
#include "docx_write/serializer_context.hpp"
#include "json/record.hpp"
#include "opc/parse_budget.hpp"
#include "registry.hpp"

namespace qmd::fuzz::comment_note_parts_fuzz {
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

// Records of either kind reach three parts through main-part relationships of their own type,
// so that several share a part and its relationships part; one header relationships part has a
// picture relationship already, another no end tag.
void write_headers_footers(std::string_view text) {
  auto records = json::read_json_text<std::vector<HeaderFooter>>(text);
  if (!records.ok()) return;
  HeaderFooterEntries headers;
  HeaderFooterEntries footers;
  std::vector<std::pair<std::string, Relationship>> relationships;
  for (size_t i = 0; i < records->size(); ++i) {
    HeaderFooter& record = (*records)[i];
    const bool header = record.type == "header";
    const std::string id = "rId" + std::to_string(i + 1);
    const std::string target = (header ? "header" : "footer") + std::to_string(i % 3) + ".xml";
    relationships.emplace_back(
        id, Relationship{id, std::string(header ? kHeaderRelationshipType : kFooterRelationshipType), target, {}});
    (header ? headers : footers).emplace_back(id, std::move(record));
  }
  auto entry = [](std::string name, std::string bytes) {
    return PackageEntry{std::move(name), std::make_shared<const std::string>(std::move(bytes))};
  };
  const std::vector<PackageEntry> entries{
      entry("[Content_Types].xml", "<Types></Types>"), entry("word/media/image7.png", "png"),
      entry("word/_rels/header0.xml.rels",
            "<Relationships><Relationship Id=\"rId3\" Type=\"t\" Target=\"media/image7.png\"/></Relationships>"),
      entry("word/_rels/header1.xml.rels", "<Relationships>")};
  OutputPartTable table(entries, "word/document.xml", "word/_rels/document.xml.rels");
  const RelationshipIndex index(relationships);
  if (!embed_watermark_pictures(headers, index, table).ok()) return;
  SerializerContext context = new_serializer_context(kSeed, kClock).value();
  if (!write_header_footer_parts(headers, footers, index, table, context).ok()) return;
  for (std::string_view name : table.part_names()) {
    const std::string_view bytes = *table.find_part(name);
    if (table.source_part_bytes(name) == bytes) continue;  // the package's own bytes, as hostile as it made them
    if (name.ends_with(".xml") || name.ends_with(".rels")) check_well_formed(bytes, name);
  }
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    write_comments(rest);
  } else if ((data[0] & 3) == 3) {
    write_headers_footers(rest);
  } else {
    write_notes(rest);
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::comment_note_parts_fuzz
