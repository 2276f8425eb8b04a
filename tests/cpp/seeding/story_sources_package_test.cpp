// What the story sources of a seeded package point at is where they say: parts, their digests and
// the element paths inside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx_read/package_opener.hpp"
#include "docx_source/part_index.hpp"
#include "opc/package_digest.hpp"
#include "seeding/document_seeding.hpp"
#include "support/xml_fixture.hpp"
#include "package_stories.hpp"

namespace qmd::seeding::story_sources_package_test {
namespace {

using namespace testing;

// The element at `path` (element children counted from 0, from the root element).
const xml::XmlElement* walk(const xml::XmlElement& root, const std::vector<uint32_t>& path) {
  const xml::XmlElement* at = &root;
  for (uint32_t index : path) {
    const xml::XmlElement* next = nullptr;
    uint32_t n = 0;
    for (const xml::XmlNode& child : at->children) {
      if (!child.is_element()) continue;
      if (n++ == index) {
        next = &child.as_element();
        break;
      }
    }
    if (next == nullptr) return nullptr;
    at = next;
  }
  return at;
}
TEST(DocumentSeedingPackages, StorySourcesPointIntoThePackage) {
  const std::string bytes = package();
  const source::PackagePartIndex index = part_index_of(bytes);
  auto seeded = seed_document(testing::open_bytes(bytes).model, &index);
  ASSERT_TRUE(seeded.ok()) << seeded.error();
  const source::StorySourceMap& m = seeded->story_sources;

  EXPECT_EQ(m.main_part_path, "word/document.xml");
  ASSERT_EQ(m.header_footer_entries.size(), 3u);
  EXPECT_EQ(m.header_footer_entries[1].part_path, "word/header1.xml");
  ASSERT_EQ(m.note_entries.size(), 1u);
  EXPECT_EQ(m.note_entries[0].story_id, "fn:1");
  EXPECT_EQ(m.footnote_separator_count, 2u);
  ASSERT_EQ(m.seeded_comments.size(), 1u);
  EXPECT_EQ(m.seeded_comments[0].author, "Ann");
  EXPECT_EQ(m.story_block_sequences.count("body"), 1u);

  auto check = [&](const std::optional<structured::Anchor>& anchor, std::string_view part, std::string_view local,
                   std::string_view xml_of_part) {
    ASSERT_TRUE(anchor.has_value());
    const auto* at = std::get_if<structured::SourcePartAnchor>(&*anchor);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->part, part);
    EXPECT_EQ(at->part_sha256, opc::package_sha256_hex(xml_of_part));
    const xml::XmlElement* e = walk(qmd::testing::read_fixture(xml_of_part), at->path);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(xml::local_name(e->name), local);
  };
  ASSERT_EQ(m.comment_anchors.count("0"), 1u);
  check(m.comment_anchors.at("0"), "word/comments.xml", "comment", kComments);
  ASSERT_EQ(m.raw_block_anchors.count("body"), 1u);
  ASSERT_EQ(m.raw_block_anchors.at("body").size(), 1u);
  check(m.raw_block_anchors.at("body")[0], "word/document.xml", "extra", testing::main_part(kBody));
  // Every control of the body and of the header, reached through two ids, is held by the
  // editing document: none is left over in the package.
  EXPECT_EQ(m.extra_source_control_count, 0u);
  EXPECT_EQ(m.unreadable_control_source_count, 0u);
}
}  // namespace
}  // namespace qmd::seeding::story_sources_package_test
