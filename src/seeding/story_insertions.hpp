// A seeded story turned into the operations that write it into an editing document, and the
// font families that the story's attributes and embeds name.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_edit/story_ops.hpp"
#include "json/value.hpp"
#include "seeding/seed_context.hpp"

namespace qmd::seeding {

using FontNames = std::set<std::string, std::less<>>;

// The keys of a pilcrow's payload that each paragraph puts in itself (its run boundaries and its
// identity), in key order.
// Shapes in the order they are met, each kept once after the one before it: runs mostly share
// one look with the run before, and a list for that one alone was an allocation each time.
template <class Shape>
class ShapesMet {
 public:
  void note(const std::shared_ptr<const Shape>& shape) {
    const std::shared_ptr<const Shape>& last = rest_.empty() ? first_ : rest_.back();
    if (last == shape) return;
    if (first_ == nullptr) {
      first_ = shape;
    } else {
      rest_.push_back(shape);
    }
  }
  template <class Visit>
  void for_each(Visit&& visit) const {
    if (first_ != nullptr) visit(first_);
    for (const std::shared_ptr<const Shape>& shape : rest_) visit(shape);
  }
  void clear() {
    first_.reset();
    rest_.clear();
  }

 private:
  std::shared_ptr<const Shape> first_;
  std::vector<std::shared_ptr<const Shape>> rest_;
};

inline constexpr std::array<std::string_view, 3> kPilcrowSlotKeys = {"_originalRunBoundaries", "paraId",
                                                                     "sourceParaId"};

// The run records a pilcrow of a story made into its content while seeded keeps (the exports'
// road; FreshStoryBuilder): the exports read a paragraph's records only for the tracked changes
// of its runs' properties ("propertyChanges") and for whether it has records at all. So only the
// records that hold "propertyChanges" stay, whole and in order, and a paragraph none of whose
// records holds any keeps one empty record in their place, which every reader passes over as it
// passed over them. A value that is not a list, or an empty list, stays as it is.
void keep_exported_run_records(crdt::Value& records);
// That one empty record, for a paragraph of text runs alone (ReadyPilcrow).
crdt::Value exported_text_run_records();

// What most pilcrows of a long story are made of, converted to the editing document's values once
// per formatting rather than built as JSON and converted for every paragraph: the entries every
// paragraph of one pilcrow formatting shares, and what the run record of one look gives (its
// text empty). Each keeps the families its values name, as their conversion finds them.
struct PilcrowShape {
  // In key order, without "_originalRunBoundaries", "paraId" and "sourceParaId".
  std::vector<std::pair<std::string, crdt::Value>> entries;
  FontNames fonts;
  // The whole payload as a fresh story's piece holds it ("_kind" first), prepared for each set of
  // the slots a paragraph fills (prepared_slots), its own values in slot order: the entries are
  // made once per shape rather than for every paragraph. A pilcrow with run records holds
  // exported_text_run_records among the shared entries, the same for every paragraph, so that
  // the editing document holds it once. Null where the keys do not strictly increase, whose
  // pilcrows are written as a list of their entries.
  std::array<std::shared_ptr<const crdt::PreparedEntries>, 4> prepared;
};
// The index of PilcrowShape::prepared of a pilcrow with run records or without, with a source
// identity or without ("paraId" is always there).
inline size_t prepared_slots(bool records, bool source) { return (records ? 2 : 0) + (source ? 1 : 0); }
// What a run record of one look settles for the pilcrow holding it: the families it names and
// whether it converts. The record itself is not kept (exported_text_run_records).
struct RunRecordShape {
  FontNames fonts;
  // Why the record does not convert: a pilcrow holding it fails with this message.
  std::optional<std::string> failure;
};

// A text segment's attributes and the map the editing document holds them as, converted once
// for all the segments of one run look (SeededSegment::shared_attributes) instead of copied into
// each and looked up again as each run is written.
struct AttributeShape {
  json::Object attributes;
  // Null when a value does not convert; a run carrying the attributes then fails with `failure`.
  std::shared_ptr<const crdt::ValueMap> map;
  std::string failure;
};
std::shared_ptr<const AttributeShape> attribute_shape(const json::Object& attributes);

// The shape of a pilcrow of plain runs's payload, converted from its JSON form: its paragraph's
// formatting's entries (DirectLooks::Pilcrow), with a null member for each key the paragraph
// puts in. Nothing when a value does not convert: such a pilcrow keeps its JSON road.
std::shared_ptr<const PilcrowShape> pilcrow_shape(const json::Object& entries);
// The shape of a run record of text segments (its "text" empty), converted from its JSON form.
std::shared_ptr<const RunRecordShape> run_record_shape(const json::Object& record);

// A pilcrow's payload as its parts: the entries of its shape, its identity, and its run records
// as the exports keep them (exported_text_run_records) once a run's record converts. Its entries
// are those the payload's JSON form converts to, its records then kept so
// (keep_exported_run_records): a ready pilcrow is of a story made into its content as seeded.
struct ReadyPilcrow {
  std::shared_ptr<const PilcrowShape> shape;
  // Whether a run's record converted (add_run).
  bool runs = false;
  // The shapes of the runs whose records name families.
  ShapesMet<RunRecordShape> named;
  // The shape of the first run whose record does not convert: the pilcrow fails with its message.
  std::shared_ptr<const RunRecordShape> failed;
  std::string para_id;
  std::optional<std::string> source_para_id;

  // A run of `look`, in order: the families its record names, or its failure.
  void add_run(const std::shared_ptr<const RunRecordShape>& look);
  bool has_runs() const { return runs || failed != nullptr; }
};

// A table embed's payload as the editing document holds it, made while the table is seeded in a
// story made into its content as it is seeded: its rows' and cells' attribute maps are then
// converted once for every row and cell of one look, not built as JSON, copied, compared with the
// looks converted before and destroyed for every cell. Its entries are what converting the JSON
// payload gives, in key order ("_kind" not among them), and `fonts` the families that conversion
// would name.
//
// An inline control's payload is made the same way in such a story, while its paragraph is
// seeded (ReadyControl, add_ready_control in direct_paragraphs.hpp): its content's texts, tabs
// and nested controls each an entry whose attributes are its run look's map, converted once for
// the look.
struct ReadyTable {
  std::vector<std::pair<std::string, crdt::Value>> entries;
  FontNames fonts;
  // The entries begin with the embed's "_kind" already (a control's).
  bool kind_first = false;
  // A control's: the looks of its texts, nested controls' included. Their families are named as
  // those of a text's shared attributes are, once a builder.
  ShapesMet<AttributeShape> looks;
};
using ReadyControl = ReadyTable;

// `v` as the editing document holds it, converted into `out`, and the families its members at any
// depth name, into `fonts`: what the conversion of a payload's member gives and finds. Fails with
// the conversion's message, `out` then unspecified and `fonts` holding some of the families only.
Status<std::string> convert_naming_fonts(json::Value& v, crdt::Value& out, FontNames& fonts);

struct StoryInsertions {
  std::string story_id;
  // Applied one after another: each op's offset is a position in the story as the ops before
  // it left it. The first removes the one paragraph end a freshly prepared story holds.
  std::vector<edit::StoryOp> ops;
  FontNames fonts;
};

// Neighbouring text segments of equal attributes become one run; every embed counts one unit;
// the comment anchors follow all content. Fails only with the message of a value the editing
// document cannot hold (an integer above 2^63 - 1), and then keeps nothing.
Result<StoryInsertions, std::string> build_story_insertions(SeededStory story);

// The same content as one fresh story: the pieces the operations insert, the comments they add.
struct FreshStoryContent {
  edit::FreshStory story;
  FontNames fonts;
};
Result<FreshStoryContent, std::string> build_fresh_story(SeededStory story);

// How a fresh story's pilcrows keep their run records: as seeded, or as the exports read them
// (keep_exported_run_records).
enum class RunRecords : uint8_t { whole, exported };

// The fresh content of a story built as its segments are seeded: each list handed over joins
// the pieces at once and is freed, so a long story's segments never stand beside its content
// whole. Handed every segment in order, it gives what build_fresh_story gives the whole story,
// but for the run records with RunRecords::exported.
class FreshStoryBuilder {
 public:
  explicit FreshStoryBuilder(RunRecords records = RunRecords::whole);
  FreshStoryBuilder(FreshStoryBuilder&&) noexcept;
  FreshStoryBuilder& operator=(FreshStoryBuilder&&) noexcept;
  ~FreshStoryBuilder();

  // The segments after those handed over before; the list is left empty, its room kept for the
  // batch the caller seeds next (which then moves no segment as it grows). Fails as
  // build_fresh_story does, and a builder that failed is not used again.
  Status<std::string> add(std::vector<SeededSegment>& segments);
  // What add gives a list of one text segment of a look's shared attributes whose text (not
  // empty) is borrowed, `units` long and measured or not (SeededSegment::measured): the text
  // stays where it lies until the content is finished.
  Status<std::string> add_text(std::string_view text, const std::shared_ptr<const AttributeShape>& shape,
                               uint32_t units, bool measured);
  // What add gives a list of one pilcrow of no marks and no attributes made ready; its identity
  // is taken, the rest left for the next pilcrow to reuse.
  Status<std::string> add_pilcrow(ReadyPilcrow& pilcrow);
  // The pieces made so far, and room for `n` of them in all (none below the room there is).
  size_t pieces() const;
  void reserve_pieces(size_t n);
  // The content as `story_id`, with the comments of `groups`; the builder is spent until renewed.
  Result<FreshStoryContent, std::string> finish(std::string story_id, std::vector<RangeGroup> groups);
  // The builder as a new one is, spent or failed before or not, but for the block its texts were
  // copied into last: the next story fills it on (a table's cell stories share their blocks).
  void renew();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// collect_entry_fonts for a key of one of the three lengths.
void collect_sized_entry_fonts(std::string_view key, const json::Value& value, FontNames& fonts);

// The families an entry names when its key is "fontFamily", "markerFontFamily" or
// "listMarkerFontFamily": the value itself when a string, else its "ascii", "hAnsi", "eastAsia"
// and "cs" strings; each trimmed of Unicode white space and kept when something is left. Every
// member of every payload is asked: the key's length settles nearly all of them without a call.
inline void collect_entry_fonts(std::string_view key, const json::Value& value, FontNames& fonts) {
  if (key.size() == 10 || key.size() == 16 || key.size() == 20) collect_sized_entry_fonts(key, value, fonts);
}

// `name` trimmed of Unicode white space, when something is left.
void add_font_name(std::string_view name, FontNames& fonts);

// The families named by any entry at any depth of `value`.
void collect_value_fonts(const json::Value& value, FontNames& fonts);

}  // namespace qmd::seeding
