/*
 * Builds a Run from its element, taking formatting and tracked changes from the rPr child and
 * content items from the run's children.
 */
#include "docx_parse/readers/run_reader.hpp"

#include "docx_parse/readers/run_content_reader.hpp"
#include "docx_parse/readers/run_formatting_reader.hpp"

namespace qmd::docx_parse {

Run read_run(const XmlElement& run, const Theme* theme) {
  Run r;
  if (const XmlElement* rpr = child_named(run.children, "w", "rPr")) {
    r.formatting = read_run_formatting(rpr, theme);
    for (const XmlNode& n : rpr->children) {
      if (!n.is_element() || local_name(n.as_element().name) != "rPrChange") continue;
      // Each change is handed the run's current formatting, so that must be read before this loop.
      auto change = read_run_property_change(n.as_element(), theme, r.formatting);
      if (!change) continue;
      // The list stays unset until a change is actually read.
      if (!r.property_changes) r.property_changes.emplace();
      r.property_changes->push_back(std::move(*change));
    }
  }
  r.content = read_run_content(run.children);
  return r;
}

}  // namespace qmd::docx_parse
