/*
 * Writes the comment parts of a package and its note parts as XML text. write_comment_parts drives
 * the comment side: write_comments_part settles each comment's paragraph id and durable id and
 * records them as CommentIdentity rows, and the three companion parts are built from those rows,
 * so they must come after it. Content types and relationships for the four parts are prepared from
 * kRegistrations before storing begins. Notes go through write_note_part, which leaves storing to
 * its caller. New ids are drawn from the shared SerializerContext, and standard_part_frame wraps
 * each part.
 */
#include "docx_write/comment_parts_writer.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "docx_read/paragraph_identity.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_write/body_block_writer.hpp"
#include "docx_write/package_parts_editing.hpp"
#include "docx_write/relationships_part_editing.hpp"
#include "docx_write/save_errors.hpp"
#include "docx_write/story_part_writers.hpp"
#include "docx_write/xml_fragments.hpp"
#include "docx_write/xml_writer.hpp"

namespace qmd::docx {

namespace {

// The standard declarations in the order the comment and note roots carry them; the names
// Word's story roots share come from the reader's table.
constexpr std::array<std::string_view, 35> kStandardDeclarationOrder = {
    "wpc",  "cx",  "cx1",    "cx2",    "cx3", "cx4",   "cx5",      "cx6",      "cx7",   "cx8",   "mc",   "aink",
    "am3d", "o",   "oel",    "r",      "m",   "v",     "wp14",     "wp",       "w10",   "w",     "w14",  "w15",
    "w16cex", "w16cid", "w16", "w16du", "w16sdtdh", "w16sdtfl", "w16se", "wpg", "wpi", "wne", "wps"};


// The declarations only these roots carry: drawing extensions and the newest Word ones.
constexpr std::pair<std::string_view, std::string_view> kExtraBindings[] = {
    {"cx", "/office/drawing/2014/chartex"},
    {"cx1", "/office/drawing/2015/9/8/chartex"},
    {"cx2", "/office/drawing/2015/10/21/chartex"},
    {"cx3", "/office/drawing/2016/5/9/chartex"},
    {"cx4", "/office/drawing/2016/5/10/chartex"},
    {"cx5", "/office/drawing/2016/5/11/chartex"},
    {"cx6", "/office/drawing/2016/5/12/chartex"},
    {"cx7", "/office/drawing/2016/5/13/chartex"},
    {"cx8", "/office/drawing/2016/5/14/chartex"},
    {"aink", "/office/drawing/2016/ink"},
    {"am3d", "/office/drawing/2017/model3d"},
    {"oel", "/office/2019/extlst"},
    {"w16du", "/office/word/2023/wordml/word16du"},
    {"w16sdtfl", "/office/word/2024/wordml/sdtformatlock"},
    {"wpi", "/office/word/2010/wordprocessingInk"},
};

// Looks in the reader's table first, then in the extra one, whose paths follow kOfficeHost. A
// prefix in neither gives an empty name, and XML namespaces forbid binding a prefix to that, so
// each prefix in kStandardDeclarationOrder must stand in one of the two tables.
std::string standard_namespace_name(std::string_view prefix) {
  for (const xml::NamespaceBinding& b : kCanonicalBindings) {
    if (b.prefix == prefix) return std::string(b.uri);
  }
  for (const auto& [extra, path] : kExtraBindings) {
    if (extra == prefix) return fmt::format("{}{}", kOfficeHost, path);
  }
  return {};
}

constexpr std::string_view kAnnotationReferenceRun =
    "<w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr><w:annotationRef/></w:r>";

// What one comment part needs to be known to the package. `part_name` carries a leading slash,
// which both users cut off with substr(1); `target` is relative to the main part.
struct CommentRegistration {
  std::string_view part_name;
  std::string_view content_type;
  std::string_view target;
  std::string_view relationship_type;
};

constexpr CommentRegistration kRegistrations[] = {
    {"/word/comments.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml",
     "comments.xml", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments"},
    {"/word/commentsExtended.xml",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml", "commentsExtended.xml",
     "http://schemas.microsoft.com/office/2011/relationships/commentsExtended"},
    {"/word/commentsIds.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsIds+xml",
     "commentsIds.xml", "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds"},
    {"/word/commentsExtensible.xml",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtensible+xml",
     "commentsExtensible.xml", "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible"},
};

constexpr std::string_view kExhaustedParaIds = "parse budgets keep packages far below 2^31 paragraphs";

// The white space and line terminators of ECMA-262 (U+0085 is not among them), at the start
// (`at_end` false) or the end of a UTF-8 text.
bool is_ecma_white_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// `s` must hold `length` bytes from `at` on. E3 80 80 gives 3 << 12 = 0x3000, the ideographic
// space; C2 A0 gives (2 << 6) | 0x20 = 0xA0.
uint32_t decode_at(std::string_view s, size_t at, size_t length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[at + k]); };
  switch (length) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    case 3: return ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    default: return 0;  // four-byte characters are never white space
  }
}

size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

// Needs a non-empty text, as s[0] is read at once. A sequence cut short by the end of the text
// counts as no white space.
bool first_is_white_space(std::string_view s) {
  const size_t length = sequence_length(static_cast<unsigned char>(s[0]));
  return length <= s.size() && is_ecma_white_space(decode_at(s, 0, length));
}

bool last_is_white_space(std::string_view s) {
  // Steps back over at most three continuation bytes to the lead byte of the last character. The
  // length found must match what the lead byte announces, so malformed endings count as no white
  // space. For a text ending in E2 80 89 it stops at E2 with length 3 and decodes 0x2009.
  size_t start = s.size() - 1;
  while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  const size_t length = s.size() - start;
  return sequence_length(static_cast<unsigned char>(s[start])) == length &&
         is_ecma_white_space(decode_at(s, start, length));
}

// Decides whether a w:t gets xml:space="preserve": "a b" does not, while " a", "a " and "a  b" do.
// A single tab or line break inside the text does not count. The empty text must be turned away
// first, because the two edge tests read a byte of it.
bool needs_preserved_space(std::string_view text) {
  if (text.empty()) return false;
  return text.find("  ") != std::string_view::npos || first_is_white_space(text) || last_is_white_space(text);
}

// Fractional seconds of exactly three digits before the final "Z" are dropped.
std::string without_milliseconds(std::string date) {
  // The length test comes first so that the indexes stay inside the text. 10:00:00.123Z becomes
  // 10:00:00Z, cut and not rounded; 10:00:00.12Z and a text without the Z stay as they are.
  const size_t n = date.size();
  const auto digit = [&](size_t k) { return date[k] >= '0' && date[k] <= '9'; };
  if (n >= 5 && date[n - 5] == '.' && digit(n - 4) && digit(n - 3) && digit(n - 2) && date[n - 1] == 'Z') {
    date.replace(n - 5, 5, "Z");
  }
  return date;
}

bool valid_para_id(const std::optional<std::string>& text) { return text && parse_para_id(*text); }

// NaN never equals itself, so without the second half a comment whose id is NaN could not be found
// again by its own id.
bool same_number(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool has_text_or_break(const Run& run) {
  for (const RunContent& item : run.content) {
    if (std::holds_alternative<TextItem>(item) || std::holds_alternative<BreakItem>(item)) return true;
  }
  return false;
}

void append_comment_run(std::string& out, const Run& run) {
  if (!has_text_or_break(run)) return;
  out.append("<w:r>");
  const bool bold = run.formatting && run.formatting->bold.value_or(false);
  const bool italic = run.formatting && run.formatting->italic.value_or(false);
  if (bold || italic) {
    out.append("<w:rPr>");
    if (bold) out.append("<w:b/>");
    if (italic) out.append("<w:i/>");
    out.append("</w:rPr>");
  }
  for (const RunContent& item : run.content) {
    if (const auto* text = std::get_if<TextItem>(&item)) {
      out.append("<w:t");
      if (needs_preserved_space(text->text)) out.append(" xml:space=\"preserve\"");
      out.push_back('>');
      escape_xml_into(text->text, out);
      out.append("</w:t>");
    } else if (std::holds_alternative<BreakItem>(item)) {
      out.append("<w:br/>");
    }
  }
  out.append("</w:r>");
}

// `id` goes into the attribute unescaped, so callers pass only one that passed valid_para_id or
// came from comment_para_id. Of the content only runs standing directly in the paragraph are
// written; other items are skipped.
void append_comment_paragraph(std::string& out, const Paragraph& paragraph, const std::optional<std::string>& id,
                              bool first) {
  out.append("<w:p");
  if (id) out.append(" w14:paraId=\"").append(*id).push_back('"');
  out.push_back('>');
  if (first) out.append(kAnnotationReferenceRun);
  for (const ParagraphContentItem& item : paragraph.content) {
    const auto* node = std::get_if<InlineNode>(&item);
    if (node == nullptr) continue;
    if (const auto* run = std::get_if<Run>(node)) append_comment_run(out, *run);
  }
  out.append("</w:p>");
}

// Prefers the id of the last paragraph, then the comment's own, and makes a new one only when both
// are missing or do not parse. The last paragraph comes first because the companion parts refer to
// a comment by that paragraph's id. A new id is derived from the comment's id, as in "comment:5",
// and entered in used_para_ids so that later requests do not get it again.
Result<std::string, opc::PackageError> comment_para_id(const Comment& comment, SerializerContext& ctx) {
  if (!comment.content.empty() && valid_para_id(comment.content.back().para_id)) return *comment.content.back().para_id;
  if (valid_para_id(comment.para_id)) return *comment.para_id;
  const auto fresh = next_free_para_id(fmt::format("comment:{}", format_xml_number(comment.id)), ctx.used_para_ids);
  if (!fresh) return make_err(save_error(kExhaustedParaIds));
  ctx.used_para_ids.insert(*fresh);
  return format_para_id(*fresh);
}

void append_comment(std::string& out, const Comment& comment, const std::string& para_id) {
  out.append("<w:comment w:id=\"").append(format_xml_number(comment.id)).push_back('"');
  if (!comment.author.empty()) {
    out.append(" w:author=\"");
    escape_xml_into(comment.author, out);
    out.push_back('"');
  }
  out.append(" w:initials=\"");
  escape_xml_into(comment.initials.value_or(""), out);
  out.push_back('"');
  if (comment.date && !comment.date->empty()) {
    out.append(" w:date=\"");
    escape_xml_into(without_milliseconds(*comment.date), out);
    out.push_back('"');
  }
  out.push_back('>');
  if (comment.content.empty()) {
    out.append("<w:p w14:paraId=\"").append(para_id).append("\">").append(kAnnotationReferenceRun).append("</w:p>");
  }
  for (size_t k = 0; k < comment.content.size(); ++k) {
    const Paragraph& paragraph = comment.content[k];
    std::optional<std::string> id;
    // The last paragraph takes `para_id` whatever its own id was, to match the identity row;
    // earlier ones keep a valid id and lose an invalid one.
    if (k + 1 == comment.content.size()) {
      id = para_id;
    } else if (valid_para_id(paragraph.para_id)) {
      id = paragraph.para_id;
    }
    append_comment_paragraph(out, paragraph, id, k == 0);
  }
  out.append("</w:comment>");
}

// The content types with an override for each comment part they do not type yet; nothing when
// the package has no content types part.
Result<std::optional<ContentTypesPart>, opc::PackageError> registered_content_types(const OutputPartTable& table) {
  QMD_TRY_ASSIGN(std::optional<ContentTypesPart> types, ContentTypesPart::read(table));
  if (!types) return types;
  for (const CommentRegistration& r : kRegistrations) {
    const std::string_view part = r.part_name.substr(1);
    // The table may hold the part under another spelling; the override then names the stored one,
    // and the standard name otherwise.
    types->add_override(table.stored_name(part).value_or(part), r.content_type);
  }
  return types;
}

// The main relationships with the comment relationships they lack appended, or nothing when
// the package has no such part.
Result<std::optional<RelsPartIndex>, opc::PackageError> registered_relationships(const OutputPartTable& table) {
  if (!table.find_part(kMainRelsAlias)) return std::optional<RelsPartIndex>();
  QMD_TRY_ASSIGN(RelsPartIndex index, load_rels_index(table, kMainRelsAlias));
  for (const CommentRegistration& r : kRegistrations) {
    if (relationship_names_part(index, table.main_part_name(), r.part_name.substr(1))) continue;
    QMD_TRY_ASSIGN(const std::string id, next_relationship_id(index, kMainRelsAlias));
    // Appended before the next id is asked for, so that the index the next search reads already
    // holds this one.
    index.append_relationship(id, r.relationship_type, r.target, false);
  }
  if (!index.appended_elements().empty()) {
    QMD_TRY(require_editable_text(table.main_rels_name(), index.part_text()));
  }
  return std::optional<RelsPartIndex>(std::move(index));
}

}  // namespace

const std::string& standard_part_declarations() {
  // Built on first use and kept for the life of the program, so the returned reference stays
  // valid. The declarations are joined by single spaces with none at either end, as
  // standard_part_frame puts its own around them.
  static const std::string declarations = [] {
    std::string out;
    for (std::string_view prefix : kStandardDeclarationOrder) {
      if (!out.empty()) out.push_back(' ');
      out.append("xmlns:").append(prefix).append("=\"").append(standard_namespace_name(prefix)).push_back('"');
    }
    return out;
  }();
  return declarations;
}

// `body` goes in as it stands, so it must already be well-formed and escaped; `root` is the
// qualified name, such as w:comments.
std::string standard_part_frame(std::string_view root, std::string_view body) {
  return fmt::format("{}<{} {} {}>{}</{}>", kXmlDeclaration, root, standard_part_declarations(), kStandardIgnorable,
                     body, root);
}

// Tells ahead of writing whether comment_para_id would have to make up an id for some comment. It
// repeats that function's two tests, so a change to one must be made in both.
bool comments_need_generated_para_ids(const std::optional<std::vector<Comment>>& comments) {
  if (!comments) return false;
  for (const Comment& comment : *comments) {
    const bool last_valid = !comment.content.empty() && valid_para_id(comment.content.back().para_id);
    if (!last_valid && !valid_para_id(comment.para_id)) return true;
  }
  return false;
}

Result<std::string, opc::PackageError> write_comments_part(const std::vector<Comment>& comments,
                                                           SerializerContext& ctx,
                                                           std::vector<CommentIdentity>& identities) {
  // Top-level comments come first and replies after them, each group in its given order: comments
  // 1, 2 (a reply to 1) and 3 are written as 1, 3, 2. The identity rows follow the same order.
  std::vector<const Comment*> order;
  order.reserve(comments.size());
  for (const Comment& c : comments) {
    if (!c.parent_id) order.push_back(&c);
  }
  for (const Comment& c : comments) {
    if (c.parent_id) order.push_back(&c);
  }
  std::string body;
  for (const Comment* comment : order) {
    QMD_TRY_ASSIGN(std::string para_id, comment_para_id(*comment, ctx));
    append_comment(body, *comment, para_id);
    // A stated durable id is kept as it is; only a missing one takes a value from the allocator.
    std::string durable_id = comment->durable_id ? *comment->durable_id : next_hex_id(ctx.id_allocator);
    identities.push_back({comment->parent_id, std::move(para_id), std::move(durable_id), comment->id, comment->done});
  }
  return standard_part_frame("w:comments", body);
}

// Identities and durable ids come from the package; a durable id in particular is not
// validated on reading, so both are escaped like every other attribute value.
std::string write_comments_extended_part(const std::vector<CommentIdentity>& identities) {
  std::string body;
  for (const CommentIdentity& row : identities) {
    body.append("<w15:commentEx w15:paraId=\"");
    escape_xml_into(row.para_id, body);
    body.append("\" w15:done=\"").append(row.done.value_or(false) ? "1" : "0").push_back('"');
    if (row.parent_id) {
      // Searched from the end, so the last of several rows with the same id wins. A parent that is
      // not found leaves the attribute out, and nothing in this part then marks the comment as a
      // reply.
      for (auto it = identities.rbegin(); it != identities.rend(); ++it) {
        if (!same_number(it->id, *row.parent_id)) continue;
        body.append(" w15:paraIdParent=\"");
        escape_xml_into(it->para_id, body);
        body.push_back('"');
        break;
      }
    }
    body.append(" />");
  }
  return standard_part_frame("w15:commentsEx", body);
}

std::string write_comments_ids_part(const std::vector<CommentIdentity>& identities) {
  std::string body;
  for (const CommentIdentity& row : identities) {
    body.append("<w16cid:commentId w16cid:paraId=\"");
    escape_xml_into(row.para_id, body);
    body.append("\" w16cid:durableId=\"");
    escape_xml_into(row.durable_id, body);
    body.append("\" />");
  }
  return standard_part_frame("w16cid:commentsIds", body);
}

std::string write_comments_extensible_part(const std::vector<CommentIdentity>& identities,
                                           const std::vector<Comment>& comments) {
  std::string body;
  for (const CommentIdentity& row : identities) {
    const Comment* source = nullptr;
    for (auto it = comments.rbegin(); it != comments.rend() && source == nullptr; ++it) {
      if (same_number(it->id, row.id)) source = &*it;
    }
    if (source == nullptr || !source->date || source->date->empty()) continue;
    std::string date = *source->date;
    // The Z has to be there before without_milliseconds runs, as that function only cuts in front
    // of a final Z: 10:00:00.250 becomes 10:00:00.250Z and then 10:00:00Z.
    if (date.back() != 'Z') date.push_back('Z');
    body.append("<w16cex:commentExtensible w16cex:durableId=\"");
    escape_xml_into(row.durable_id, body);
    body.append("\" w16cex:dateUtc=\"");
    escape_xml_into(without_milliseconds(std::move(date)), body);
    body.append("\"/>");
  }
  return standard_part_frame("w16cex:commentsExtensible", body);
}

Status<opc::PackageError> write_comment_parts(const std::optional<std::vector<Comment>>& comments,
                                              OutputPartTable& table, SerializerContext& ctx) {
  if (!comments || comments->empty()) return Ok{};
  std::vector<CommentIdentity> identities;
  QMD_TRY_ASSIGN(std::string comments_part, write_comments_part(*comments, ctx, identities));
  // Everything that can fail runs before the first part is stored, so a refusal leaves the
  // table as it was.
  QMD_TRY_ASSIGN(std::optional<ContentTypesPart> content_types, registered_content_types(table));
  QMD_TRY_ASSIGN(std::optional<RelsPartIndex> relationships, registered_relationships(table));
  table.put_part(kCommentsPart, std::move(comments_part));
  table.put_part(kCommentsExtendedPart, write_comments_extended_part(identities));
  table.put_part(kCommentsIdsPart, write_comments_ids_part(identities));
  table.put_part(kCommentsExtensiblePart, write_comments_extensible_part(identities, *comments));
  store_content_types(table, content_types);
  // A package without main relationships keeps the parts just stored and gets no relationships
  // part made for it.
  if (!relationships) return Ok{};
  return flush_rels_part(table, kMainRelsAlias, *relationships);
}

Result<std::string, opc::PackageError> write_note_part(const std::vector<Note>& notes, std::string_view element,
                                                       std::string_view root, SerializerContext& ctx) {
  std::string body;
  for (const Note& note : notes) {
    if (note.verbatim_xml) {
      // Verbatim XML replaces everything else about the note: its id, type and content in the
      // model are not consulted. The check runs before the text is copied, since a malformed
      // fragment would break the whole part.
      QMD_TRY(validate_xml_fragment(*note.verbatim_xml, "w", element));
      body.append(*note.verbatim_xml);
      continue;
    }
    body.append("<w:").append(element);
    if (note.note_type != "normal") {
      body.append(" w:type=\"");
      escape_xml_into(note.note_type, body);
      body.push_back('"');
    }
    body.append(" w:id=\"").append(format_xml_number(note.id)).push_back('"');
    // The frame's root declares only the standard prefixes, so a note's own bindings go on its
    // element, where its content can use them.
    body.append(root_binding_attributes(note.custom_root_bindings));
    for (const RawAttribute& binding : note.custom_root_bindings) {
      // The attribute is built from the whole list, so it is written once, at the first match; a
      // second copy would make the element ill-formed.
      if (binding.name != "mc:Ignorable") continue;
      body.append(ignorable_attribute(note.custom_root_bindings));
      break;
    }
    body.push_back('>');
    for (const BlockContent& block : note.content) {
      QMD_TRY_ASSIGN(const std::string text, write_body_blocks(block, ctx));
      body.append(text);
    }
    body.append("</w:").append(element).push_back('>');
  }
  return standard_part_frame(fmt::format("w:{}", root), body);
}

}  // namespace qmd::docx
