// The footnotes and endnotes parts: each note read into a record, then the notes proper split
// from the separators.
#pragma once

#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_model/notes_headers.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"
#include "docx_read/block_content_reader.hpp"
#include "docx_read/note_properties_reader.hpp"
#include "opc/relationships.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// The fixed part that holds the notes of a kind ("word/footnotes.xml").
std::string_view notes_part_name(NoteKind kind);

// The notes of "word/footnotes.xml" or "word/endnotes.xml" (found ignoring ASCII case), in
// document order. A missing part, a part without a root or with another kind's root gives none.
// Every note counts against the budget's notes limit before its blocks are read, and the copy of
// the root's bindings a note carries counts as text read. The part uses the main part's
// relationships when it has none of its own.
Result<std::vector<Note>, opc::PackageError> read_notes_part(const std::vector<opc::PackageEntry>& entries, NoteKind kind,
                                                        const opc::RelationshipMap& main_relationships,
                                                        const StoryReadContext& document_context);

struct AssembledNotes {
  std::vector<Note> notes;       // "normal"
  std::vector<Note> separators;  // "separator", "continuationSeparator", "continuationNotice"
};

AssembledNotes assemble_notes(std::vector<Note> notes);

// True when the element or a descendant has a prefix outside Word's own namespaces (no prefix
// counts as foreign): an element the raw capture would keep.
bool contains_foreign_element(const xml::XmlElement& element);

}  // namespace qmd::docx
