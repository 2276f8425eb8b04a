// Packages built in the seeding tests from a few lines of WordprocessingML, opened as the engine
// opens them: seeding reads what the readers make of the XML, not a hand-built model.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_read/package_opener.hpp"
#include "docx_source/part_index.hpp"
#include "opc/zip_container.hpp"
#include "opc/parse_limits.hpp"
#include "support/test_zip_builder.hpp"

namespace qmd::seeding::testing {

inline constexpr std::string_view kWordNamespaces =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
    R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")";

inline constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view kOfficeRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

inline std::string main_part(std::string_view body) {
  return "<w:document" + std::string(kWordNamespaces) + "><w:body>" + std::string(body) + "</w:body></w:document>";
}

// A part whose root is `root` ("w:hdr", "w:footnotes", ...) holding `content`.
inline std::string story_part(std::string_view root, std::string_view content) {
  return "<" + std::string(root) + std::string(kWordNamespaces) + ">" + std::string(content) + "</" +
         std::string(root) + ">";
}

struct RelationshipSpec {
  std::string id;
  std::string type;  // after the office relationships namespace: "header", "footnotes", ...
  std::string target;
  bool external = false;
};

inline std::string relationships_part(const std::vector<RelationshipSpec>& relationships) {
  std::string out = "<Relationships xmlns=\"" + std::string(kRelationshipsNamespace) + "\">";
  for (const RelationshipSpec& r : relationships) {
    out += "<Relationship Id=\"" + r.id + "\" Type=\"" + std::string(kOfficeRelationships) + r.type +
           "\" Target=\"" + r.target + "\"" + (r.external ? " TargetMode=\"External\"" : "") + "/>";
  }
  return out + "</Relationships>";
}

inline std::string paragraph(std::string_view text, std::string_view para_id = {}) {
  std::string p = "<w:p";
  if (!para_id.empty()) p += " w14:paraId=\"" + std::string(para_id) + "\"";
  return p + "><w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r></w:p>";
}

// An inline shape (a red rectangle) in a run of its own paragraph.
inline std::string shape_paragraph() {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"S\"/>"
         "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
         "<wps:wsp><wps:spPr><a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
         "</wps:spPr></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// `inner` inside `depth` tables of one cell each.
inline std::string nested_tables(int depth, std::string_view inner) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<w:tbl><w:tr><w:tc>";
    close = "</w:tc></w:tr></w:tbl>" + close;
  }
  return open + std::string(inner) + close;
}

// The package bytes: the main part under word/document.xml with its relationships, then the
// other parts as given.
inline std::string package_bytes(std::string_view body, const std::vector<RelationshipSpec>& relationships = {},
                                 const std::vector<std::pair<std::string, std::string>>& parts = {}) {
  qmd::testing::ZipBuilder zip;
  zip.add_stored("word/document.xml", main_part(body));
  if (!relationships.empty()) zip.add_stored("word/_rels/document.xml.rels", relationships_part(relationships));
  for (const auto& [name, bytes] : parts) zip.add_stored(name, bytes);
  return zip.build();
}

inline docx::OpenResult open_bytes(const std::string& bytes, const opc::ParseLimits& limits = {}) {
  auto opened = docx::open_package(bytes, docx::OpenRequest{}, limits);
  EXPECT_TRUE(opened.ok());
  if (!opened.ok()) return {};
  return std::move(opened.value());
}

inline source::PackagePartIndex part_index_of(const std::string& bytes) {
  auto entries = opc::read_zip_container(bytes);
  EXPECT_TRUE(entries.ok());
  return source::package_part_index(entries.ok() ? std::move(entries.value()) : std::vector<opc::PackageEntry>{});
}

}  // namespace qmd::seeding::testing
