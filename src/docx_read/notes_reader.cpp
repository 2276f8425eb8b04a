#include "docx_read/notes_reader.hpp"

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "opc/part_names.hpp"
#include "docx_read/custom_xml_reader.hpp"
#include "docx_read/main_story_reader.hpp"
#include "xml/xml_capture.hpp"
#include "xml/xml_numbers.hpp"
#include "docx_read/part_tree.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

struct NotesPart {
  std::string_view part_name;
  std::string_view root_local;
  std::string_view note_local;
  std::string_view type;
};

constexpr NotesPart kFootnotesPart{"word/footnotes.xml", "footnotes", "footnote", "footnote"};
constexpr NotesPart kEndnotesPart{"word/endnotes.xml", "endnotes", "endnote", "endnote"};

bool is_separator_type(std::string_view note_type) {
  return note_type == "separator" || note_type == "continuationSeparator" || note_type == "continuationNotice";
}

std::string note_type_of(const XmlElement& note) {
  const auto type = attribute_value(note, "w", "type");
  if (type && is_separator_type(*type)) return std::string(*type);
  return "normal";
}

// A writer of the note alone needs the part root's bindings, and the note's own declarations,
// for the prefixes of the foreign elements it holds.
std::vector<RawAttribute> note_bindings(const XmlElement& root, const XmlElement& note) {
  std::vector<RawAttribute> bindings = custom_root_bindings(root.attributes);
  // Names within one element are unique, so only the root's can repeat a note's.
  std::set<std::string_view> root_names;
  for (const XmlAttribute& a : root.attributes)
    if (is_custom_root_binding(a.name)) root_names.insert(a.name);
  constexpr std::string_view kDeclaration = "xmlns:";
  for (const XmlAttribute& a : note.attributes) {
    if (a.name.compare(0, kDeclaration.size(), kDeclaration) != 0 || root_names.count(a.name)) continue;
    bindings.push_back(RawAttribute{std::string(a.name), std::string(a.value)});
  }
  return bindings;
}

// Bookmarks and custom XML directly under the note do not survive a rebuild from the model, so
// such a note is kept as written.
bool needs_verbatim_xml(const XmlElement& note) {
  for (const XmlNode& n : note.children) {
    if (!n.is_element()) continue;
    const std::string_view local = local_name(n.as_element().name);
    if (local == "customXml" || local == "bookmarkStart" || local == "bookmarkEnd") return true;
  }
  return false;
}

std::string verbatim_xml(const XmlElement& note, const std::vector<RawAttribute>& bindings) {
  std::vector<XmlAttribute> extra;
  extra.reserve(bindings.size());
  for (const RawAttribute& b : bindings) extra.push_back(XmlAttribute{b.name, b.value});
  return element_xml_string(note, extra);
}

Result<Note, PackageError> read_note(const XmlElement& root, const XmlElement& element, const NotesPart& part,
                                     const StoryReadContext& ctx) {
  Note note;
  note.type = std::string(part.type);
  note.note_type = note_type_of(element);
  QMD_TRY_ASSIGN(note.content, read_block_content(ctx, element, 0, false));
  if (contains_foreign_element(element)) {
    note.custom_root_bindings = note_bindings(root, element);
    // Every such note carries its own copy of the root's bindings, so a root with many of them
    // and many small notes would multiply into far more memory than the part holds; the copies
    // count as text read.
    uint64_t copied = 0;
    for (const RawAttribute& b : note.custom_root_bindings) copied += b.name.size() + b.value.size();
    QMD_TRY(ctx.inline_context.budget->count_xml_text_bytes(copied, ctx.inline_context.part_name));
  }
  if (needs_verbatim_xml(element)) {
    note.verbatim_xml = verbatim_xml(element, note.custom_root_bindings);
    if (ctx.inline_context.budget->record_source_ordinals) note.source_ordinal = first_ordinal(element);
  }
  const auto id = attribute_value(element, "w", "id");
  const std::optional<double> number = id ? parse_leading_number(*id) : std::nullopt;
  note.id = number.value_or(0.0);
  return note;
}

}  // namespace

bool contains_foreign_element(const XmlElement& element) {
  // Its own stack: a note may be as deep as the XML reader allows.
  std::vector<const XmlElement*> pending{&element};
  while (!pending.empty()) {
    const XmlElement* e = pending.back();
    pending.pop_back();
    if (!is_known_word_prefix(e->name)) return true;
    for (const XmlNode& n : e->children)
      if (n.is_element()) pending.push_back(&n.as_element());
  }
  return false;
}

Result<std::vector<Note>, PackageError> read_notes_part(const std::vector<PackageEntry>& entries, NoteKind kind,
                                                        const RelationshipMap& main_relationships,
                                                        const StoryReadContext& document_context) {
  const NotesPart& part = kind == NoteKind::footnote ? kFootnotesPart : kEndnotesPart;
  std::vector<Note> notes;
  const PackageEntry* entry = find_entry_by_fixed_name(entries, part.part_name);
  if (!entry) return notes;
  ParseBudget& budget = *document_context.inline_context.budget;

  RelationshipMap own_relationships;
  const RelationshipMap* relationships = &main_relationships;
  const std::string rels_name = relationships_part_name(entry->name);
  if (const PackageEntry* rels = find_entry_by_fixed_name(entries, rels_name)) {
    QMD_TRY_ASSIGN(own_relationships, read_relationships(rels->data(), rels_name, budget));
    relationships = &own_relationships;
  }

  QMD_TRY_ASSIGN(XmlDocument roots, parse_part_tree(entry->bytes, entry->name, budget));
  if (roots.empty()) return notes;
  const XmlElement& root = roots.front();
  if (local_name(root.name) != part.root_local) return notes;

  StoryReadContext ctx = document_context;
  ctx.inline_context.part_name = entry->name;
  ctx.inline_context.relationships = relationships;

  for (const XmlNode& n : root.children) {
    if (!n.is_element() || !name_matches(n.as_element().name, "w", part.note_local)) continue;
    // Counted before its blocks are read, so a part past the limit stops at the first note over.
    QMD_TRY(budget.count_note(entry->name));
    QMD_TRY_ASSIGN(Note note, read_note(root, n.as_element(), part, ctx));
    notes.push_back(std::move(note));
  }
  return notes;
}

AssembledNotes assemble_notes(std::vector<Note> notes) {
  AssembledNotes out;
  for (Note& note : notes) {
    (is_separator_type(note.note_type) ? out.separators : out.notes).push_back(std::move(note));
  }
  return out;
}

std::string_view notes_part_name(NoteKind kind) {
  return (kind == NoteKind::footnote ? kFootnotesPart : kEndnotesPart).part_name;
}

}  // namespace qmd::docx
