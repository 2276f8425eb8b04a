/*
 * Turns the children of a document's w:body into content blocks and the sections they form. Blocks
 * reach MainStoryStream one at a time, as closed XML elements or as plain blocks and stretches;
 * read_main_story drives the same stream from a finished tree. body_opened comes first, because it
 * creates the block reader that the other calls work on. The first error stops further reading and
 * surfaces only in finish, which consumes the stream. Section ends are noted as blocks arrive and
 * become section properties in finish, while content ranges are filled in separately.
 */
#include "docx_read/main_story_reader.hpp"

#include <string>
#include <utility>

#include "docx_read/section_properties_reader.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

constexpr std::string_view kStandardPrefixes[] = {
    "o", "r", "m", "v", "w", "mc", "wp", "xml", "wpc", "w10", "w14", "w15", "w16", "wne", "wpg", "wps",
    "wp14", "w16se", "w16cid", "w16cex", "w16sdtdh"};

const XmlElement* first_child_named(const XmlElement& e, std::string_view local) {
  for (const XmlNode& n : e.children) {
    if (n.is_element() && name_matches(n.as_element().name, "w", local)) return &n.as_element();
  }
  return nullptr;
}

// The result points into the block's paragraph, so it must not be used after that block is gone.
const SectionProperties* closing_section_properties(const BlockContent& block) {
  const auto* p = std::get_if<json::Shared<Paragraph>>(&block);
  if (!p || !(*p)->section_properties) return nullptr;
  return &*(*p)->section_properties;
}

}  // namespace

// Goes by the prefix alone, whatever namespace it is bound to: "xmlns:w14" gives false,
// "xmlns:abc" true. A root attribute that declares no namespace, such as "mc:Ignorable", also
// gives true.
bool is_custom_root_binding(std::string_view name) {
  if (name == "xmlns") return false;
  constexpr std::string_view kDeclaration = "xmlns:";
  if (name.substr(0, kDeclaration.size()) != kDeclaration) return true;
  const std::string_view prefix = name.substr(kDeclaration.size());
  for (std::string_view standard : kStandardPrefixes) {
    if (prefix == standard) return false;
  }
  return true;
}

std::vector<RawAttribute> custom_root_bindings(const XmlAttributes& attributes) {
  std::vector<RawAttribute> out;
  for (const XmlAttribute& a : attributes) {
    if (is_custom_root_binding(a.name)) out.push_back(RawAttribute{std::string(a.name), std::string(a.value)});
  }
  return out;
}

// A root with another local name, or without a w:body, never opens the stream, so the result is an
// empty body with no sections rather than an error.
Result<ParsedDocumentBody, PackageError> read_main_story(const XmlElement& root, const StoryReadContext& ctx) {
  MainStoryStream story(ctx);
  if (local_name(root.name) == "document") {
    if (const XmlElement* w_body = first_child_named(root, "body")) {
      story.body_opened();
      for (const XmlNode& n : w_body->children)
        if (n.is_element()) story.block_closed(n.as_element());
    }
  }
  return std::move(story).finish(root);
}

void MainStoryStream::body_opened() {
  // Created before the depth check, because finish takes a missing block reader for a missing body
  // and would return an empty result instead of the failure.
  blocks_.emplace(ctx_, 0, false);
  blocks_->build_paragraphs_aside(aside_);
  const InlineReadContext& ic = ctx_.inline_context;
  if (auto checked = ic.budget->check_nesting_depth(0, ic.part_name); !checked.ok())
    failure_ = std::move(checked).error();
}

void MainStoryStream::block_closed(const XmlElement& block) {
  // The first w:sectPr child is the body's own, wherever it stands among the blocks.
  if (!final_section_properties_ && name_matches(block.name, "w", "sectPr"))
    final_section_properties_ = read_section_properties(block);
  if (failure_) return;
  // One element need not give exactly one block, so the new blocks are found by the count before
  // the read.
  const size_t before = blocks_->block_count();
  if (auto read = blocks_->feed(block); !read.ok()) {
    failure_ = std::move(read).error();
    return;
  }
  // Noted while the blocks are at hand: a long body is not walked again for its sections.
  const std::span<const BlockContent> read = blocks_->blocks_from(before);
  // An end is the index one past the closing block: with 4 blocks before, a first new block that
  // closes a section records 5.
  for (size_t i = 0; i < read.size(); ++i)
    if (closing_section_properties(read[i])) section_ends_.push_back(before + i + 1);
}

bool MainStoryStream::can_take_plain_block(PlainBlock& block) {
  // After a failure no block is read: the tree's block is dropped as it closes.
  return !failure_ && blocks_ && blocks_->can_add_plain_block(block) && blocks_->plain_stretches_stand(block);
}

void MainStoryStream::plain_block_read(const PlainBlock& block) {
  // A plain block never carries section properties, so it ends no section.
  if (auto read = blocks_->add_plain_block(block); !read.ok()) failure_ = std::move(read).error();
}

bool MainStoryStream::takes_plain_stretches() const { return !failure_ && blocks_ && blocks_->builds_plain_stretches(); }

bool MainStoryStream::can_take_plain_stretch(PlainBlock& stretch) {
  return !failure_ && blocks_ && blocks_->can_add_plain_block(stretch);
}

// Uses the block reader unchecked, so call it only once the body is open.
void MainStoryStream::plain_stretch_read(PlainBlock& stretch, bool refilled) {
  blocks_->add_plain_stretch(stretch, refilled);
}

void MainStoryStream::plain_stretches_dropped() { blocks_->drop_plain_stretches(); }

const char* MainStoryStream::first_input_byte_held() const {
  return blocks_ ? blocks_->first_input_byte_held() : nullptr;
}

void MainStoryStream::input_ending() noexcept {
  if (blocks_) blocks_->input_ending();
}

Result<ParsedDocumentBody, PackageError> MainStoryStream::finish(const XmlElement& root) && {
  ParsedDocumentBody body;
  if (!blocks_) return body;
  if (failure_) return make_err(std::move(*failure_));
  body.final_section_properties = std::move(final_section_properties_);
  body.content = std::move(*blocks_).finish();

  // A paragraph carrying section properties closes a section; the blocks after the last one
  // form the final section.
  std::vector<SectionProperties> properties;
  properties.reserve(section_ends_.size() + 1);
  // An end is one past its block, hence the -1. The properties are copied, as the paragraph keeps
  // its own.
  for (const uint64_t end : section_ends_)
    if (const SectionProperties* closing = closing_section_properties(body.content[end - 1])) properties.push_back(*closing);
  // With 10 blocks, ends {4, 10} leave nothing open and give two sections; ends {4} leave blocks 4
  // to 9 open, and they take the body's own properties.
  const bool open_section = !body.content.empty() && (section_ends_.empty() || section_ends_.back() != body.content.size());
  // The second test gives an opened body without blocks one section too.
  if (open_section || properties.empty()) {
    properties.push_back(body.final_section_properties ? *body.final_section_properties
                                                       : default_section_properties());
  }
  // Needs the complete list in document order, so it runs before the loop below moves the entries
  // out.
  chain_section_references(properties);
  std::vector<SectionContentRange> sections;
  sections.reserve(properties.size());
  // The 0, 0 range is a placeholder until assign_section_content_ranges runs.
  for (SectionProperties& p : properties) sections.push_back(SectionContentRange{std::nullopt, std::move(p), 0, 0});
  body.sections = std::move(sections);
  body.custom_root_bindings = custom_root_bindings(root.attributes);
  return body;
}

void assign_section_content_ranges(const std::vector<BlockContent>& blocks,
                                   std::vector<SectionContentRange>& sections) {
  std::vector<uint64_t> boundaries;
  for (uint64_t i = 0; i < blocks.size(); ++i) {
    if (closing_section_properties(blocks[i])) boundaries.push_back(i + 1);
  }
  assign_section_content_ranges(std::move(boundaries), blocks.size(), sections);
}

// Boundaries must ascend. For {4} and 10 blocks the list becomes {4, 10}, so two sections get 0 to
// 4 and 4 to 10, each end exclusive. Sections beyond the last boundary get an empty range at the
// end.
void assign_section_content_ranges(std::vector<uint64_t> boundaries, uint64_t block_count,
                                   std::vector<SectionContentRange>& sections) {
  if (boundaries.empty() || boundaries.back() != block_count) boundaries.push_back(block_count);
  uint64_t start = 0;
  for (size_t k = 0; k < sections.size(); ++k) {
    const uint64_t end = k < boundaries.size() ? boundaries[k] : block_count;
    sections[k].content_start = start;
    sections[k].content_end = end;
    start = end;
  }
}

}  // namespace qmd::docx
