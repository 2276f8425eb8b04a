// Picture watermarks get relationship ids of their own header's relationships part before the
// headers are written.
#include "docx_write/watermark_pictures.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_model/notes_headers.hpp"
#include "docx_write/relationships_part_editing.hpp"
#include "opc/part_names.hpp"
#include "support/package_entries.hpp"

namespace qmd::docx::watermark_pictures_test {
namespace {

using testing::package_entry;

constexpr std::string_view kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
// Source parts built from this have no XML declaration, so their bytes differ from a part the save
// has written. That difference lets the tests tell a kept part from a rewritten one.
constexpr std::string_view kRelsOpen =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
// "abc" as a PNG data URL: what the bytes are does not matter to the pass.
constexpr std::string_view kDataUrl = "data:image/png;base64,YWJj";

std::string error_text(const opc::PackageError& e) { return opc::package_error_display(e); }

// The id is needed twice, as the key of the pair and inside the relationship. Without a mode the
// target counts as a part of the package.
std::pair<std::string, opc::Relationship> rel(std::string id, std::string_view type, std::string target,
                                              std::optional<opc::TargetMode> mode = std::nullopt) {
  return {id, opc::Relationship{id, std::string(type), std::move(target), mode}};
}

std::string rels_part(std::string_view elements) {
  return std::string(kRelsOpen) + std::string(elements) + "</Relationships>";
}

// A relationships part as the save writes one it changed: whole, from its records.
std::string written_rels_part(std::string_view elements) {
  // The elements go in just before the end tag, whose length is counted back from the end of the
  // empty part.
  return std::string(kEmptyRelationshipsPart).insert(kEmptyRelationshipsPart.size() - kRelationshipsEndTag.size(),
                                                     elements);
}

// The target is put in as it stands, so a caller has to pass it already escaped, as with
// a&amp;b.png below.
std::string image_rel(std::string_view id, std::string_view target) {
  return fmt::format("<Relationship Id=\"{}\" Type=\"{}\" Target=\"{}\"/>", id, kImageType, target);
}

// The three things a watermark can name its picture by. They are tried in this order: an id the
// header's relationships hold, then the media path, then the data URL.
struct Picture {
  std::optional<std::string> rel_id;
  std::optional<std::string> media_path;
  std::optional<std::string> data_url;
};

std::pair<std::string, HeaderFooter> header(std::string id, const Picture& p) {
  PictureWatermark mark;
  mark.rel_id = p.rel_id;
  mark.media_path = p.media_path;
  if (p.data_url) mark.data_url = json::Shared<std::string>(*p.data_url);
  HeaderFooter h;
  h.type = "header";
  h.watermark = Watermark(std::move(mark));
  return {std::move(id), std::move(h)};
}

// Works only for an entry with a picture watermark; std::get throws for a text one, and an entry
// without a watermark must not be passed.
std::optional<std::string> rel_id_of(const std::pair<std::string, HeaderFooter>& entry) {
  return std::get<PictureWatermark>(*entry.second.watermark).rel_id;
}

// Shared by the tests and never changed. Targets are taken relative to word/document.xml, so rH1
// and rH1b both lead to word/header1.xml, while rBad climbs above the package root.
const RelationshipIndex& main_relationships() {
  static const RelationshipIndex index({
      rel("rH1", kHeaderRelationshipType, "header1.xml"),
      rel("rH1b", kHeaderRelationshipType, "/word/header1.xml"),  // the same part again
      rel("rH2", kHeaderRelationshipType, "header2.xml"),
      rel("rF", kFooterRelationshipType, "header3.xml"),  // the type is not looked at
      rel("rExt", kHeaderRelationshipType, "http://example.com/h.xml", opc::TargetMode::External),
      rel("rBad", kHeaderRelationshipType, "../../h.xml"),
  });
  return index;
}

TEST(WatermarkPictures, OneDataUrlSharedByThreeHeaders) {
  std::vector<opc::PackageEntry> source = {
      package_entry("[Content_Types].xml", "<Types></Types>"),
      package_entry("word/media/image3.png", ""),
      package_entry("word/_rels/header2.xml.rels", rels_part(image_rel("rId3", "media/image3.png"))),
  };
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  // Added to the table and not to the source, so the pass has to count both when it looks for a
  // free image number: 3 and 4 are taken, and the new picture becomes image5.png.
  table.put_part("word/media/image4.png", "");  // a picture of the stories, embedded before
  HeaderFooterEntries headers = {header("rH1", {"rIdGone", std::nullopt, std::string(kDataUrl)}),
                                 header("rH1b", {std::nullopt, std::nullopt, std::string(kDataUrl)}),
                                 header("rH2", {std::nullopt, std::nullopt, std::string(kDataUrl)})};
  // Three headers with the same bytes must end up with one media part, while the relationship is
  // made once for each header part, here two.
  ASSERT_TRUE(embed_watermark_pictures(headers, main_relationships(), table).ok());

  // The header part has no relationships yet, so "rIdGone" names nothing and is replaced by the
  // first free id.
  EXPECT_EQ(rel_id_of(headers[0]), "rId1");
  EXPECT_EQ(rel_id_of(headers[1]), "rId1") << "the relationship appended for the first header is reused";
  // Relationship ids are numbered within each header's own part. This one already holds rId3, so
  // the next is rId4.
  EXPECT_EQ(rel_id_of(headers[2]), "rId4");
  EXPECT_EQ(*table.find_part("word/media/image5.png"), "abc");
  // Source parts keep their places even when rewritten, and new parts follow in the order they
  // were added. A second copy of the picture would show up here as one more name.
  EXPECT_EQ(table.part_names(),
            (std::vector<std::string_view>{"[Content_Types].xml", "word/media/image3.png", "word/_rels/header2.xml.rels",
                                           "word/media/image4.png", "word/media/image5.png",
                                           "word/_rels/header1.xml.rels"}));
  EXPECT_EQ(*table.find_part("word/_rels/header1.xml.rels"),
            std::string(kEmptyRelationshipsPart)
                .insert(kEmptyRelationshipsPart.size() - kRelationshipsEndTag.size(),
                        image_rel("rId1", "media/image5.png")));
  EXPECT_EQ(*table.find_part("word/_rels/header2.xml.rels"),
            written_rels_part(image_rel("rId3", "media/image3.png") + image_rel("rId4", "media/image5.png")));
  // The png default is added once although three headers use the picture.
  EXPECT_EQ(*table.find_part("[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"png\" ContentType=\"image/png\"/></Types>");
}

TEST(WatermarkPictures, ExistingRelationshipsAreReused) {
  struct Case {
    Picture picture;
    std::string header_rels;     // of word/header1.xml; empty: the package has none
    std::optional<std::string> rel_id;  // after the pass
    bool rels_changed;
    bool media_added;
  };
  const std::string old_rel = image_rel("rIdOld", "media/image1.png");
  // Targets are resolved before they are compared, so "media/image1.png", "./media/image1.png" and
  // "/word/media/image1.png" are the same part, and a bare file name is looked for among the media
  // too. A media path, once set, shuts out the data URL: with "word/media/" nothing is embedded
  // although the URL is good. The scheme must be in lower case. New ids ignore names without a
  // number, so next to rIdOld the first one is rId1.
  const Case cases[] = {
      {{"stale", "word/media/image1.png", std::nullopt}, rels_part(old_rel), "rIdOld", false, false},
      {{"stale", "word/media/image1.png", std::nullopt}, rels_part(image_rel("rIdOld", "/word/media/image1.png")),
       "rIdOld", false, false},
      {{"stale", "image1.png", std::nullopt}, rels_part(image_rel("rIdOld", "./media/image1.png")), "rIdOld", false,
       false},
      {{std::nullopt, "word/media/a&b.png", std::nullopt}, rels_part(image_rel("rIdOld", "media/a&amp;b.png")),
       "rIdOld", false, false},
      // An id the part holds is kept, whatever the watermark names besides.
      {{"rIdOld", "word/media/other.png", std::string(kDataUrl)}, rels_part(old_rel), "rIdOld", false, false},
      // Nothing to name a picture with: left as it is.
      {{"stale", "word/media/", std::string(kDataUrl)}, rels_part(old_rel), "stale", false, false},
      {{"stale", std::nullopt, std::nullopt}, rels_part(old_rel), "stale", false, false},
      {{"stale", std::nullopt, std::string("DATA:image/png;base64,YWJj")}, rels_part(old_rel), "stale", false, false},
      // A media part the header does not reach yet gets a new relationship.
      {{"stale", "word/media/image2.png", std::nullopt}, rels_part(old_rel), "rId1", true, false},
      {{"stale", "word/media/image2.png", std::nullopt}, "", "rId1", true, false},
  };
  for (const Case& c : cases) {
    std::vector<opc::PackageEntry> source = {package_entry("word/media/image1.png", "")};
    // An empty text stands for a header that has no relationships part at all, which is not the
    // same as a part with no entries.
    if (!c.header_rels.empty()) source.push_back(package_entry("word/_rels/header1.xml.rels", c.header_rels));
    OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
    HeaderFooterEntries headers = {header("rH1", c.picture)};
    ASSERT_TRUE(embed_watermark_pictures(headers, main_relationships(), table).ok());
    EXPECT_EQ(rel_id_of(headers[0]), c.rel_id) << c.header_rels;
    const auto rels = table.find_part("word/_rels/header1.xml.rels");
    // A reused relationship must leave the part as it was, byte for byte. A missing part reads as
    // empty text, which matches the empty header_rels.
    EXPECT_EQ(c.rels_changed, rels.value_or("") != c.header_rels) << c.header_rels;
    // With image1.png in the package, image2.png is the name an embedded picture would get. The
    // last two cases use that path themselves and still expect just a relationship, not a media
    // part.
    EXPECT_EQ(c.media_added, table.contains("word/media/image2.png"));
  }
}

// A header relationships part that does not read is refused with its name, not passed over.
TEST(WatermarkPictures, AnUnreadableRelationshipsPartIsRefused) {
  // The end tag is left out, so the part does not parse. Its name has a capital H while the
  // header's target has a small one, so the lookup must ignore case.
  std::vector<opc::PackageEntry> source = {
      package_entry("word/_rels/Header1.xml.rels", std::string(kRelsOpen) + image_rel("rIdOld", "media/image1.png"))};
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  HeaderFooterEntries headers = {header("rH1", {"stale", std::nullopt, std::string(kDataUrl)})};
  const auto status = embed_watermark_pictures(headers, main_relationships(), table);
  ASSERT_FALSE(status.ok());
  // The error gives the name as the package spells it, not the one worked out from the header.
  EXPECT_EQ(std::get<opc::UnsupportedPartError>(status.error().form).part, "word/_rels/Header1.xml.rels");
  // The picture must not have been embedded before the refusal, or there would be a second part.
  EXPECT_EQ(table.part_names().size(), 1u);
}

TEST(WatermarkPictures, HeadersTheyCannotReachAreLeftAlone) {
  std::vector<opc::PackageEntry> source;
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  // Four reasons to pass a header over without an error: the target is external, the id is not in
  // the index, the watermark is text, or there is no watermark.
  HeaderFooterEntries headers = {header("rExt", {"a", std::nullopt, std::string(kDataUrl)}),
                                 header("rMissing", {"b", std::nullopt, std::string(kDataUrl)}),
                                 {"rH1", HeaderFooter{"header", "default", {}, {}, Watermark(TextWatermark{})}},
                                 {"rH1", HeaderFooter{"header", "default", {}, {}, std::nullopt}}};
  const HeaderFooterEntries before = headers;
  ASSERT_TRUE(embed_watermark_pictures(headers, main_relationships(), table).ok());
  // The ids "a" and "b" stay although nothing stands behind them, and the good data URLs bring no
  // media into the table.
  EXPECT_EQ(headers, before);
  EXPECT_TRUE(table.part_names().empty());

  // A footer relationship is followed like a header one: only the watermark decides.
  HeaderFooterEntries by_footer = {header("rF", {std::nullopt, "word/media/x.png", std::nullopt})};
  // The media part is not in the package, and the relationship to it is written all the same.
  ASSERT_TRUE(embed_watermark_pictures(by_footer, main_relationships(), table).ok());
  EXPECT_EQ(rel_id_of(by_footer[0]), "rId1");
  EXPECT_TRUE(table.contains("word/_rels/header3.xml.rels"));
}

TEST(WatermarkPictures, Failures) {
  struct Case {
    std::string header_id;
    std::string data_url;
    std::string media_part;  // already in the package
    std::string message;
  };
  const std::string prefix = "canonical encoding failed: S13 package save: ";
  // The first case passes on the resolver's own error unchanged. The next two data URLs are
  // recognised but refused, one for its missing media type and one for the line break inside its
  // base64. In the last case the package holds image number 18446744073709551615, the largest
  // 64-bit value, so no higher number is left; the .gif ending shows that numbers are counted
  // across file types.
  const Case cases[] = {
      {"rBad", std::string(kDataUrl), "word/media/image1.png",
       error_text(opc::resolve_part_target("word/document.xml", "../../h.xml").error())},
      {"rH1", "data:;base64,YWJj", "word/media/image1.png", prefix + "invalid image data URL"},
      {"rH1", "data:image/png;base64,YW\r\nJj", "word/media/image1.png", prefix + "invalid image data URL base64"},
      {"rH1", std::string(kDataUrl), "word/media/image18446744073709551615.gif", prefix + "no free media image number"},
  };
  for (const Case& c : cases) {
    std::vector<opc::PackageEntry> source = {package_entry(c.media_part, "")};
    OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
    HeaderFooterEntries headers = {header(c.header_id, {std::nullopt, std::nullopt, c.data_url})};
    const auto result = embed_watermark_pictures(headers, main_relationships(), table);
    ASSERT_FALSE(result.ok()) << c.message;
    EXPECT_EQ(error_text(result.error()), c.message);
  }
}

}  // namespace
}  // namespace qmd::docx::watermark_pictures_test
