// The seeding tests' package helpers (seeding/seeding_packages.hpp), compiled once for every
// suite that builds packages this way.
#include "seeding/seeding_packages.hpp"

#include <gtest/gtest.h>

#include "docx_read/package_opener.hpp"
#include "docx_source/part_index.hpp"
#include "opc/parse_limits.hpp"
#include "opc/zip_container.hpp"
#include "support/test_zip_builder.hpp"

namespace qmd::seeding::testing {

// Builds word-processing packages as XML text, zips them, and opens or seeds the result. The part
// and paragraph helpers return strings that package_bytes joins into a zip; open_bytes turns those
// bytes into a model, part_index_of into an index of parts, and seed_package needs both. Text
// passed to the XML helpers is inserted unescaped, so markup characters must arrive already
// escaped. A package that fails to open or read marks the test as failed, yet the helper still
// returns an empty result.
std::string main_part(std::string_view body) {
  return "<w:document" + std::string(kWordNamespaces) + "><w:body>" + std::string(body) + "</w:body></w:document>";
}

std::string story_part(std::string_view root, std::string_view content) {
  // The namespace constant follows the root name directly, so it has to start with its own space.
  return "<" + std::string(root) + std::string(kWordNamespaces) + ">" + std::string(content) + "</" +
         std::string(root) + ">";
}

std::string relationships_part(const std::vector<RelationshipSpec>& relationships) {
  std::string out = "<Relationships xmlns=\"" + std::string(kRelationshipsNamespace) + "\">";
  for (const RelationshipSpec& r : relationships) {
    // The type is joined to a common prefix, so a spec carries only the ending. The mode attribute
    // is written just for external targets.
    out += "<Relationship Id=\"" + r.id + "\" Type=\"" + std::string(kOfficeRelationships) + r.type +
           "\" Target=\"" + r.target + "\"" + (r.external ? " TargetMode=\"External\"" : "") + "/>";
  }
  return out + "</Relationships>";
}

std::string paragraph(std::string_view text, std::string_view para_id) {
  std::string p = "<w:p";
  // An empty id leaves the attribute out altogether instead of writing an empty one.
  if (!para_id.empty()) p += " w14:paraId=\"" + std::string(para_id) + "\"";
  return p + "><w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r></w:p>";
}

// Extents count EMUs, 914400 to the inch, so the shape is 1 inch wide and half an inch high. The
// drawing id is fixed at 1, so two of these in one body share it.
std::string shape_paragraph() {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"S\"/>"
         "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
         "<wps:wsp><wps:spPr><a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
         "</wps:spPr></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// Depth 2 gives a table whose only cell holds a second table, with the inner content in that one's
// cell. Depth 0 returns the inner content unchanged.
std::string nested_tables(int depth, std::string_view inner) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<w:tbl><w:tr><w:tc>";
    close = "</w:tc></w:tr></w:tbl>" + close;
  }
  return open + std::string(inner) + close;
}

// Adds the main part and, if there are relationships, its relationships part; whatever else a test
// needs, such as styles, must come through parts under its full name in the package.
std::string package_bytes(std::string_view body, const std::vector<RelationshipSpec>& relationships,
                          const std::vector<std::pair<std::string, std::string>>& parts) {
  qmd::testing::ZipBuilder zip;
  zip.add_stored("word/document.xml", main_part(body));
  if (!relationships.empty()) zip.add_stored("word/_rels/document.xml.rels", relationships_part(relationships));
  for (const auto& [name, bytes] : parts) zip.add_stored(name, bytes);
  return zip.build();
}

docx::OpenResult open_bytes(const std::string& bytes) { return open_bytes(bytes, opc::ParseLimits{}); }

docx::OpenResult open_bytes(const std::string& bytes, const opc::ParseLimits& limits) {
  auto opened = docx::open_package(bytes, docx::OpenRequest{}, limits);
  EXPECT_TRUE(opened.ok());
  // EXPECT_TRUE records the failure but does not stop the test, so the value must not be touched
  // on this path.
  if (!opened.ok()) return {};
  return std::move(opened.value());
}

source::PackagePartIndex part_index_of(const std::string& bytes) {
  auto entries = opc::read_zip_container(bytes);
  EXPECT_TRUE(entries.ok());
  return source::package_part_index(entries.ok() ? std::move(entries.value()) : std::vector<opc::PackageEntry>{});
}

Result<SeededDocument, std::string> seed_package(const std::string& bytes, ItemOrder item_order, size_t window_blocks,
                                                 ParagraphRoad road, BodyContent body_content) {
  // Index and model are made from the same bytes so that they describe one package. The index is a
  // local passed by pointer, so it lives only until this function returns.
  const source::PackagePartIndex index = part_index_of(bytes);
  return seed_document(open_bytes(bytes).model, &index, item_order, window_blocks, road, body_content);
}

}  // namespace qmd::seeding::testing
