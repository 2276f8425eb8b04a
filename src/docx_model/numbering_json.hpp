// The JSON descriptions of the records in docx_model/numbering.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/numbering.hpp"
#include "docx_model/list_rendering_json.hpp"
#include "docx_model/paragraph_formatting_json.hpp"
#include "docx_model/text_formatting_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<LegacyLevel>> Tag>
auto describe_json(Tag) {
  return json::record<LegacyLevel>("LegacyLevel",
      json::field(&LegacyLevel::legacy, "legacy"),
      json::field(&LegacyLevel::legacy_space, "legacySpace"),
      json::field(&LegacyLevel::legacy_indent, "legacyIndent"));
}

template <std::same_as<json::type_tag<ListLevel>> Tag>
auto describe_json(Tag) {
  return json::record<ListLevel>("ListLevel",
      json::field(&ListLevel::ilvl, "ilvl"),
      json::field(&ListLevel::start, "start"),
      json::field(&ListLevel::num_fmt, "numFmt"),
      json::field(&ListLevel::lvl_text, "lvlText"),
      json::field(&ListLevel::lvl_jc, "lvlJc"),
      json::field(&ListLevel::suffix, "suffix"),
      json::field(&ListLevel::p_pr, "pPr"),
      json::field(&ListLevel::r_pr, "rPr"),
      json::field(&ListLevel::lvl_restart, "lvlRestart"),
      json::field(&ListLevel::is_lgl, "isLgl"),
      json::field(&ListLevel::legacy, "legacy"));
}

template <std::same_as<json::type_tag<LevelOverride>> Tag>
auto describe_json(Tag) {
  return json::record<LevelOverride>("LevelOverride",
      json::field(&LevelOverride::ilvl, "ilvl"),
      json::field(&LevelOverride::start_override, "startOverride"),
      json::field(&LevelOverride::lvl, "lvl"));
}

template <std::same_as<json::type_tag<AbstractNumbering>> Tag>
auto describe_json(Tag) {
  return json::record<AbstractNumbering>("AbstractNumbering",
      json::field(&AbstractNumbering::abstract_num_id, "abstractNumId"),
      json::field(&AbstractNumbering::multi_level_type, "multiLevelType"),
      json::field(&AbstractNumbering::num_style_link, "numStyleLink"),
      json::field(&AbstractNumbering::style_link, "styleLink"),
      json::field(&AbstractNumbering::levels, "levels"),
      json::field(&AbstractNumbering::name, "name"));
}

template <std::same_as<json::type_tag<NumberingInstance>> Tag>
auto describe_json(Tag) {
  return json::record<NumberingInstance>("NumberingInstance",
      json::field(&NumberingInstance::num_id, "numId"),
      json::field(&NumberingInstance::abstract_num_id, "abstractNumId"),
      json::field(&NumberingInstance::level_overrides, "levelOverrides"));
}

template <std::same_as<json::type_tag<NumberingDefinitions>> Tag>
auto describe_json(Tag) {
  return json::record<NumberingDefinitions>("NumberingDefinitions",
      json::field(&NumberingDefinitions::abstract_nums, "abstractNums"),
      json::field(&NumberingDefinitions::nums, "nums"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in style_numbering_json.cpp.
#define QMD_NUMBERING_JSON_RECORDS(X) \
  X(::qmd::docx::LegacyLevel) \
  X(::qmd::docx::ListLevel) \
  X(::qmd::docx::LevelOverride) \
  X(::qmd::docx::AbstractNumbering) \
  X(::qmd::docx::NumberingInstance) \
  X(::qmd::docx::NumberingDefinitions)
QMD_NUMBERING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
