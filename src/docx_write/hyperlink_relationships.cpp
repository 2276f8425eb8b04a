/*
 * Settles the relationship ids of hyperlinks and decodes the XML references in stored targets, so
 * that they can be compared with a link's href. For a story group with hyperlinks, the
 * relationships part is loaded into one index, a HyperlinkStory walks the group's block lists, and
 * the index is flushed. The walk recurses through tables and block controls until it reaches
 * paragraphs, where links are settled on a copy. New relationships gather in the index alone, so
 * the flush has to follow the last list, and a failure returns before it.
 */
#include "docx_write/hyperlink_relationships.hpp"

#include <map>
#include <optional>
#include <utility>

#include "base/utf8.hpp"
#include "docx_write/relationships_part_editing.hpp"
#include "docx_write/save_story_groups.hpp"
#include "docx_write/xml_writer.hpp"

namespace qmd::docx {

namespace {

// Takes the text between "&" and ";". "#65" and "#x41" both give U+0041, while "#X41" is refused:
// only a lower-case x switches to base 16, so "X" is then read as a bad decimal digit.
std::optional<char32_t> character_reference(std::string_view body) {
  if (!body.starts_with('#')) return std::nullopt;
  body.remove_prefix(1);
  int base = 10;
  if (body.starts_with('x')) {
    base = 16;
    body.remove_prefix(1);
  }
  // Without this, "#" and "#x" would pass the loop untouched and come out as U+0000.
  if (body.empty()) return std::nullopt;
  uint32_t value = 0;
  for (const char c : body) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    // Checked after each digit, so the next multiplication starts from at most 0x10FFFF and yields
    // at most 0x10FFFFF, far below the limit of uint32_t however long the digit string is.
    if (value > 0x10FFFF) return std::nullopt;
  }
  // Surrogates are not scalar values and have no valid UTF-8 form.
  if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
  return static_cast<char32_t>(value);
}

// Names match by exact case. The views point at string literals, so they outlive the call.
std::optional<std::string_view> named_entity(std::string_view name) {
  if (name == "quot") return "\"";
  if (name == "apos") return "'";
  if (name == "amp") return "&";
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  return std::nullopt;
}

// Declared ahead because the two functions call each other for nested block controls.
bool block_has_hyperlink(const BlockContent& block);

bool blocks_have_hyperlink(const std::vector<BlockContent>& blocks) {
  for (const BlockContent& b : blocks) {
    if (block_has_hyperlink(b)) return true;
  }
  return false;
}

// Has to look in the same places as settle_block, which uses it to decide whether a block is
// touched at all.
bool block_has_hyperlink(const BlockContent& block) {
  if (const auto* p = std::get_if<json::Shared<Paragraph>>(&block)) {
    for (const ParagraphContentItem& item : (*p)->content) {
      const auto* node = std::get_if<InlineNode>(&item);
      if (node && std::holds_alternative<Boxed<Hyperlink>>(*node)) return true;
    }
  } else if (const auto* t = std::get_if<json::Shared<Table>>(&block)) {
    return any_cell_block(t->get(), block_has_hyperlink);
  } else if (const auto* sdt = std::get_if<json::Shared<BlockSdt>>(&block)) {
    return blocks_have_hyperlink((*sdt)->content);
  }
  return false;
}

// Made for one story group: it keeps a reference to that group's index, a view of the part name
// and a lookup built from the index, so both arguments must outlive it.
class HyperlinkStory {
 public:
  HyperlinkStory(RelsPartIndex& index, std::string_view rels_part) : index_(index), rels_part_(rels_part) {}

  // Copies only what it changes, so untouched blocks stay shared with the document's model.
  Status<opc::PackageError> settle_block(BlockContent& block) {
    if (!block_has_hyperlink(block)) return Ok{};
    if (const auto* p = std::get_if<json::Shared<Paragraph>>(&block)) {
      Paragraph copy = p->get();
      for (ParagraphContentItem& item : copy.content) {
        auto* node = std::get_if<InlineNode>(&item);
        auto* link = node ? std::get_if<Boxed<Hyperlink>>(node) : nullptr;
        if (link) QMD_TRY(settle(link->get()));
      }
      // Assigned only after all links are settled; on a failure the block still holds its old
      // paragraph.
      block = BlockContent(std::move(copy));
    } else if (const auto* t = std::get_if<json::Shared<Table>>(&block)) {
      // Held by a handle of its own, since t points into the block that change_cell_blocks is
      // given to change.
      const json::Shared<Table> table = *t;
      return change_cell_blocks(block, table, [&](BlockContent& inner) { return settle_block(inner); });
    } else if (const auto* sdt = std::get_if<json::Shared<BlockSdt>>(&block)) {
      BlockSdt copy = sdt->get();
      QMD_TRY(settle_blocks(copy.content));
      block = BlockContent(std::move(copy));
    }
    return Ok{};
  }

  Status<opc::PackageError> settle_blocks(std::vector<BlockContent>& blocks) {
    for (BlockContent& b : blocks) QMD_TRY(settle_block(b));
    return Ok{};
  }

 private:
  // Tries the cheapest outcome first: an anchored link is skipped, a matching id is kept, an
  // existing row is reused, and only then is a row added.
  Status<opc::PackageError> settle(Hyperlink& link) {
    if (link.anchor && !link.anchor->empty()) return Ok{};
    const std::optional<size_t> read = link.r_id ? read_relationship_by_id(*link.r_id) : std::nullopt;
    if (!link.href) {
      // With no href there is nothing to build a relationship from, so an id naming no read row is
      // dropped rather than written out dangling.
      if (!read) link.r_id.reset();
      return Ok{};
    }
    // Tested before the search, so a link keeps its own id even when an earlier row has the same
    // target.
    if (read && target_matches(*read, *link.href)) return Ok{};
    if (auto existing = find_external_hyperlink(*link.href)) {
      link.r_id = std::move(*existing);
      return Ok{};
    }
    // The new row does not enter external_links_, so two links with the same new href get a row
    // each.
    QMD_TRY_ASSIGN(std::string id, next_relationship_id(index_, rels_part_));
    index_.append_relationship(id, kHyperlinkRelationshipType, escape_xml_string(*link.href), true);
    link.r_id = std::move(id);
    return Ok{};
  }

  // Only rows read from the part count: an element appended by this pass is never found by id.
  std::optional<size_t> read_relationship_by_id(std::string_view id) {
    const auto row = index_.find_id(id);
    // With three rows read, rows 0 to 2 qualify and an appended row 3 does not.
    if (!row || *row >= index_.read_count()) return std::nullopt;
    return row;
  }

  bool target_matches(size_t row, std::string_view href) const {
    const auto& target = index_.rows()[row].target;
    // The stored target is markup and href is plain text: a stored "a?x=1&amp;y=2" matches the
    // href "a?x=1&y=2".
    return target && decode_xml_references(index_.value(*target)) == href;
  }

  std::optional<std::string> find_external_hyperlink(std::string_view href) {
    if (!external_links_) {
      external_links_.emplace();
      for (size_t row = 0; row < index_.read_count(); ++row) {
        const RelationshipSpans& spans = index_.rows()[row];
        // A row without a target mode is internal by the packaging standard, so it cannot serve an
        // external link.
        if (!spans.id || !spans.target || !spans.type || !spans.target_mode) continue;
        if (index_.value(*spans.type) != kHyperlinkRelationshipType) continue;
        if (index_.value(*spans.target_mode) != "External") continue;
        external_links_->try_emplace(decode_xml_references(index_.value(*spans.target)),
                                     std::string(index_.value(*spans.id)));
      }
    }
    const auto it = external_links_->find(href);
    if (it == external_links_->end()) return std::nullopt;
    // Returned as a copy, so the caller can move it into the link without emptying the map's
    // entry.
    return it->second;
  }

  RelsPartIndex& index_;
  std::string_view rels_part_;
  // Decoded target to Id of the read external hyperlink relationships, the first row winning;
  // built when a hyperlink first needs it. Ordered: the targets come from the package.
  std::optional<std::map<std::string, std::string, std::less<>>> external_links_;
};

}  // namespace

// Makes a single pass and does not rescan its output: "a&amp;lt;b" becomes "a&lt;b", not "a<b".
std::string decode_xml_references(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (true) {
    const size_t amp = text.find('&');
    if (amp == std::string_view::npos) break;
    const size_t semi = text.find(';', amp + 1);
    if (semi == std::string_view::npos) break;
    out.append(text.substr(0, amp));
    const std::string_view body = text.substr(amp + 1, semi - amp - 1);
    if (const auto entity = named_entity(body)) {
      out.append(*entity);
    } else if (const auto cp = character_reference(body)) {
      append_utf8(out, *cp);
    } else {
      out.append(text.substr(amp, semi + 1 - amp));
    }
    text.remove_prefix(semi + 1);
  }
  out.append(text);
  return out;
}

Status<opc::PackageError> assign_hyperlink_relationships(SaveRequest& request, const RelationshipIndex& relationships,
                                                         OutputPartTable& table) {
  return for_each_story_group(request, relationships, table,
                              [&](std::string_view rels_part, const StoryBlockLists& lists) -> Status<opc::PackageError> {
                                // Spares groups without hyperlinks the loading and flushing of
                                // their relationships part.
                                if (!any_group_block(lists, block_has_hyperlink)) return Ok{};
                                QMD_TRY_ASSIGN(RelsPartIndex index, load_rels_index(table, rels_part));
                                HyperlinkStory story(index, rels_part);
                                for (std::vector<BlockContent>* blocks : lists) QMD_TRY(story.settle_blocks(*blocks));
                                return flush_rels_part(table, rels_part, index);
                              });
}

}  // namespace qmd::docx
