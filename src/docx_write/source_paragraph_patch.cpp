/*
 * Replaces the content of addressed paragraphs in the source main part and copies the rest of its
 * text unchanged. patch_source_paragraphs first ties the part to its addresses, then matches each
 * address against the parsed tree, writes the model paragraph and finds the source paragraph's
 * bytes. patch_paragraph_content cuts both texts with paragraph_frame and joins the source's head
 * to the written content. The replacements keep offsets into the unpatched text, so they are
 * collected and applied in one go at the end.
 */
#include "docx_write/source_paragraph_patch.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/ascii.hpp"
#include "docx_read/custom_xml_reader.hpp"
#include "docx_read/paragraph_identity.hpp"
#include "docx_write/paragraph_writer.hpp"
#include "docx_write/save_errors.hpp"
#include "opc/package_digest.hpp"
#include "opc/parse_budget.hpp"
#include "opc/parse_limits.hpp"
#include "xml/xml_element_locator.hpp"
#include "xml/xml_reader.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

namespace {

constexpr std::string_view kParagraphEnd = "</w:p>";

// The separators that end a name here; form feed is not one of them.
bool ends_name(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>'; }

// The character after the name decides: a w:pPr tag does not pass for w:p, because "P" follows.
// Text that stops right after the name fails too.
bool starts_with_name(std::string_view text, std::string_view name) {
  return text.size() > name.size() && text.starts_with(name) && ends_name(text[name.size()]);
}

bool is_xml_space(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' '; }

ParagraphElementFrame not_a_paragraph() { return ParagraphElementFrame{}; }

}  // namespace

// Offsets are bytes within the element's text. With a start tag of 5 bytes, no properties and 20
// bytes in all, the content runs from 5 to 14, since the end tag takes 6.
ParagraphElementFrame paragraph_frame(std::string_view element) {
  using Kind = ParagraphElementFrame::Kind;
  const auto first = xml::next_markup_token(element, 0);
  // The first tag must open the text at offset 0, so even a leading space makes this not a
  // paragraph.
  if (!first || first->start != 0 || first->end - first->start <= 4 || !starts_with_name(element, "<w:p")) {
    return not_a_paragraph();
  }
  const size_t n = element.size();
  if (first->kind == xml::MarkupKind::kEmptyElementTag) {
    // The tag must be the whole text. Both offsets then lie at its end, which makes the content
    // empty when this is the written side.
    if (first->end != n) return not_a_paragraph();
    return ParagraphElementFrame{Kind::kEmptyElement, n, n};
  }
  // The text must end in exactly this end tag; one with a space inside it is not accepted.
  if (first->kind != xml::MarkupKind::kStartTag || !element.ends_with(kParagraphEnd)) return not_a_paragraph();
  const size_t content_end = n - kParagraphEnd.size();

  // Steps over markup of the other kind to find the first real tag. If that tag is not w:pPr, the
  // content still starts right after the start tag, so what was stepped over stays part of it.
  std::optional<xml::MarkupToken> next;
  for (size_t at = first->end; (next = xml::next_markup_token(element, at)); at = next->end) {
    if (next->kind != xml::MarkupKind::kOther) break;
  }
  if (!next) return not_a_paragraph();
  size_t content_start = first->end;
  if (next->kind != xml::MarkupKind::kEndTag) {
    const std::string_view tag = element.substr(next->start, next->end - next->start);
    if (!first_utf8_failure(tag) && starts_with_name(tag, "<w:pPr")) {
      // The path names the first child element. Its span must begin at the tag just found, and its
      // end puts the properties with all they contain on the head's side of the cut.
      const uint32_t first_child[] = {0};
      const auto properties = xml::locate_element_span(element, first_child);
      if (!properties || properties->start != next->start) return not_a_paragraph();
      content_start = properties->end;
    }
  }
  // Properties running past the end tag leave no content to take.
  if (content_start > content_end) return not_a_paragraph();
  return ParagraphElementFrame{Kind::kFull, content_start, content_end};
}

// A source head of 40 bytes and written content from 5 to 14 give 40 + 9 + 6 = 55 bytes. The
// written paragraph's own start tag and properties are dropped.
std::optional<std::string> patch_paragraph_content(std::string_view source, std::string_view written) {
  using Kind = ParagraphElementFrame::Kind;
  const ParagraphElementFrame s = paragraph_frame(source);
  const ParagraphElementFrame w = paragraph_frame(written);
  if (s.kind == Kind::kNotAParagraph || w.kind == Kind::kNotAParagraph) return std::nullopt;
  std::string out;
  out.reserve(source.size() + written.size());
  if (s.kind == Kind::kEmptyElement) {
    // An empty element has no place for content, so its closing slash and the space before it go
    // and a plain bracket makes it a start tag, with the attributes kept.
    std::string_view head = source;
    while (head.ends_with('>')) head.remove_suffix(1);
    while (head.ends_with('/')) head.remove_suffix(1);
    while (!head.empty() && is_xml_space(head.back())) head.remove_suffix(1);
    out.append(head).push_back('>');
  } else {
    out.append(source.substr(0, s.content_start));
  }
  out.append(written.substr(w.content_start, w.content_end - w.content_start));
  out.append(kParagraphEnd);
  return out;
}

Result<std::string, opc::PackageError> patch_source_paragraphs(const std::vector<BlockContent>& blocks,
                                                               std::string_view main_part,
                                                               const SourceParagraphs& addresses,
                                                               SerializerContext& ctx) {
  // Comes first because indexes and paths mean something only for the part they were made from.
  // The expected digest is lowercased, so its letter case does not matter.
  if (opc::package_sha256_hex(main_part) != ascii_lowered(addresses.main_part_digest)) {
    return make_err(save_error("the main document part is not the one the source paragraphs address"));
  }
  if (first_utf8_failure(main_part)) return make_err(save_error("the main document part is not UTF-8"));
  const opc::ParseLimits limits;
  opc::ParseBudget budget(limits);
  QMD_TRY_ASSIGN(const xml::XmlDocument document, xml::parse_xml_part(main_part, "word/document.xml", budget));
  if (document.empty()) return make_err(save_error("the main document part has no root element"));
  const xml::XmlElement& root = document.root();
  // The written content uses the w prefix and is inserted as text, so the root must already bind
  // that prefix to the right namespace.
  const std::string_view* w = root.attributes.find("xmlns:w");
  if (!w || *w != kWordprocessingNamespace) {
    return make_err(save_error("the main document part does not bind the w prefix to WordprocessingML"));
  }
  const xml::XmlElement* body = nullptr;
  // Counts element children only, as the address path does: text before the body does not move it,
  // an element before it does.
  uint32_t body_position = 0;
  for (const xml::XmlNode& node : root.children) {
    if (!node.is_element()) continue;
    if (xml::name_matches(node.as_element().name, "w", "body")) {
      body = &node.as_element();
      break;
    }
    ++body_position;
  }
  if (!body) return make_err(save_error("the main document part has no body"));
  const std::vector<LocatedElement> listed = unwrap_custom_xml(*body);

  std::vector<TextInsertion> replacements;
  replacements.reserve(addresses.paragraphs.size());
  for (const SourceParagraphAddress& address : addresses.paragraphs) {
    const uint64_t index = address.body_index;
    if (index >= listed.size()) return make_err(save_error(fmt::format("body block {} does not exist", index)));
    const LocatedElement& located = listed[index];
    // The address path starts at the root, the located one at the body. With the body at 0, a
    // located path of 2, 1 matches only the address path 0, 2, 1.
    const bool same_path = address.path.size() == located.path.size() + 1 && !address.path.empty() &&
                           address.path.front() == body_position &&
                           std::equal(located.path.begin(), located.path.end(), address.path.begin() + 1);
    if (!same_path || !xml::name_matches(located.element->name, "w", "p")) {
      return make_err(save_error(fmt::format("body block {} is not the paragraph at the addressed path", index)));
    }
    // Source and model blocks are paired by the same index. An index past the model's end and a
    // block of another kind end in the same error.
    const auto* paragraph = index < blocks.size() ? std::get_if<json::Shared<Paragraph>>(&blocks[index]) : nullptr;
    if (!paragraph) return make_err(save_error(fmt::format("model block {} is not a paragraph", index)));
    const auto span = xml::locate_element_span(main_part, address.path);
    if (!span) return make_err(save_error("an addressed paragraph has no lexical span"));
    QMD_TRY_ASSIGN(const std::string written, write_paragraph(paragraph->get(), ctx));
    auto patched = patch_paragraph_content(main_part.substr(span->start, span->end - span->start), written);
    if (!patched) return make_err(save_error("an addressed paragraph cannot be patched"));
    replacements.push_back(TextInsertion{span->start, span->end, std::move(*patched)});
  }
  auto text = apply_text_insertions(main_part, replacements);
  if (!text) return make_err(save_error("source paragraphs overlap"));
  return std::move(*text);
}

}  // namespace qmd::docx
