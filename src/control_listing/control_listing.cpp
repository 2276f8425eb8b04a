/*
 * Turns a document's content controls into a bounded listing: options are checked, the stories are
 * seeded and walked, and the walk's entries are filtered by story and query, then held to a count
 * and a byte limit. The walk runs over the built pieces or over an opened session, and both roads
 * end in assemble_listing, so selection and limits are the same. When the source map holds
 * conflicting occurrences, an earlier walk without facts gives a table by location for the listing
 * walk. A package shown to need no session skips the seeding and has an empty walk assembled.
 */
#include "control_listing/control_listing.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_set>

#include "control_listing/control_entries.hpp"
#include "docx_edit/value_conversion.hpp"
#include "docx_model/parsed_document.hpp"
#include "docx_source/story_ids.hpp"
#include "docx_source/story_sources.hpp"
#include "export_session/story_writing.hpp"
#include "seeding/document_seeding.hpp"

namespace qmd::listing {

namespace {

using structured::DiagnosticCode;
using structured::DiagnosticSeverity;
using structured::ExportFailure;
using structured::ExportFailureCode;
using structured::StoryCategory;

constexpr uint32_t kMaxControlsLimit = 1000000;
constexpr uint32_t kMinBytes = 1024;
constexpr uint32_t kMaxBytesLimit = 67108864;
// Counted for each diagnostic code apart, so one frequent code cannot crowd out the others.
constexpr size_t kDiagnosticsPerCode = 100;
// Indexed by the category code, so the order must stay that of the codes, with headers at 1 and
// footers at 2.
constexpr std::string_view kCategoryNames[] = {"body", "headers", "footers", "footnotes", "endnotes", "comments"};

ExportFailure refusal(ExportFailureCode code, std::string message) {
  return ExportFailure{std::move(message), std::nullopt, code};
}

bool selected(const std::vector<StoryCategory>& stories, uint8_t category) {
  return std::find(stories.begin(), stories.end(), static_cast<StoryCategory>(category)) != stories.end();
}

// A listing diagnostic about headers or footers is kept when either is selected.
bool keeps_listing_diagnostic(const std::vector<StoryCategory>& stories, uint8_t category) {
  // A diagnostic tied to no category is kept under every selection, and so marks the listing
  // incomplete whatever was selected.
  if (category == kNoCategory) return true;
  if (category == 1 || category == 2) return selected(stories, 1) || selected(stories, 2);
  return selected(stories, category);
}

// Hashes an anchor for the set of kept anchors. Fields left out here only cost collisions, since
// equality still decides; the set is asked for membership and never iterated, so hash values do
// not reach the output order.
struct AnchorHash {
  size_t operator()(const structured::Anchor& a) const {
    size_t h = std::hash<size_t>()(a.index());
    auto mix = [&](std::string_view s) { h = h * 1000003u ^ std::hash<std::string_view>()(s); };
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          // This case must come before the general one for a story member: a ControlAnchor has a
          // story too, and would otherwise lose its control id, putting all controls of one story
          // in one bucket.
          if constexpr (std::is_same_v<V, structured::ControlAnchor>) {
            mix(v.story);
            mix(v.control_id);
          } else if constexpr (std::is_same_v<V, structured::SourcePartAnchor>) {
            mix(v.part);
            for (uint32_t p : v.path) h = h * 31u + p;
          } else if constexpr (requires { v.story; }) {
            // An alternative with neither a story nor a case of its own is hashed by its index
            // alone.
            mix(v.story);
          }
        },
        static_cast<const structured::Anchor::variant&>(a));
    return h;
  }
};

// Bytes from 0x80 up count as name characters, so a name with multi-byte UTF-8 letters is passed
// over whole.
bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The deepest nesting of elements named "tbl" (under any prefix) by their start and end tags
// alone. Whatever else the bytes are, a start tag without its end tag only makes the count
// deeper, which is the safe side.
uint32_t lexical_table_depth(std::string_view bytes) {
  uint32_t depth = 0;
  uint32_t deepest = 0;
  // Resuming three bytes on loses no match, because "tbl" cannot overlap itself.
  for (size_t at = bytes.find("tbl"); at != std::string_view::npos; at = bytes.find("tbl", at + 3)) {
    const size_t after = at + 3;
    if (after < bytes.size() && is_name_char(bytes[after])) continue;  // tblPr, tblGrid, ...
    size_t name = at;
    // Steps back over a prefix to where the qualified name begins: in "<w:tbl>" the match is at
    // 't', the colon sends name back to 'w', and the byte before that is '<'. A match inside a
    // longer name, as in "<mytbl>", is preceded by a letter and counts as no tag.
    if (name > 0 && bytes[name - 1] == ':') {
      --name;
      while (name > 0 && is_name_char(bytes[name - 1])) --name;
    }
    if (name >= 2 && bytes[name - 1] == '/' && bytes[name - 2] == '<') {
      // A stray end tag at depth 0 is ignored; decrementing there would wrap the unsigned count to
      // a huge value.
      if (depth > 0) --depth;
    } else if (name >= 1 && bytes[name - 1] == '<') {
      // Only a slash directly after the name is seen as an empty element. One with attributes
      // before the slash is counted as opened and never closed, which can only raise the result.
      if (after < bytes.size() && bytes[after] == '/') continue;  // an empty table holds nothing
      // Two tables side by side give 1, since the end tag between them lowers depth again; a table
      // within a table gives 2.
      deepest = std::max(deepest, ++depth);
    }
  }
  return deepest;
}

// Every '<' not followed by '/', '?' or '!': at least the start tags of the bytes, whatever
// else they are (a part in UTF-16 counts every '<' and more). Each piece of content a walk of the
// seeded stories visits stands for an element of its own (a text, a tab, a break, a paragraph, a
// table, ...) or is the closing paragraph of a story, which stands for an element too (a body, a
// cell, a note, ...): twice this count bounds the pieces, however long the texts between tags.
uint64_t lexical_start_tags(std::string_view bytes) {
  uint64_t count = 0;
  for (size_t at = bytes.find('<'); at != std::string_view::npos; at = bytes.find('<', at + 1)) {
    // A '<' as the last byte reads as followed by a zero and is counted, keeping the count an
    // upper bound without reading past the end.
    const char next = at + 1 < bytes.size() ? bytes[at + 1] : '\0';
    if (next != '/' && next != '?' && next != '!') ++count;
  }
  return count;
}

// Whether two header or footer stories would read one part, which the walk reports even when
// neither holds a control. The stories are registered as seeding registers them: each
// reference once, under its relationship's resolved target.
bool headers_share_a_part(const docx::ParsedDocument& model, std::string_view main_part) {
  source::PartRelationships targets;
  for (const auto& [key, relationship] : model.package.relationship_entries)
    source::add_part_relationship(targets, main_part, relationship);
  // Both sets hold views: the ids into the model's entries, the parts into targets, which is
  // filled before the loop and not changed during it.
  std::set<std::string_view> ids;
  std::set<std::string_view> parts;
  for (const auto* list : {&model.package.header_entries, &model.package.footer_entries}) {
    if (!*list) continue;
    for (const auto& [id, entry] : **list) {
      // The ids are shared between the header and the footer list, so a reference met again is
      // skipped before its target is looked at and does not count as a second reader of the part.
      if (!ids.insert(id).second) continue;
      const auto target = targets.find(id);
      // An unresolved or external target names no part of the package and is passed over. Two
      // different ids with the same internal target make the second insert fail, which is the
      // shared part looked for.
      if (target != targets.end() && !target->second.external && !parts.insert(target->second.target).second) return true;
    }
  }
  return false;
}

}  // namespace

bool listing_needs_session(std::span<const opc::PackageEntry> entries) {
  constexpr std::string_view kControl = "sdt";
  // The length is given because the text holds zero bytes, at which a plain literal would end.
  // Without a zero at either end, the five bytes are found in both UTF-16 byte orders.
  constexpr std::string_view kControlUtf16("s\0d\0t", 5);
  constexpr std::string_view kTableUtf16("t\0b\0l", 5);
  // Works out to 32,000,000 bytes, two for each piece in the walk's budget.
  constexpr uint64_t kMostBytes = uint64_t{2} * kMaxVisitedChunks;
  constexpr uint32_t kMostTableDepth = kMaxNestingDepth / 2;
  uint64_t total = 0;
  for (const opc::PackageEntry& entry : entries) {
    const std::string_view bytes = entry.data();
    total += bytes.size();
    // A match in plain text or in an attribute also answers true; that only costs the longer read,
    // while a missed control would be left out of the listing.
    if (bytes.find(kControl) != std::string_view::npos || bytes.find(kControlUtf16) != std::string_view::npos ||
        bytes.find(kTableUtf16) != std::string_view::npos || lexical_table_depth(bytes) > kMostTableDepth)
      return true;
  }
  if (total <= kMostBytes) return false;
  // Only a long package needs its tags counted.
  uint64_t start_tags = 0;
  for (const opc::PackageEntry& entry : entries) start_tags += lexical_start_tags(entry.data());
  // True from 8,000,001 start tags on: twice that is 16,000,002, above the budget of 16,000,000.
  // The sum runs over all entries, whereas the table depth is tested entry by entry.
  return uint64_t{2} * start_tags > kMaxVisitedChunks;
}

// Checks stories, then maxControls, then maxBytes, and reports the first that fails. Values too
// low are invalid_options and values too high are limit_exceeded: maxBytes 1000 gives the former,
// 67108865 the latter. Both ends of each range are accepted.
Result<ValidatedOptions, ExportFailure> validate_listing_options(const ListingOptions& options) {
  ValidatedOptions out;
  if (!options.stories) {
    // An absent list selects all six categories, while an empty one is refused below.
    for (uint8_t c = 0; c < 6; ++c) out.stories.push_back(static_cast<StoryCategory>(c));
  } else {
    if (options.stories->empty())
      return make_err(refusal(ExportFailureCode::invalid_options, "stories must name at least one category"));
    out.stories = *options.stories;
    // Sorting must come first, as unique drops only neighbouring repeats: codes 2, 0, 2 become 0,
    // 2, 2 and then 0, 2.
    std::sort(out.stories.begin(), out.stories.end());
    out.stories.erase(std::unique(out.stories.begin(), out.stories.end()), out.stories.end());
  }
  if (options.max_controls == 0)
    return make_err(refusal(ExportFailureCode::invalid_options, "maxControls must be at least 1"));
  if (options.max_controls > kMaxControlsLimit)
    return make_err(
        refusal(ExportFailureCode::limit_exceeded, fmt::format("maxControls may be at most {}", kMaxControlsLimit)));
  if (options.max_bytes < kMinBytes)
    return make_err(refusal(ExportFailureCode::invalid_options, fmt::format("maxBytes must be at least {}", kMinBytes)));
  if (options.max_bytes > kMaxBytesLimit)
    return make_err(
        refusal(ExportFailureCode::limit_exceeded, fmt::format("maxBytes may be at most {}", kMaxBytesLimit)));
  out.max_controls = options.max_controls;
  out.max_bytes = options.max_bytes;
  return out;
}

Result<ContentControlListing, ExportFailure> list_session_controls(edit::EditingDoc& doc,
                                                                   const ValidatedOptions& options,
                                                                   const ContentControlQuery* query) {
  const crdt::ReadTxn txn = doc.doc().read();
  std::optional<crdt::Map> stories = txn.root_map(edit::kStoriesRoot);
  // A missing or empty stories map is a refusal and not an empty listing, so a caller can tell it
  // from a document without controls.
  if (!stories || stories->len(txn) == 0)
    return make_err(refusal(ExportFailureCode::unsupported, "The session holds no document content to read."));
  // The walk reads through the transaction opened above, so the check and the walk see the same
  // state.
  QMD_TRY_ASSIGN(WalkResult walk, list_content_controls_impl(doc, txn));
  return assemble_listing(std::move(walk), options, query);
}

// Takes the walk by value because snapshots and diagnostics are moved out of it. Either limit
// refuses the whole read; the listing is never cut short to fit.
Result<ContentControlListing, ExportFailure> assemble_listing(WalkResult walk, const ValidatedOptions& options,
                                                              const ContentControlQuery* query) {
  ContentControlListing listing;
  listing.included_stories = options.stories;
  for (ListingDiagnostic& d : walk.listing_diagnostics)
    if (keeps_listing_diagnostic(options.stories, d.category)) listing.diagnostics.push_back(std::move(d.diagnostic));
  // Set here, between the walk's own diagnostics and those added below, so that omitted stories
  // and diagnostics about single controls do not make a listing incomplete.
  listing.complete = listing.diagnostics.empty();

  // An ordered map, so the notes on omitted stories come out by ascending category code.
  std::map<uint8_t, uint64_t> omitted;
  // Only an anchored control diagnostic asks whether its control was kept.
  const bool anchored_diagnostics = std::any_of(walk.control_diagnostics.begin(), walk.control_diagnostics.end(),
                                                [](const structured::Diagnostic& d) { return d.anchor.has_value(); });
  std::unordered_set<structured::Anchor, AnchorHash> kept_anchors;
  // Without a query most entries are kept: the list is made at its size once.
  if (!query) listing.controls.reserve(walk.entries.size());
  for (ControlEntry& e : walk.entries) {
    // These entries are dropped without a trace: they are not counted as omitted either.
    if (!e.listable || e.category == kNoCategory) continue;
    if (!selected(options.stories, e.category)) {
      // Counted before the query is applied, so the note gives all listable controls of the
      // category, including those the query would not match.
      ++omitted[e.category];
      continue;
    }
    if (query && !query_matches(*query, e.snapshot)) continue;
    // Must precede the move of the snapshot on the next step, which takes the anchor with it.
    if (anchored_diagnostics) kept_anchors.insert(e.snapshot.anchor);
    listing.controls.push_back(std::move(e.snapshot));
  }
  for (const auto& [category, count] : omitted) {
    // A code past the table gets an empty name and does not read beyond the array.
    const std::string_view name = category < std::size(kCategoryNames) ? kCategoryNames[category] : "";
    listing.diagnostics.push_back(structured::Diagnostic{
        DiagnosticCode::stories_omitted, DiagnosticSeverity::info, std::nullopt,
        fmt::format("{} content controls in {} stories are not included; select \"{}\" to include them.", count, name,
                    name)});
  }
  std::map<DiagnosticCode, uint64_t> per_code, suppressed;
  for (structured::Diagnostic& d : walk.control_diagnostics) {
    // Tested before the count below, so diagnostics of controls left out do not use up the
    // allowance of their code. One without an anchor stays.
    if (d.anchor && !kept_anchors.contains(*d.anchor)) continue;
    // With 250 diagnostics of one code, the first 100 are listed in walk order, 150 are counted as
    // suppressed, and one closing note reports "150 more".
    if (++per_code[d.code] > kDiagnosticsPerCode) {
      ++suppressed[d.code];
      continue;
    }
    listing.diagnostics.push_back(std::move(d));
  }
  for (const auto& [code, count] : suppressed) {
    listing.diagnostics.push_back(structured::Diagnostic{
        code, DiagnosticSeverity::info, std::nullopt, fmt::format("{} more diagnostics of this kind are not listed.", count)});
  }
  // Counts what is left after selection and query, so narrowing either can bring a refused read
  // under the limit. Exactly maxControls controls still pass.
  if (listing.controls.size() > options.max_controls) {
    return make_err(refusal(ExportFailureCode::limit_exceeded,
                            fmt::format("the read holds {} content controls, more than maxControls {}",
                                        listing.controls.size(), options.max_controls)));
  }
  // Comes last, when all diagnostics and notes are in place, since they count towards the size
  // too.
  if (!listing_fits(listing, options.max_bytes)) {
    return make_err(refusal(ExportFailureCode::limit_exceeded,
                            fmt::format("the read serializes to more than maxBytes {} bytes", options.max_bytes)));
  }
  return listing;
}

session::ControlFactsByLocation link_control_facts(edit::EditingDoc& doc) {
  const std::shared_ptr<const session::SessionData> data = session::session_data(doc);
  // Without conflicting occurrences there is nothing to link, and the cost of a whole walk is
  // spared.
  if (!data || !data->sources || data->sources->conflicting_occurrences.empty()) return {};
  const crdt::ReadTxn txn = doc.doc().read();
  auto walk = list_content_controls_impl(doc, txn);
  // A failed walk gives an empty table and no error, so linking never stops a session from
  // opening.
  if (!walk.ok()) return {};
  return link_walk_facts(*data->sources, walk.value());
}

// Groups the walk's controls by source part and properties text, then pairs each group with the
// source occurrences of the same key by position. The groups keep walk order, on which the pairing
// rests, and point into the walk's entries, which must outlive them.
session::ControlFactsByLocation link_walk_facts(const source::StorySourceMap& sources, const WalkResult& walk) {
  session::ControlFactsByLocation table;
  std::map<source::ControlKey, std::vector<const ControlEntry*>> groups;
  for (const ControlEntry& e : walk.entries) {
    // Counting a copy would change the size of its group, and the sizes have to agree for the
    // group to link.
    if (e.shared_part_copy) continue;
    if (const auto* u = std::get_if<UnavailableValue>(&e.snapshot.value);
        u && u->reason == UnavailableReason::unsupported_story)
      continue;
    std::optional<std::string> part = source::story_part_path(sources, e.story);
    if (!part) continue;
    const crdt::Value* raw = e.payload.find("rawPropertiesXml");
    std::optional<std::string_view> raw_text;
    // A missing or non-string member leaves the text unset, and the key is still built and looked
    // up.
    if (raw && raw->is_string()) raw_text = raw->as_string();
    source::ControlKey key{std::move(*part), edit::strip_sdt_placeholder_flag(raw_text)};
    // Only keys listed as conflicting are grouped; the others would find no occurrences in the
    // loop below.
    if (!sources.conflicting_occurrences.contains(key)) continue;
    groups[std::move(key)].push_back(&e);
  }
  for (const auto& [key, occurrences] : sources.conflicting_occurrences) {
    auto group = groups.find(key);
    // Pairing goes by index, so a group with one control more or fewer than the source has no
    // reliable partners and is left out whole.
    if (group == groups.end() || occurrences.empty() || group->second.size() != occurrences.size()) continue;
    bool links = true;
    for (size_t i = 0; links && i < occurrences.size(); ++i) {
      // Despite its name this is the id of the control's source paragraph, which is what the
      // occurrence records as well.
      const std::optional<std::string>& control_id = group->second[i]->source_paragraph_id;
      // Both ids must be present, so two absent ones do not count as equal. Occurrences in
      // paragraphs P1, P2 against controls in P2, P1 fail at the first pair, and then neither is
      // linked.
      links = occurrences[i].paragraph_id && control_id && *occurrences[i].paragraph_id == *control_id;
    }
    if (!links) continue;
    // Written only once the whole group has matched, so no group is partly linked by a late
    // mismatch. A control without a location key has no place in the table and is skipped alone.
    for (size_t i = 0; i < occurrences.size(); ++i)
      if (group->second[i]->location_key) table[*group->second[i]->location_key] = occurrences[i].facts;
  }
  return table;
}

namespace {

// Needs an opened session, as the source map is read from the document's session data. The table
// is stored even when linking gave nothing.
void link_session_facts(edit::EditingDoc& doc) {
  if (const auto data = session::session_data(doc); data && data->sources &&
                                                     !data->sources->conflicting_occurrences.empty())
    data->control_facts.set(link_control_facts(doc));
}

// What list_session_controls gives on the session these built stories would open.
Result<ContentControlListing, ExportFailure> list_built_stories(const session::BuiltStories& built,
                                                                const source::StorySourceMap& sources,
                                                                const ValidatedOptions& options,
                                                                const ContentControlQuery* query) {
  // The same refusal as list_session_controls gives for a document without stories, so both roads
  // answer alike.
  if (built.story_ids.empty())
    return make_err(refusal(ExportFailureCode::unsupported, "The session holds no document content to read."));
  // As the session links its controls when it opens: a walk without the table, then the walk.
  std::optional<session::ControlFactsByLocation> linked;
  // The first walk gets no facts because the table is made from its result. If it fails, an empty
  // table stands in and the second walk decides what the caller sees.
  if (!sources.conflicting_occurrences.empty()) {
    auto first = list_built_story_controls(built.stories, &sources, nullptr);
    linked = first.ok() ? link_walk_facts(sources, first.value()) : session::ControlFactsByLocation{};
  }
  QMD_TRY_ASSIGN(WalkResult walk, list_built_story_controls(built.stories, &sources, linked ? &*linked : nullptr));
  return assemble_listing(std::move(walk), options, query);
}

}  // namespace

Result<std::vector<std::string>, std::string> open_linked_session(edit::EditingDoc& doc,
                                                                  seeding::SeededDocument seeded) {
  QMD_TRY_ASSIGN(std::vector<std::string> fonts, session::open_editing_session(doc, std::move(seeded)));
  // Runs after the opening has succeeded, since there is no session data to link before that.
  link_session_facts(doc);
  return fonts;
}

namespace {

// Chooses how seeded stories are read: direct_when_sound walks the pieces if walks_as_written
// allows it and otherwise falls back to a session, while session always writes one.
enum class SeededRoad : uint8_t { direct_when_sound, session };

Result<ContentControlListing, ListingFailure> list_seeded(seeding::SeededDocument seeded, const ValidatedOptions& options,
                                                          const ContentControlQuery* query, SeededRoad road);

Result<ContentControlListing, ListingFailure> read_controls(const docx::ParsedDocument& model,
                                                            source::PackagePartIndex index, const ListingOptions& options,
                                                            const ContentControlQuery* query, bool needs_session,
                                                            SeededRoad road) {
  // Validated before any seeding, so a bad option is refused without that work. Refusals of
  // options and limits stay ExportFailure; failures of seeding, building or opening become
  // SessionFailure.
  auto validated = validate_listing_options(options);
  if (!validated.ok()) return make_err(ListingFailure(std::move(validated).error()));
  // A shared header or footer part needs the full walk even without controls, because the walk
  // reports it and that belongs in the listing.
  if (!needs_session && !headers_share_a_part(model, index.main_part)) {
    // A walk of the seeded stories would meet no control and report nothing: an empty walk.
    auto listing = assemble_listing(WalkResult{}, validated.value(), query);
    if (!listing.ok()) return make_err(ListingFailure(std::move(listing).error()));
    return std::move(listing).value();
  }
  // The story parts' controls are read on a worker while the stories are seeded.
  index.scans_ahead = source::PartScansAhead::start(index.parts);
  // The listing reads the properties' JSON text only for its members.
  auto seeded = seeding::seed_document(model, &index, seeding::ItemOrder::sorted, seeding::kBodyWindowBlocks,
                                       seeding::ParagraphRoad::direct, seeding::BodyContent::pieces);
  // Swapping with a temporary releases the vector's storage at once, where clear() would keep its
  // capacity until the function returns.
  std::vector<opc::PackageEntry>().swap(index.parts);
  index.scans_ahead.reset();
  if (!seeded.ok()) return make_err(ListingFailure(SessionFailure{std::move(seeded).error()}));
  return list_seeded(std::move(seeded).value(), validated.value(), query, road);
}

// Moves seeded apart in steps: building takes its stories and drained content, the direct road
// then reads only its story_sources, and the fallback hands over the rest together with the built
// stories.
Result<ContentControlListing, ListingFailure> list_seeded(seeding::SeededDocument seeded, const ValidatedOptions& options,
                                                          const ContentControlQuery* query, SeededRoad road) {
  // The session's first step, which fails as the session would.
  auto built = session::build_stories(std::move(seeded.context.stories), std::move(seeded.drained));
  if (!built.ok()) return make_err(ListingFailure(SessionFailure{std::move(built).error()}));
  if (road == SeededRoad::direct_when_sound && walks_as_written(built.value().story_ids, built.value().stories)) {
    // The stories' pieces are what the session's document would hold: read there, without it.
    auto listing = list_built_stories(built.value(), seeded.story_sources, options, query);
    if (!listing.ok()) return make_err(ListingFailure(std::move(listing).error()));
    return std::move(listing).value();
  }
  edit::EditingDoc doc;
  auto opened = session::open_built_session(doc, std::move(seeded), std::move(built).value());
  if (!opened.ok()) return make_err(ListingFailure(SessionFailure{std::move(opened).error()}));
  // The table has to be in place before the listing walk, matching the order of the two walks on
  // the direct road.
  link_session_facts(doc);
  auto listing = list_session_controls(doc, options, query);
  if (!listing.ok()) return make_err(ListingFailure(std::move(listing).error()));
  return std::move(listing).value();
}

}  // namespace

Result<ContentControlListing, ListingFailure> read_content_controls(const docx::ParsedDocument& model,
                                                                    source::PackagePartIndex index,
                                                                    const ListingOptions& options,
                                                                    const ContentControlQuery* query,
                                                                    bool needs_session) {
  return read_controls(model, std::move(index), options, query, needs_session, SeededRoad::direct_when_sound);
}

// Differs from read_content_controls only in the road, so the two can be compared on the same
// input. With needs_session false and no shared header or footer part, this one opens no session
// either.
Result<ContentControlListing, ListingFailure> read_content_controls_through_session(
    const docx::ParsedDocument& model, source::PackagePartIndex index, const ListingOptions& options,
    const ContentControlQuery* query, bool needs_session) {
  return read_controls(model, std::move(index), options, query, needs_session, SeededRoad::session);
}

// Does not check the options itself: they must come from validate_listing_options, or the limits
// are used as they stand.
Result<ContentControlListing, ListingFailure> list_seeded_controls(seeding::SeededDocument seeded,
                                                                   const ValidatedOptions& options,
                                                                   const ContentControlQuery* query) {
  return list_seeded(std::move(seeded), options, query, SeededRoad::direct_when_sound);
}

}  // namespace qmd::listing
