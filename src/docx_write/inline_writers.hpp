// The inline items of a paragraph beside its runs: simple and complex fields, hyperlinks,
// bookmarks, inline content controls with their properties, equations and stored raw XML.
// Fields' form data, a hyperlink's children other than runs and bookmarks, and the content
// control properties not listed at write_sdt_properties are not written.
#pragma once

#include <string>

#include "base/result.hpp"
#include "docx_model/story_content.hpp"
#include "docx_write/serializer_context.hpp"
#include "docx_write/xml_writer.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

Status<opc::PackageError> append_inline_node(XmlWriter& w, const InlineNode& node, SerializerContext& ctx);
Result<std::string, opc::PackageError> write_inline_node(const InlineNode& node, SerializerContext& ctx);

// Without any target, tooltip, frame, location or history the children are written bare.
Status<opc::PackageError> append_hyperlink(XmlWriter& w, const Hyperlink& link, SerializerContext& ctx);
Result<std::string, opc::PackageError> write_hyperlink(const Hyperlink& link, SerializerContext& ctx);

void append_bookmark_start(XmlWriter& w, const BookmarkStart& bookmark);
void append_bookmark_end(XmlWriter& w, double id);

// One whole w:sdtPr, also when it has no child: alias, tag, id, lock, placeholder, whether the
// placeholder shows, and the control kind of date, picture, combo box, drop-down list, checkbox
// and plain text controls.
void append_sdt_properties(XmlWriter& w, const SdtProperties& properties);
// The properties of a content control whose w:sdt start tag is open: its stored w:sdtPr and
// w:sdtEndPr once they pass their checks, else its written w:sdtPr. A `block` control of rich
// text with no identity has none. Closes the start tag in every case.
Status<opc::PackageError> append_control_properties(XmlWriter& w, const SdtProperties& properties, bool block);
std::string write_sdt_properties(const SdtProperties& properties);

}  // namespace qmd::docx
