/*
 * Builds a Run from one w:r element, and separately computes the formatting a run shows once its
 * styles are laid under it. Formatting without tracked changes goes through the interner's markup
 * lookup when there is one; otherwise it is read first and shared, if at all, afterwards.
 */
#include "docx_read/run_reader.hpp"

#include <algorithm>

#include "docx_read/formatting_merges.hpp"
#include "docx_read/run_content_reader.hpp"
#include "docx_read/run_formatting_reader.hpp"
#include "docx_read/styles_reader.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

Run read_run(const XmlElement& run, const Theme* theme, FormattingInterner* interner) {
  Run r;
  const XmlElement* rpr = child_named(run.children, "w", "rPr");
  // A tracked change has to be read into this run's own property_changes, which the markup lookup
  // does not fill, so such runs take the longer path below.
  const bool changed = rpr && std::any_of(rpr->children.begin(), rpr->children.end(), [](const XmlNode& n) {
    return n.is_element() && local_name(n.as_element().name) == "rPrChange";
  });
  if (rpr && interner && !changed) {
    // Most runs repeat the markup of a formatting already read.
    r.formatting = interner->share_run_markup(*rpr, theme, [&] { return read_run_formatting(rpr, theme); });
  } else if (rpr) {
    // Every change record takes this as its present side, so it is moved into the run only after
    // the loop.
    std::optional<TextFormatting> own = read_run_formatting(rpr, theme);
    for (const XmlNode& n : rpr->children) {
      if (!n.is_element() || local_name(n.as_element().name) != "rPrChange") continue;
      auto change = read_run_property_change(n.as_element(), theme, own);
      if (!change) continue;
      // The list is made with its first entry and so is never present but empty.
      if (!r.property_changes) r.property_changes.emplace();
      r.property_changes->push_back(std::move(*change));
    }
    // Shared before it is boxed: most runs repeat a formatting already read.
    r.formatting = interner ? interner->share_unboxed(std::move(own)) : OptionalBox<TextFormatting>(std::move(own));
  }
  r.content = read_run_content(run.children);
  return r;
}

std::optional<TextFormatting> effective_run_formatting(const Run& run, const StyleIndex* styles,
                                                       const TextFormatting* inherited) {
  std::optional<TextFormatting> out;
  if (inherited) out = *inherited;
  if (styles) {
    // The layers go from weakest to strongest; changing the order of the merges changes which one
    // wins.
    if (const Style* base = styles->default_character_style()) merge_style_formatting_into(out, base->r_pr);
    if (run.formatting && run.formatting->style_id) {
      if (const Style* own = styles->find(*run.formatting->style_id)) merge_style_formatting_into(out, own->r_pr);
    }
  }
  merge_style_formatting_into(out, run.formatting);
  return out;
}

}  // namespace qmd::docx
