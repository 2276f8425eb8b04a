// One laid-out page of a display list with its page-side records (bounds, page borders, header
// and footer regions, note areas), and the display list itself: the pages, its contract version,
// and its compact JSON text, both fixed when the value is made.
// The larger records' copies, moves, destruction and comparison are compiled once, in their
// codec's source (QMD_RECORD_MEMBERS_DECLARED), not in every unit that holds one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "base/special_members.hpp"
#include "display_list/display_number.hpp"
#include "display_list/primitive.hpp"
#include "json/json_error.hpp"

namespace qmd::display {

struct DisplayBounds {
  DisplayNumber x, y, width, height;
  friend bool operator==(const DisplayBounds&, const DisplayBounds&) = default;
};

// Any style text is carried; the border painter draws only the eight it knows.
struct PageBorderSide {
  DisplayNumber width;
  std::string color;
  std::string style;
  friend bool operator==(const PageBorderSide&, const PageBorderSide&) = default;
};

// "back" borders are painted before the page's primitives, the others after everything.
enum class PageBorderZOrder : uint8_t { front, back };

struct PageBorderPrimitive {
  DisplayNumber x, y, w, h;
  std::optional<PageBorderZOrder> zOrder;
  std::optional<PageBorderSide> top, right, bottom, left;
  friend bool operator==(const PageBorderPrimitive&, const PageBorderPrimitive&) = default;
};

enum class HfRegionKind : uint8_t { header, footer };

struct HfRegion {
  std::string rId;  // the header or footer part whose registered images the region draws
  HfRegionKind kind = HfRegionKind::header;
  DisplayNumber y, height;
  std::vector<Primitive> primitives;
  friend bool operator==(const HfRegion&, const HfRegion&) = default;
};

struct NoteRegionNote {
  std::optional<int64_t> id;
  std::optional<int64_t> anchorDocStart;
  std::optional<int64_t> anchorDocEnd;
  std::optional<std::string> label;
  friend bool operator==(const NoteRegionNote&, const NoteRegionNote&) = default;
};

struct NoteRegion {
  std::optional<std::string> kind;  // "footnote" or "endnote" as the builder writes it
  std::optional<std::string> sectionId;
  OptionalNumber y, height;
  std::optional<uint64_t> columns;
  std::vector<Primitive> separatorPrimitives;
  std::vector<Primitive> primitives;
  std::vector<int64_t> noteIds;
  std::vector<NoteRegionNote> notes;
  friend bool operator==(const NoteRegion&, const NoteRegion&) = default;
};

struct DisplayPage {
  uint64_t pageIndex = 0;
  DisplayNumber width, height;
  std::optional<DisplayBounds> contentBounds;
  std::vector<DisplayBounds> columnBounds;
  std::optional<std::string> sectionId;
  std::optional<uint64_t> sectionIndex;
  std::optional<uint64_t> sectionPageIndex;
  std::optional<uint64_t> sectionPageNumber;
  std::optional<std::string> pageLabel;
  std::vector<Primitive> primitives;  // the body's, in paint order
  std::optional<std::string> background;
  std::vector<PageBorderPrimitive> pageBorders;
  std::optional<HfRegion> header, footer;
  std::vector<NoteRegion> noteAreas;
  QMD_RECORD_MEMBERS_DECLARED(DisplayPage);
};

struct DisplayListRecords {
  std::optional<uint32_t> contractVersion;
  std::vector<DisplayPage> pages;
  friend bool operator==(const DisplayListRecords&, const DisplayListRecords&) = default;
};

// A display list as it is held: the records the rasteriser reads and the JSON text handed out,
// the text always the writer's form of the records.
class DisplayList {
 public:
  // Makes the value from records, writing their text.
  static DisplayList from_records(DisplayListRecords records);
  // Reads a display list from outside: the pages in one pass over the text, each primitive
  // buffered whole; the first refusal, placed in the text, makes nothing.
  static Result<DisplayList, json::ReadError> from_json(std::string_view text);

  const DisplayListRecords& records() const { return records_; }
  const std::vector<DisplayPage>& pages() const { return records_.pages; }
  std::optional<uint32_t> contract_version() const { return records_.contractVersion; }
  const std::string& json() const { return json_; }
  // The primitives of every page's body; those of headers, footers, note areas and borders not.
  uint64_t page_primitive_count() const;

 private:
  // The value with its text written into room for `expected` bytes, then held at its size.
  static DisplayList made(DisplayListRecords records, size_t expected);
  DisplayListRecords records_;
  std::string json_;
};

}  // namespace qmd::display
