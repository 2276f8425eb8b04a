// The JSON descriptions of the records in build_input/measured_blocks.hpp.
#pragma once

#include "build_input/chart_records_json.hpp"
#include "build_input/drawing_blocks_json.hpp"
#include "build_input/measured_blocks.hpp"
#include "build_input/paragraph_block_json.hpp"
#include "build_input/table_records_json.hpp"
#include "build_input/typeset_lines_json.hpp"
#include "json/record.hpp"

namespace qmd::build_input {

template <std::same_as<json::type_tag<UnsupportedBlockIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("UnsupportedBlockIn");
}

template <std::same_as<json::type_tag<UnsupportedMeasureIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("UnsupportedMeasureIn");
}

// The encoder always writes a kind as its name, so a number is refused wherever the union
// stands (a cell's blocks included).
template <std::same_as<json::type_tag<BlockIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::tagged_union<R>("BlockIn", "kind",
      json::variant<json::Boxed<ParagraphBlockIn>>("paragraph"),
      json::variant<json::Boxed<TableBlockIn>>("table"),
      json::variant<json::Boxed<ImageBlockIn>>("image"),
      json::variant<json::Boxed<TextBoxBlockIn>>("textBox"),
      json::variant<json::Boxed<ShapeBlockIn>>("shape"),
      json::variant<json::Boxed<ChartBlockIn>>("chart"),
      json::fallback<UnsupportedBlockIn>("unsupported")).tags_by_name_only();
}

template <std::same_as<json::type_tag<MeasureIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::tagged_union<R>("MeasureIn", "kind",
      json::variant<ParagraphExtentIn>("paragraph"),
      json::variant<TableExtentIn>("table"),
      json::variant<ImageExtentIn>("image"),
      json::variant<TextBoxExtentIn>("textBox"),
      json::variant<BoxExtentIn>("shape"),
      json::variant<BoxExtentIn>("chart"),
      json::fallback<UnsupportedMeasureIn>("unsupported")).tags_by_name_only();
}

// Both members are needed, in the array form too; any other key is skipped.
template <std::same_as<json::type_tag<MeasuredBlockIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("MeasuredBlockIn",
      json::field(&R::block, "block"),
      json::field(&R::measure, "measure"));
}

}  // namespace qmd::build_input

// Their codecs are lowered once, in measured_blocks_json.cpp.
#define QMD_BUILD_MEASURED_BLOCKS_JSON_RECORDS(X)                                                           \
  X(::qmd::build_input::UnsupportedBlockIn) X(::qmd::build_input::UnsupportedMeasureIn)                     \
  X(::qmd::build_input::BlockIn) X(::qmd::build_input::MeasureIn) X(::qmd::build_input::MeasuredBlockIn)
QMD_BUILD_MEASURED_BLOCKS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
