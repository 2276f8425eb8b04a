// The road from the model's own paragraph record to its seeded segments, for the paragraphs most
// documents are made of: plain runs of text and tabs. Such a paragraph's JSON form is mostly its
// runs, each run's text an object of its own; here only the paragraph without its runs and each
// run's formatting take that form, which is what the pilcrow attributes, the marks and the run
// records read. Every other paragraph keeps the road through its whole JSON form, and both
// roads give the same records.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "docx_model/story_content.hpp"
#include "json/value.hpp"
#include "seeding/content_markers.hpp"
#include "seeding/paragraph_formatting.hpp"
#include "seeding/paragraph_seeding.hpp"
#include "seeding/story_insertions.hpp"

namespace qmd::seeding {

// The JSON form of one run formatting record of the model, shared by every run read with it.
using FormattingForm = std::shared_ptr<const json::Value>;

struct DirectParagraph {
  // The record the segments are read from; the block list holding it outlives the seeding.
  const docx::Paragraph* model = nullptr;
  // Each run's own formatting in its JSON form, in the paragraph's order; null for a run without.
  std::vector<FormattingForm> run_formatting;
};

// The JSON forms of the run formatting records met last, by record: the readers share one record
// among the runs of one markup, so a paragraph's runs mostly meet a handful. Keyed by address,
// so it lives no longer than the model it reads (one window of one seeding).
class FormattingForms {
 public:
  const FormattingForm& form_of(const docx::TextFormatting& formatting);

 private:
  static constexpr size_t kSize = 16;
  std::array<std::pair<const docx::TextFormatting*, FormattingForm>, kSize> entries_{};
  size_t used_ = 0;
  size_t next_ = 0;
};

// What a run of one formatting form gives under one paragraph style: its marks, their attribute
// map, and its run record without the text. formatting_run_marks, marks_to_attributes and
// marks_keys derive them the same for every run; here once per form and style.
struct DirectRunLook {
  SeededMarks marks;
  json::Object attributes;
  json::Object record;
};

// The looks of the forms met last, for the paragraphs one thread seeds under one style table
// (the paragraph style's formatting, which the table's overlay may change, is part of the key).
// Holds the forms it keys on, so an address it keeps is never another form's.
class DirectRunLooks {
 public:
  const DirectRunLook& look_of(const FormattingForm& formatting, const json::Value* base, const StyleTable& styles);

 private:
  struct Entry {
    FormattingForm formatting;
    std::optional<json::Value> base;
    DirectRunLook look;
  };
  static constexpr size_t kSize = 16;
  std::vector<Entry> entries_;
  size_t next_ = 0;
};

// The paragraph's JSON form with an empty "content", and in `direct` what seeding reads of its
// runs; nothing when the paragraph is not one of plain runs (a "type" of its own, an item other
// than a run, a run with property changes or an item other than text and tabs).
std::optional<json::Value> direct_paragraph_form(const docx::Paragraph& paragraph, DirectParagraph& direct,
                                                 FormattingForms& forms);

// The fonts named anywhere in `value`, and whether it holds an item whose members must keep the
// model's order: the forms seeding reads are walked once for both.
bool collect_fonts_finding_ordered(const json::Value& value, FontNames& fonts);

// The families named by the runs' formatting, and whether any of it holds an item whose members
// keep the model's order, as a walk of the runs' JSON form finds them.
bool collect_direct_fonts(const DirectParagraph& direct, FontNames& fonts);

// The content markers of the paragraph's runs, as collect_content_markers finds them in its
// JSON form.
void direct_content_markers(const DirectParagraph& direct, std::vector<ContentMarker>& markers);

// seed_paragraph of the paragraph whose form without runs is `form`, each run's look taken from
// `looks`.
SeededParagraph seed_direct_paragraph(const json::Value& form, const DirectParagraph& direct,
                                      const StyleContext& context, DirectRunLooks& looks);

}  // namespace qmd::seeding
