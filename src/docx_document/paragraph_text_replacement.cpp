#include "docx_document/paragraph_text_replacement.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "base/quoted_literal.hpp"
#include "docx_read/paragraph_rewrite.hpp"
#include "docx_read/paragraph_text.hpp"
#include "docx_read/property_values.hpp"
#include "docx_document/document_queries.hpp"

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

// The first paragraph carrying `id` in walk order, replaced by `rebuilt`, as the one top-level
// block to put in place of the block at `index`. Only the tables and controls on the way are
// copied; the list itself is left alone until the swap.
struct PreparedBlock {
  size_t index = 0;
  docx::BlockContent block;
};

std::optional<PreparedBlock> prepare_replacement(const std::vector<docx::BlockContent>& blocks,
                                                 std::string_view id,
                                                 const json::Shared<docx::Paragraph>& rebuilt) {
  bool replaced = false;
  auto replace_first = [&](json::Shared<docx::Paragraph>& p) {
    if (replaced || !p->para_id || *p->para_id != id) return false;
    p = rebuilt;
    replaced = true;
    return true;
  };
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (const auto* p = std::get_if<json::Shared<docx::Paragraph>>(&blocks[i])) {
      if (p->get().para_id && *p->get().para_id == id) return PreparedBlock{i, docx::BlockContent(rebuilt)};
      continue;
    }
    if (!std::holds_alternative<json::Shared<docx::Table>>(blocks[i]) &&
        !std::holds_alternative<json::Shared<docx::BlockSdt>>(blocks[i]))
      continue;
    std::vector<docx::BlockContent> one{blocks[i]};
    if (docx::rewrite_paragraphs(one, replace_first)) return PreparedBlock{i, std::move(one.front())};
  }
  return std::nullopt;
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
  const auto found = find_paragraph_by_id(body, para_id);
  if (const auto* miss = std::get_if<ParagraphIdMiss>(&found)) {
    if (*miss == ParagraphIdMiss::MoreThanOne) {
      return make_err(EngineError{engine_error::DuplicateParagraphId{quoted_literal(para_id)}});
    }
    return make_err(EngineError{engine_error::ParagraphNotFound{quoted_literal(para_id)}});
  }
  const docx::Paragraph& old = *std::get<const docx::Paragraph*>(found);
  std::optional<RunTemplate> kept = run_template(old);
  if (!kept) return make_err(EngineError{engine_error::NotPlainParagraph{quoted_literal(para_id)}});

  const std::string old_text = docx::paragraph_plain_text(old.content);
  const docx::ParagraphFormatting* formatting = old.formatting ? &*old.formatting : nullptr;
  const std::string_view p_style = formatting && formatting->style_id ? *formatting->style_id : "Normal";
  const std::string_view alignment = formatting && formatting->alignment ? *formatting->alignment : "left";
  auto edited = edit::replace_paragraph_story_text(para_id, old_text, p_style, alignment, text, origin);
  if (!edited.ok()) return make_err(edit_failure(std::move(edited).error()));

  // Everything that can fail or allocate happens before the first change to the document.
  const json::Shared<docx::Paragraph> rebuilt(
      rebuilt_paragraph(old, std::move(*kept), std::move(edited.value().text)));
  std::optional<PreparedBlock> in_body = prepare_replacement(body, para_id, rebuilt);
  if (!in_body) return make_err(EngineError{engine_error::ParagraphNotFound{quoted_literal(para_id)}});
  std::vector<std::pair<docx::Section*, PreparedBlock>> in_sections;
  if (document.sections) {
    for (docx::Section& section : *document.sections) {
      if (auto prepared = prepare_replacement(section.content, para_id, rebuilt)) {
        in_sections.emplace_back(&section, std::move(*prepared));
      }
    }
  }
  std::vector<std::string>& changed = document.changed_paragraphs;
  const bool first_change = std::find(changed.begin(), changed.end(), para_id) == changed.end();
  std::string recorded;
  if (first_change) {
    recorded = std::string(para_id);
    changed.reserve(changed.size() + 1);
  }
  EditResult result{{}, {}, std::move(edited.value().range.start), std::move(edited.value().range.end)};

  // The swap: moves of shared handles and erasures, none of which can fail.
  body[in_body->index] = std::move(in_body->block);
  for (auto& [section, prepared] : in_sections) section->content[prepared.index] = std::move(prepared.block);
  std::erase_if(document.synthetic_identities, [&](const auto& entry) { return entry.second.assigned == para_id; });
  if (first_change) changed.push_back(std::move(recorded));
  return result;
}

}  // namespace qmd::document
