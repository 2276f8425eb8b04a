// Identical formatting read from one package shares one record. A long document sets a handful
// of distinct run, paragraph and cell formattings over hundreds of thousands of runs, so a record
// per run would make formatting most of the model's memory; a shared record costs a pointer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "docx_model/boxed.hpp"
#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/text_formatting.hpp"

namespace qmd::docx {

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
};

}  // namespace qmd::docx
