// The JSON descriptions of the records in docx_model/section_parts.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/section_parts.hpp"
#include "docx_model/borders_json.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<Column>> Tag>
auto describe_json(Tag) {
  return json::record<Column>("Column",
      json::field(&Column::width, "width"),
      json::field(&Column::space, "space"));
}

template <std::same_as<json::type_tag<LineNumbering>> Tag>
auto describe_json(Tag) {
  return json::record<LineNumbering>("LineNumbering",
      json::field(&LineNumbering::start, "start"),
      json::field(&LineNumbering::count_by, "countBy"),
      json::field(&LineNumbering::distance, "distance"),
      json::field(&LineNumbering::restart, "restart"));
}

template <std::same_as<json::type_tag<DocumentGrid>> Tag>
auto describe_json(Tag) {
  return json::record<DocumentGrid>("DocumentGrid",
      json::field(&DocumentGrid::type, "type"),
      json::field(&DocumentGrid::line_pitch, "linePitch"),
      json::field(&DocumentGrid::char_space, "charSpace"));
}

template <std::same_as<json::type_tag<PageNumberingProperties>> Tag>
auto describe_json(Tag) {
  return json::record<PageNumberingProperties>("PageNumberingProperties",
      json::field(&PageNumberingProperties::start, "start"),
      json::field(&PageNumberingProperties::format, "format"),
      json::field(&PageNumberingProperties::chapter_style, "chapterStyle"),
      json::field(&PageNumberingProperties::chapter_separator, "chapterSeparator"));
}

template <std::same_as<json::type_tag<PageBorders>> Tag>
auto describe_json(Tag) {
  return json::record<PageBorders>("PageBorders",
      json::field(&PageBorders::top, "top"),
      json::field(&PageBorders::bottom, "bottom"),
      json::field(&PageBorders::left, "left"),
      json::field(&PageBorders::right, "right"),
      json::field(&PageBorders::display, "display"),
      json::field(&PageBorders::offset_from, "offsetFrom"),
      json::field(&PageBorders::z_order, "zOrder"));
}

template <std::same_as<json::type_tag<SectionBackground>> Tag>
auto describe_json(Tag) {
  return json::record<SectionBackground>("SectionBackground",
      json::field(&SectionBackground::color, "color"),
      json::field(&SectionBackground::theme_color, "themeColor"),
      json::field(&SectionBackground::theme_tint, "themeTint"),
      json::field(&SectionBackground::theme_shade, "themeShade"));
}

template <std::same_as<json::type_tag<StoryReference>> Tag>
auto describe_json(Tag) {
  return json::record<StoryReference>("StoryReference",
      json::field(&StoryReference::type, "type"),
      json::field(&StoryReference::r_id, "rId"));
}

}  // namespace qmd::docx

namespace qmd::json {

template <>
struct Codec<docx::StoryReferenceList> {
  static std::string_view expecting() { return json::messages::expecting_sequence; }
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

// Their codecs are lowered once, in block_formatting_json.cpp.
#define QMD_SECTION_PARTS_JSON_RECORDS(X) \
  X(::qmd::docx::Column) \
  X(::qmd::docx::LineNumbering) \
  X(::qmd::docx::DocumentGrid) \
  X(::qmd::docx::PageNumberingProperties) \
  X(::qmd::docx::PageBorders) \
  X(::qmd::docx::SectionBackground) \
  X(::qmd::docx::StoryReference)
QMD_SECTION_PARTS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
