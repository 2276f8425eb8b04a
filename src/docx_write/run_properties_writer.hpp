// The w:rPr of a run, of a paragraph mark and of a tracked run-property change, written from a
// TextFormatting as it stands: no defaults filled in, no values mapped but the highlight colours.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "docx_model/run_formatting_colors.hpp"
#include "docx_model/text_formatting.hpp"
#include "docx_write/xml_writer.hpp"

namespace qmd::docx {

// The text of one w:rPr, or the empty text when the record is absent or gives no child. The
// language and the modern text effects are not written.
std::string write_run_properties(const std::optional<TextFormatting>& formatting);
std::string write_run_properties(const OptionalBox<TextFormatting>& formatting);

// The same into an open writer, whose pending start tag it closes: nothing when the record gives
// no child. The children alone, for a caller that encloses them with more of its own.
void append_run_properties(XmlWriter& w, const TextFormatting& formatting);
void append_run_property_children(XmlWriter& w, const TextFormatting& formatting);

// One empty w:shd, or nothing for an absent record.
void write_shading(XmlWriter& w, const ShadingProperties* shading);
// An empty `name` whose w:val is the number rounded, when it is present.
void write_val_number_element(XmlWriter& w, std::string_view name, std::optional<double> value);

}  // namespace qmd::docx
