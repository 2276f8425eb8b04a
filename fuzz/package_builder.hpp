#pragma once
// Packages built around a fuzzer's bytes, so that mutations reach the part readers instead of
// dying at the container: the input split at NUL bytes (which no XML part may hold) into the
// parts below, in this order, each wrapped with the relationships and content types that make
// the opener read it, and stored uncompressed with correct checksums. An empty piece leaves its
// part out; bytes after the last piece's NUL stay in the last part. fuzz/corpus/package_parts.py
// splits seed packages the same way, and names the relationships below by the same ids.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "opc/zip_writer.hpp"

namespace fuzz_package {

constexpr std::string_view kOfficeRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kWordContentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

struct PartSlot {
  std::string_view name;
  std::string_view relationship_id;  // the main part's relationship to it; empty for the main part
  std::string_view relationship_type;  // after kOfficeRelationships unless it holds a scheme
  std::string_view content_type;       // after kWordContentType unless it holds a slash
};

inline constexpr std::array<PartSlot, 15> kPartSlots = {{
    {"word/document.xml", "", "officeDocument", "document.main+xml"},
    {"word/styles.xml", "styles", "styles", "styles+xml"},
    {"word/numbering.xml", "numbering", "numbering", "numbering+xml"},
    {"word/settings.xml", "settings", "settings", "settings+xml"},
    {"word/comments.xml", "comments", "comments", "comments+xml"},
    {"word/commentsExtended.xml", "commentsExtended",
     "http://schemas.microsoft.com/office/2011/relationships/commentsExtended", "commentsExtended+xml"},
    {"word/commentsIds.xml", "commentsIds",
     "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds", "commentsIds+xml"},
    {"word/commentsExtensible.xml", "commentsExtensible",
     "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible", "commentsExtensible+xml"},
    {"word/footnotes.xml", "footnotes", "footnotes", "footnotes+xml"},
    {"word/endnotes.xml", "endnotes", "endnotes", "endnotes+xml"},
    {"word/header1.xml", "header", "header", "header+xml"},
    {"word/footer1.xml", "footer", "footer", "footer+xml"},
    {"word/charts/chart1.xml", "chart", "chart", "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"},
    {"word/theme/theme1.xml", "theme", "theme", "application/vnd.openxmlformats-officedocument.theme+xml"},
    {"word/fontTable.xml", "fontTable", "fontTable", "fontTable+xml"},
}};

// A PNG header of 2 by 1 pixels: enough for natural sizes to be read.
inline std::string small_png() {
  return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x01", 24);
}

inline std::string full_name(std::string_view base, std::string_view tail) {
  return tail.find('/') != std::string_view::npos ? std::string(tail) : std::string(base) + std::string(tail);
}

inline std::string relationship(std::string_view id, std::string_view type, std::string_view target,
                                bool external = false) {
  return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + full_name(kOfficeRelationships, type) +
         "\" Target=\"" + std::string(target) + (external ? "\" TargetMode=\"External\"/>" : "\"/>");
}

inline std::string relationships(const std::string& items) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         items + "</Relationships>";
}

// The relationships every story part shares: a picture, an outside link and a script link, so
// that each way a relationship can resolve is met.
inline std::string story_relationships() {
  return relationship("image", "image", "media/image1.png") +
         relationship("link", "hyperlink", "https://example.com/", true) +
         relationship("script", "hyperlink", "javascript:alert(1)", true);
}

// The pieces of `input`, one per slot at most; missing ones are empty.
inline std::array<std::string_view, kPartSlots.size()> split_parts(std::string_view input) {
  std::array<std::string_view, kPartSlots.size()> pieces{};
  for (size_t i = 0; i < pieces.size(); ++i) {
    const size_t end = i + 1 < pieces.size() ? input.find('\0') : std::string_view::npos;
    pieces[i] = input.substr(0, end);
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return pieces;
}

// The stored package holding the pieces of `input` (empty when the writer refuses it, which
// fixed names and small parts never make it do).
inline std::string build_package(std::string_view input) {
  const auto pieces = split_parts(input);
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"png\" ContentType=\"image/png\"/>";
  std::string main_relationships = story_relationships();
  for (size_t i = 0; i < kPartSlots.size(); ++i) {
    const PartSlot& slot = kPartSlots[i];
    if (pieces[i].empty()) continue;
    types += "<Override PartName=\"/" + std::string(slot.name) + "\" ContentType=\"" +
             full_name(kWordContentType, slot.content_type) + "\"/>";
    if (!slot.relationship_id.empty()) {
      main_relationships += relationship(slot.relationship_id, slot.relationship_type,
                                         slot.name.substr(std::string_view("word/").size()));
    }
  }
  types += "</Types>";
  const std::string package_relationships =
      relationships(relationship("rId1", kPartSlots[0].relationship_type, kPartSlots[0].name));
  const std::string main_rels = relationships(main_relationships);
  const std::string story_rels = relationships(story_relationships());
  const std::string png = small_png();

  std::vector<qmd::opc::ZipEntryInput> entries = {
      {"[Content_Types].xml", types},
      {"_rels/.rels", package_relationships},
      {"word/_rels/document.xml.rels", main_rels},
      {"word/_rels/header1.xml.rels", story_rels},
      {"word/_rels/footer1.xml.rels", story_rels},
      {"word/media/image1.png", png},
  };
  for (size_t i = 0; i < kPartSlots.size(); ++i) {
    if (!pieces[i].empty()) entries.push_back({kPartSlots[i].name, pieces[i]});
  }
  auto archive = qmd::opc::write_zip_package(entries, {}, qmd::opc::ZipMethod::store);
  return archive.ok() ? std::move(*archive) : std::string();
}

}  // namespace fuzz_package
