// Footnotes, endnotes and their separators, and the header and footer parts with the watermark a
// header may carry. The document root holds headers and footers as entry pairs: the relationship
// id through which the main part references the part, and the record read from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_model/raw_attribute.hpp"
#include "docx_model/story_content.hpp"
#include "docx_model/watermark.hpp"
#include "base/result.hpp"
#include "base/special_members.hpp"

namespace qmd::docx {

struct Note {
  std::string type;  // "footnote" or "endnote"
  double id = 0;
  // "normal", "separator", "continuationSeparator" or "continuationNotice"
  std::string note_type = "normal";
  std::vector<BlockContent> content;
  // The notes part's root attributes and the note element's own namespace declarations, so a
  // writer of the note alone can put its prefixes back.
  std::vector<RawAttribute> custom_root_bindings;
  std::optional<std::string> verbatim_xml;
  std::optional<uint32_t> source_ordinal;
  QMD_COMPARISON_DECLARED(Note);
};

struct HeaderFooter {
  std::string type;                        // "header" or "footer"
  std::string hdr_ftr_type = "default";   // the package reader never sets another variant
  std::vector<BlockContent> content;
  std::vector<RawAttribute> custom_root_bindings;
  std::optional<Watermark> watermark;
  QMD_COMPARISON_DECLARED(HeaderFooter);
};

// (relationship id, record), in the order the opener stored them.
// The relationship types that name a header and a footer part.
inline constexpr std::string_view kHeaderRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
inline constexpr std::string_view kFooterRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";

using HeaderFooterEntries = std::vector<std::pair<std::string, HeaderFooter>>;

}  // namespace qmd::docx

