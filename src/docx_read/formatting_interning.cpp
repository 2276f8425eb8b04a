/*
 * Lets equal formatting records share one box through fixed-size tables in which a hash picks the
 * slot. A record is fingerprinted, compared with the one occupant of its slot, and then either
 * swapped for that occupant or stored in its place. A second set of tables is keyed by markup: an
 * element is written out into key_, and a match there spares reading the element at all. Full
 * equality decides every match, so colliding hashes cost sharing but do not mix up records. key_
 * and walk_ are scratch buffers reused by each key that is built, so one interner must not build
 * keys on two threads at once.
 */
#include "docx_read/formatting_interning.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qmd::docx {

namespace {

// A fingerprint of the members that tell common formattings apart. Equal records must give
// equal fingerprints, so it reads only what equality compares; records it does not tell apart
// merely compete for one slot.
class Fingerprint {
 public:
  uint64_t value() const { return h_; }

  // Mixes the value into the running state, so the order of the add calls matters as well as their
  // values.
  void add(uint64_t v) {
    h_ ^= v + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2);
    h_ *= 0xff51afd7ed558ccdull;
  }
  // Absent, false and true go in as 0, 1 and 2, so an unset flag differs from one set to false.
  void add(const std::optional<bool>& v) { add(v ? 1u + *v : 0u); }
  void add(const std::optional<double>& v) {
    add(v.has_value());
    if (!v) return;
    // The sum turns -0 into +0 and changes no other number; memcpy would otherwise see the sign
    // bit and send equal records to different slots.
    const double d = *v + 0.0;  // 0 and -0 compare equal
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    add(bits);
  }
  void add(const std::string& v) { add(std::hash<std::string_view>{}(v)); }
  void add(const std::optional<std::string>& v) {
    add(v.has_value());
    if (v) add(*v);
  }
  // For members whose content is left out: records that differ just there get the same fingerprint
  // and are told apart by the full comparison.
  template <class T>
  void add_presence(const T& v) {
    add(v.has_value());
  }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

// Not every member is read. Two records that differ in kerning alone, for example, meet in one
// slot and replace each other there.
uint64_t fingerprint_of(const TextFormatting& f) {
  Fingerprint p;
  for (const auto* b : {&f.bold, &f.bold_cs, &f.italic, &f.italic_cs, &f.strike, &f.small_caps, &f.all_caps,
                        &f.hidden, &f.rtl, &f.cs}) {
    p.add(*b);
  }
  p.add(f.font_size);
  p.add(f.font_size_cs);
  p.add(f.spacing);
  p.add(f.position);
  p.add(f.style_id);
  p.add(f.vert_align);
  p.add(f.highlight);
  p.add_presence(f.underline);
  if (f.underline) p.add(f.underline->style);
  p.add_presence(f.color);
  if (f.color) p.add(f.color->rgb);
  p.add_presence(f.font_family);
  if (f.font_family) {
    p.add(f.font_family->ascii);
    p.add(f.font_family->ascii_theme);
  }
  p.add_presence(f.language);
  if (f.language) p.add(f.language->latin);
  p.add_presence(f.shading);
  p.add_presence(f.modern_effects);
  return p.value();
}

uint64_t fingerprint_of(const ParagraphFormatting& f) {
  Fingerprint p;
  p.add(f.alignment);
  p.add(f.style_id);
  for (const auto* d : {&f.space_before, &f.space_after, &f.line_spacing, &f.indent_left, &f.indent_right,
                        &f.indent_first_line, &f.outline_level}) {
    p.add(*d);
  }
  p.add(f.keep_next);
  p.add(f.keep_lines);
  p.add(f.widow_control);
  p.add(f.contextual_spacing);
  p.add_presence(f.num_pr);
  if (f.num_pr) {
    p.add(f.num_pr->num_id);
    p.add(f.num_pr->ilvl);
  }
  p.add_presence(f.tabs);
  p.add_presence(f.borders);
  p.add_presence(f.shading);
  p.add_presence(f.frame);
  p.add_presence(f.run_properties);
  // The nested run properties go in as one number, made by the overload for text formatting.
  if (f.run_properties) p.add(fingerprint_of(*f.run_properties));
  return p.value();
}

uint64_t fingerprint_of(const TableCellFormatting& f) {
  Fingerprint p;
  p.add_presence(f.width);
  if (f.width) {
    // Wrapped to choose the overload for doubles: a bare double would convert to uint64_t, and
    // 10.2 and 10.7 would both go in as 10.
    p.add(std::optional<double>(f.width->value));
    p.add(f.width->type);
  }
  p.add(f.grid_span);
  p.add(f.v_merge);
  p.add(f.vertical_align);
  p.add(f.text_direction);
  p.add_presence(f.borders);
  p.add_presence(f.margins);
  p.add_presence(f.shading);
  p.add_presence(f.conditional_format);
  return p.value();
}

}  // namespace

template <class T>
OptionalBox<T> FormattingInterner::share_in(Slots<T>& slots, OptionalBox<T> record) {
  if (!record) return record;
  // The mask keeps the low nine bits, which works because kSlots is a power of two: fingerprint
  // 1000 goes to slot 488.
  OptionalBox<T>& slot = slots[fingerprint_of(*std::as_const(record)) & (kSlots - 1)];
  if (slot && *std::as_const(slot) == *std::as_const(record)) return slot;
  slot = record;
  return record;
}

template <class T>
OptionalBox<T> FormattingInterner::share_in(Slots<T>& slots, std::optional<T>&& record) {
  if (!record) return std::nullopt;
  OptionalBox<T>& slot = slots[fingerprint_of(*record) & (kSlots - 1)];
  if (slot && *std::as_const(slot) == *record) return slot;
  // Moved last, since the fingerprint and the comparison still need the content.
  slot = OptionalBox<T>(std::move(*record));
  return slot;
}

OptionalBox<TextFormatting> FormattingInterner::share_unboxed(std::optional<TextFormatting>&& record) {
  return share_in(runs_, std::move(record));
}

OptionalBox<TableCellFormatting> FormattingInterner::share_unboxed(std::optional<TableCellFormatting>&& record) {
  return share_in(cells_, std::move(record));
}

// An entry is the tag, four length bytes and the text, so a two-letter name takes seven bytes. The
// length keeps a text that contains tag letters from passing for further entries. The limit is
// tested after appending, so the key may overshoot by one entry before the caller stops.
bool FormattingInterner::add_markup_entry(std::string& key, char tag, std::string_view text) {
  const auto size = static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX));
  key += tag;
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  key.append(text);
  return key.size() <= kMarkupLimit;
}

// Walks the tree with walk_ as an explicit stack of elements and next child positions, so deep
// nesting does not use up the call stack. An element a with an empty child b gives E a, E b, ), )
// with the lengths in between.
bool FormattingInterner::markup_key(const xml::XmlElement& root) {
  key_.clear();
  walk_.clear();
  const auto add = [&](char tag, std::string_view text) { return add_markup_entry(key_, tag, text); };
  const auto open = [&](const xml::XmlElement& e) {
    if (!add('E', e.name)) return false;
    for (const xml::XmlAttribute& a : e.attributes) {
      if (!add('A', a.name) || !add('V', a.value)) return false;
    }
    walk_.emplace_back(&e, 0);
    return true;
  };
  if (!open(root)) return false;
  while (!walk_.empty()) {
    auto& [element, next] = walk_.back();
    if (next == element->children.size()) {
      close_markup_element(key_);
      walk_.pop_back();
      continue;
    }
    // The position is advanced before open() runs, because open() may grow walk_ and leave
    // `element` and `next` dangling.
    const xml::XmlNode& node = element->children[next++];
    const bool kept = node.is_element() ? open(node.as_element()) : add(node.is_text() ? 'T' : 'C', node.text());
    if (!kept) return false;
  }
  // Closing marks are added without a test of their own, so the length is checked once more.
  return key_.size() <= kMarkupLimit;
}

void FormattingInterner::keep_paragraph_markup(const xml::XmlElement& ppr, const ParagraphMarkupContext& context,
                                               const ParagraphMarkupRead& read) {
  if (!markup_key(ppr)) return;
  // Lookups take an empty vector to mean that nothing is kept, so the slots must all exist before
  // one is filled.
  if (paragraph_markups_.empty()) paragraph_markups_.resize(kMarkupSlots);
  ParagraphMarkupSlot& slot = paragraph_markups_[slot_index(key_)];
  // The same markup in the same context is already held; its earlier read stays, and the strings
  // are not copied again.
  if (slot.held && slot.context == context && slot.markup == key_) return;
  slot.held = true;
  slot.context = context;
  slot.markup = key_;
  slot.read = read;
}

OptionalBox<TextFormatting> FormattingInterner::share(OptionalBox<TextFormatting> record) {
  return share_in(runs_, std::move(record));
}

OptionalBox<ParagraphFormatting> FormattingInterner::share(OptionalBox<ParagraphFormatting> record) {
  return share_in(paragraphs_, std::move(record));
}

OptionalBox<TableCellFormatting> FormattingInterner::share(OptionalBox<TableCellFormatting> record) {
  return share_in(cells_, std::move(record));
}

}  // namespace qmd::docx
