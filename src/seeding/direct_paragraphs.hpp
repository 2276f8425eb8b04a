// The road from the model's own paragraph record to its seeded segments, for the paragraphs most
// documents are made of: plain runs of text and tabs, and inline content controls holding such
// runs and controls of their own. Such a paragraph's JSON form is mostly its runs, each run's
// text an object of its own; here only the paragraph without its runs, each run's formatting and
// each control's properties take that form, which is what the pilcrow attributes, the marks, the
// run records and the controls' payloads read. Every other paragraph keeps the road through its
// whole JSON form, and both roads give the same records.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/recent_ring.hpp"
#include "docx_model/story_content.hpp"
#include "json/value.hpp"
#include "seeding/paragraph_formatting.hpp"
#include "seeding/paragraph_seeding.hpp"
#include "seeding/story_insertions.hpp"

namespace qmd::seeding {

class StoryDrain;

// The JSON form of one run formatting record of the model, shared by every run read with it.
using FormattingForm = std::shared_ptr<const json::Value>;

// A paragraph's run formatting forms, in order: the first few held in place, since most
// paragraphs have a handful of runs and a list allocated for each was an allocation a paragraph;
// past them all are held in a list.
class RunFormattingForms {
 public:
  static constexpr size_t kInPlace = 4;

  void clear() {
    for (size_t i = 0; i < std::min(size_, kInPlace); ++i) first_[i].reset();
    rest_.clear();
    size_ = 0;
  }
  void reserve(size_t n) {
    if (n > kInPlace) rest_.reserve(n);
  }
  void emplace_back(FormattingForm form = nullptr) {
    if (size_ < kInPlace && rest_.empty()) {
      first_[size_++] = std::move(form);
      return;
    }
    if (rest_.empty()) {
      rest_.reserve(2 * kInPlace);
      for (FormattingForm& f : first_) rest_.push_back(std::move(f));
    }
    rest_.push_back(std::move(form));
    ++size_;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const FormattingForm* begin() const { return rest_.empty() ? first_.data() : rest_.data(); }
  const FormattingForm* end() const { return begin() + size_; }
  const FormattingForm& operator[](size_t i) const { return begin()[i]; }

 private:
  std::array<FormattingForm, kInPlace> first_;
  std::vector<FormattingForm> rest_;
  size_t size_ = 0;
};

struct DirectParagraph {
  // The record the segments are read from; the block list holding it outlives the seeding.
  const docx::Paragraph* model = nullptr;
  // Each run's own formatting in its JSON form, in document order (a control's runs where the
  // control stands); null for a run without.
  RunFormattingForms run_formatting;
  // Each inline control's properties in their JSON form, in document order (a control before the
  // controls it holds); empty for a paragraph of runs alone.
  std::vector<FormattingForm> control_properties;
  // The form without runs this paragraph's form was made as or repeats (FormattingForms), by a
  // number no other such form of the process has; 0 for none. Forms of one number differ only
  // in their identity, so whatever is read of their other members is the same for all of them.
  uint64_t shell = 0;
  // That form holds no move anywhere: no walk of this paragraph's form finds one.
  bool moves_free = false;
  // Whether every run directly in the paragraph (not in a control) holds a tab or a text that is
  // not empty, and the most segments its items give (a text or tab each, one for a control):
  // found as its runs are read rather than by another walk of them when it is seeded.
  bool every_run_seen = true;
  size_t pieces = 0;
  // For a paragraph without a form of its own (ParagraphForm::none), the form of its shell,
  // shared with the others of it: what is read of the paragraph besides its identity is read
  // there, its identity from its record.
  std::shared_ptr<const json::Value> shell_form;

  bool formless() const { return shell_form != nullptr; }
  // The form the paragraph's members besides its identity are read from, `form` being its own.
  const json::Value& members_form(const json::Value& form) const { return shell_form ? *shell_form : form; }
  // What its form's "paraId" and "repeatedParaId" would give, read from its record.
  const std::string* para_id() const { return model->para_id ? &*model->para_id : nullptr; }
  bool repeated_para_id() const { return model->repeated_para_id.value_or(false); }
};

// How much of a paragraph's form without runs direct_paragraph_form makes when it repeats a shell
// met shortly before. `whole`: every member, as to_json_value makes it. `none`, for a shell
// holding no move (which the seeding would walk the form for): no form at all, a null value; the
// seeding of a story's blocks reads such a paragraph's identity from its record and the rest from
// its shell's form (DirectParagraph::formless, shell_form). Most paragraphs of a document repeat
// a shell, and a form made and dropped for each of them was most of what they cost the window.
enum class ParagraphForm : uint8_t { whole, none };

// Inline controls nested deeper than this in a paragraph send it down the road through its form.
inline constexpr int kDirectControlDepth = 8;

// The inline control a paragraph item or a control's item is, if it is one. Inline: each run of
// every paragraph is asked several times, and a call was most of what an answer cost.
inline const docx::InlineSdt* inline_control(const docx::InlineNode& node) {
  const auto* boxed = std::get_if<docx::Boxed<docx::InlineSdt>>(&node);
  return boxed != nullptr ? &boxed->get() : nullptr;
}
inline const docx::InlineSdt* inline_control(const docx::ParagraphContentItem& item) {
  const auto* node = std::get_if<docx::InlineNode>(&item);
  return node != nullptr ? inline_control(*node) : nullptr;
}
// The run a paragraph item or a control's item is, if it is one.
inline const docx::Run* plain_run(const docx::InlineNode& node) { return std::get_if<docx::Run>(&node); }
inline const docx::Run* plain_run(const docx::ParagraphContentItem& item) {
  const auto* node = std::get_if<docx::InlineNode>(&item);
  return node != nullptr ? plain_run(*node) : nullptr;
}

namespace direct_detail {
template <class Items, class F>
void each_run(const Items& items, F& f, int depth) {
  for (const auto& item : items) {
    if (const docx::Run* run = plain_run(item)) {
      f(*run);
    } else if (const docx::InlineSdt* control = inline_control(item); control != nullptr && depth < kDirectControlDepth) {
      each_run(control->content, f, depth + 1);
    }
  }
}
}  // namespace direct_detail

// Calls `f` with each run of a paragraph the direct road reads, in document order: the order of
// DirectParagraph::run_formatting. Controls nest at most kDirectControlDepth deep there.
template <class F>
void for_each_direct_run(const DirectParagraph& direct, F&& f) {
  direct_detail::each_run(direct.model->content, f, 0);
}

// The JSON forms of the run formatting records met last, by record: the readers share one record
// among the runs of one markup, so a paragraph's runs mostly meet a handful. Keyed by address,
// so it lives no longer than the model it reads (one window of one seeding).
//
// Each form made is walked once for the families it names, into `fonts` when given, and for an
// item whose members keep the model's order: what a walk of the runs' JSON form finds of their
// formatting, without walking a form again for every run that shares it.
class FormattingForms {
 public:
  FormattingForms() = default;
  explicit FormattingForms(FontNames* fonts) : fonts_(fonts) {}
  // The memo below points into the ring: a copy would point into the original's.
  FormattingForms(const FormattingForms&) = delete;
  FormattingForms& operator=(const FormattingForms&) = delete;
  const FormattingForm& form_of(const docx::TextFormatting& formatting);
  // A control's properties in their JSON form, walked as form_of walks a form it makes; a control
  // counts as an item whose members keep the model's order.
  FormattingForm properties_form(const docx::SdtProperties& properties);
  // Whether a form made so far holds an item whose members keep the model's order, or a control
  // was read (itself such an item).
  bool ordered() const { return ordered_; }

  // The JSON form of the paragraph without its runs ("content" empty). Most paragraphs of a
  // document differ from one met shortly before only in their identity (paraId, textId, source
  // ordinal), sharing its formatting records: such a form is the earlier one with those members
  // put in, and `repeated` says so, its fonts and items having been walked when it was first
  // made. A form made whole is not walked here. `shell` and `moves_free` are set to the number
  // and the freedom from moves of the shell the form was made as or repeats
  // (DirectParagraph::shell, DirectParagraph::moves_free).
  // With ParagraphForm::none a repeated form of a shell without moves is null, and `shell_form`
  // is set to the shell's form (reset otherwise).
  json::Value paragraph_form(const docx::Paragraph& paragraph, bool& repeated, uint64_t& shell, bool& moves_free,
                             ParagraphForm kind = ParagraphForm::whole,
                             std::shared_ptr<const json::Value>* shell_form = nullptr);

 private:
  using FormEntry = std::pair<const docx::TextFormatting*, FormattingForm>;
  RecentRing<FormEntry, 16> entries_;
  // The entry each record was last found in, by the record's address: a paragraph's runs take
  // turns among a few records, and a walk of the ring for each run was most of what a form cost.
  // An entry found here is checked still to hold the record, since the ring may have put another
  // in its place.
  static constexpr size_t kFormMemo = 8;
  std::array<FormEntry*, kFormMemo> form_memo_{};
  // The paragraphs without runs whose forms were made last, with those forms; the shells hold
  // the records they share with the model, so an address compared is never another record's.
  struct ShellForm {
    docx::Paragraph shell;
    std::shared_ptr<const json::Value> form;
    uint64_t number = 0;
    bool moves_free = false;
  };
  RecentRing<ShellForm, 8> shells_;
  FontNames* fonts_ = nullptr;
  bool ordered_ = false;
};

// What a run of one formatting form gives under one paragraph style: its marks, their attribute
// map, and its run record with an empty text, null members stripped as a pilcrow strips them.
// formatting_run_marks, marks_to_attributes and marks_keys derive them the same for every run;
// here once per form and style.
struct DirectRunLook {
  SeededMarks marks;
  json::Object attributes;
  json::Object record;
  std::shared_ptr<const RunRecordShape> record_shape;
  // `attributes` converted, for the text segments of a drained story.
  std::shared_ptr<const AttributeShape> attribute_shape;
};

// What the paragraphs one thread seeds under one style context share, derived once: the looks
// of the run formatting forms met last (the paragraph style's formatting, which a cell's overlay
// may change, is part of the key), and the pilcrow entries of the paragraph forms met last (the
// overlay, the one part of the context that changes while a document is seeded, is part of the
// key). Holds the forms it keys on, so an address it keeps is never another form's.
class DirectLooks {
 public:
  DirectLooks() = default;
  // The memo below points into the rings: a copy would point into the original's.
  DirectLooks(const DirectLooks&) = delete;
  DirectLooks& operator=(const DirectLooks&) = delete;

  // `base_number`, when not 0, is the StyleRuns::number `base` came with: a look found for a base
  // of that number is taken without comparing the two bases' values.
  const DirectRunLook& look_of(const FormattingForm& formatting, const json::Value* base, const StyleTable& styles,
                               uint64_t base_number = 0);

  // The pilcrow entries of a paragraph of plain runs whose form without runs is `form`, before
  // its run records: of such a paragraph the pilcrow reads nothing else but the members keyed on
  // here, its empty content adding nothing. With `slots`, the entries also hold a null member
  // for each key of kSlotKeys, which every paragraph puts in or takes out (SeededParagraph), so
  // that putting one moves no other member; without, they hold one of those keys themselves.
  struct Pilcrow {
    json::Object entries;
    bool slots = false;
    // The entries converted, with slots, when they convert.
    std::shared_ptr<const PilcrowShape> shape;
  };
  // `shell`, when not 0, is the form's DirectParagraph::shell: an entry found for a form of that
  // number stands for every other form of it under the same overlay, found without reading their
  // members.
  const Pilcrow& pilcrow_of(const json::Value& form, const StyleContext& styles, uint64_t shell = 0);
  static constexpr const auto& kSlotKeys = kPilcrowSlotKeys;

  // paragraph_style_runs of the paragraph whose form without runs is `form`: the run formatting
  // its style gives, which is the same for every form of one shell (DirectParagraph::shell, 0
  // for none) under one overlay, derived once for them, with a number no other runs derived in
  // the process have (0 for those of no shell). Stays put until the next call.
  struct StyleRuns {
    std::optional<json::Value> runs;
    uint64_t number = 0;
  };
  const StyleRuns& style_runs_of(const json::Value& form, const StyleContext& styles, uint64_t shell);

  // The members of a paragraph's form its pilcrow entries are made of, its content aside.
  static constexpr size_t kPilcrowKeys = 6;

 private:
  struct Entry {
    FormattingForm formatting;
    std::optional<json::Value> base;
    // The StyleRuns::number of the base last found to hold `base` (0 for none).
    uint64_t base_number = 0;
    DirectRunLook look;
  };
  struct PilcrowEntry {
    std::array<std::optional<json::Value>, kPilcrowKeys> members;
    std::optional<json::Value> overlay;
    Pilcrow pilcrow;
    // The shell number of the form last found to hold `members` (0 for none).
    uint64_t shell = 0;
  };
  struct StyleRunsEntry {
    uint64_t shell = 0;
    std::optional<json::Value> overlay;
    StyleRuns runs;
  };
  static constexpr size_t kSize = 16;
  RecentRing<Entry, kSize> entries_;
  RecentRing<PilcrowEntry, kSize> pilcrows_;
  RecentRing<StyleRunsEntry, kSize> style_runs_;
  // The entry each form was last found in, by the form's address: a paragraph's runs come back
  // to a handful of forms, and a walk of the ring for each run was most of what a look cost. An
  // entry found here is checked still to hold the form and base asked for, since the ring may
  // have put another in its place; no other entry can hold both.
  static constexpr size_t kLookMemo = 8;
  std::array<Entry*, kLookMemo> look_memo_{};
  static size_t memo_slot(const json::Value* form) {
    return (reinterpret_cast<uintptr_t>(form) >> 4) % kLookMemo;
  }
  // Likewise the entries of the shell met last; no two entries hold one shell under one overlay.
  const StyleRunsEntry* last_style_runs_ = nullptr;
  const PilcrowEntry* last_pilcrow_ = nullptr;
  // The runs of a form of no shell, made afresh at every call.
  StyleRuns unshared_runs_;
};

// The paragraphs of plain runs inside tables and block controls, by the address of their form
// without runs in their table's or control's JSON form, where it stays until that form is
// dropped; the seeding of a cell's or a control's story finds what the road from the model reads
// of them here.
//
// The tables among them are held the same way, by the address of their form, which then holds
// only their cells' blocks (direct_table_form): their rows and cells are read from the model.
class DirectForms {
 public:
  const DirectParagraph* find(const json::Value& form) const;
  void add(const json::Value& form, DirectParagraph direct) { by_form_.insert_or_assign(&form, std::move(direct)); }
  const docx::Table* find_table(const json::Value& form) const {
    auto it = tables_.find(&form);
    return it != tables_.end() ? it->second : nullptr;
  }
  void add_table(const json::Value& form, const docx::Table& table) { tables_.insert_or_assign(&form, &table); }
  void merge(DirectForms& other) {
    by_form_.merge(other.by_form_);
    tables_.merge(other.tables_);
  }
  void clear() {
    by_form_.clear();
    tables_.clear();
  }
  // The paragraphs held.
  size_t size() const { return by_form_.size(); }

 private:
  std::unordered_map<const json::Value*, DirectParagraph> by_form_;
  std::unordered_map<const json::Value*, const docx::Table*> tables_;
};

// Puts in `form` what seeding reads of the table through a form: {"rows": [[cell blocks], ...],
// "type": "table"}, each cell a list of its blocks' forms, each paragraph of plain runs among them,
// at any depth, in its form without runs added to `directs`, and the table itself added to them
// (DirectForms::find_table). A table whose records name types other than a table's own gets its
// whole form as to_json_value makes it instead, read through it as the other road reads it.
void direct_table_form(const docx::Table& table, json::Value& form, FormattingForms& forms, DirectForms& directs);

// The same for a block content control's form and the paragraphs of plain runs in its blocks.
void direct_block_control_form(const docx::BlockSdt& control, json::Value& form, FormattingForms& forms,
                               DirectForms& directs);

// The block's JSON form as to_json_value makes it, a paragraph of plain runs in its form without
// runs added to `directs`, a table's and a block control's as the two above make theirs.
void direct_block_form(const docx::BlockContent& block, json::Value& slot, FormattingForms& forms,
                       DirectForms& directs);

// The paragraph's JSON form with an empty "content", and in `direct` what seeding reads of its
// runs and controls; nothing when the paragraph is not one of plain runs and inline controls (a
// "type" of its own, an item other than a run or a control, a control holding anything else or
// nested past kDirectControlDepth, a run with property changes or an item other than text and
// tabs). `repeated`, when given, is set as FormattingForms::paragraph_form sets it; `kind` is
// how much of a repeated form is made, `direct.shell_form` set as paragraph_form sets it.
std::optional<json::Value> direct_paragraph_form(const docx::Paragraph& paragraph, DirectParagraph& direct,
                                                 FormattingForms& forms, bool* repeated = nullptr,
                                                 ParagraphForm kind = ParagraphForm::whole);

// The fonts named anywhere in `value`, and whether it holds an item whose members must keep the
// model's order: the forms seeding reads are walked once for both.
bool collect_fonts_finding_ordered(const json::Value& value, FontNames& fonts);

// Appends to `segments` the control's embed (of no marks, two units long) carrying what
// converting the payload the JSON road makes of it (its properties' members as seed_block_sdt
// makes them, "propertiesJson", its content's entries as push_content_op joins them) gives,
// "_kind" first, with the families that conversion names (ReadyControl): the paragraph's runs'
// looks found in `looks` under `base` (of StyleRuns::number `base_number`), its controls'
// properties read from `direct`, whose cursors move past the control as the JSON road moves
// them. False, nothing appended and the cursors left where they were, when a member or a look's
// attributes do not convert: such a control keeps the JSON road, whose conversion fails with
// that member's message.
bool add_ready_control(const docx::InlineSdt& control, const DirectParagraph& direct, size_t& next_run,
                       size_t& next_control, const json::Value* base, uint64_t base_number, const StyleContext& context,
                       DirectLooks& looks, const FormattingKeyTable& table, std::vector<SeededSegment>& segments);

// seed_paragraph of the paragraph whose form without runs is `form`, each run's look and the
// pilcrow entries taken from `looks`. `drained`: the paragraph's segments are made into its
// story's content as they are seeded (story_drain.hpp), which reads a pilcrow's payload only to
// convert it: when every run gives a segment the paragraph's pilcrow is made ready
// (SeededParagraph::ready) instead of held as JSON, its payload's JSON and conversion were about
// a sixth of an export's allocations. On either road the text segments carry no marks, which
// nothing reads of a text segment once its run's record is made (the run records and the
// attributes are derived from them all the same), and share their look's converted attributes
// (SeededSegment::shared_attributes) instead of each holding a copy. A paragraph
// holding controls has no run records, as on the other road, and each control's embed carries
// the payload inline_sdt_payload makes of it, its property keys read with `table`. With `into`,
// the segments are appended there (the story's own list) instead of to the paragraph's: such a
// paragraph holds neither anchors nor breaks, so nothing reads them before they join the story.
//
// With `feed`, the drain of the story `into` is (whose own segments it has taken), a paragraph
// of runs alone whose pilcrow is made ready has no segments: its texts go to the drain as they
// are read, and its pilcrow is the drain's (SeededParagraph::fed). Segments made and dropped were
// most of what such a paragraph cost. With `feed_ahead` instead, for such a story's paragraph
// seeded ahead on another core, where the drain is not to be touched, the same paragraph keeps
// what the drain is to be fed (SeededParagraph::fed_texts, and its pilcrow in `ready`), for its
// block to feed in order.
SeededParagraph seed_direct_paragraph(const json::Value& form, const DirectParagraph& direct,
                                      const StyleContext& context, DirectLooks& looks, bool drained = false,
                                      const FormattingKeyTable* table = nullptr,
                                      std::vector<SeededSegment>* into = nullptr, StoryDrain* feed = nullptr,
                                      bool feed_ahead = false);

}  // namespace qmd::seeding
