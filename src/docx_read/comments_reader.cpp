/*
 * Builds the document's comment list from the comments part and up to three companion parts. The
 * companions are parsed first into lookup maps, then each comment element is read and joined to
 * them through the identity of its last paragraph or its durable id. Reply links are resolved in a
 * second pass, once every comment's identity is known. All parts draw on the one parse budget of
 * the story context, and a failed parse or a spent budget ends the read with an error, while an
 * absent part counts as empty.
 */
#include "docx_read/comments_reader.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "opc/part_names.hpp"
#include "xml/xml_numbers.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_read/property_values.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

// Bounds on the walks over a comments part, so a hostile part costs no more than its own size
// allows even below the XML limits.
constexpr size_t kMaxCommentElements = 100000;
// Counts child elements of one comment, of whatever name, when its last paragraph is looked for.
constexpr size_t kMaxCommentChildrenScanned = 100000;
constexpr size_t kMaxIdUnits = 255;

// Changes a to z only and leaves other bytes alone, so it is independent of locale and keeps UTF-8
// intact.
std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Splits the name at its first colon into prefix and local name; a name without a colon is looked
// up as one without a prefix.
std::optional<std::string_view> attribute_by_qualified_name(const XmlElement& e, std::string_view name) {
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos) return attribute_value(e, std::nullopt, name);
  return attribute_value(e, name.substr(0, colon), name.substr(colon + 1));
}

// The joins the companion parts offer, each keyed by an upper-cased paraId (the extensible
// dates by an upper-cased durable id); a later entry replaces an earlier one.
struct CompanionMaps {
  std::unordered_map<std::string, std::string> parents;  // paraId -> parent's paraId
  // Holds upper-cased paraIds. Entries are only added, so a later entry without the flag does not
  // take an id out.
  std::unordered_set<std::string> done;
  std::unordered_map<std::string, std::string> durable_ids;  // paraId -> durable id
  std::unordered_map<std::string, std::string> utc_dates;    // durable id -> UTC date
};

template <class Visit>
void for_each_child_named(const XmlElement& root, std::string_view local, Visit visit) {
  for (const XmlNode& n : root.children) {
    if (n.is_element() && local_name(n.as_element().name) == local) visit(n.as_element());
  }
}

void read_extended(const XmlElement& root, CompanionMaps& maps) {
  for_each_child_named(root, "commentEx", [&](const XmlElement& e) {
    const auto para_id = attribute_value(e, "w15", "paraId");
    if (!para_id) return;
    std::string key = ascii_upper(*para_id);
    if (const auto parent = attribute_value(e, "w15", "paraIdParent")) maps.parents[key] = ascii_upper(*parent);
    // The key is moved here, so this has to stay after the parent link that also uses it.
    if (exactly_one(attribute_value(e, "w15", "done"))) maps.done.insert(std::move(key));
  });
}

void read_ids(const XmlElement& root, CompanionMaps& maps) {
  for_each_child_named(root, "commentId", [&](const XmlElement& e) {
    const auto para_id = attribute_value(e, "w16cid", "paraId");
    const auto durable_id = attribute_value(e, "w16cid", "durableId");
    if (!para_id || !durable_id) return;
    // Cut to the same length as a durable id written on the comment itself, so both sources give
    // the same form.
    maps.durable_ids[ascii_upper(*para_id)] = truncate_utf16(*durable_id, kMaxIdUnits);
  });
}

// An extensible entry names its comment by durable id alone (it carries no paraId), so the
// match is on the comment's durable id, as commentsIds or the comment itself gives it. Both
// sides are cut and upper-cased alike, so the hex ids match whatever case each part wrote.
std::string utc_date_key(std::string_view durable_id) {
  return ascii_upper(truncate_utf16(durable_id, kMaxIdUnits));
}

void read_extensible(const XmlElement& root, CompanionMaps& maps) {
  for_each_child_named(root, "commentExtensible", [&](const XmlElement& e) {
    const auto durable_id = attribute_value(e, "w16cex", "durableId");
    auto date = attribute_of_either(e, "w16cex:dateUtc", "w15:dateUtc");
    if (!durable_id || !date) return;
    maps.utc_dates[utc_date_key(*durable_id)] = std::move(*date);
  });
}

// Parses one companion part and passes its root to the given reader. An absent part or an empty
// tree leaves the maps as they are; a parse error goes back to the caller.
Status<PackageError> read_companion(std::optional<std::string_view> bytes, std::string_view part,
                                    ParseBudget& budget, void (*read)(const XmlElement&, CompanionMaps&),
                                    CompanionMaps& maps) {
  if (!bytes) return Ok{};
  QMD_TRY_ASSIGN(const XmlDocument roots, parse_part_tree(*bytes, part, budget));
  if (!roots.empty()) read(roots.front(), maps);
  return Ok{};
}

// The comment's identity in the companion parts: that of its last paragraph carrying one. On a
// w:p it is the attribute the parse found bound to the 2010 WordprocessingML namespace (so a
// part that writes it under another prefix still links), else w14:paraId as written. An empty
// value carries no identity, and an earlier paragraph's counts instead.
std::string last_para_id(const XmlElement& comment) {
  std::string_view found;
  size_t scanned = 0;
  for (const XmlNode& n : comment.children) {
    if (!n.is_element()) continue;
    if (++scanned > kMaxCommentChildrenScanned) break;
    const XmlElement& p = n.as_element();
    if (local_name(p.name) != "p") continue;
    std::optional<std::string_view> id;
    if (auto key = p.key_attribute()) id = attribute_by_name(p, *key);
    if (!id) id = attribute_value(p, "w14", "paraId");
    // Each later identity overwrites the one before: paragraphs carrying A, B and an empty value
    // give B.
    if (id && !id->empty()) found = *id;
  }
  return ascii_upper(found);
}

std::optional<std::string> truncated(std::optional<std::string> text) {
  if (text) *text = truncate_utf16(*text, kMaxIdUnits);
  return text;
}

// Gives a pointer into the map, or null when the key is absent, so the value is not copied. The
// pointer holds only as long as that entry stays in the map.
template <class Map>
const typename Map::mapped_type* find_in(const Map& map, const std::string& key) {
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<std::string> attribute_of_either(const XmlElement& element, std::string_view first,
                                               std::string_view second) {
  if (auto v = attribute_by_qualified_name(element, first)) return std::string(*v);
  if (auto v = attribute_by_qualified_name(element, second)) return std::string(*v);
  return std::nullopt;
}

// Walks whole UTF-8 sequences and adds up what each would cost in UTF-16, where a four-byte
// sequence takes two units. It stops before the sequence that would pass the limit, so no
// character is split: with 254 of 255 units used, a four-byte character is left out and the result
// stays at 254.
std::string truncate_utf16(std::string_view text, size_t max_units) {
  size_t units = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    size_t cost = 1;
    if (lead >= 0xF0) {
      length = 4;
      cost = 2;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    if (units + cost > max_units) break;
    units += cost;
    // A sequence cut short by the end of the text advances only to that end, which keeps the index
    // within bounds.
    i += std::min(length, text.size() - i);
  }
  return std::string(text.substr(0, i));
}

// Copies the paragraphs standing directly in the list; those inside tables or other blocks are not
// gathered.
std::vector<Paragraph> comment_paragraphs(const std::vector<BlockContent>& blocks) {
  std::vector<Paragraph> out;
  for (const BlockContent& block : blocks) {
    if (const auto* p = std::get_if<json::Shared<Paragraph>>(&block)) out.push_back(**p);
  }
  return out;
}

Result<std::vector<Comment>, PackageError> read_comment_elements(const XmlElement& root,
                                                                 const CommentCompanionParts& companions,
                                                                 const StoryReadContext& ctx) {
  std::vector<Comment> comments;
  // A root of another name gives an empty list, not an error, and the companions are then not read
  // at all.
  if (local_name(root.name) != "comments") return comments;
  ParseBudget& budget = *ctx.inline_context.budget;
  const std::string_view part = ctx.inline_context.part_name;

  // All three maps must be filled before the loop below, which looks up the done flag, the durable
  // id and the UTC date as it goes.
  CompanionMaps maps;
  QMD_TRY(read_companion(companions.extensible, kCommentsExtensiblePart, budget, read_extensible, maps));
  QMD_TRY(read_companion(companions.extended, kCommentsExtendedPart, budget, read_extended, maps));
  QMD_TRY(read_companion(companions.ids, kCommentsIdsPart, budget, read_ids, maps));

  // Runs parallel to the comments, with an empty string where a comment has no identity; the
  // thread pass relies on equal indexes.
  std::vector<std::string> last_para_ids;
  std::unordered_map<std::string, size_t> palette;  // author -> rank of first appearance
  size_t walked = 0;
  for (const XmlNode& n : root.children) {
    if (!n.is_element()) continue;
    // Every child element counts towards this bound, not just comments, and the comments read so
    // far are kept when it is reached.
    if (++walked > kMaxCommentElements) break;
    const XmlElement& e = n.as_element();
    if (local_name(e.name) != "comment") continue;
    QMD_TRY(budget.count_comment(part));

    Comment c;
    // A missing or unreadable id becomes 0, so several such comments share one id.
    c.id = attribute_number(e, "w", "id").value_or(0);
    const auto author = attribute_value(e, "w", "author");
    c.author = author ? std::string(*author) : "Unknown";
    if (const auto v = attribute_value(e, "w", "initials")) c.initials = std::string(*v);
    if (const auto v = attribute_value(e, "w", "date")) c.date = std::string(*v);
    c.done = true_only(attribute_value(e, "w", "done"));
    // A parent written on the comment itself takes precedence: the thread pass skips comments that
    // already have one.
    if (const auto parent = attribute_of_either(e, "w16cid:parentId", "w:parentId")) {
      c.parent_id = parse_leading_number(*parent);
    }
    QMD_TRY_ASSIGN(c.block_content, read_block_content(ctx, e, 0, false));
    // The plain paragraph list is derived from the blocks, so it has to follow their reading.
    c.content = comment_paragraphs(c.block_content);

    std::string para_id = last_para_id(e);
    // The companion flag can only turn done on; it never clears a flag the comment carries itself.
    if (!c.done && !para_id.empty() && maps.done.count(para_id)) c.done = true;
    // An author seen before keeps the earlier rank, since try_emplace does not overwrite. Authors
    // A, B, A get 0, 1, 0, and all comments without an author share the rank of "Unknown".
    c.palette_index = static_cast<double>(palette.try_emplace(c.author, palette.size()).first->second);
    c.durable_id = truncated(attribute_of_either(e, "w16cid:durableId", "w16cex:durableId"));
    // The companion's durable id is only a fallback. It has to be settled before the date lookup
    // below, which is keyed by it.
    if (!c.durable_id && !para_id.empty()) {
      if (const std::string* d = find_in(maps.durable_ids, para_id)) c.durable_id = *d;
    }
    c.author_id = truncated(attribute_of_either(e, "w16du:personId", "w16cid:personId"));
    // Follows the companion check, so the status agrees with the final done flag.
    c.status = c.done ? "resolved" : "active";
    if (!para_id.empty()) c.para_id = para_id;
    if (c.durable_id) {
      // A UTC date found here also replaces the date read from the comment's own attribute.
      if (const std::string* utc = find_in(maps.utc_dates, utc_date_key(*c.durable_id))) {
        c.date_utc = *utc;
        c.date = *utc;
      }
    }
    comments.push_back(std::move(c));
    // Moved only now because the identity is used several times above; it must be added together
    // with its comment to keep the two lists in step.
    last_para_ids.push_back(std::move(para_id));
  }

  // Thread parents: the commentsExtended link names the parent by its last paragraph's identity.
  std::unordered_map<std::string, double> id_of_para_id;
  // The full index is built before any link is resolved, so a reply may stand ahead of its parent.
  // When two comments carry the same identity, the later one's id is kept.
  for (size_t i = 0; i < comments.size(); ++i) {
    if (!last_para_ids[i].empty()) id_of_para_id[last_para_ids[i]] = comments[i].id;
  }
  for (size_t i = 0; i < comments.size(); ++i) {
    if (comments[i].parent_id || last_para_ids[i].empty()) continue;
    const std::string* parent_para_id = find_in(maps.parents, last_para_ids[i]);
    if (!parent_para_id) continue;
    // A link to an identity that no comment carries leaves the comment without a parent.
    if (const double* parent = find_in(id_of_para_id, *parent_para_id)) comments[i].parent_id = *parent;
  }
  return comments;
}

// Finds the comments part and its companions among the package entries, chooses the relationships
// that apply and passes the parsed root on. A package without a comments part gives an empty list.
Result<std::vector<Comment>, PackageError> read_comments_parts(const std::vector<PackageEntry>& entries,
                                                               const RelationshipMap& main_relationships,
                                                               const StoryReadContext& document_ctx) {
  const PackageEntry* entry = find_entry_by_fixed_name(entries, kCommentsPart);
  if (!entry) return std::vector<Comment>{};
  ParseBudget& budget = *document_ctx.inline_context.budget;

  // Declared at function level because the context below points to it while the comments are read.
  RelationshipMap own_relationships;
  const RelationshipMap* relationships = &main_relationships;
  const std::string relationships_part = relationships_part_name(entry->name);
  if (const PackageEntry* rels = find_entry_by_fixed_name(entries, relationships_part)) {
    QMD_TRY_ASSIGN(own_relationships, read_relationships(rels->data(), relationships_part, budget));
    // The part's own relationships replace the main ones entirely; the two maps are not merged,
    // and the main ones serve only when the part has none.
    relationships = &own_relationships;
  }

  QMD_TRY_ASSIGN(const XmlDocument roots, parse_part_tree(entry->bytes, entry->name, budget));
  if (roots.empty()) return std::vector<Comment>{};

  const auto bytes_of = [&](std::string_view name) -> std::optional<std::string_view> {
    const PackageEntry* e = find_entry_by_fixed_name(entries, name);
    return e ? std::optional<std::string_view>(e->data()) : std::nullopt;
  };
  CommentCompanionParts companions{bytes_of(kCommentsExtensiblePart), bytes_of(kCommentsExtendedPart),
                                   bytes_of(kCommentsIdsPart)};

  // A copy, so the caller's context keeps its own part name and relationships. The budget pointer
  // is copied too, so the work here still counts against the same budget.
  StoryReadContext ctx = document_ctx;
  ctx.inline_context.part_name = entry->name;
  ctx.inline_context.relationships = relationships;
  return read_comment_elements(roots.front(), companions, ctx);
}

}  // namespace qmd::docx
