// The JSON descriptions of the records in docx_model/section_parts.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/section_parts.hpp"
#include "docx_model/borders_json.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Both values are optional, so a column can give its width without its spacing, or the reverse.
template <std::same_as<json::type_tag<Column>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("Column",
      json::field(&R::width, "width"),
      json::field(&R::space, "space"));
}

// `restart` is a string and not an enum, so this description does not limit it to known words.
template <std::same_as<json::type_tag<LineNumbering>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("LineNumbering",
      json::field(&R::start, "start"),
      json::field(&R::count_by, "countBy"),
      json::field(&R::distance, "distance"),
      json::field(&R::restart, "restart"));
}

template <std::same_as<json::type_tag<DocumentGrid>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("DocumentGrid",
      json::field(&R::type, "type"),
      json::field(&R::line_pitch, "linePitch"),
      json::field(&R::char_space, "charSpace"));
}

// "start" and "chapterStyle" are numbers held as doubles, while "format" and "chapterSeparator"
// are free strings.
template <std::same_as<json::type_tag<PageNumberingProperties>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("PageNumberingProperties",
      json::field(&R::start, "start"),
      json::field(&R::format, "format"),
      json::field(&R::chapter_style, "chapterStyle"),
      json::field(&R::chapter_separator, "chapterSeparator"));
}

// The four sides are BorderSpec records whose keys come from borders_json.hpp; the last three
// fields are strings that apply to the borders as a whole.
template <std::same_as<json::type_tag<PageBorders>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("PageBorders",
      json::field(&R::top, "top"),
      json::field(&R::bottom, "bottom"),
      json::field(&R::left, "left"),
      json::field(&R::right, "right"),
      json::field(&R::display, "display"),
      json::field(&R::offset_from, "offsetFrom"),
      json::field(&R::z_order, "zOrder"));
}

// "themeColor", "themeTint" and "themeShade" sit beside "color", although the ColorValue under
// "color" has keys of the same names. The two levels are separate members, and nothing here keeps
// them in step.
template <std::same_as<json::type_tag<SectionBackground>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("SectionBackground",
      json::field(&R::color, "color"),
      json::field(&R::theme_color, "themeColor"),
      json::field(&R::theme_tint, "themeTint"),
      json::field(&R::theme_shade, "themeShade"));
}

// Describes a single reference; the list that holds them has the hand-declared codec below.
template <std::same_as<json::type_tag<StoryReference>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("StoryReference",
      json::field(&R::type, "type"),
      json::field(&R::r_id, "rId"));
}

}  // namespace qmd::docx

namespace qmd::json {

// Compiled once, in block_formatting_json.cpp, with the story reference's codec.
template <>
struct Codec<docx::StoryReferenceList> {
  // The list's JSON form is a sequence, and this is the wording for what a reader expects. A field
  // description would not fit, because the segments are private and are only a way of sharing
  // storage.
  static std::string_view expecting() { return json::messages::expecting_sequence; }
  // Callers outside the class see the list only through its public members, such as for_each,
  // which yields own references before inherited ones and leaves hidden ones out.
  static bool write(ByteSink& s, const docx::StoryReferenceList& list);
  static Value to_value(const docx::StoryReferenceList& list);
  // The outcome is the returned status, and the list is delivered through `out`, so a caller must
  // check the status before using it.
  static ReadStatus read(const Content& c, ReadContext& ctx, docx::StoryReferenceList& out);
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
// StoryReferenceList is not in this list because its codec is the explicit specialization above;
// StoryReference, its element, is.
QMD_SECTION_PARTS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
