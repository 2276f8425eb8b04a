// Footnote and endnote areas: the area placed on the page, its separator, its notes balanced over
// its columns, and each note's blocks stacked in its column, tagged with the note's group.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "display_builder/display_values.hpp"
#include "display_builder/fragment_painters.hpp"
#include "display_builder/image_painting.hpp"
#include "display_builder/page_furniture_painters.hpp"
#include "display_builder/body_paragraphs.hpp"
#include "display_list/rounded_number.hpp"

namespace qmd::display_builder {
namespace {

// Turns one note area into a NoteRegion. layout_note_area derives the area's top, width and
// columns from the page and its margins, paints the separator, gives each note a column, then
// calls paint_note for each and moves down by the height it returns. paint_note does the same one
// level below: it stacks what paint_note_block draws, and that wraps a block and its measure in a
// made-up fragment for the painter of its kind. Balancing reads only the stated note heights,
// while stacking takes the larger of stated and painted height.
constexpr std::string_view kDefaultNoteKind = "footnote";
constexpr double kNoteColumnGap = 24;
// Counted from the area's top, for the first note of each column; the separator's painted height
// does not enter into it.
constexpr double kFirstNoteDrop = 12;
constexpr size_t kNoteLabelCharacters = 64;

using build_input::BlockIn;
using build_input::MeasureIn;

build_input::FragmentBoxIn box_at(const json::Value& id, double x, double y, double width, double height) {
  return build_input::FragmentBoxIn{id, x, y, width, height};
}

// The note's picture: the fragment picture of its block, but without the block's content controls.
void paint_note_image(std::vector<display::Primitive>& primitives, const build_input::ImageBlockIn& block,
                      const build_input::ImageExtentIn& measure, double x, double y) {
  build_input::ImageFragmentIn fragment;
  fragment.box = box_at(block.id, x, y, measure.width, measure.height);
  // The list already holds what earlier blocks and notes painted, so only the primitives from this
  // index on may be edited.
  const size_t before = primitives.size();
  paint_image_fragment(fragment, &block, primitives);
  if (block.sdt_groups.empty()) return;
  for (size_t i = before; i < primitives.size(); ++i) {
    display::edit_metadata(primitives[i], [](display::PrimitiveMetadata& m) {
      m.sdt = {};
      m.sdtPath.clear();
    });
  }
}

// Draws one block of a note at (x, y); the height it advances the note by, or nothing when its
// measure is of another kind.
double paint_note_block(std::vector<display::Primitive>& primitives, const BlockIn& block, const MeasureIn& measure,
                        const PagePaintContext& context, double x, double y, double width) {
  // The std::get calls below depend on this test, as they would throw on another alternative; it
  // needs both variants to list their kinds in the same order. On a mismatch the height is 0, so
  // the next block takes this one's place.
  if (block.index() != measure.index()) return 0;
  switch (measure.kind()) {
    case build_input::MeasureKind::paragraph: {
      const auto& paragraph = *std::get<json::Boxed<build_input::ParagraphBlockIn>>(block);
      const auto& extent = std::get<build_input::ParagraphExtentIn>(measure);
      // The space before pushes the box down and counts in the returned height: with 6 before and
      // a total height of 40, a block at y 100 has its box at 106 and advances the note by 46.
      const double before =
          paragraph.attrs && paragraph.attrs->spacing ? paragraph.attrs->spacing->before.value_or(0) : 0;
      build_input::ParagraphFragmentIn fragment;
      fragment.box = box_at(paragraph.id, x, y + before, width, extent.total_height);
      // The line range is half open and covers the whole paragraph: a note's paragraph is never
      // split here.
      fragment.from_line = 0;
      fragment.to_line = extent.lines.size();
      fragment.pm_start = paragraph.pm_start;
      fragment.pm_end = paragraph.pm_end;
      body_paragraph_painter()(primitives, fragment, paragraph, extent, context, nullptr, x, y + before, nullptr, true);
      return before + extent.total_height;
    }
    case build_input::MeasureKind::table: {
      const auto& table = *std::get<json::Boxed<build_input::TableBlockIn>>(block);
      const auto& extent = std::get<build_input::TableExtentIn>(measure);
      build_input::TableFragmentIn fragment;
      // The table keeps its measured width even where the column is narrower; a paragraph or a
      // text box takes the width passed in.
      fragment.box = box_at(table.id, x, y, extent.total_width, extent.total_height);
      fragment.row_start = 0;
      fragment.row_end = table.rows.size();
      paint_table_fragment(primitives, fragment, table, extent, context);
      return extent.total_height;
    }
    case build_input::MeasureKind::image: {
      const auto& extent = std::get<build_input::ImageExtentIn>(measure);
      paint_note_image(primitives, *std::get<json::Boxed<build_input::ImageBlockIn>>(block), extent, x, y);
      return extent.height;
    }
    case build_input::MeasureKind::text_box: {
      const auto& text_box = *std::get<json::Boxed<build_input::TextBoxBlockIn>>(block);
      const auto& extent = std::get<build_input::TextBoxExtentIn>(measure);
      build_input::TextBoxFragmentIn fragment;
      fragment.box = box_at(text_box.id, x, y, width, extent.height);
      paint_text_box(primitives, fragment, text_box, extent.inner_measures, context);
      return extent.height;
    }
    case build_input::MeasureKind::shape: {
      const auto& shape = *std::get<json::Boxed<build_input::ShapeBlockIn>>(block);
      // Chosen by index, not by type, which stays valid even if two alternatives of the variant
      // have the same type.
      const auto& extent = std::get<static_cast<size_t>(build_input::MeasureKind::shape)>(measure);
      build_input::ShapeFragmentIn fragment;
      fragment.box = box_at(shape.id, x, y, extent.width, extent.height);
      paint_shape(primitives, fragment, shape, context);
      return extent.height;
    }
    case build_input::MeasureKind::chart: {
      const auto& chart = *std::get<json::Boxed<build_input::ChartBlockIn>>(block);
      const auto& extent = std::get<static_cast<size_t>(build_input::MeasureKind::chart)>(measure);
      build_input::ChartFragmentIn fragment;
      fragment.box = box_at(chart.id, x, y, extent.width, extent.height);
      paint_chart(primitives, fragment, chart);
      return extent.height;
    }
    case build_input::MeasureKind::unsupported: break;
  }
  return 0;
}

// Tags everything from `from` to the end of the list, replacing a group set earlier by a block's
// painter. Line primitives are passed over and get no group.
void set_group_id(std::vector<display::Primitive>& primitives, size_t from, const std::string& group) {
  for (size_t i = from; i < primitives.size(); ++i) {
    if (display::is_line(primitives[i])) continue;
    display::edit_metadata(primitives[i], [&](display::PrimitiveMetadata& m) { m.groupId = group; });
  }
}

}  // namespace

// Stacks the note's blocks from y down and returns the height the caller must advance by. A stated
// height acts as a minimum: 30 stated over 24 painted gives 30, while 20 stated gives 24, so the
// next note starts below the content.
double paint_note(std::vector<display::Primitive>& primitives, const build_input::NoteItemIn& note,
                  std::string_view kind, const PagePaintContext& context, double x, double y, double width) {
  const size_t first = primitives.size();
  // Blocks and measures are paired by position; what the longer list has beyond the shorter one is
  // not drawn.
  const size_t pairs = std::min(note.blocks.size(), note.measures.size());
  double offset = 0;
  for (size_t i = 0; i < pairs; ++i) {
    offset += paint_note_block(primitives, note.blocks[i], note.measures[i], context, x, y + offset, width);
  }
  // Gives a group such as "footnote-3". Starting at `first` keeps the notes painted before this
  // one in their own groups.
  if (note.id) set_group_id(primitives, first, std::string(kind) + "-" + std::to_string(*note.id));
  // std::max with a NaN as its first argument returns the NaN, which would then spread to the y of
  // the notes below in this column.
  return note.height && !std::isnan(*note.height) ? std::max(*note.height, offset) : offset;
}

display::NoteRegion layout_note_area(const build_input::NoteAreaIn& area, const build_input::PageIn& page,
                                     const PagePaintContext& context) {
  const std::string_view kind = area.kind ? std::string_view(*area.kind) : kDefaultNoteKind;
  const build_input::MarginsIn& margins = page.margins;
  const double text_width = page.size.w - margins.left - margins.right;
  // Margins that use up the page leave a width of 1, and so does a NaN, since it fails the
  // comparison.
  const double width = text_width > 1 ? text_width : 1;
  // Without a y the area rests on the bottom margin: page height 800, bottom margin 72 and area
  // height 100 put its top at 628.
  const double top = area.y ? *area.y : (page.size.h - margins.bottom) - area.height.value_or(0);
  // An absent or zero count becomes 1, which keeps `columns - 1` from wrapping around and the
  // division below from dividing by zero.
  const uint64_t columns = area.columns && *area.columns ? *area.columns : 1;
  // The gaps come off first: 624 over two columns gives (624 - 24) / 2 = 300. Many columns can
  // push the result below zero, hence the minimum of 1.
  const double column_width =
      std::max(1.0, (width - static_cast<double>(columns - 1) * kNoteColumnGap) / static_cast<double>(columns));

  display::NoteRegion region;
  // Kind and column count are passed on as given, unset included; the defaults chosen above serve
  // only the drawing.
  region.kind = area.kind;
  region.sectionId = area.section_id;
  region.y = display::rounded_display_number(area.y);
  region.height = display::rounded_display_number(area.height);
  region.columns = area.columns;

  // A separator with content is painted like a note across the full width, not one column.
  // Otherwise a line over the first third of that width stands in.
  if (area.separator) {
    paint_note(region.separatorPrimitives, *area.separator, kind, context, margins.left, top, width);
  } else {
    display::LinePrimitive line;
    line.x1 = display::rounded_display_number(margins.left);
    line.y1 = display::rounded_display_number(top);
    line.x2 = display::rounded_display_number(margins.left + width / 3);
    line.y2 = line.y1;
    line.strokeWidth = display::rounded_display_number(1.0);
    line.color = "#000000";
    region.separatorPrimitives.push_back(display::Primitive{display::OutOfLine<display::LinePrimitive>(std::move(line)), {}});
  }

  // Balancing: a note opens the next column when its middle would pass the target height; the
  // last column takes the rest. Column j is the j-th run of notes, so one index per note serves.
  const std::vector<build_input::NoteItemIn>& notes = area.notes;
  // All zeros is already the answer for a single column or a single note, so balancing is skipped
  // for those.
  std::vector<uint64_t> column_of(notes.size(), 0);
  if (columns >= 2 && notes.size() >= 2) {
    double total = 0;
    for (const build_input::NoteItemIn& note : notes) total += note.height.value_or(0);
    const double target = total / static_cast<double>(columns);
    uint64_t column = 0;
    double filled = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
      const double h = notes[i].height.value_or(0);
      // Heights 30, 30, 40 and 20 in two columns have a target of 60. The second note's middle is
      // at 45 and it stays; the third's is at 80 and it opens column 1, where the fourth stays as
      // no column is left. `filled > 0` lets a note taller than the target go into a column that
      // holds no height yet.
      if (column + 1 < columns && filled > 0 && filled + h * 0.5 > target) {
        ++column;
        filled = 0;
      }
      column_of[i] = column;
      filled += h;
    }
  }
  double y = top + kFirstNoteDrop;
  for (size_t i = 0; i < notes.size(); ++i) {
    // Column indices never fall from one note to the next, so a difference from the previous note
    // is enough to tell that a new column begins.
    if (i > 0 && column_of[i] != column_of[i - 1]) y = top + kFirstNoteDrop;
    // With a left margin of 96 and columns 300 wide, the second column starts at 96 + 324 = 420.
    const double x = margins.left + static_cast<double>(column_of[i]) * (column_width + kNoteColumnGap);
    y += paint_note(region.primitives, notes[i], kind, context, x, y, column_width);
  }

  for (const build_input::NoteItemIn& note : notes) {
    // Every id goes into noteIds, but a note with neither anchor nor label is left out of `notes`,
    // so the two lists must not be matched by index.
    if (note.id) region.noteIds.push_back(*note.id);
    if (!note.anchor_doc_start && !note.anchor_doc_end && !note.display_label) continue;
    display::NoteRegionNote listed;
    listed.id = note.id;
    listed.anchorDocStart = note.anchor_doc_start;
    listed.anchorDocEnd = note.anchor_doc_end;
    // An empty label is left unset, yet its note is still listed, since the test above asks only
    // whether a label is present.
    if (note.display_label && !note.display_label->empty()) {
      listed.label = std::string(first_characters(*note.display_label, kNoteLabelCharacters));
    }
    region.notes.push_back(std::move(listed));
  }
  return region;
}

}  // namespace qmd::display_builder
