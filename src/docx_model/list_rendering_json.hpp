// The JSON descriptions of the records in docx_model/list_rendering.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/list_rendering.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Describes the resolved list marker of a paragraph as one flat JSON record, each member paired
// with its key, and then declares the record's codec through the macro list. The overload is
// chosen by the record's type tag alone, and its member pointers are resolved when it is
// instantiated.
template <std::same_as<json::type_tag<ListRendering>> Tag>
constexpr auto describe_json(Tag) {
  using L = json::described_t<Tag>;
  // `marker_color` is the one member that is itself a model record type, ColorValue, hence the
  // include of the colors' JSON header. The other members are strings, numbers, flags and a list
  // of strings.
  return json::record<L>("ListRendering",
      json::field(&L::marker, "marker"),
      json::field(&L::level, "level"),
      json::field(&L::num_id, "numId"),
      json::field(&L::is_bullet, "isBullet"),
      json::field(&L::num_fmt, "numFmt"),
      json::field(&L::marker_hidden, "markerHidden"),
      json::field(&L::marker_font_family, "markerFontFamily"),
      json::field(&L::marker_font_size, "markerFontSize"),
      json::field(&L::marker_bold, "markerBold"),
      json::field(&L::marker_italic, "markerItalic"),
      json::field(&L::marker_color, "markerColor"),
      json::field(&L::marker_suffix, "markerSuffix"),
      json::field(&L::level_num_fmts, "levelNumFmts"),
      json::field(&L::abstract_num_id, "abstractNumId"),
      json::field(&L::start_override, "startOverride"),
      json::field(&L::indent_left, "indentLeft"),
      json::field(&L::indent_first_line, "indentFirstLine"),
      json::field(&L::hanging_indent, "hangingIndent"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in story_items_json.cpp.
#define QMD_LIST_RENDERING_JSON_RECORDS(X) \
  X(::qmd::docx::ListRendering)
// The list has one entry; a second record described here would need its own.
QMD_LIST_RENDERING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
