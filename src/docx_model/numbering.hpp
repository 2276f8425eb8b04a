// The numbering definitions of a document (the numbering part): abstract numberings with their
// list levels, and the numbering instances that paragraphs reference by id, which may override
// single levels. Ids and level indexes are doubles compared as numbers; nothing requires them to
// be unique, and every entry stays in document order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx_model/list_rendering.hpp"
#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/text_formatting.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// w:legacy of a level; spaces and indents in twips, unconverted.
struct LegacyLevel {
  std::optional<bool> legacy;
  std::optional<double> legacy_space;
  std::optional<double> legacy_indent;
  friend bool operator==(const LegacyLevel&, const LegacyLevel&) = default;
};

inline auto describe_json(json::type_tag<LegacyLevel>) {
  return json::record<LegacyLevel>("LegacyLevel",
      json::field(&LegacyLevel::legacy, "legacy"),
      json::field(&LegacyLevel::legacy_space, "legacySpace"),
      json::field(&LegacyLevel::legacy_indent, "legacyIndent"));
}

// One w:lvl. `lvl_text` is the marker template ("%1." and the like), or the bullet character.
struct ListLevel {
  double ilvl = 0;
  std::optional<double> start;
  std::string num_fmt;
  std::string lvl_text;
  std::optional<std::string> lvl_jc;
  std::optional<std::string> suffix;
  std::optional<ParagraphFormatting> p_pr;
  std::optional<TextFormatting> r_pr;
  std::optional<double> lvl_restart;
  std::optional<bool> is_lgl;
  std::optional<LegacyLevel> legacy;
  friend bool operator==(const ListLevel&, const ListLevel&) = default;
};

inline auto describe_json(json::type_tag<ListLevel>) {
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

struct LevelOverride {
  double ilvl = 0;  // no range is tested
  std::optional<double> start_override;
  std::optional<ListLevel> lvl;  // replaces the level whole
  friend bool operator==(const LevelOverride&, const LevelOverride&) = default;
};

inline auto describe_json(json::type_tag<LevelOverride>) {
  return json::record<LevelOverride>("LevelOverride",
      json::field(&LevelOverride::ilvl, "ilvl"),
      json::field(&LevelOverride::start_override, "startOverride"),
      json::field(&LevelOverride::lvl, "lvl"));
}

struct AbstractNumbering {
  double abstract_num_id = 0;
  std::optional<std::string> multi_level_type;
  // The numbering style whose definition this numbering uses, and the one it defines.
  std::optional<std::string> num_style_link;
  std::optional<std::string> style_link;
  std::vector<ListLevel> levels;  // from the part: indexes 0 to 8, ascending
  std::optional<std::string> name;
  friend bool operator==(const AbstractNumbering&, const AbstractNumbering&) = default;
};

inline auto describe_json(json::type_tag<AbstractNumbering>) {
  return json::record<AbstractNumbering>("AbstractNumbering",
      json::field(&AbstractNumbering::abstract_num_id, "abstractNumId"),
      json::field(&AbstractNumbering::multi_level_type, "multiLevelType"),
      json::field(&AbstractNumbering::num_style_link, "numStyleLink"),
      json::field(&AbstractNumbering::style_link, "styleLink"),
      json::field(&AbstractNumbering::levels, "levels"),
      json::field(&AbstractNumbering::name, "name"));
}

struct NumberingInstance {
  double num_id = 0;
  double abstract_num_id = 0;
  // Absent without a w:lvlOverride child; empty when none of them could be kept.
  std::optional<std::vector<LevelOverride>> level_overrides;
  friend bool operator==(const NumberingInstance&, const NumberingInstance&) = default;
};

inline auto describe_json(json::type_tag<NumberingInstance>) {
  return json::record<NumberingInstance>("NumberingInstance",
      json::field(&NumberingInstance::num_id, "numId"),
      json::field(&NumberingInstance::abstract_num_id, "abstractNumId"),
      json::field(&NumberingInstance::level_overrides, "levelOverrides"));
}

struct NumberingDefinitions {
  std::vector<AbstractNumbering> abstract_nums;
  std::vector<NumberingInstance> nums;
  friend bool operator==(const NumberingDefinitions&, const NumberingDefinitions&) = default;
};

inline auto describe_json(json::type_tag<NumberingDefinitions>) {
  return json::record<NumberingDefinitions>("NumberingDefinitions",
      json::field(&NumberingDefinitions::abstract_nums, "abstractNums"),
      json::field(&NumberingDefinitions::nums, "nums"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in style_numbering_json.cpp.
#define QMD_NUMBERING_JSON_RECORDS(X) \
  X(::qmd::docx::NumberingDefinitions)
QMD_NUMBERING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
