#include "docx_document/paragraph_text_replacement.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>

#include "base/quoted_literal.hpp"
#include "docx_read/paragraph_rewrite.hpp"
#include "docx_read/paragraph_text.hpp"
#include "docx_read/property_values.hpp"
#include "docx_document/document_queries.hpp"
#include "docx_document/view_builders.hpp"

namespace qmd::document {

namespace {

using qmd::quoted_literal;

// What the rebuilt paragraph keeps of its old run.
struct RunTemplate {
  docx::OptionalBox<docx::TextFormatting> formatting;
  docx::OptionalBox<std::vector<docx::RunPropertyChange>> property_changes;
};

// A paragraph without inline items, or with one run of text items only; anything else (a second
// item, a link, a field, a bookmark, a tab or break inside the run) cannot be rebuilt from one
// run without losing it.
std::optional<RunTemplate> run_template(const docx::Paragraph& paragraph) {
  if (paragraph.content.empty()) return RunTemplate{};
  if (paragraph.content.size() != 1) return std::nullopt;
  const auto* node = std::get_if<docx::InlineNode>(&paragraph.content.front());
  const auto* run = node ? std::get_if<docx::Run>(node) : nullptr;
  if (!run) return std::nullopt;
  for (const docx::RunContent& item : run->content) {
    if (!std::holds_alternative<docx::TextItem>(item)) return std::nullopt;
  }
  return RunTemplate{run->formatting, run->property_changes};
}

docx::Paragraph rebuilt_paragraph(const docx::Paragraph& old, RunTemplate run_template, std::string text) {
  docx::Paragraph rebuilt = old;
  rebuilt.content.clear();
  if (text.empty()) return rebuilt;
  docx::TextItem item;
  // Leading or trailing white space would be dropped by a reader without the marker.
  if (docx::trim_white_space(text).size() != text.size()) item.preserve_space = true;
  item.text = std::move(text);
  docx::Run run;
  run.formatting = std::move(run_template.formatting);
  run.property_changes = std::move(run_template.property_changes);
  run.content.emplace_back(std::move(item));
  rebuilt.content.emplace_back(docx::InlineNode(std::move(run)));
  return rebuilt;
}

// The block `block` with its first paragraph carrying `id` (in walk order) replaced by
// `rebuilt`, or nothing when it holds none. Only the tables and controls on the way are copied;
// the list holding the block is left alone until the swap.
std::optional<docx::BlockContent> block_with_replacement(const docx::BlockContent& block, std::string_view id,
                                                        const json::Shared<docx::Paragraph>& rebuilt) {
  if (const auto* p = std::get_if<json::Shared<docx::Paragraph>>(&block)) {
    if (p->get().para_id && *p->get().para_id == id) return docx::BlockContent(rebuilt);
    return std::nullopt;
  }
  if (!std::holds_alternative<json::Shared<docx::Table>>(block) &&
      !std::holds_alternative<json::Shared<docx::BlockSdt>>(block))
    return std::nullopt;
  bool replaced = false;
  auto replace_first = [&](json::Shared<docx::Paragraph>& p) {
    if (replaced || !p->para_id || *p->para_id != id) return false;
    p = rebuilt;
    replaced = true;
    return true;
  };
  std::vector<docx::BlockContent> one{block};
  if (!docx::rewrite_paragraphs(one, replace_first)) return std::nullopt;
  return std::move(one.front());
}

}  // namespace

// Per identity, how many body paragraphs carry it (counted up to two), the top-level block
// holding the first in walk order, and whether it is among the document's changed paragraphs.
struct BodyParagraphIndex {
  struct Entry {
    uint32_t count = 0;
    bool changed = false;
    size_t block = 0;
  };
  std::unordered_map<std::string, Entry> by_id;
};

namespace {

std::shared_ptr<BodyParagraphIndex> index_body(const std::vector<docx::BlockContent>& body,
                                               const std::vector<std::string>& changed) {
  auto index = std::make_shared<BodyParagraphIndex>();
  size_t block = 0;
  auto note = [&](const json::Shared<docx::Paragraph>& p) {
    if (!p->para_id) return;
    BodyParagraphIndex::Entry& entry = index->by_id.try_emplace(*p->para_id).first->second;
    if (entry.count++ == 0) entry.block = block;
    entry.count = std::min<uint32_t>(entry.count, 2);
  };
  for (; block < body.size(); ++block) {
    if (const auto* p = std::get_if<json::Shared<docx::Paragraph>>(&body[block])) {
      note(*p);
    } else {
      walk_blocks(std::vector<docx::BlockContent>{body[block]}, note, [](const json::Shared<docx::Table>&) {});
    }
  }
  for (const std::string& id : changed) {
    if (auto it = index->by_id.find(id); it != index->by_id.end()) it->second.changed = true;
  }
  return index;
}

// The index entry of the one body paragraph carrying `id`, or why there is none.
std::variant<BodyParagraphIndex::Entry*, ParagraphIdMiss> locate(OpenedDocument& document, std::string_view id) {
  if (!document.body_paragraph_index) {
    document.body_paragraph_index = index_body(document.model.package.document.content, document.changed_paragraphs);
  }
  auto& by_id = document.body_paragraph_index->by_id;
  const auto it = by_id.find(std::string(id));
  if (it == by_id.end()) return ParagraphIdMiss::NotFound;
  if (it->second.count > 1) return ParagraphIdMiss::MoreThanOne;
  return &it->second;
}

const docx::Paragraph* paragraph_in(const docx::BlockContent& block, std::string_view id) {
  const docx::Paragraph* found = nullptr;
  walk_blocks(std::vector<docx::BlockContent>{block},
              [&](const json::Shared<docx::Paragraph>& p) {
                if (!found && p->para_id && *p->para_id == id) found = &*p;
              },
              [](const json::Shared<docx::Table>&) {});
  return found;
}

EngineError edit_failure(edit::ParagraphEditFailure failure) {
  if (auto* story = std::get_if<edit::StoryEditError>(&failure)) {
    return EngineError{engine_error::StoryEdit{std::move(*story)}};
  }
  return EngineError{engine_error::EditRejected{std::get<edit::DocumentEditError>(std::move(failure))}};
}

}  // namespace

Result<EditResult, EngineError> open_for_replace_text(OpenedDocument& document, std::string_view para_id,
                                                      std::string_view text, edit::EditOrigin origin) {
  std::vector<docx::BlockContent>& body = document.model.package.document.content;
  const auto located = locate(document, para_id);
  if (const auto* miss = std::get_if<ParagraphIdMiss>(&located)) {
    if (*miss == ParagraphIdMiss::MoreThanOne) {
      return make_err(EngineError{engine_error::DuplicateParagraphId{quoted_literal(para_id)}});
    }
    return make_err(EngineError{engine_error::ParagraphNotFound{quoted_literal(para_id)}});
  }
  BodyParagraphIndex::Entry& entry = *std::get<BodyParagraphIndex::Entry*>(located);
  const size_t block = entry.block;
  const docx::Paragraph* found = block < body.size() ? paragraph_in(body[block], para_id) : nullptr;
  if (!found) return make_err(EngineError{engine_error::ParagraphNotFound{quoted_literal(para_id)}});
  const docx::Paragraph& old = *found;
  std::optional<RunTemplate> kept = run_template(old);
  if (!kept) return make_err(EngineError{engine_error::NotPlainParagraph{quoted_literal(para_id)}});

  const std::string old_text = docx::paragraph_plain_text(old.content);
  const docx::ParagraphFormatting* formatting = old.formatting ? &*old.formatting : nullptr;
  // Both arms are views: a std::string arm would make the whole a temporary.
  const std::string_view p_style =
      formatting && formatting->style_id ? std::string_view(*formatting->style_id) : std::string_view("Normal");
  const std::string_view alignment =
      formatting && formatting->alignment ? std::string_view(*formatting->alignment) : std::string_view("left");
  auto edited = edit::replace_paragraph_story_text(para_id, old_text, p_style, alignment, text, origin);
  if (!edited.ok()) return make_err(edit_failure(std::move(edited).error()));

  // Everything that can fail or allocate happens before the first change to the document.
  const json::Shared<docx::Paragraph> rebuilt(
      rebuilt_paragraph(old, std::move(*kept), std::move(edited.value().text)));
  std::optional<docx::BlockContent> in_body = block_with_replacement(body[block], para_id, rebuilt);
  if (!in_body) return make_err(EngineError{engine_error::ParagraphNotFound{quoted_literal(para_id)}});
  std::vector<std::string>& changed = document.changed_paragraphs;
  const bool first_change = !entry.changed;
  std::string recorded;
  if (first_change) {
    recorded = std::string(para_id);
    changed.reserve(changed.size() + 1);
  }
  EditResult result{{}, {}, std::move(edited.value().range.start), std::move(edited.value().range.end)};

  // A re-identified paragraph's source identity goes with it into the record of edits, in a
  // node made now so that the swap allocates nothing.
  decltype(document.edited_reidentified)::node_type reidentified;
  for (const auto& [ordinal, identity] : document.synthetic_identities) {
    if (identity.assigned != para_id || document.edited_reidentified.contains(para_id)) continue;
    decltype(document.edited_reidentified) one;
    one.emplace(std::string(para_id), identity.source);
    reidentified = one.extract(one.begin());
    break;
  }

  // The swap: moves of shared handles and erasures, none of which can fail.
  body[block] = std::move(*in_body);
  if (reidentified) document.edited_reidentified.insert(std::move(reidentified));
  std::erase_if(document.synthetic_identities, [&](const auto& identity) { return identity.second.assigned == para_id; });
  if (first_change) {
    changed.push_back(std::move(recorded));
    entry.changed = true;
  }
  return result;
}

}  // namespace qmd::document
