// The w:customXml and w:smartTag wrappers, which the model has no record for: the readers see
// through them, and the editing and saving code finds the source element behind each block,
// row and cell again by its path. Elements no reader handles are kept verbatim as raw XML,
// unless they belong to one of Word's own namespaces.
//
// Wrappers may nest as deep as the tree does; every walk here keeps its own stack.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "docx_model/inline_items.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

enum class FlattenMode : uint8_t {
  block,  // wrappers are replaced by their children
  table,  // and a w:sdt by the children of its first w:sdtContent (its properties are dropped)
};

// A w:customXml or w:smartTag wrapper, under any prefix.
bool is_custom_xml_wrapper(const xml::XmlElement& element);

// The element children of `element` with every wrapper replaced by its own children, in
// document order; text nodes are left out.
std::vector<const xml::XmlElement*> flatten_custom_xml(const xml::XmlElement& element, FlattenMode mode);
// The same appended to `out`.
void flatten_custom_xml(const xml::XmlElement& element, FlattenMode mode, std::vector<const xml::XmlElement*>& out);

// True for the prefixes of Word's own namespaces ("w", "mc", "w14", ...), whose unhandled
// elements are dropped instead of kept as raw XML. A name without a colon has no prefix.
bool is_known_word_prefix(std::string_view qualified_name);

// An element no reader handles, kept verbatim, unless its prefix is a known Word prefix. With
// `record_ordinals`, it carries the first paragraph ordinal of its subtree.
std::optional<RawInlineXml> capture_raw_element(const xml::XmlElement& element, bool record_ordinals);

// One element of the tree and where it stands below a starting element: per level, its
// position among the element children of its parent (wrappers and dropped elements counted).
struct LocatedElement {
  std::vector<uint32_t> path;
  const xml::XmlElement* element = nullptr;
};

// The elements the block content reader turns into blocks (paragraphs, tables, content
// controls, equations and foreign elements kept raw), in its order: the n-th is the source of
// the n-th block of the story.
std::vector<LocatedElement> unwrap_custom_xml(const xml::XmlElement& story);

// The descendants named `local` (the rows of a table, the cells of a row) seen through the
// wrappers and row- or cell-level content controls, as the table reader sees them.
std::vector<LocatedElement> unwrap_custom_xml_blocks(const xml::XmlElement& element,
                                                     std::string_view local);

}  // namespace qmd::docx
