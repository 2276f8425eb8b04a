// Rewriting every body paragraph of whatever opens: each call either rewrites the paragraph,
// which then reads the new text, or is refused and leaves the body as it was; the edited
// document saves, and what it saves opens again with the edited texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "docx_document/document_queries.hpp"
#include "docx_document/document_save.hpp"
#include "docx_document/opened_document.hpp"
#include "docx_document/paragraph_text_replacement.hpp"
#include "docx_read/paragraph_text.hpp"
#include "registry.hpp"

namespace qmd::fuzz::replace_text_fuzz {
namespace doc = qmd::document;

namespace {

std::string text_of(const doc::OpenedDocument& d, const std::string& id) {
  const auto found = doc::find_paragraph_by_id(d.model.package.document.content, id);
  const auto* const* p = std::get_if<const qmd::docx::Paragraph*>(&found);
  if (!p) __builtin_trap();
  return qmd::docx::paragraph_plain_text((*p)->content);
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  qmd::opc::ParseLimits limits;
  limits.xml_events = 20000;
  auto opened = doc::open_document(std::string(reinterpret_cast<const char*>(data), size), limits);
  if (!opened.ok()) return 0;
  doc::OpenedDocument& d = **opened;
  const std::string texts[] = {" edited\ttext ", "", "\xF0\x9F\x98\x80\x0C" "x"};
  std::vector<std::pair<std::string, std::string>> edited;
  size_t n = 0;
  for (const auto& id : doc::body_paragraph_ids(doc::document_stories(d))) {
    if (!id) continue;
    const std::string& text = texts[n++ % std::size(texts)];
    const std::vector<qmd::docx::BlockContent> before = d.model.package.document.content;
    auto r = doc::open_for_replace_text(d, *id, text, qmd::edit::EditOrigin::Local);
    if (!r.ok()) {
      if (!(d.model.package.document.content == before)) __builtin_trap();
      continue;
    }
    if (text_of(d, *id) != text) __builtin_trap();
    edited.emplace_back(*id, text);
  }
  auto saved = doc::save_document(d, doc::SaveOptions{});
  if (!saved.ok()) return 0;
  auto reopened = doc::open_document(std::move(saved).value(), qmd::opc::ParseLimits{});
  if (!reopened.ok()) __builtin_trap();
  for (const auto& [id, text] : edited) {
    const auto found = doc::find_paragraph_by_id((**reopened).model.package.document.content, id);
    const auto* const* p = std::get_if<const qmd::docx::Paragraph*>(&found);
    if (p && qmd::docx::paragraph_plain_text((*p)->content) != text) __builtin_trap();
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::replace_text_fuzz
