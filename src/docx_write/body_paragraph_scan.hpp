// The body paragraphs of a main part's source text, found lexically: the w:p elements (by
// namespace, whatever the prefix) inside no other w:p and no mc:AlternateContent, so that text
// boxes, fallbacks and whatever else the readers leave out are never counted or located.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "xml/xml_tag_scanner.hpp"

namespace qmd::docx {

inline constexpr std::string_view kNamespaceDeclaration = "xmlns:";

struct BodyParagraphSource {
  size_t start = 0;
  size_t tag_end = 0;      // just after the start tag
  size_t close_start = 0;  // the end tag's "<"; tag_end for an empty element
  size_t end = 0;
  bool self_closing = false;
  std::string_view prefix;  // the element's own
  std::optional<xml::LexicalAttribute> id;

  bool operator==(const BodyParagraphSource& o) const {
    const auto same_id = [](const auto& a, const auto& b) {
      return a.has_value() == b.has_value() &&
             (!a || (a->name == b->name && a->value_start == b->value_start && a->value_end == b->value_end));
    };
    return start == o.start && tag_end == o.tag_end && close_start == o.close_start && end == o.end &&
           self_closing == o.self_closing && prefix == o.prefix && same_id(id, o.id);
  }
};

// The body paragraphs in document order; nothing when the text cannot be scanned. A long text is
// scanned in pieces at once (scan_body_paragraphs_in_pieces), the one-pass scan
// (scan_body_paragraphs) taking over where the pieces do not join: the result is the same.
std::optional<std::vector<BodyParagraphSource>> body_paragraphs_of(std::string_view text);

// The one-pass scan: the reference that the piecewise scan must agree with.
std::optional<std::vector<BodyParagraphSource>> scan_body_paragraphs(std::string_view text);

// The scan of the pieces of `text` that start at `cuts` (ascending, after 0), each from the first
// tag at or after its cut, on worker threads where cores are free, joined in order. The join is
// checked: each piece must take up exactly where the one before it stopped, and only the first
// start tag (the root) may declare namespace prefixes, so that every tag's names mean what the
// root says. Nothing when a check fails or a piece cannot be scanned: the one-pass scan decides.
std::optional<std::vector<BodyParagraphSource>> scan_body_paragraphs_in_pieces(std::string_view text,
                                                                               std::span<const size_t> cuts);

}  // namespace qmd::docx
