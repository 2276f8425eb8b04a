// Pictures, hyperlinks and packages built in code for the tests of the save's passes and driver.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "docx_model/drawing_image.hpp"
#include "docx_model/story_content.hpp"
#include "docx_write/save_request.hpp"
#include "opc/package_entry.hpp"
#include "support/package_entries.hpp"

namespace qmd::testing {

namespace dx = docx;

// Builds small model objects for the tests of saving, and reads back what such a test wants to
// compare. Builders nest: a picture goes into a run, the run into an inline node, and the node
// into a paragraph. The two collectors walk a block the other way and return the relationship ids
// of pictures or pointers to hyperlinks. The last two helpers make the relationship side, as a map
// entry or as the XML of a whole relationships part.
inline constexpr std::string_view kOnePixelPng = "data:image/png;base64,iVBORw0KGgo=";
inline constexpr std::string_view kTestSeed = "0000000000000000000000000000000000000000000000000000000000000000";
inline constexpr std::string_view kTestClock = "2024-05-01T12:00:00.000Z";

inline dx::Run picture_run(std::string_view src, std::string r_id = "") {
  dx::Image image;
  image.type = "image";
  image.r_id = std::move(r_id);
  // The view is copied into a string of its own here, so the caller's buffer need not outlive the
  // run.
  image.src = dx::SharedText(std::string(src));
  dx::Run run;
  run.content = {dx::RunContent(dx::DrawingItem(std::move(image)))};
  return run;
}

inline dx::Paragraph paragraph_of(std::vector<dx::ParagraphContentItem> items) {
  dx::Paragraph p;
  p.content = std::move(items);
  return p;
}

inline dx::Paragraph picture_paragraph(std::string_view src, std::string r_id = "") {
  return paragraph_of({dx::InlineNode(picture_run(src, std::move(r_id)))});
}

// An absent argument stays absent in the link, which is a different case from passing an empty
// string.
inline dx::InlineNode hyperlink_node(std::optional<std::string> r_id, std::optional<std::string> href,
                                     std::optional<std::string> anchor = std::nullopt) {
  dx::Hyperlink link;
  link.r_id = std::move(r_id);
  link.href = std::move(href);
  link.anchor = std::move(anchor);
  return dx::InlineNode(dx::Boxed<dx::Hyperlink>(std::move(link)));
}

// The relationship ids of the pictures in the runs standing in a paragraph, in order.
inline std::vector<std::string> picture_ids(const dx::BlockContent& block) {
  std::vector<std::string> ids;
  // A block that is not a paragraph gives an empty list, where hyperlinks_of would throw instead.
  const auto* p = std::get_if<json::Shared<dx::Paragraph>>(&block);
  if (!p) return ids;
  for (const dx::ParagraphContentItem& item : (*p)->content) {
    // Gathers the nodes standing directly in the paragraph and those one step down in a tracked
    // change, so that both go through the same run check below and document order is kept.
    std::vector<const dx::InlineNode*> nodes;
    if (const auto* node = std::get_if<dx::InlineNode>(&item)) nodes.push_back(node);
    if (const auto* tracked = std::get_if<dx::TrackedInline>(&item)) {
      for (const auto& n : tracked->content) nodes.push_back(&n);
    }
    for (const dx::InlineNode* node : nodes) {
      const auto* run = std::get_if<dx::Run>(node);
      // Other nodes are passed over, so a picture inside a hyperlink is not reported.
      if (!run) continue;
      for (const dx::RunContent& c : run->content) {
        if (const auto* d = std::get_if<dx::DrawingItem>(&c)) ids.push_back(d->image->r_id);
      }
    }
  }
  return ids;
}

// The hyperlinks standing in a paragraph.
inline std::vector<const dx::Hyperlink*> hyperlinks_of(const dx::BlockContent& block) {
  // The pointers lead into the block passed in, so it has to outlive them and stay unchanged while
  // they are used.
  std::vector<const dx::Hyperlink*> out;
  // std::get throws std::bad_variant_access when the block is not a paragraph. Hyperlinks inside
  // tracked changes are not collected, only those standing directly in it.
  for (const dx::ParagraphContentItem& item : std::get<json::Shared<dx::Paragraph>>(block)->content) {
    const auto* node = std::get_if<dx::InlineNode>(&item);
    if (const auto* link = node ? std::get_if<dx::Boxed<dx::Hyperlink>>(node) : nullptr) out.push_back(&link->get());
  }
  return out;
}

inline std::pair<std::string, opc::Relationship> relationship(std::string id, std::string_view type,
                                                              std::string target,
                                                              std::optional<opc::TargetMode> mode = std::nullopt) {
  // The id serves as both map key and field of the record, so it is copied twice, while the target
  // is needed once and can be moved.
  return {id, opc::Relationship{id, std::string(type), std::move(target), mode}};
}

// The elements go in as they are, without escaping, so the caller passes finished XML; an empty
// view gives a part with no relationships.
inline std::string rels_part(std::string_view elements) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">")
      .append(elements)
      .append("</Relationships>");
}

}  // namespace qmd::testing
