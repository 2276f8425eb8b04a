// The save's walks over the JSON form of the model's stories: stamping the planned paragraph
// identities (model paragraphs by source ordinal, and the w:p tags inside verbatim XML), and
// gathering every identity the stories already use so that fresh ones never collide.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "docx_model/document_body.hpp"
#include "docx_model/notes_headers.hpp"
#include "docx_read/paragraph_identity.hpp"
#include "json/value.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// Gives every paragraph object whose "sourceOrdinal" the plan names that identity, and
// rewrites the identities of the w:p tags inside "xml" and "verbatimXml" texts by the ordinals
// they cover. Never fails: what cannot be scanned or repaired keeps its text.
void remap_paragraph_ids_in_json(json::Value& value, const ParaIdRemap& plan);

// The same over the comments, the notes or one header or footer, through their JSON form. A
// record that cannot be read back fails with the reader's message (no save prefix) and is left
// as it was.
Status<opc::PackageError> remap_comment_paragraph_ids(std::vector<Comment>& comments, const ParaIdRemap& plan);
Status<opc::PackageError> remap_note_paragraph_ids(std::vector<Note>& notes, const ParaIdRemap& plan);
Status<opc::PackageError> remap_header_footer_paragraph_ids(HeaderFooter& story, const ParaIdRemap& plan);

// Adds every valid identity of "paraId" texts and of the w:p tags inside "xml" and
// "verbatimXml" texts.
void collect_story_para_ids(const json::Value& value, UsedParaIds& used);

void collect_note_para_ids(const std::vector<Note>& notes, UsedParaIds& used);
void collect_header_footer_para_ids(const HeaderFooterEntries& entries, UsedParaIds& used);
void collect_body_para_ids(const DocumentBody& body, UsedParaIds& used);

}  // namespace qmd::docx
