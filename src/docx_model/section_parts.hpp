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
#include "json/record.hpp"

namespace qmd::docx {

struct Column {
  std::optional<double> width;  // twips
  std::optional<double> space;  // twips
  friend bool operator==(const Column&, const Column&) = default;
};

inline auto describe_json(json::type_tag<Column>) {
  return json::record<Column>("Column",
      json::field(&Column::width, "width"),
      json::field(&Column::space, "space"));
}

struct LineNumbering {
  std::optional<double> start;
  std::optional<double> count_by;
  std::optional<double> distance;  // twips
  std::optional<std::string> restart;
  friend bool operator==(const LineNumbering&, const LineNumbering&) = default;
};

inline auto describe_json(json::type_tag<LineNumbering>) {
  return json::record<LineNumbering>("LineNumbering",
      json::field(&LineNumbering::start, "start"),
      json::field(&LineNumbering::count_by, "countBy"),
      json::field(&LineNumbering::distance, "distance"),
      json::field(&LineNumbering::restart, "restart"));
}

struct DocumentGrid {
  std::optional<std::string> type;
  std::optional<double> line_pitch;
  std::optional<double> char_space;
  friend bool operator==(const DocumentGrid&, const DocumentGrid&) = default;
};

inline auto describe_json(json::type_tag<DocumentGrid>) {
  return json::record<DocumentGrid>("DocumentGrid",
      json::field(&DocumentGrid::type, "type"),
      json::field(&DocumentGrid::line_pitch, "linePitch"),
      json::field(&DocumentGrid::char_space, "charSpace"));
}

struct PageNumberingProperties {
  std::optional<double> start;
  std::optional<std::string> format;
  std::optional<double> chapter_style;
  std::optional<std::string> chapter_separator;
  friend bool operator==(const PageNumberingProperties&, const PageNumberingProperties&) = default;
};

inline auto describe_json(json::type_tag<PageNumberingProperties>) {
  return json::record<PageNumberingProperties>("PageNumberingProperties",
      json::field(&PageNumberingProperties::start, "start"),
      json::field(&PageNumberingProperties::format, "format"),
      json::field(&PageNumberingProperties::chapter_style, "chapterStyle"),
      json::field(&PageNumberingProperties::chapter_separator, "chapterSeparator"));
}

struct PageBorders {
  std::optional<BorderSpec> top;
  std::optional<BorderSpec> bottom;
  std::optional<BorderSpec> left;
  std::optional<BorderSpec> right;
  std::optional<std::string> display;
  std::optional<std::string> offset_from;
  std::optional<std::string> z_order;
  friend bool operator==(const PageBorders&, const PageBorders&) = default;
};

inline auto describe_json(json::type_tag<PageBorders>) {
  return json::record<PageBorders>("PageBorders",
      json::field(&PageBorders::top, "top"),
      json::field(&PageBorders::bottom, "bottom"),
      json::field(&PageBorders::left, "left"),
      json::field(&PageBorders::right, "right"),
      json::field(&PageBorders::display, "display"),
      json::field(&PageBorders::offset_from, "offsetFrom"),
      json::field(&PageBorders::z_order, "zOrder"));
}

struct SectionBackground {
  std::optional<ColorValue> color;
  std::optional<std::string> theme_color;
  std::optional<std::string> theme_tint;
  std::optional<std::string> theme_shade;
  friend bool operator==(const SectionBackground&, const SectionBackground&) = default;
};

inline auto describe_json(json::type_tag<SectionBackground>) {
  return json::record<SectionBackground>("SectionBackground",
      json::field(&SectionBackground::color, "color"),
      json::field(&SectionBackground::theme_color, "themeColor"),
      json::field(&SectionBackground::theme_tint, "themeTint"),
      json::field(&SectionBackground::theme_shade, "themeShade"));
}

// One header or footer of a section: which pages it serves and the
// relationship that names its part.
struct StoryReference {
  std::string type;  // "default", "first" or "even" from a package
  std::string r_id;
  friend bool operator==(const StoryReference&, const StoryReference&) = default;
};

inline auto describe_json(json::type_tag<StoryReference>) {
  return json::record<StoryReference>("StoryReference",
      json::field(&StoryReference::type, "type"),
      json::field(&StoryReference::r_id, "rId"));
}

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

namespace qmd::json {

template <>
struct Codec<docx::StoryReferenceList> {
  static std::string_view expecting() { return "a sequence"; }
  template <class Sink>
  static bool write(Sink& s, const docx::StoryReferenceList& list) {
    if (!s.put('[')) return false;
    bool ok = true;
    bool first = true;
    list.for_each([&](const docx::StoryReference& r) {
      if (!ok) return;
      if (!first) ok = s.put(',');
      first = false;
      ok = ok && Codec<docx::StoryReference>::write(s, r);
    });
    return ok && s.put(']');
  }
  static Value to_value(const docx::StoryReferenceList& list) {
    Array a;
    list.for_each([&](const docx::StoryReference& r) { a.push_back(Codec<docx::StoryReference>::to_value(r)); });
    return Value(std::move(a));
  }
  static ReadStatus read(const Content& c, ReadContext& ctx, docx::StoryReferenceList& out) {
    std::vector<docx::StoryReference> refs;
    QMD_TRY(Codec<std::vector<docx::StoryReference>>::read(c, ctx, refs));
    out = docx::StoryReferenceList(std::move(refs));
    return Ok{};
  }
};

}  // namespace qmd::json
