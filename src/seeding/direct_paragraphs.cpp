#include "seeding/direct_paragraphs.hpp"

#include <utility>
#include <variant>

#include "base/utf16.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_model/text_formatting_json.hpp"
#include "seeding/break_records.hpp"
#include "seeding/field_order_texts.hpp"
#include "seeding/inline_items.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/paragraph_attributes.hpp"
#include "seeding/run_formatting.hpp"
#include "seeding/run_records.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

const docx::Run* plain_run(const docx::ParagraphContentItem& item) {
  const auto* node = std::get_if<docx::InlineNode>(&item);
  return node != nullptr ? std::get_if<docx::Run>(node) : nullptr;
}

bool is_text_or_tab(const docx::RunContent& item) {
  return std::holds_alternative<docx::TextItem>(item) || std::holds_alternative<docx::TabItem>(item);
}

bool is_plain(const docx::Run& run) {
  if (run.property_changes) return false;
  for (const docx::RunContent& item : run.content)
    if (!is_text_or_tab(item)) return false;
  return true;
}

// The paragraph's record without its runs; copied member by member, since the record is shared
// by every copy of the model and its runs are what this road leaves out.
docx::Paragraph without_content(const docx::Paragraph& p) {
  docx::Paragraph shell;
  shell.type = p.type;
  shell.para_id = p.para_id;
  shell.repeated_para_id = p.repeated_para_id;
  shell.para_id_attribute = p.para_id_attribute;
  shell.source_ordinal = p.source_ordinal;
  shell.text_id = p.text_id;
  shell.extra_attributes = p.extra_attributes;
  shell.formatting = p.formatting;
  shell.property_changes = p.property_changes;
  shell.p_pr_ins = p.p_pr_ins;
  shell.p_pr_del = p.p_pr_del;
  shell.list_rendering = p.list_rendering;
  shell.rendered_page_break_before = p.rendered_page_break_before;
  shell.section_properties = p.section_properties;
  return shell;
}

}  // namespace

bool collect_fonts_finding_ordered(const Value& value, FontNames& fonts) {
  bool ordered = false;
  walk_values(value, [&](const Value& v) {
    if (const json::Object* object = object_of(&v)) {
      ordered = ordered || is_ordered_item(v);
      for (const json::ObjectMember& m : *object) collect_entry_fonts(m.key, m.value, fonts);
    }
    return WalkStep::descend;
  });
  return ordered;
}

const FormattingForm& FormattingForms::form_of(const docx::TextFormatting& formatting) {
  for (size_t i = 0; i < used_; ++i)
    if (entries_[i].first == &formatting) return entries_[i].second;
  auto& slot = entries_[next_];
  slot.first = &formatting;
  slot.second = std::make_shared<const Value>(json::to_json_value(formatting));
  next_ = (next_ + 1) % kSize;
  if (used_ < kSize) ++used_;
  return slot.second;
}

const DirectRunLook& DirectRunLooks::look_of(const FormattingForm& formatting, const Value* base,
                                             const StyleTable& styles) {
  for (const Entry& e : entries_) {
    if (e.formatting != formatting || e.base.has_value() != (base != nullptr)) continue;
    if (base == nullptr || identical(*e.base, *base)) return e.look;
  }
  Entry fresh;
  fresh.formatting = formatting;
  if (base != nullptr) fresh.base = *base;
  fresh.look.marks = formatting_run_marks(formatting.get(), base, styles);
  fresh.look.attributes = marks_to_attributes(fresh.look.marks);
  // The members a run record of text segments has besides its text (run_records.cpp).
  if (formatting != nullptr) fresh.look.record.append_sorted("formatting", *formatting);
  fresh.look.record.append_sorted("marksKey", marks_key(fresh.look.marks));
  if (entries_.size() < kSize) {
    entries_.push_back(std::move(fresh));
    return entries_.back().look;
  }
  Entry& slot = entries_[next_];
  next_ = (next_ + 1) % kSize;
  slot = std::move(fresh);
  return slot.look;
}

std::optional<Value> direct_paragraph_form(const docx::Paragraph& paragraph, DirectParagraph& direct,
                                           FormattingForms& forms) {
  if (paragraph.type.str() != "paragraph") return std::nullopt;
  direct.model = &paragraph;
  direct.run_formatting.clear();
  direct.run_formatting.reserve(paragraph.content.size());
  for (const docx::ParagraphContentItem& item : paragraph.content) {
    const docx::Run* run = plain_run(item);
    if (run == nullptr || !is_plain(*run)) {
      direct = DirectParagraph{};
      return std::nullopt;
    }
    if (run->formatting) {
      direct.run_formatting.emplace_back(forms.form_of(*run->formatting));
    } else {
      direct.run_formatting.emplace_back();
    }
  }
  return json::to_json_value(without_content(paragraph));
}

bool collect_direct_fonts(const DirectParagraph& direct, FontNames& fonts) {
  bool ordered = false;
  for (const FormattingForm& formatting : direct.run_formatting)
    if (formatting != nullptr && collect_fonts_finding_ordered(*formatting, fonts)) ordered = true;
  return ordered;
}

void direct_content_markers(const DirectParagraph& direct, std::vector<ContentMarker>& markers) {
  for (const docx::ParagraphContentItem& item : direct.model->content) {
    for (const docx::RunContent& element : plain_run(item)->content) {
      const auto* text = std::get_if<docx::TextItem>(&element);
      if (text == nullptr || !text->text.empty()) markers.push_back(ContentMarker::visible);
    }
  }
}

SeededParagraph seed_direct_paragraph(const Value& form, const DirectParagraph& direct, const StyleContext& context,
                                      DirectRunLooks& looks) {
  SeededParagraph out;
  const std::optional<Value> base = paragraph_style_runs(context, form);
  const Value* base_formatting = base ? &*base : nullptr;

  const std::vector<docx::ParagraphContentItem>& content = direct.model->content;
  std::optional<json::Array> run_records = json::Array();
  run_records->reserve(content.size());
  std::vector<uint32_t> segment_counts;
  segment_counts.reserve(content.size());
  std::vector<SeededSegment>& segments = out.segments;
  std::string run_text;
  for (size_t i = 0; i < content.size(); ++i) {
    const FormattingForm& formatting = direct.run_formatting[i];
    const DirectRunLook& look = looks.look_of(formatting, base_formatting, context.styles);
    const size_t first = segments.size();
    run_text.clear();
    // seed_text_segment's segments, the marks' attributes taken from the look.
    const auto add_segment = [&](std::string_view text) {
      SeededSegment& s = segments.emplace_back();
      const uint64_t units = qmd::utf16_length(text);
      s.length = units > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(units);
      s.content = std::string(text);
      s.attributes = look.attributes;
      s.marks = look.marks;
      run_text += text;
    };
    for (const docx::RunContent& element : plain_run(content[i])->content) {
      if (const auto* text = std::get_if<docx::TextItem>(&element)) {
        if (!text->text.empty()) add_segment(text->text);
      } else {
        add_segment("\t");
      }
    }
    if (segments.size() == first) {
      // No segment, no marks key: the record is made as any other run's.
      append_text_run_record(run_records, formatting.get(), {});
    } else {
      json::Object record = look.record;
      record.append_sorted("text", Value(run_text));
      run_records->emplace_back(std::move(record));
    }
    segment_counts.push_back(segment_count(segments.size()) - segment_count(first));
  }
  out.pilcrow_attributes = pilcrow_attribute_entries(
      seed_paragraph_attributes(form, context, segments, segment_counts, std::move(run_records)));
  return out;
}

}  // namespace qmd::seeding
