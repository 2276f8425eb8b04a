// Packages built in the seeding tests from a few lines of WordprocessingML, opened as the engine
// opens them: seeding reads what the readers make of the XML, not a hand-built model. The helpers
// are compiled once (support/seeding_packages.cpp), so a test that builds and seeds a package
// parses neither the reader's nor the zip builder's headers: one that reads the opened model
// includes "docx_read/package_opener.hpp" itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "seeding/document_seeding.hpp"

namespace qmd::docx {
struct OpenResult;
}  // namespace qmd::docx
namespace qmd::opc {
struct ParseLimits;
}  // namespace qmd::opc
namespace qmd::source {
struct PackagePartIndex;
}  // namespace qmd::source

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

std::string main_part(std::string_view body);

// A part whose root is `root` ("w:hdr", "w:footnotes", ...) holding `content`.
std::string story_part(std::string_view root, std::string_view content);

struct RelationshipSpec {
  std::string id;
  std::string type;  // after the office relationships namespace: "header", "footnotes", ...
  std::string target;
  bool external = false;
};

std::string relationships_part(const std::vector<RelationshipSpec>& relationships);

std::string paragraph(std::string_view text, std::string_view para_id = {});

// An inline shape (a red rectangle) in a run of its own paragraph.
std::string shape_paragraph();

// `inner` inside `depth` tables of one cell each.
std::string nested_tables(int depth, std::string_view inner);

// The package bytes: the main part under word/document.xml with its relationships, then the
// other parts as given.
std::string package_bytes(std::string_view body, const std::vector<RelationshipSpec>& relationships = {},
                          const std::vector<std::pair<std::string, std::string>>& parts = {});

// The package opened under the default limits or the given ones; a failure fails the test and
// gives an empty result.
docx::OpenResult open_bytes(const std::string& bytes);
docx::OpenResult open_bytes(const std::string& bytes, const opc::ParseLimits& limits);

source::PackagePartIndex part_index_of(const std::string& bytes);

// The package opened and seeded with its part index, as a session is: seed_document over
// open_bytes(bytes).model and part_index_of(bytes).
Result<SeededDocument, std::string> seed_package(const std::string& bytes, ItemOrder item_order = ItemOrder::model,
                                                 size_t window_blocks = kBodyWindowBlocks,
                                                 ParagraphRoad road = ParagraphRoad::direct,
                                                 BodyContent body_content = BodyContent::segments);

}  // namespace qmd::seeding::testing
