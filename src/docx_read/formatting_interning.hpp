// Identical formatting read from one package shares one record. A long document sets a handful
// of distinct run, paragraph and cell formattings over hundreds of thousands of runs, so a record
// per run would make formatting most of the model's memory; a shared record costs a pointer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_model/boxed.hpp"
#include "docx_model/list_rendering.hpp"
#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/text_formatting.hpp"
#include "docx_model/theme.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// What a paragraph's w:pPr reads as when it carries no change, mark insertion or deletion and no
// section: its formatting and its list rendering, both shared by the paragraphs written alike.
struct ParagraphMarkupRead {
  OptionalBox<ParagraphFormatting> formatting;
  OptionalBox<ListRendering> list_rendering;
};

// What besides its markup a w:pPr reads through: the theme, and the style table and numbering
// definitions its list rendering is resolved in (compared by identity only).
struct ParagraphMarkupContext {
  const Theme* theme = nullptr;
  const void* styles = nullptr;
  const void* numbering = nullptr;
  friend bool operator==(const ParagraphMarkupContext&, const ParagraphMarkupContext&) = default;
};

// A direct-mapped table of the records seen last: a record equal to the one in its slot takes
// that one's place, any other takes the slot. Each record costs one fingerprint and at most one
// comparison, both linear in its size, and the table never grows, so no file can buy more than
// that with records built to collide: they only share less.
class FormattingInterner {
 public:
  OptionalBox<TextFormatting> share(OptionalBox<TextFormatting> record);
  OptionalBox<ParagraphFormatting> share(OptionalBox<ParagraphFormatting> record);
  OptionalBox<TableCellFormatting> share(OptionalBox<TableCellFormatting> record);
  // The same for a record just read and not boxed yet: one equal to its slot's costs no box.
  OptionalBox<TextFormatting> share_unboxed(std::optional<TextFormatting>&& record);
  OptionalBox<TableCellFormatting> share_unboxed(std::optional<TableCellFormatting>&& record);

  // A run's formatting from its w:rPr: what `read()` gives, unless a w:rPr written exactly as
  // this one (names, attributes and texts, in the same order, at every depth) was read before
  // with the same theme, whose record it is given then, unread. A w:rPr reads as its markup and
  // the theme say and nothing else, so markup written alike reads alike. Markup longer than
  // kMarkupLimit bytes is read every time: the table keeps no large copies, and the key's
  // building stops there.
  template <class Read>
  OptionalBox<TextFormatting> share_run_markup(const xml::XmlElement& rpr, const Theme* theme, Read&& read) {
    return share_markup(run_markups_, rpr, theme, read);
  }
  // The same for a cell's formatting from its w:tcPr, which reads as its markup alone says.
  template <class Read>
  OptionalBox<TableCellFormatting> share_cell_markup(const xml::XmlElement& tc_pr, Read&& read) {
    return share_markup(cell_markups_, tc_pr, nullptr, read);
  }

  // The markup key of a w:rPr is built of these entries, in document order: 'E' and the name of
  // each element as it opens, 'A' and 'V' with each attribute's name and value, 'T' with each
  // text and 'C' with each CDATA section of its children, ')' as it closes. False once the key
  // passes kMarkupLimit bytes: such markup is not kept.
  static bool add_markup_entry(std::string& key, char tag, std::string_view text);
  static void close_markup_element(std::string& key) { key += ')'; }
  static constexpr size_t kMarkupLimit = 512;
  // What a markup key is looked up by: a scan can work it out ahead of the lookup, on another
  // thread.
  static uint32_t markup_hash(std::string_view key) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(key));
  }
  // The record of the w:rPr whose markup key is `key` (its markup_hash `hash`), when it was read
  // before with the same theme and is still held; nullptr otherwise. Looks only: the table is
  // left as it is.
  const OptionalBox<TextFormatting>* find_run_markup(std::string_view key, uint32_t hash, const Theme* theme) const {
    return find_markup(run_markups_, key, hash, theme);
  }
  const OptionalBox<TextFormatting>* find_run_markup(std::string_view key, const Theme* theme) const {
    return find_run_markup(key, markup_hash(key), theme);
  }
  const OptionalBox<TableCellFormatting>* find_cell_markup(std::string_view key, uint32_t hash) const {
    return find_markup(cell_markups_, key, hash, nullptr);
  }
  const OptionalBox<TableCellFormatting>* find_cell_markup(std::string_view key) const {
    return find_cell_markup(key, markup_hash(key));
  }
  // A w:pPr read in `context` as `read` says is kept under its markup, so that a w:pPr written
  // exactly alike can be given `read` unread (find_paragraph_markup). Markup past kMarkupLimit
  // is not kept.
  void keep_paragraph_markup(const xml::XmlElement& ppr, const ParagraphMarkupContext& context,
                             const ParagraphMarkupRead& read);
  const ParagraphMarkupRead* find_paragraph_markup(std::string_view key, uint32_t hash,
                                                   const ParagraphMarkupContext& context) const {
    if (paragraph_markups_.empty()) return nullptr;
    const ParagraphMarkupSlot& slot = paragraph_markups_[hash & (kMarkupSlots - 1)];
    if (slot.held && slot.context == context && slot.markup == key) return &slot.read;
    return nullptr;
  }
  const ParagraphMarkupRead* find_paragraph_markup(std::string_view key,
                                                   const ParagraphMarkupContext& context) const {
    return find_paragraph_markup(key, markup_hash(key), context);
  }

 private:
  static constexpr size_t kSlots = 512;  // a power of two
  template <class T>
  using Slots = std::array<OptionalBox<T>, kSlots>;
  template <class T>
  static OptionalBox<T> share_in(Slots<T>& slots, OptionalBox<T> record);
  template <class T>
  static OptionalBox<T> share_in(Slots<T>& slots, std::optional<T>&& record);

  Slots<TextFormatting> runs_;
  Slots<ParagraphFormatting> paragraphs_;
  Slots<TableCellFormatting> cells_;

  template <class T>
  struct MarkupSlot {
    bool held = false;
    const Theme* theme = nullptr;
    std::string markup;
    OptionalBox<T> record;
  };
  static constexpr size_t kMarkupSlots = 256;  // a power of two
  template <class T>
  using MarkupSlots = std::array<MarkupSlot<T>, kMarkupSlots>;
  static size_t slot_index(std::string_view key) { return markup_hash(key) & (kMarkupSlots - 1); }
  template <class T, class Read>
  OptionalBox<T> share_markup(MarkupSlots<T>& slots, const xml::XmlElement& e, const Theme* theme, Read& read) {
    if (!markup_key(e)) return share_unboxed(read());
    MarkupSlot<T>& slot = slots[slot_index(key_)];
    if (slot.held && slot.theme == theme && slot.markup == key_) return slot.record;
    OptionalBox<T> record = share_unboxed(read());
    slot.held = true;
    slot.theme = theme;
    slot.markup = key_;
    slot.record = record;
    return record;
  }
  template <class T>
  static const OptionalBox<T>* find_markup(const MarkupSlots<T>& slots, std::string_view key, uint32_t hash,
                                          const Theme* theme) {
    const MarkupSlot<T>& slot = slots[hash & (kMarkupSlots - 1)];
    if (slot.held && slot.theme == theme && slot.markup == key) return &slot.record;
    return nullptr;
  }
  // Writes the markup of `e` into key_, lengths before names and values so that no two markups
  // write alike; false when it passes kMarkupLimit.
  bool markup_key(const xml::XmlElement& e);
  MarkupSlots<TextFormatting> run_markups_;
  MarkupSlots<TableCellFormatting> cell_markups_;
  struct ParagraphMarkupSlot {
    bool held = false;
    ParagraphMarkupContext context;
    std::string markup;
    ParagraphMarkupRead read;
  };
  // On the heap, and only once a paragraph's markup is kept: the slots are large, and the
  // interner lives on the open's stack.
  std::vector<ParagraphMarkupSlot> paragraph_markups_;
  std::string key_;
  std::vector<std::pair<const xml::XmlElement*, size_t>> walk_;
};

}  // namespace qmd::docx
