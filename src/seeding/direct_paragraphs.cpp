#include "seeding/direct_paragraphs.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <string_view>
#include <utility>
#include <variant>

#include "base/utf16.hpp"
#include "docx_model/content_control_properties_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_model/text_formatting_json.hpp"
#include "json/attribute_entries.hpp"
#include "seeding/break_records.hpp"
#include "seeding/field_order_texts.hpp"
#include "seeding/inline_items.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/paragraph_items.hpp"
#include "seeding/paragraph_attributes.hpp"
#include "seeding/run_formatting.hpp"
#include "seeding/run_records.hpp"
#include "seeding/story_drain.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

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
  FormEntry*& memo = form_memo_[(reinterpret_cast<uintptr_t>(&formatting) >> 4) % kFormMemo];
  if (memo != nullptr && memo->first == &formatting) return memo->second;
  FormEntry* known = entries_.find_if([&](const FormEntry& entry) { return entry.first == &formatting; });
  if (known != nullptr) {
    memo = known;
    return known->second;
  }
  FormEntry& slot = entries_.keep({&formatting, std::make_shared<const Value>(json::to_json_value(formatting))});
  memo = &slot;
  if (fonts_ != nullptr && collect_fonts_finding_ordered(*slot.second, *fonts_)) ordered_ = true;
  return slot.second;
}

FormattingForm FormattingForms::properties_form(const docx::SdtProperties& properties) {
  auto form = std::make_shared<const Value>(json::to_json_value(properties));
  if (fonts_ != nullptr) collect_fonts_finding_ordered(*form, *fonts_);
  // The control is itself an item whose members keep the model's order, and its properties' key
  // is read through the table of such items.
  ordered_ = true;
  return form;
}

namespace {

template <class T>
bool same_record(const docx::OptionalBox<T>& a, const docx::OptionalBox<T>& b) {
  return a.has_value() == b.has_value() && (!a.has_value() || a.shares_with(b));
}

// Two paragraphs of the usual type read it where the type keeps it for all: the same text, found
// without comparing it.
bool same_type(const docx::Paragraph& a, const docx::Paragraph& b) {
  const std::string& x = a.type.str();
  const std::string& y = b.type.str();
  return &x == &y || x == y;
}

// Whether the two paragraphs' forms without runs differ only in the members of their identity:
// each of those present in both or in neither, every other member the same. The records are
// compared by address, the few small members by value.
// The records, which tell most shells apart, are compared first, the texts last.
bool same_but_identity(const docx::Paragraph& kept, const docx::Paragraph& p) {
  return same_record(kept.formatting, p.formatting) && same_record(kept.property_changes, p.property_changes) &&
         same_record(kept.p_pr_ins, p.p_pr_ins) && same_record(kept.p_pr_del, p.p_pr_del) &&
         same_record(kept.list_rendering, p.list_rendering) &&
         same_record(kept.section_properties, p.section_properties) &&
         kept.rendered_page_break_before == p.rendered_page_break_before &&
         kept.para_id.has_value() == p.para_id.has_value() && kept.repeated_para_id == p.repeated_para_id &&
         kept.para_id_attribute == p.para_id_attribute &&
         kept.source_ordinal.has_value() == p.source_ordinal.has_value() &&
         kept.text_id.has_value() == p.text_id.has_value() && kept.extra_attributes == p.extra_attributes &&
         same_type(kept, p);
}

// Puts the member's value as the paragraph's form holds it; false when the form has no such
// member, which a form made whole would then have to settle.
template <class T>
bool put_identity(json::Object& form, std::string_view key, const T& field) {
  Value* slot = form.find(key);
  if (slot == nullptr) return false;
  *slot = json::to_json_value(field);
  return true;
}

// Numbers the shells of every FormattingForms of the process: each window's pieces keep their
// own, and a number read by the seeding must never be another shell's.
std::atomic<uint64_t> last_shell_number{0};
// The same for the style runs DirectLooks derives.
std::atomic<uint64_t> last_style_runs_number{0};

bool holds_move(const Value& form) {
  return walk_values(form, [](const Value& v) {
    const Value* type = member(v, "type");
    return is_string_equal(type, "moveTo") || is_string_equal(type, "moveFrom") ? WalkStep::stop : WalkStep::descend;
  });
}

}  // namespace

Value FormattingForms::paragraph_form(const docx::Paragraph& paragraph, bool& repeated, uint64_t& shell_number,
                                      bool& moves_free, ParagraphForm kind,
                                      std::shared_ptr<const Value>* shell_form) {
  repeated = false;
  if (shell_form != nullptr) shell_form->reset();
  const ShellForm* kept = shells_.find_if(
      [&](const ShellForm& k) { return same_but_identity(k.shell, paragraph) && k.form->is_object(); });
  if (kept != nullptr && kind == ParagraphForm::none && kept->moves_free && shell_form != nullptr) {
    repeated = true;
    shell_number = kept->number;
    moves_free = true;
    *shell_form = kept->form;
    return Value();
  }
  if (kept != nullptr) {
    Value form = *kept->form;
    json::Object& members = form.as_object();
    if ((!paragraph.para_id || put_identity(members, "paraId", paragraph.para_id)) &&
        (!paragraph.source_ordinal || put_identity(members, "sourceOrdinal", paragraph.source_ordinal)) &&
        (!paragraph.text_id || put_identity(members, "textId", paragraph.text_id))) {
      repeated = true;
      shell_number = kept->number;
      moves_free = kept->moves_free;
      return form;
    }
  }
  docx::Paragraph shell = without_content(paragraph);
  Value form = json::to_json_value(shell);
  // The identity members are strings and numbers: no move is one of them.
  const bool free = !holds_move(form);
  ShellForm& made =
      shells_.keep(ShellForm{std::move(shell), std::make_shared<const Value>(form), ++last_shell_number, free});
  shell_number = made.number;
  moves_free = made.moves_free;
  return form;
}

const DirectRunLook& DirectLooks::look_of(const FormattingForm& formatting, const Value* base,
                                          const StyleTable& styles, uint64_t base_number) {
  // Without a base, or with a numbered one, an entry holding the form answers alone.
  Entry*& memo = look_memo_[memo_slot(formatting.get())];
  if (memo != nullptr && memo->formatting == formatting && (base == nullptr || base_number != 0)) {
    if (base == nullptr ? !memo->base.has_value() : memo->base.has_value() && memo->base_number == base_number)
      return memo->look;
  }
  Entry* known = entries_.find_if([&](const Entry& e) {
    if (e.formatting != formatting || e.base.has_value() != (base != nullptr)) return false;
    return base == nullptr || (base_number != 0 && e.base_number == base_number) || identical(*e.base, *base);
  });
  if (known != nullptr) {
    if (base_number != 0) known->base_number = base_number;
    memo = known;
    return known->look;
  }
  Entry fresh;
  fresh.formatting = formatting;
  fresh.base_number = base_number;
  if (base != nullptr) fresh.base = *base;
  fresh.look.marks = formatting_run_marks(formatting.get(), base, styles);
  fresh.look.attributes = marks_to_attributes(fresh.look.marks);
  // The members a run record of text segments has (run_records.cpp), stripped now rather than
  // in every pilcrow that holds the record.
  json::Object record;
  if (formatting != nullptr) record.append_sorted("formatting", *formatting);
  record.append_sorted("marksKey", marks_key(fresh.look.marks));
  record.append_sorted("text", Value(std::string()));
  fresh.look.record = std::move(json::strip_nulls(Value(std::move(record))).as_object());
  fresh.look.record_shape = run_record_shape(fresh.look.record);
  fresh.look.attribute_shape = attribute_shape(fresh.look.attributes);
  memo = &entries_.keep(std::move(fresh));
  return memo->look;
}

namespace {

// What seed_paragraph_attributes reads of a paragraph besides its content.
constexpr std::array<std::string_view, DirectLooks::kPilcrowKeys> kPilcrowKeyNames = {
    "formatting", "listRendering", "pPrDel", "pPrIns", "propertyChanges", "sectionProperties"};

bool same_optional(const std::optional<Value>& kept, const Value* v) {
  if (!kept.has_value() || v == nullptr) return kept.has_value() == (v != nullptr);
  return identical(*kept, *v);
}

}  // namespace

const DirectLooks::StyleRuns& DirectLooks::style_runs_of(const Value& form, const StyleContext& styles,
                                                         uint64_t shell) {
  if (shell == 0) {
    unshared_runs_.runs = paragraph_style_runs(styles, form);
    return unshared_runs_;
  }
  const Value* overlay = styles.paragraph_overlay ? &*styles.paragraph_overlay : nullptr;
  const auto holds = [&](const StyleRunsEntry& e) { return e.shell == shell && same_optional(e.overlay, overlay); };
  if (last_style_runs_ != nullptr && holds(*last_style_runs_)) return last_style_runs_->runs;
  const StyleRunsEntry* known = style_runs_.find_if(holds);
  if (known != nullptr) {
    last_style_runs_ = known;
    return known->runs;
  }
  StyleRunsEntry fresh;
  fresh.shell = shell;
  if (overlay != nullptr) fresh.overlay = *overlay;
  fresh.runs.runs = paragraph_style_runs(styles, form);
  fresh.runs.number = ++last_style_runs_number;
  last_style_runs_ = &style_runs_.keep(std::move(fresh));
  return last_style_runs_->runs;
}

const DirectLooks::Pilcrow& DirectLooks::pilcrow_of(const Value& form, const StyleContext& styles, uint64_t shell) {
  const Value* overlay = styles.paragraph_overlay ? &*styles.paragraph_overlay : nullptr;
  if (shell != 0) {
    const auto holds = [&](const PilcrowEntry& e) { return e.shell == shell && same_optional(e.overlay, overlay); };
    if (last_pilcrow_ != nullptr && holds(*last_pilcrow_)) return last_pilcrow_->pilcrow;
    const PilcrowEntry* known = pilcrows_.find_if(holds);
    if (known != nullptr) {
      last_pilcrow_ = known;
      return known->pilcrow;
    }
  }
  std::array<const Value*, kPilcrowKeys> members{};
  for (size_t k = 0; k < kPilcrowKeys; ++k) members[k] = member(form, kPilcrowKeyNames[k]);
  PilcrowEntry* known = pilcrows_.find_if([&](const PilcrowEntry& e) {
    if (!same_optional(e.overlay, overlay)) return false;
    size_t k = 0;
    while (k < kPilcrowKeys && same_optional(e.members[k], members[k])) ++k;
    return k == kPilcrowKeys;
  });
  if (known != nullptr) {
    if (shell != 0) {
      known->shell = shell;
      last_pilcrow_ = known;
    }
    return known->pilcrow;
  }
  PilcrowEntry fresh;
  fresh.shell = shell;
  json::Object without_runs;
  for (size_t k = 0; k < kPilcrowKeys; ++k) {
    if (members[k] == nullptr) continue;
    fresh.members[k] = *members[k];
    without_runs.append_sorted(std::string(kPilcrowKeyNames[k]), *members[k]);
  }
  if (overlay != nullptr) fresh.overlay = *overlay;
  json::Object& entries = fresh.pilcrow.entries;
  entries = pilcrow_attribute_entries(seed_paragraph_attributes(Value(std::move(without_runs)), styles, {}, {}, {}));
  fresh.pilcrow.slots = true;
  for (std::string_view key : kSlotKeys) fresh.pilcrow.slots = fresh.pilcrow.slots && entries.find(key) == nullptr;
  if (fresh.pilcrow.slots) {
    for (std::string_view key : kSlotKeys) entries.put(std::string(key), Value());
    fresh.pilcrow.shape = pilcrow_shape(entries);
  }
  PilcrowEntry& kept = pilcrows_.keep(std::move(fresh));
  if (shell != 0) last_pilcrow_ = &kept;
  return kept.pilcrow;
}

namespace {

// Appends the forms of the items' runs and controls to `direct`, in document order; false at the
// first item the road does not read. A control's properties go before its items.
template <class Items>
bool read_direct_items(const Items& items, DirectParagraph& direct, FormattingForms& forms, int depth) {
  for (const auto& item : items) {
    if (const docx::Run* run = plain_run(item)) {
      if (run->property_changes) return false;
      // Whether the run is of texts and tabs alone, and gives a segment: one pass over its items.
      bool seen = false;
      for (const docx::RunContent& element : run->content) {
        if (const auto* text = std::get_if<docx::TextItem>(&element)) {
          seen = seen || !text->text.empty();
        } else if (std::holds_alternative<docx::TabItem>(element)) {
          seen = true;
        } else {
          return false;
        }
      }
      if (depth == 0) {
        direct.pieces += run->content.size();
        direct.every_run_seen = direct.every_run_seen && seen;
      }
      if (run->formatting) {
        direct.run_formatting.emplace_back(forms.form_of(*run->formatting));
      } else {
        direct.run_formatting.emplace_back();
      }
    } else if (const docx::InlineSdt* control = inline_control(item)) {
      if (depth >= kDirectControlDepth) return false;
      if (depth == 0) ++direct.pieces;
      direct.control_properties.push_back(forms.properties_form(control->properties));
      if (!read_direct_items(control->content, direct, forms, depth + 1)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<Value> direct_paragraph_form(const docx::Paragraph& paragraph, DirectParagraph& direct,
                                           FormattingForms& forms, bool* repeated, ParagraphForm kind) {
  if (paragraph.type.str() != "paragraph") return std::nullopt;
  direct.model = &paragraph;
  direct.run_formatting.clear();
  direct.control_properties.clear();
  direct.every_run_seen = true;
  direct.pieces = 0;
  direct.run_formatting.reserve(paragraph.content.size());
  if (!read_direct_items(paragraph.content, direct, forms, 0)) {
    direct = DirectParagraph{};
    return std::nullopt;
  }
  bool reused = false;
  Value form = forms.paragraph_form(paragraph, reused, direct.shell, direct.moves_free, kind, &direct.shell_form);
  if (repeated != nullptr) *repeated = reused;
  return form;
}

const DirectParagraph* DirectForms::find(const Value& form) const {
  if (by_form_.empty()) return nullptr;
  auto it = by_form_.find(&form);
  return it != by_form_.end() ? &it->second : nullptr;
}

void direct_block_control_form(const docx::BlockSdt& control, Value& form, FormattingForms& forms,
                               DirectForms& directs) {
  // The control without its blocks: its records are shared, so the shell holds copies.
  docx::BlockSdt shell;
  shell.type = control.type;
  shell.properties = control.properties;
  form = json::to_json_value(shell);
  if (control.content.empty()) return;
  if (!form.is_object()) {
    form = json::to_json_value(control);
    return;
  }
  form.as_object().put("content", Value(json::Array(control.content.size())));
  // Each block is made in its place, whose address then holds until the form is dropped.
  json::Array& slots = form.as_object().find("content")->as_array();
  for (size_t b = 0; b < control.content.size(); ++b) direct_block_form(control.content[b], slots[b], forms, directs);
}

void direct_block_form(const docx::BlockContent& block, Value& slot, FormattingForms& forms, DirectForms& directs) {
  if (const auto* paragraph = std::get_if<json::Shared<docx::Paragraph>>(&block)) {
    DirectParagraph direct;
    if (std::optional<Value> paragraph_form = direct_paragraph_form(**paragraph, direct, forms)) {
      slot = std::move(*paragraph_form);
      directs.add(slot, std::move(direct));
      return;
    }
  } else if (const auto* table = std::get_if<json::Shared<docx::Table>>(&block)) {
    direct_table_form(**table, slot, forms, directs);
    return;
  } else if (const auto* control = std::get_if<json::Shared<docx::BlockSdt>>(&block)) {
    direct_block_control_form(**control, slot, forms, directs);
    return;
  }
  slot = json::to_json_value(block);
}

namespace {

// The payload inline_sdt_payload makes of the control from its form. Its properties' form comes
// before its items' forms (read_direct_items), whose cursors this moves past; it recurses once
// per nested control, at most kDirectControlDepth deep.
json::Object direct_control_payload(const docx::InlineSdt& control, const DirectParagraph& direct, size_t& next_run,
                                    size_t& next_control, const Value* base, const StyleContext& context,
                                    DirectLooks& looks, const FormattingKeyTable& table) {
  const Value& properties = *direct.control_properties[next_control++];
  json::Array entries;
  for (const docx::InlineNode& node : control.content) {
    if (const docx::InlineSdt* inner = inline_control(node)) {
      push_content_op(entries, make_embed_segment("sdt",
                                                  direct_control_payload(*inner, direct, next_run, next_control, base,
                                                                         context, looks, table),
                                                  {}, std::nullopt, 1));
      continue;
    }
    const DirectRunLook& look = looks.look_of(direct.run_formatting[next_run++], base, context.styles);
    // An entry reads a text segment's attributes and text alone.
    for (const docx::RunContent& element : plain_run(node)->content) {
      std::string_view text = "\t";
      if (const auto* item = std::get_if<docx::TextItem>(&element)) {
        if (item->text.empty()) continue;
        text = item->text;
      }
      SeededSegment segment;
      segment.length = saturating_units(qmd::utf16_length(text));
      segment.content.emplace<std::string>(text);
      segment.attributes = look.attributes;
      push_content_op(entries, std::move(segment));
    }
  }
  json::Object payload = seed_block_sdt(properties, table);
  payload.put("propertiesJson", formatting_key(properties, table));
  payload.put("content", Value(std::move(entries)));
  return payload;
}

}  // namespace

SeededParagraph seed_direct_paragraph(const Value& form, const DirectParagraph& direct, const StyleContext& context,
                                      DirectLooks& looks, bool drained, const FormattingKeyTable* table,
                                      std::vector<SeededSegment>* into, StoryDrain* feed, bool feed_ahead) {
  static const FormattingKeyTable kNoKeys;
  SeededParagraph out;
  // Only the paragraph's identity differs from its shell's, and nothing here reads it.
  const Value& members = direct.members_form(form);
  const DirectLooks::StyleRuns& style_runs = looks.style_runs_of(members, context, direct.shell);
  const Value* base_formatting = style_runs.runs ? &*style_runs.runs : nullptr;
  const uint64_t base_number = style_runs.number;

  const std::vector<docx::ParagraphContentItem>& content = direct.model->content;
  // A paragraph holding a control keeps no run records, on either road.
  const bool controls = !direct.control_properties.empty();
  std::vector<SeededSegment>& segments = into != nullptr ? *into : out.segments;
  // A segment per text and tab at most, and one per control, each made in its place: a segment
  // is large, and a paragraph's few would otherwise move with every growth. A story's list grows
  // by doubling: room made for each paragraph alone would move the whole list every time.
  const size_t pieces = direct.pieces;
  // A run without a segment has a record of its own shape, which only the JSON road makes.
  const bool every_run_seen = direct.every_run_seen;
  // The pilcrow's entries are those of the paragraph without runs, which are the same for every
  // paragraph of one formatting, and its run records, each already stripped of nulls. The ring
  // the runs' looks are kept in is another, so the entry stays put while they are found.
  const DirectLooks::Pilcrow& pilcrow = looks.pilcrow_of(members, context, direct.shell);
  const bool made_ready = drained && (every_run_seen || controls) && pilcrow.slots && pilcrow.shape != nullptr;
  const bool fed = (feed != nullptr || feed_ahead) && made_ready && !controls;
  if (fed) {
    // Nothing is appended: the texts go to the drain, or wait for it beside the paragraph.
    if (feed == nullptr) out.fed_texts.reserve(pieces);
  } else if (into == nullptr) {
    segments.reserve(pieces);
  } else if (segments.size() + pieces + 1 > segments.capacity()) {
    // And one for the pilcrow the block puts after them: a cell's list made for its texts alone
    // was moved whole again by its pilcrow.
    segments.reserve(std::max(segments.size() + pieces + 1, 2 * segments.capacity()));
  }
  std::shared_ptr<ReadyPilcrow> ready;
  // The pilcrow the runs' records go to: the paragraph's own when made ready, or the drain's.
  ReadyPilcrow* records_to = nullptr;
  // The JSON run records are made only for a pilcrow that is not made ready.
  std::optional<json::Array> run_records;
  if (fed && feed != nullptr) {
    records_to = &feed->fed_pilcrow(pilcrow.shape);
  } else if (made_ready) {
    ready = std::make_shared<ReadyPilcrow>();
    ready->shape = pilcrow.shape;
    records_to = ready.get();
  } else if (!controls) {
    run_records.emplace();
    run_records->reserve(content.size());
  }
  size_t next_run = 0;
  size_t next_control = 0;
  std::string run_text;
  const StyleTable& styles = context.styles;
  const json::Value* last_formatting = nullptr;
  const DirectRunLook* last_look = nullptr;
  for (const docx::ParagraphContentItem& item : content) {
    if (const docx::InlineSdt* control = inline_control(item)) {
      const FormattingKeyTable& keys = table != nullptr ? *table : kNoKeys;
      // A drained story reads a control's payload only to convert it (and to count its controls,
      // which read the converted entries alike): it is made converted at once.
      if (drained && add_ready_control(*control, direct, next_run, next_control, base_formatting, base_number, context,
                                       looks, keys, segments)) {
        last_look = nullptr;
        continue;
      }
      segments.push_back(make_embed_segment(
          "sdt", direct_control_payload(*control, direct, next_run, next_control, base_formatting, context, looks, keys),
          {}, std::nullopt, 2));
      // The control's runs found looks of their own, which may have taken the last one's place.
      last_look = nullptr;
      continue;
    }
    const docx::Run& run = *plain_run(item);
    const FormattingForm& formatting = direct.run_formatting[next_run++];
    // A run of the previous run's form has its look: under one paragraph's base the look is the
    // form's alone, and nothing finds another look in between.
    if (formatting.get() != last_formatting || last_look == nullptr) {
      last_look = &looks.look_of(formatting, base_formatting, styles, base_number);
      last_formatting = formatting.get();
    }
    const DirectRunLook& look = *last_look;
    // A run of one text, the usual run of a fed paragraph: the text goes to the drain and into
    // the run's record at once, with nothing to join.
    if (fed && feed != nullptr && run.content.size() == 1) {
      if (const auto* only = std::get_if<docx::TextItem>(&run.content.front()); only != nullptr && !only->text.empty()) {
        const std::string_view text = only->text;
        const qmd::Utf16Measure measure = qmd::measure_utf16(text);
        feed->feed_text(text, look.attribute_shape, saturating_units(measure.units),
                        measure.well_formed && measure.units < UINT32_MAX);
        records_to->add_run(look.record_shape);
        continue;
      }
    }
    const size_t first = segments.size();
    // A JSON record's text is the run's texts and tabs together, made at its size at once.
    if (run_records) {
      size_t run_bytes = 0;
      for (const docx::RunContent& element : run.content) {
        const auto* text = std::get_if<docx::TextItem>(&element);
        run_bytes += text != nullptr ? text->text.size() : 1;
      }
      run_text.clear();
      run_text.reserve(run_bytes);
    }
    // text_segment's segments, the marks' attributes taken from the look, shared by its
    // segments. Nothing reads a text segment's marks once its run's record is made (here, from
    // the look), so they are left out.
    const auto add_segment = [&](std::string_view text) {
      if (run_records) run_text += text;
      if (fed) {
        const qmd::Utf16Measure measure = qmd::measure_utf16(text);
        const uint32_t units = saturating_units(measure.units);
        const bool measured = measure.well_formed && measure.units < UINT32_MAX;
        if (feed != nullptr) {
          feed->feed_text(text, look.attribute_shape, units, measured);
        } else {
          out.fed_texts.push_back({text, look.attribute_shape, units, measured});
        }
        return;
      }
      SeededSegment& segment = segments.emplace_back();
      segment.shared_attributes = look.attribute_shape;
      if (drained) {
        // The drain copies the text where the story's pieces hold theirs, while the model holds
        // it still: a string of its own would be made and freed for nothing.
        segment.borrowed_text = text;
        // The drain joins the segment's text to its run's without measuring it again.
        const qmd::Utf16Measure measure = qmd::measure_utf16(text);
        segment.length = saturating_units(measure.units);
        segment.measured = measure.well_formed && measure.units < UINT32_MAX;
      } else {
        segment.content.emplace<std::string>(text);
        segment.length = saturating_units(qmd::utf16_length(text));
      }
    };
    for (const docx::RunContent& element : run.content) {
      if (const auto* text = std::get_if<docx::TextItem>(&element)) {
        if (!text->text.empty()) add_segment(text->text);
      } else {
        add_segment("\t");
      }
    }
    if (controls) continue;
    if (records_to != nullptr) {
      records_to->add_run(look.record_shape);
    } else if (segments.size() == first) {
      // No segment, no marks key: the record is made as any other run's, and stripped as the
      // pilcrow strips it.
      append_text_run_record(run_records, formatting.get(), {});
      if (run_records && !run_records->empty()) run_records->back() = json::strip_nulls(std::move(run_records->back()));
    } else {
      json::Object record = look.record;
      *record.find("text") = Value(std::move(run_text));
      run_records->emplace_back(std::move(record));
    }
  }
  if (fed) {
    out.identity_slots = true;
    out.fed = true;
    out.ready = std::move(ready);
    return out;
  }
  if (ready) {
    out.identity_slots = true;
    out.ready = std::move(ready);
    return out;
  }
  out.pilcrow_attributes = pilcrow.entries;
  const bool boundaries = run_records && !run_records->empty();
  if (pilcrow.slots) {
    out.identity_slots = true;
    if (boundaries) {
      *out.pilcrow_attributes.find("_originalRunBoundaries") = Value(std::move(*run_records));
    } else {
      out.pilcrow_attributes.erase("_originalRunBoundaries");
    }
  } else if (boundaries) {
    out.pilcrow_attributes.put("_originalRunBoundaries", Value(std::move(*run_records)));
  }
  return out;
}

}  // namespace qmd::seeding
