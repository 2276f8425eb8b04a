// Body blocks of the plainest kind, read straight from the bytes of their part: paragraphs of
// runs of text, tabs and breaks, the paragraph and each run with no formatting or with
// formatting markup in a shape read before, and tables of such paragraphs whose only properties
// are cells' formatting markup in a shape read before. Most blocks of a long document are of
// this kind, and building their element trees only to walk them once cost as much as reading
// them. A block holding anything else (other properties, changes of properties, sections,
// fields, bookmarks, drawings, wrappers, character references, comments, namespace
// declarations, line ends in its text...) is left to the tree, whose readers give the same
// records; so is any block that the XML reader would refuse or that would reach a limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/realloc_buffer.hpp"
#include "docx_model/boxed.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/text_formatting.hpp"
#include "docx_read/formatting_interning.hpp"
#include "xml/xml_budget.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// One element child of a run, in document order. Small and plain: a paragraph adds several.
struct PlainRunItem {
  enum class Kind : uint8_t { text, tab, line_break, carriage_return, rendered_page_break };
  Kind kind;
  bool preserve_space;  // a text's xml:space="preserve"
  uint32_t start;       // a text's characters in PlainBlock::texts, a break's in `breaks`
  uint32_t size;        // a text's
};

// A break's w:type and w:clear as written.
struct PlainBreak {
  std::optional<std::string_view> type;
  std::optional<std::string_view> clear;
};

struct PlainRun {
  bool has_properties = false;
  uint32_t key_hash = 0;  // FormattingInterner::markup_hash of its w:rPr's markup key
  // The record its w:rPr's markup reads as, once the story has found it among those read before.
  const OptionalBox<TextFormatting>* formatting = nullptr;
  uint32_t key_start = 0;  // its w:rPr's markup key in PlainBlock::keys
  uint32_t key_size = 0;
  uint32_t first_item = 0;  // its items in PlainBlock::items
  uint32_t item_count = 0;
};

// A paragraph as the scan found it: ranges of its block's buffers, which every paragraph of the
// block shares, so a table of many cells costs no allocation per paragraph.
// A long table holds one per cell, all alive until the table is read: the members are ordered
// so that none pads another.
struct PlainParagraph {
  uint32_t first_attribute = 0;  // of the w:p, in PlainBlock::attributes
  uint32_t attribute_count = 0;
  uint32_t first_run = 0;  // in PlainBlock::runs
  uint32_t run_count = 0;
  // What its w:pPr's markup reads as, once the story has found it among those read before.
  const ParagraphMarkupRead* properties = nullptr;
  uint32_t key_start = 0;  // its w:pPr's markup key in PlainBlock::keys
  uint32_t key_size = 0;
  uint32_t key_hash = 0;
  // Its position among its part's w:p, and the attribute carrying its identity (counted within
  // attribute_count), when the part's reader has told them.
  uint32_t ordinal = 0;
  std::optional<uint32_t> key_attribute;
  bool has_properties = false;
};

struct PlainCell {
  uint32_t first_paragraph = 0;  // in PlainBlock::paragraphs
  uint32_t paragraph_count = 0;
  bool has_properties = false;
  uint32_t key_hash = 0;
  // The record its w:tcPr's markup reads as, once the story has found it among those read before.
  const OptionalBox<TableCellFormatting>* formatting = nullptr;
  uint32_t key_start = 0;  // its w:tcPr's markup key in PlainBlock::keys
  uint32_t key_size = 0;
};

struct PlainRow {
  uint32_t first_cell = 0;  // in PlainBlock::cells
  uint32_t cell_count = 0;
};

// A body block as the scan found it: one paragraph, or a table. Its buffers are kept from one
// block to the next, so a long part costs no allocation per block once they have grown; they
// grow by remapping, so a table of many megabytes is not copied at each doubling.
struct PlainBlock {
  size_t length = 0;  // its bytes, start tag to end tag
  bool table = false;
  ReallocBuffer<PlainParagraph> paragraphs;  // in document order
  // What the paragraphs hold, each in its own ranges.
  ReallocBuffer<xml::XmlAttribute> attributes;  // slices of the bytes scanned
  ReallocBuffer<PlainRun> runs;
  ReallocBuffer<PlainRunItem> items;
  ReallocBuffer<PlainBreak> breaks;
  ReallocBuffer<char> texts;  // the texts, decoded
  // The markup keys (FormattingInterner::add_markup_entry) of the paragraphs' w:pPr, the runs'
  // w:rPr and the cells' w:tcPr.
  std::string keys;
  // A table's first w:tblGrid (each w:gridCol's w:w as written), rows and cells.
  bool has_grid = false;
  ReallocBuffer<std::optional<std::string_view>> grid;
  ReallocBuffer<PlainRow> rows;
  ReallocBuffer<PlainCell> cells;
  // What the XML reader would have counted for it.
  uint64_t events = 0;
  uint64_t text_bytes = 0;
  // How many of its cells, paragraphs and runs have properties: with none, the story has no
  // markup to look up, and need not walk the records.
  uint32_t with_properties = 0;
  // Numbered among the part's paragraphs from `first_ordinal`; when `ordinals_pending`, the
  // paragraphs' own `ordinal` is still to be written (number_pending), by whichever thread reads
  // them next rather than by the one that numbered the block.
  uint32_t first_ordinal = 0;
  bool ordinals_pending = false;

  void clear();
  void number_pending() {
    if (!ordinals_pending) return;
    for (size_t i = 0; i < paragraphs.size(); ++i) paragraphs[i].ordinal = first_ordinal + static_cast<uint32_t>(i);
    ordinals_pending = false;
  }
  // Hands the records scanned so far over to `to` (cleared first), this block keeping its
  // length, counts and flags, and `to`'s buffers for the records that follow, with room for as
  // many records again when `make_room`.
  void move_records_to(PlainBlock& to, bool make_room = true);
  std::span<const xml::XmlAttribute> attributes_of(const PlainParagraph& p) const {
    return {attributes.data() + p.first_attribute, p.attribute_count};
  }
  std::span<const PlainRun> runs_of(const PlainParagraph& p) const { return {runs.data() + p.first_run, p.run_count}; }
  std::span<const PlainRunItem> items_of(const PlainRun& r) const {
    return {items.data() + r.first_item, r.item_count};
  }
  std::string_view text_of(const PlainRunItem& item) const { return {texts.data() + item.start, item.size}; }
  std::string_view key_of(const PlainParagraph& paragraph) const {
    return std::string_view(keys).substr(paragraph.key_start, paragraph.key_size);
  }
  std::string_view key_of(const PlainRun& run) const {
    return std::string_view(keys).substr(run.key_start, run.key_size);
  }
  std::string_view key_of(const PlainCell& cell) const {
    return std::string_view(keys).substr(cell.key_start, cell.key_size);
  }
};

// Where the scan of a long table hands over the rows it has read so far, while it reads on, so
// that their records can be built meanwhile.
class TableStretchSink {
 public:
  // The rows scanned since the table's start or the last stretch are in `stretch`, its indices
  // its own (the first stretch holds the table's grid too). Takes them, leaving `stretch`'s
  // records for the rows that follow, or refuses them, which fails the scan.
  virtual bool take_stretch(PlainBlock& stretch) = 0;
  // The scan of the table is at `at`, a row's start tag, with `pending` holding the rows since
  // the last stretch. When rows from there were scanned already (scan_plain_rows), takes
  // `pending`'s rows and then those as stretches, adds their counts to `pending`'s, and sets
  // `length` to their bytes; refusing a stretch fails the scan. Otherwise `length` is 0.
  virtual bool take_scanned_rows(const char* at, PlainBlock& pending, size_t& length) {
    static_cast<void>(at);
    static_cast<void>(pending);
    length = 0;
    return true;
  }

 protected:
  ~TableStretchSink() = default;
};

// Whether `rest` begins with a w:p or w:tbl of that kind, whose start tag opens at `depth` open
// elements and which the XML reader would read without failure with `budget` as it stands;
// `out` then holds it. Reads nothing outside `rest`, changes nothing but `out`, and looks at
// each byte a bounded number of times.
//
// With `stretches`, a table's rows go there in stretches of at least `stretch_bytes` as they are
// scanned (each at a row's start, never the last rows), and `out` ends with those after the
// last stretch; its counts, length and flags are the whole table's still.
bool scan_plain_block(std::string_view rest, size_t depth, const xml::XmlBudget& budget, PlainBlock& out,
                      TableStretchSink* stretches = nullptr, size_t stretch_bytes = 0);

// The whole rows at the start of `rest`, a w:tr's start tag in a table that opens at `depth`,
// as scan_plain_block would read them there: one after another, with blank text between, while
// each starts before `stop` bytes. `out` holds their records, its indices its own, and their
// counts; the result is their length, which ends at a row's end tag, or 0. Stops before
// anything else at the rows' level, and before a row the scan would refuse.
size_t scan_plain_rows(std::string_view rest, size_t depth, size_t stop, const xml::XmlBudget& budget,
                       PlainBlock& out);

// Whether a block that scan_plain_block read fits what is left of `budget`: its last check,
// the only one that reads the budget's counts.
bool plain_block_fits(const PlainBlock& block, const xml::XmlBudget& budget);

}  // namespace qmd::docx
