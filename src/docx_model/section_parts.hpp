// The page-setup records that section properties hold: columns, line
// numbering, document grid, page numbering, page borders, background and the
// header and footer references.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx_model/borders.hpp"
#include "docx_model/run_formatting_colors.hpp"
#include "base/special_members.hpp"

namespace qmd::docx {

struct Column {
  std::optional<double> width;  // twips
  std::optional<double> space;  // twips
  friend bool operator==(const Column&, const Column&) = default;
};

struct LineNumbering {
  std::optional<double> start;
  std::optional<double> count_by;
  std::optional<double> distance;  // twips
  std::optional<std::string> restart;
  friend bool operator==(const LineNumbering&, const LineNumbering&) = default;
};

struct DocumentGrid {
  std::optional<std::string> type;
  std::optional<double> line_pitch;
  std::optional<double> char_space;
  friend bool operator==(const DocumentGrid&, const DocumentGrid&) = default;
};

struct PageNumberingProperties {
  std::optional<double> start;
  std::optional<std::string> format;
  std::optional<double> chapter_style;
  std::optional<std::string> chapter_separator;
  friend bool operator==(const PageNumberingProperties&, const PageNumberingProperties&) = default;
};

struct PageBorders {
  std::optional<BorderSpec> top;
  std::optional<BorderSpec> bottom;
  std::optional<BorderSpec> left;
  std::optional<BorderSpec> right;
  std::optional<std::string> display;
  std::optional<std::string> offset_from;
  std::optional<std::string> z_order;
  QMD_RECORD_MEMBERS_DECLARED(PageBorders);
};

struct SectionBackground {
  std::optional<ColorValue> color;
  std::optional<std::string> theme_color;
  std::optional<std::string> theme_tint;
  std::optional<std::string> theme_shade;
  friend bool operator==(const SectionBackground&, const SectionBackground&) = default;
};

// One header or footer of a section: which pages it serves and the
// relationship that names its part.
struct StoryReference {
  std::string type;  // "default", "first" or "even" from a package
  std::string r_id;
  friend bool operator==(const StoryReference&, const StoryReference&) = default;
};

// The header or footer references of one section: its own, then those it
// inherits from the sections before it. Sections pass references on down the
// whole body, so an inherited reference is not copied: the list keeps shared
// segments of the lists it came from, each showing only the types that no
// nearer list supplies. A list holds at most one segment per reference type,
// however many sections it inherits through.
class StoryReferenceList {
 public:
  StoryReferenceList() = default;
  explicit StoryReferenceList(std::vector<StoryReference> own);

  size_t size() const;
  bool empty() const { return size() == 0; }
  std::vector<StoryReference> to_vector() const;

  // Calls f(const StoryReference&) for each reference in order.
  template <class F>
  void for_each(F&& f) const {
    for (const Segment& s : segments_) {
      for (const StoryReference& r : *s.refs) {
        if (s.shows(r.type)) f(r);
      }
    }
  }

  // Appends every reference of `previous` whose type none of this list's
  // references has, in the order of `previous`; false when there was none.
  bool add_missing_from(const StoryReferenceList& previous);

  friend bool operator==(const StoryReferenceList& a, const StoryReferenceList& b);

 private:
  struct Segment {
    std::shared_ptr<const std::vector<StoryReference>> refs;
    // The distinct types of `refs` that this list shows, sorted; `all` when
    // they are every type of `refs`, so that a list's own references are shown
    // without a lookup.
    std::shared_ptr<const std::vector<std::string>> shown_types;
    bool all = false;
    bool shows(std::string_view type) const;
  };
  std::vector<Segment> segments_;
};

}  // namespace qmd::docx
