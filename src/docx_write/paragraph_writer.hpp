// The w:p of a paragraph: its identity attributes under a prefix safe for its own namespace
// declarations, its other stored attributes, its properties, its content in model order, and a
// comment reference run after each comment range end that has none. A paragraph is never an
// empty-element tag.
#pragma once

#include <string>

#include "base/result.hpp"
#include "docx_model/story_content.hpp"
#include "docx_write/serializer_context.hpp"
#include "docx_write/xml_writer.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

Status<opc::PackageError> append_paragraph(XmlWriter& w, const Paragraph& paragraph, SerializerContext& ctx);
Result<std::string, opc::PackageError> write_paragraph(const Paragraph& paragraph, SerializerContext& ctx);

}  // namespace qmd::docx
