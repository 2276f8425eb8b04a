// The small element writers that the run, paragraph, table, row, cell and section property
// writers share: switches, value elements, measurements, border sides and groups, cell margins,
// the conditional-formatting mark and the attributes of tracked changes. Each writes into its
// caller's open writer and writes nothing for an absent record.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "docx_model/borders.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/table_formatting.hpp"
#include "docx_model/tracked_change_info.hpp"
#include "docx_write/xml_writer.hpp"

namespace qmd::docx {

// A string that counts as given: present and not empty.
inline bool is_set(const std::optional<std::string>& s) { return s && !s->empty(); }

// True: an empty element; false: the element with w:val "0"; absent: nothing.
void write_on_off_element(XmlWriter& w, std::string_view name, std::optional<bool> value);
// An empty element only when the switch is true.
void write_flag_element(XmlWriter& w, std::string_view name, std::optional<bool> value);
// An empty element whose w:val is the string, when it is set.
void write_val_element(XmlWriter& w, std::string_view name, const std::optional<std::string>& value);

// The attributes of a tracked change: w:id when the id is a finite, non-negative whole number
// (else "0"), w:author ("Unknown" for an empty one) and w:date when given. `trimmed` trims the
// author and the date of white space first, as property changes and table marks do.
void write_change_attributes(XmlWriter& w, const TrackedChangeInfo& info, bool trimmed);
// The same from the parts of a change record of another shape (a run's property change).
void write_change_attributes(XmlWriter& w, double id, std::string_view author, const std::string* date, bool trimmed);
// An empty w:ins or w:del of a paragraph mark: the author as stored, not trimmed.
void write_change_mark(XmlWriter& w, std::string_view name, const TrackedChangeInfo& info);
// An empty change element of a table row or cell, author and date trimmed.
void write_trimmed_change_mark(XmlWriter& w, std::string_view name, const TrackedChangeInfo& info);
// Element `name` with the trimmed change attributes around `inner`, which is appended raw; the
// element always has an end tag.
std::string write_property_change(std::string_view name, const TrackedChangeInfo& info, std::string_view inner);

// Border sides by the code of their element.
enum class BorderSide : uint8_t { top, bottom, left, right, inside_h, inside_v, between, bar };
void write_border(XmlWriter& w, BorderSide side, const BorderSpec& border);

// An empty `name` with w:w (rounded) and w:type (as stored, even when empty).
void write_table_measurement(XmlWriter& w, const std::optional<TableMeasurement>& measurement,
                             std::string_view name);
// One side of a borders record and the element it is written as.
struct BorderSlot {
  OptionalBox<BorderSpec> Borders::*member;
  BorderSide side;
};
// `name` holding the present sides among `slots`, in their order; nothing when none is present.
void write_border_group(XmlWriter& w, const OptionalBox<Borders>& borders, std::string_view name,
                        std::span<const BorderSlot> slots);
// `name` holding the top, left, bottom, right, insideH and insideV sides that are present.
void write_table_border_group(XmlWriter& w, const OptionalBox<Borders>& borders, std::string_view name);
// `name` holding the top, left, bottom and right margins that are present.
void write_cell_margins(XmlWriter& w, const OptionalBox<CellMargins>& margins, std::string_view name);

// One empty w:cnfStyle whose w:val holds the twelve flags in the bit order of the attribute; the
// empty text when none is set.
std::string write_cnf_style(const std::optional<ConditionalFormatStyle>& style);

// The finished text of a writer whose calls are balanced by construction, as every property
// writer's are.
std::string finished_text(XmlWriter&& w);
// The children written into `w`, enclosed in `name`; the empty text when there are none, so that
// the caller writes no element at all.
std::string enclose_children(std::string_view name, XmlWriter&& w);

// The same straight into an open writer: what `write_children(w)` writes, between the raw tags
// `start` and `end`, or nothing at all when it writes nothing. Closes the writer's pending start
// tag in every case.
template <class WriteChildren>
void append_enclosed(XmlWriter& w, std::string_view start, std::string_view end, WriteChildren&& write_children) {
  w.write_raw("");
  const size_t before = w.size();
  w.write_raw(start);
  const size_t children = w.size();
  write_children(w);
  if (w.size() == children) {
    w.truncate(before);
  } else {
    w.write_raw(end);
  }
}

}  // namespace qmd::docx
