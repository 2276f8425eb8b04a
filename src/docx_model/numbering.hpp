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
#include "base/special_members.hpp"

namespace qmd::docx {

// w:legacy of a level; spaces and indents in twips, unconverted.
struct LegacyLevel {
  std::optional<bool> legacy;
  std::optional<double> legacy_space;
  std::optional<double> legacy_indent;
  friend bool operator==(const LegacyLevel&, const LegacyLevel&) = default;
};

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
  QMD_RECORD_MEMBERS_DECLARED(ListLevel);
};

struct LevelOverride {
  double ilvl = 0;  // no range is tested
  std::optional<double> start_override;
  std::optional<ListLevel> lvl;  // replaces the level whole
  friend bool operator==(const LevelOverride&, const LevelOverride&) = default;
};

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

struct NumberingInstance {
  double num_id = 0;
  double abstract_num_id = 0;
  // Absent without a w:lvlOverride child; empty when none of them could be kept.
  std::optional<std::vector<LevelOverride>> level_overrides;
  friend bool operator==(const NumberingInstance&, const NumberingInstance&) = default;
};

// Copied whole where a save takes the numbering part of an opened document: its members are
// compiled once (formatting.cpp), not the levels' formatting in every unit that copies one.
struct NumberingDefinitions {
  std::vector<AbstractNumbering> abstract_nums;
  std::vector<NumberingInstance> nums;
  NumberingDefinitions();
  QMD_SPECIAL_MEMBERS_DECLARED(NumberingDefinitions);
};

}  // namespace qmd::docx

