/*
 * Turns the state of an opened document into the ordered list of stories to export, each with its
 * kind, source part, uses and, for comments, metadata. `select_stories` gathers candidates from
 * the session's source records and from the stories the document holds, then sorts them by
 * category and passes on the selected ones. Comments go through `CommentPlanner`, which merges the
 * editing document's entries with the source records attribute by attribute and turns anchor
 * ranges into text positions by way of the shared projection cache. Stories of categories that are
 * not selected are still counted, so that closing notices can say what was left out. Both halves
 * report through the walk context's diagnostics.
 */
#include "structured_export/story_selection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "docx_edit/comment_anchors.hpp"
#include "docx_edit/export_session.hpp"
#include "docx_edit/story_content.hpp"
#include "docx_edit/value_conversion.hpp"
#include "docx_read/section_properties_reader.hpp"
#include "docx_source/story_ids.hpp"
#include "docx_source/story_source_map.hpp"
#include "export_session/export_session.hpp"
#include "json/content.hpp"
#include "json/number_format.hpp"

namespace qmd::structured_export {

using structured::Anchor;
using structured::DiagnosticCode;
using structured::DiagnosticSeverity;
using structured::StoryCategory;
using structured::StoryKind;
using structured::StoryUse;
using structured::StoryUseVariant;

namespace {

// Converts by number alone, so `StoryKind` and `StoryCategory` must list their members in the same
// order; a member added to one needs its counterpart at the same place in the other.
StoryCategory category_of(StoryKind kind) { return static_cast<StoryCategory>(static_cast<uint8_t>(kind)); }

// Indexed by the numeric value of a `StoryCategory`, so the order here must follow that enum. The
// names also appear in notices as the words to select by.
constexpr std::string_view kCategoryNames[] = {"body", "headers", "footers", "footnotes", "endnotes", "comments"};

// Kinds without a case of their own become endnotes, so a new source kind needs its case here.
StoryKind kind_of(session::StorySourceKind kind) {
  switch (kind) {
    case session::StorySourceKind::header: return StoryKind::header;
    case session::StorySourceKind::footer: return StoryKind::footer;
    case session::StorySourceKind::footnote: return StoryKind::footnote;
    default: return StoryKind::endnote;
  }
}

// A diagnostic about the export as a whole: it carries no anchor.
void notice(WalkContext& ctx, DiagnosticCode code, DiagnosticSeverity severity, std::string message) {
  push_diagnostic(ctx, code, severity, std::nullopt, std::move(message));
}

// Types other than "even" and "first", an empty one included, count as the default page.
StoryUseVariant variant_of(std::string_view type) {
  if (type == "even") return StoryUseVariant::even_page;
  if (type == "first") return StoryUseVariant::first_page;
  return StoryUseVariant::default_page;
}

// The header and footer stories' uses, by section and variant, once each.
std::unordered_map<std::string, std::vector<StoryUse>> header_footer_uses(const WalkContext& ctx) {
  // A section without properties still takes its place as an empty one, so that an index in
  // `sections` is also the section's index in `ctx.sections`.
  std::vector<docx::SectionProperties> sections;
  sections.reserve(ctx.sections.size());
  for (const SectionEntry& s : ctx.sections) sections.push_back(s.properties.value_or(docx::SectionProperties{}));
  // Has to come before the loop below, which reads the header and footer references from the
  // sections as this call leaves them.
  docx::chain_section_references(sections);
  std::unordered_map<std::string, std::vector<StoryUse>> uses;
  // What has been added so far. A story referenced twice by one section for the same variant gives
  // one use, while another section or variant gives a further one.
  std::set<std::tuple<std::string, uint32_t, StoryUseVariant>> recorded;
  // The second condition keeps the index within the 32 bits a `StoryUse` has for it.
  for (size_t i = 0; i < sections.size() && i <= std::numeric_limits<uint32_t>::max(); ++i) {
    auto add = [&](const docx::StoryReference& r) {
      // The story id of a header or footer is its relationship id behind "hf:", so a reference
      // "rId7" belongs to story "hf:rId7". The map is keyed by that id for the lookup in
      // `select_stories`.
      std::string id = "hf:" + r.r_id;
      const StoryUseVariant variant = variant_of(r.type);
      if (!recorded.emplace(id, static_cast<uint32_t>(i), variant).second) return;
      uses[std::move(id)].push_back(StoryUse{static_cast<uint32_t>(i), variant});
    };
    if (sections[i].header_references) sections[i].header_references->for_each(add);
    if (sections[i].footer_references) sections[i].footer_references->for_each(add);
  }
  return uses;
}

// A note id as a signed 64-bit decimal with an optional sign; none when it is not one.
std::optional<int64_t> note_number(std::string_view id) {
  bool negative = false;
  if (!id.empty() && (id[0] == '+' || id[0] == '-')) {
    negative = id[0] == '-';
    id.remove_prefix(1);
  }
  if (id.empty()) return std::nullopt;
  uint64_t magnitude = 0;
  // The negative range reaches one further than the positive: 2^63 against 2^63 - 1.
  const uint64_t bound = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  for (char c : id) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests for overflow before multiplying. For a positive id with magnitude 922337203685477580,
    // a next digit 7 leaves (bound - 7) / 10 equal to the magnitude and passes, giving the largest
    // int64; a digit 8 leaves 922337203685477579, which is less, so the id is refused.
    if (magnitude > (bound - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  // A magnitude of 2^63 does not fit an int64 before negation, so the minimum is returned
  // directly.
  if (negative) return magnitude == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
  return static_cast<int64_t>(magnitude);
}

// Leaves the uses, comment metadata and body at their defaults; callers fill in what their kind of
// story needs.
StoryPlan plain_plan(std::string id, StoryKind kind, std::optional<std::string> part, std::optional<std::string> note_id) {
  StoryPlan plan;
  plan.story.story = std::move(id);
  plan.story.kind = kind;
  plan.story.part = std::move(part);
  plan.story.note_id = std::move(note_id);
  return plan;
}

// --- comments ---

using Attributes = std::map<std::string, crdt::Value, std::less<>>;

// A comment as the editing document holds it. `ranges` is filled when comments are selected and
// stays empty otherwise.
struct EditingComment {
  Attributes attributes;
  std::vector<edit::CommentAnchor> ranges;
};

// An attribute as text, and none when that text is empty.
std::optional<std::string> nonempty_text(const crdt::Value& v) {
  auto text = value_text(v);
  if (text && text->empty()) return std::nullopt;
  return text;
}

// Makes one plan per comment for a single export. It keeps references to the context, transaction
// and cache, which must outlive it, and `plans` is meant to run once, since it adds to the members
// it reads.
class CommentPlanner {
 public:
  CommentPlanner(WalkContext& ctx, edit::EditingDoc& doc, const crdt::Txn& txn, ProjectionCache& projections,
                 bool selected)
      : ctx_(ctx), txn_(txn), projections_(projections), selected_(selected) {
    // Without a session the set stays empty. `read_attribute` consults it to tell an attribute
    // written during editing from one that still stands as the source had it.
    if (const auto export_session = doc.lock_session()) writes_ = export_session->comment_writes->writes();
  }

  // Comments with a source record come first, in the records' order, then those the editing
  // document alone holds, by id. Plans are made whether or not comments are selected, because
  // their number is needed for the notice on omitted stories.
  std::vector<StoryPlan> plans() {
    read_editing_comments();
    const session::SessionData* data = ctx_.session;
    std::vector<std::string> listed;
    std::map<std::string, const source::SeededComment*, std::less<>> records;
    if (data != nullptr && data->sources) {
      for (const source::SeededComment& record : data->sources->seeded_comments) {
        const bool held = comments_.count(record.id) != 0;
        // The session lists this comment among its own but the editing document does not hold it,
        // so its source record must not bring it back.
        if (!held && data->session_comment_ids.count(record.id) != 0) continue;
        listed.push_back(record.id);
        records[record.id] = &record;
      }
    }
    for (const auto& [id, comment] : comments_) {
      if (records.count(id) == 0) listed.push_back(id);
    }
    std::vector<StoryPlan> plans;
    plans.reserve(listed.size());
    for (const std::string& id : listed) {
      // The pointers handed to `plan` stay valid because neither map changes during this loop.
      const auto held = comments_.find(id);
      const auto record = records.find(id);
      plans.push_back(plan(id, held == comments_.end() ? nullptr : &held->second,
                           record == records.end() ? nullptr : record->second));
    }
    // `locate` collects these while the plans are made, so the warnings follow all the plans
    // instead of standing between them.
    for (auto& [id, anchor] : ambiguous_) {
      push_diagnostic(ctx_, DiagnosticCode::ambiguous_identity, DiagnosticSeverity::warning, std::move(anchor),
                      "A range of comment " + id +
                          " lies in a paragraph whose id another paragraph shares, so it has no location of its own.");
    }
    return plans;
  }

 private:
  void read_editing_comments() {
    const auto root = txn_.root_map(edit::kCommentsRoot);
    if (!root) return;
    for (const auto& [id, entry] : root->entries(txn_)) {
      const auto map = entry.map();
      if (!map) continue;
      EditingComment comment;
      for (const auto& [key, attribute] : map->entries(txn_)) {
        // Nested shared types have no plain value and are left out.
        if (attribute.value() != nullptr) comment.attributes.emplace(key, *attribute.value());
      }
      // Skipping the anchors here spares an export without comments the projection of every
      // commented story, and the diagnostics `locate` would raise.
      if (selected_) {
        const auto anchors = comment.attributes.find("anchors");
        if (anchors != comment.attributes.end() && anchors->second.is_array()) {
          for (const crdt::Value& element : anchors->second.as_array()) {
            // An anchor that cannot be read is dropped on its own; the comment keeps its other
            // ranges.
            auto range = edit::read_anchor(element);
            if (range.ok()) comment.ranges.push_back(std::move(range).value());
          }
        }
      }
      comments_.emplace(id, std::move(comment));
    }
  }

  // None: fall back on the source record. Otherwise the editing document's value, or null when
  // it holds none.
  std::optional<const crdt::Value*> read_attribute(const std::string& id, const EditingComment* comment,
                                                   bool has_record, const std::string& key) const {
    if (comment == nullptr) return std::nullopt;
    // The source record stands until a write to the whole comment (no key) or to this attribute is
    // recorded. With "done" of comment 5 as the one recorded write, "done" comes from the editing
    // document and "author" still from the record, whatever the editing document holds for it.
    if (has_record && ctx_.session != nullptr && writes_.count({id, std::nullopt}) == 0 && writes_.count({id, key}) == 0) {
      return std::nullopt;
    }
    const auto it = comment->attributes.find(key);
    return it == comment->attributes.end() ? nullptr : &it->second;
  }

  StoryPlan plan(const std::string& id, const EditingComment* comment, const source::SeededComment* record) {
    // Entered for each planned comment, also when comments are not selected.
    ctx_.comment_ids.insert(id);
    StoryPlan plan = plain_plan("comment:" + id, StoryKind::comment,
                                record ? std::optional<std::string>(source::kCommentsPart) : std::nullopt, std::nullopt);
    structured::CommentMetadata meta;
    meta.id = id;
    if (comment != nullptr) {
      for (const edit::CommentAnchor& range : comment->ranges) locate(id, range, meta.anchors);
    }
    const bool has_record = record != nullptr;
    // The record's blocks are the starting point, and a string or an array from the editing
    // document replaces them. A missing value or one of another type leaves them in place, unlike
    // the fields below, where a missing value overrides the record.
    plan.body = record ? BodySource(record->blocks) : BodySource(body_source::Nothing{});
    if (auto body = read_attribute(id, comment, has_record, "body"); body && *body) {
      if ((*body)->is_string()) {
        plan.body = std::string((*body)->as_string());
      } else if ((*body)->is_array()) {
        plan.body = (*body)->as_array();
      }
    }
    if (auto done = read_attribute(id, comment, has_record, "done")) {
      // A value that is missing or not a boolean counts as not resolved; the record is not asked
      // again.
      meta.resolved = *done && (*done)->is_bool() && (*done)->as_bool();
    } else {
      meta.resolved = record && record->done;
    }
    // Once the editing document decides, a missing or empty value gives none and does not fall
    // back on the record.
    auto text_field = [&](const std::string& key, const std::optional<std::string>& fallback) -> std::optional<std::string> {
      if (auto v = read_attribute(id, comment, has_record, key)) return *v ? nonempty_text(**v) : std::nullopt;
      return record ? fallback : std::nullopt;
    };
    meta.author = text_field("author", record ? record->author : std::nullopt);
    meta.date = text_field("date", record ? record->date : std::nullopt);
    meta.parent_id = text_field("parentId", record ? record->parent_id : std::nullopt);
    plan.story.comment = std::move(meta);
    return plan;
  }

  // Adds at most one anchor for a range: a text range, or an unlocated one with its reason. A
  // range whose ends do not resolve, or whose story has no projection or no paragraphs, adds
  // nothing.
  void locate(const std::string& id, const edit::CommentAnchor& range, std::vector<Anchor>& anchors) {
    const auto start = txn_.resolve(range.start);
    const auto end = txn_.resolve(range.end);
    if (!start || !end) return;
    auto story = edit::story_text(txn_, range.story_id);
    const uint64_t length = story.ok() ? story.value().len(txn_) : 0;
    // Checked before projecting, since the cache projects a story in full on its first request.
    if (!ctx_.fits_read_budget(length)) {
      Anchor anchor{structured::UnlocatedAnchor{range.story_id, structured::UnlocatedReason::story_too_large}};
      push_diagnostic(ctx_, DiagnosticCode::provenance_unavailable, DiagnosticSeverity::warning, anchor,
                      "A range of comment " + id + " lies in story " + range.story_id +
                          ", which is too large to read within maxBytes, so it has no location.");
      anchors.push_back(std::move(anchor));
      return;
    }
    const ProjectionView view = ctx_.options.revision_view == structured::RevisionView::original
                                    ? ProjectionView::original
                                    : ProjectionView::accepted;
    const auto projection = projections_.cached(txn_, range.story_id, view);
    if (!projection) return;
    const auto from = locate_story_offset(*projection, start->index);
    const auto to = locate_story_offset(*projection, end->index);
    if (!from || !to) return;
    // A position names its paragraph by id, so an id that two paragraphs share cannot say which
    // one is meant. One such end is enough to leave the whole range without a location.
    const std::set<std::string>& duplicates = duplicate_ids(*projection);
    if (duplicates.count(from->first) != 0 || duplicates.count(to->first) != 0) {
      Anchor anchor{structured::UnlocatedAnchor{range.story_id, structured::UnlocatedReason::duplicate_paragraph_id}};
      ambiguous_.emplace_back(id, anchor);
      anchors.push_back(std::move(anchor));
      return;
    }
    anchors.push_back(Anchor{structured::TextRange{
        range.story_id, structured::TextPosition{from->first, from->second},
        structured::TextPosition{to->first, to->second},
        view == ProjectionView::original ? structured::RangeView::original : structured::RangeView::accepted}});
  }

  // Every paragraph id that two or more paragraphs of the story carry, the empty one included.
  const std::set<std::string>& duplicate_ids(const StoryProjection& projection) {
    const auto known = duplicates_.find(projection.story_id);
    if (known != duplicates_.end()) return known->second;
    std::set<std::string> seen, twice;
    for (const ParagraphProjection& p : projection.paragraphs) {
      if (!seen.insert(p.paragraph_id).second) twice.insert(p.paragraph_id);
    }
    return duplicates_.emplace(projection.story_id, std::move(twice)).first->second;
  }

  WalkContext& ctx_;
  const crdt::Txn& txn_;
  ProjectionCache& projections_;
  bool selected_;
  std::map<std::string, std::set<std::string>, std::less<>> duplicates_;
  std::set<edit::CommentWriteRecorder::Write> writes_;
  std::map<std::string, EditingComment, std::less<>> comments_;
  std::vector<std::pair<std::string, Anchor>> ambiguous_;
};

}  // namespace

std::vector<StoryPlan> select_stories(WalkContext& ctx, edit::EditingDoc& doc, const crdt::Txn& txn,
                                      ProjectionCache& projections) {
  const ExportOptions& options = ctx.options;
  const session::SessionData* data = ctx.session;
  const source::StorySourceMap* sources = data ? data->sources.get() : nullptr;

  if (!options.include_formatting) {
    notice(ctx, DiagnosticCode::formatting_omitted, DiagnosticSeverity::info, "Formatting marks are omitted from this export.");
  }
  if (data != nullptr) {
    if (sources != nullptr) {
      for (const std::string& warning : sources->warnings) {
        push_diagnostic(ctx, DiagnosticCode::parse_warning, DiagnosticSeverity::warning, std::nullopt, warning);
      }
    }
    // With nothing in the source map there is no source content to miss, so the notice below is
    // left out.
    const bool map_empty = sources == nullptr || (sources->header_footer_entries.empty() && sources->note_entries.empty() &&
                                                  sources->seeded_comments.empty());
    if (!data->seeded_here && !map_empty) {
      notice(ctx, DiagnosticCode::provenance_unavailable, DiagnosticSeverity::info,
             "The stories were not seeded from the opened package here, so omitted inline source content and source "
             "break positions cannot be located.");
    }
  } else {
    notice(ctx, DiagnosticCode::provenance_unavailable, DiagnosticSeverity::info,
           "The document was not opened from DOCX bytes, so styles, numbering definitions, header and footer roles, "
           "comment metadata, source grids and omitted source content are unavailable.");
  }

  // Holds an entry just for categories with at least one story, which keeps notices about "0
  // stories" from the loop over it at the end.
  std::map<StoryCategory, uint64_t> counts;
  std::vector<StoryPlan> result;
  if (ctx.existing_stories.count("body") != 0) ++counts[StoryCategory::body];
  if (options.selected(StoryCategory::body)) {
    result.push_back(plain_plan("body", StoryKind::body,
                                sources ? std::optional<std::string>(sources->main_part_path) : std::nullopt, std::nullopt));
  }

  std::unordered_map<std::string, std::vector<StoryUse>> uses = header_footer_uses(ctx);
  std::unordered_set<std::string> classified_ids;
  std::vector<StoryPlan> classified;
  if (data != nullptr) {
    // A position rather than a pointer, because `classified` grows and may move its elements. The
    // first story of a part keeps the claim, and later ones are compared with it alone.
    std::unordered_map<std::string, size_t> claims;  // part -> position in `classified`
    for (const session::StorySourceRecord& record : data->story_sources) {
      if (!ctx.story_exists(record.story_id)) continue;
      // Recorded before the part is compared, so that a story merged into another is not met again
      // below as an unclassified one.
      classified_ids.insert(record.story_id);
      StoryPlan plan = plain_plan(record.story_id, kind_of(record.kind), record.part_path, record.note_id);
      if (const auto it = uses.find(record.story_id); it != uses.end()) plan.story.uses = it->second;
      const bool header_footer = plan.story.kind == StoryKind::header || plan.story.kind == StoryKind::footer;
      if (header_footer && record.part_path) {
        if (const auto claim = claims.find(*record.part_path); claim != claims.end()) {
          StoryPlan& claiming = classified[claim->second];
          const uint64_t budget = ctx.read_budget();
          const auto& every_story = ctx.all_story_ids();
          const auto first = snapshot_story(doc, txn, every_story, budget, claiming.story.story);
          const auto second = first ? snapshot_story(doc, txn, every_story, budget, record.story_id) : std::nullopt;
          // A snapshot refused by this budget might read within a pass's larger one.
          if (ctx.notice_room != 0 && !ctx.room_cut && (!first || !second)) ctx.room_decides = true;
          if (first && second && *first == *second) {
            notice(ctx, DiagnosticCode::ambiguous_identity, DiagnosticSeverity::info,
                   "Story " + record.story_id + " reads part " + *record.part_path + " as story " + claiming.story.story +
                       " does and holds the same content, so it is exported once as " + claiming.story.story + ".");
            // The surviving story takes over the uses of the one dropped. Sorting first brings
            // equal uses together, as `std::unique` removes adjacent duplicates only: sections 0
            // and 2 merged with 0 and 1, all default pages, give 0, 1, 2.
            auto& merged = claiming.story.uses;
            merged.insert(merged.end(), plan.story.uses.begin(), plan.story.uses.end());
            std::sort(merged.begin(), merged.end(), [](const StoryUse& a, const StoryUse& b) {
              return std::pair(a.section_index, a.variant) < std::pair(b.section_index, b.variant);
            });
            merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
            continue;
          }
          notice(ctx, DiagnosticCode::ambiguous_identity, DiagnosticSeverity::warning,
                 "Stories " + claiming.story.story + " and " + record.story_id + " both read part " + *record.part_path +
                     " but now hold different content, so both are exported.");
        } else {
          claims.emplace(*record.part_path, classified.size());
        }
      }
      classified.push_back(std::move(plan));
    }
  }

  uint64_t unclassified = 0;
  std::vector<StoryPlan> notes;
  for (const std::string& id : ctx.existing_stories) {
    // Passes over stories already classified from the records and those nested in another story,
    // whose root id differs from their own.
    if (classified_ids.count(id) != 0 || source::root_story_id(id) != id) continue;
    if (id.starts_with("fn:") || id.starts_with("en:")) {
      const bool foot = id.starts_with("fn:");
      std::optional<std::string> part;
      if (data != nullptr) part = foot ? "word/footnotes.xml" : "word/endnotes.xml";
      // Both prefixes are three characters long, so "fn:12" gives note id "12".
      notes.push_back(plain_plan(id, foot ? StoryKind::footnote : StoryKind::endnote, std::move(part), id.substr(3)));
    } else if (id.starts_with("hf:")) {
      ++unclassified;
    }
  }
  // Footnotes before endnotes by the kinds' order, then ids that are not numbers, then numbers by
  // value, with the text deciding ties: "10", "2", "x", "02" become "x", "02", "2", "10". The ids
  // can be read without a check because each plan in `notes` was given one.
  std::stable_sort(notes.begin(), notes.end(), [](const StoryPlan& a, const StoryPlan& b) {
    if (a.story.kind != b.story.kind) return a.story.kind < b.story.kind;
    const auto na = note_number(*a.story.note_id);
    const auto nb = note_number(*b.story.note_id);
    if (na.has_value() != nb.has_value()) return !na.has_value();
    if (na && *na != *nb) return *na < *nb;
    return *a.story.note_id < *b.story.note_id;
  });
  for (StoryPlan& plan : notes) classified.push_back(std::move(plan));
  // Must be stable: within a category the stories from source records keep their order and stay
  // ahead of the notes just appended.
  std::stable_sort(classified.begin(), classified.end(), [](const StoryPlan& a, const StoryPlan& b) {
    return category_of(a.story.kind) < category_of(b.story.kind);
  });
  for (StoryPlan& plan : classified) {
    const StoryCategory category = category_of(plan.story.kind);
    ++counts[category];
    if (options.selected(category)) result.push_back(std::move(plan));
  }

  // An "hf:" story without a record could be either a header or a footer, so it enters neither
  // count and is reported when either category is selected.
  if (unclassified != 0 && (options.selected(StoryCategory::headers) || options.selected(StoryCategory::footers))) {
    notice(ctx, DiagnosticCode::provenance_unavailable, DiagnosticSeverity::warning,
           std::to_string(unclassified) +
               " header or footer stories cannot be classified without the source package and are not exported.");
  }

  const bool comments_selected = options.selected(StoryCategory::comments);
  std::vector<StoryPlan> comments = CommentPlanner(ctx, doc, txn, projections, comments_selected).plans();
  if (!comments.empty()) counts[StoryCategory::comments] += comments.size();
  if (comments_selected) {
    for (StoryPlan& plan : comments) result.push_back(std::move(plan));
  }

  // `counts` is ordered by category, so these notices come in the same order as the stories would.
  for (const auto& [category, count] : counts) {
    if (options.selected(category)) continue;
    const std::string_view name = kCategoryNames[static_cast<size_t>(category)];
    notice(ctx, DiagnosticCode::stories_omitted, DiagnosticSeverity::info,
           std::to_string(count) + " " + std::string(name) + " stories are not included; select \"" + std::string(name) +
               "\" to include them.");
  }
  if (data != nullptr) {
    if (data->footnote_separator_count != 0 && options.selected(StoryCategory::footnotes)) {
      notice(ctx, DiagnosticCode::stories_omitted, DiagnosticSeverity::info,
             std::to_string(data->footnote_separator_count) + " footnote separator notes are not exported.");
    }
    if (data->endnote_separator_count != 0 && options.selected(StoryCategory::endnotes)) {
      notice(ctx, DiagnosticCode::stories_omitted, DiagnosticSeverity::info,
             std::to_string(data->endnote_separator_count) + " endnote separator notes are not exported.");
    }
  }
  return result;
}

}  // namespace qmd::structured_export
