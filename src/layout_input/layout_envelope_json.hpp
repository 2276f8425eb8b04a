// The JSON descriptions of the records in layout_input/layout_envelope.hpp: included only where
// their JSON forms are written or read.
#pragma once

#include "json/record.hpp"
#include "layout_input/block_extents_json.hpp"
#include "layout_input/break_blocks_json.hpp"
#include "layout_input/image_block_json.hpp"
#include "layout_input/layout_envelope.hpp"
#include "layout_input/layout_options_json.hpp"
#include "layout_input/paragraph_block_json.hpp"
#include "layout_input/table_block_json.hpp"

namespace qmd::layout {

template <std::same_as<json::type_tag<UnsupportedBlock>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("UnsupportedBlock");
}

// Read straight from the text ("block") the kind must be a name; in a table cell's buffered list
// an integer selects by position. An unknown kind in array form takes no further elements.
template <std::same_as<json::type_tag<LayoutBlock>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::tagged_union<R>("LayoutBlock", "kind",
      json::variant<ParagraphBlock>("paragraph"),
      json::variant<json::Boxed<TableBlock>>("table"),
      json::variant<ImageBlock>("image"),
      json::variant<json::Boxed<ShapeBlock>>("shape"),
      json::variant<json::Boxed<ChartBlock>>("chart"),
      json::variant<json::Boxed<TextBoxBlock>>("textBox"),
      json::variant<SectionBreakBlock>("sectionBreak"),
      json::variant<PageBreakBlock>("pageBreak"),
      json::variant<ColumnBreakBlock>("columnBreak"),
      json::fallback<UnsupportedBlock>("unsupported"))
      .tags_by_name_when_direct()
      .indexes_past_the_end_fall_back();
}

template <std::same_as<json::type_tag<MeasuredBlock>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("MeasuredBlock",
      json::field(&R::block, "block"),
      json::field(&R::measure, "measure"));
}

// "options" may be left out, the envelope's array form may end before it; null is refused.
template <std::same_as<json::type_tag<Input>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("Input",
      json::field(&R::measured, "measured"),
      json::field(&R::options, "options").defaulted());
}

}  // namespace qmd::layout

// Their codecs are lowered once, in layout_envelope_json.cpp.
#define QMD_LAYOUT_ENVELOPE_JSON_RECORDS(X) \
  X(::qmd::layout::UnsupportedBlock)        \
  X(::qmd::layout::LayoutBlock)             \
  X(::qmd::layout::MeasuredBlock)           \
  X(::qmd::layout::Input)
QMD_LAYOUT_ENVELOPE_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
