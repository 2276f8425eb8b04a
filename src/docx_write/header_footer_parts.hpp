// The header and footer parts a save rewrites from the model: each part written whole, led by
// a paragraph that draws the header's watermark in VML (a WordArt-style text path, or a
// picture), and the check that keeps a selective save from adding header or footer parts.
#pragma once

#include <string>

#include "base/result.hpp"
#include "docx_model/notes_headers.hpp"
#include "docx_write/output_part_table.hpp"
#include "docx_write/package_parts_editing.hpp"
#include "docx_write/serializer_context.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// The paragraph always written when a part would otherwise hold none.
inline constexpr std::string_view kEmptyStoryParagraph = "<w:p><w:pPr/></w:p>";

// Every internal header and footer relationship must name a part the table already holds;
// "selective save cannot register new header/footer part {}" with the resolved name otherwise.
Status<opc::PackageError> check_header_footer_targets(const OutputPartTable& table,
                                                      const RelationshipIndex& relationships);

// The complete XML text of one header (root w:hdr, for the exact type "header") or footer part.
Result<std::string, opc::PackageError> write_header_footer_part(const HeaderFooter& record, SerializerContext& ctx);

// The run that draws a watermark, and the paragraph of that run alone; both empty for a picture
// watermark without a relationship id.
std::string write_watermark_run(const Watermark& watermark);
std::string write_watermark_paragraph(const Watermark& watermark);

// The paragraph the header reader leaves of the one that held the watermark: a first block whose
// items are all runs without content, since the watermark's drawing is not read as a run item.
// The part writer draws the watermark inside that paragraph, its identity and properties kept,
// rather than in a new paragraph before it, so a header does not gain an empty paragraph with
// every save. None when the record has no watermark.
const Paragraph* watermark_shell(const HeaderFooter& record);

// Writes the part of every header entry, then every footer entry, whose relationship is
// internal, of the entry's own type and has a target, under the name the target resolves to.
// An entry whose target names a part the package rests on (the main part, a relationships part
// or the content types) is skipped: a story written there would replace that part.
Status<opc::PackageError> write_header_footer_parts(const HeaderFooterEntries& header_entries,
                                                    const HeaderFooterEntries& footer_entries,
                                                    const RelationshipIndex& relationships, OutputPartTable& table,
                                                    SerializerContext& ctx);

}  // namespace qmd::docx
