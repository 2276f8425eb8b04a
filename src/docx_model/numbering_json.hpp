// The JSON descriptions of the records in docx_model/numbering.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/numbering.hpp"
#include "docx_model/list_rendering_json.hpp"
#include "docx_model/paragraph_formatting_json.hpp"
#include "docx_model/text_formatting_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Describes the numbering definitions for JSON from the leaves up: a level's legacy settings, the
// level, an override of a level, and then the abstract numberings and instances that the root
// record gathers in two lists. Each overload answers to the type tag of one record and pairs its
// members with their keys. The macro list at the end declares the codecs of all six.
template <std::same_as<json::type_tag<LegacyLevel>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("LegacyLevel",
      json::field(&R::legacy, "legacy"),
      json::field(&R::legacy_space, "legacySpace"),
      json::field(&R::legacy_indent, "legacyIndent"));
}

template <std::same_as<json::type_tag<ListLevel>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // "pPr" and "rPr" hold whole formatting records, described in the paragraph and text formatting
  // JSON headers included above.
  return json::record<R>("ListLevel",
      json::field(&R::ilvl, "ilvl"),
      json::field(&R::start, "start"),
      json::field(&R::num_fmt, "numFmt"),
      json::field(&R::lvl_text, "lvlText"),
      json::field(&R::lvl_jc, "lvlJc"),
      json::field(&R::suffix, "suffix"),
      json::field(&R::p_pr, "pPr"),
      json::field(&R::r_pr, "rPr"),
      json::field(&R::lvl_restart, "lvlRestart"),
      json::field(&R::is_lgl, "isLgl"),
      json::field(&R::legacy, "legacy"));
}

template <std::same_as<json::type_tag<LevelOverride>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // "lvl" nests a complete ListLevel. The nesting stops there, since a level holds no overrides of
  // its own.
  return json::record<R>("LevelOverride",
      json::field(&R::ilvl, "ilvl"),
      json::field(&R::start_override, "startOverride"),
      json::field(&R::lvl, "lvl"));
}

template <std::same_as<json::type_tag<AbstractNumbering>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // An instance refers to this record by number: one whose "abstractNumId" is 3 uses the abstract
  // numbering that has 3 under the same key.
  return json::record<R>("AbstractNumbering",
      json::field(&R::abstract_num_id, "abstractNumId"),
      json::field(&R::multi_level_type, "multiLevelType"),
      json::field(&R::num_style_link, "numStyleLink"),
      json::field(&R::style_link, "styleLink"),
      json::field(&R::levels, "levels"),
      json::field(&R::name, "name"));
}

template <std::same_as<json::type_tag<NumberingInstance>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // `level_overrides` is an optional vector, so absent and empty are two different values, and the
  // record's comparison tells them apart.
  return json::record<R>("NumberingInstance",
      json::field(&R::num_id, "numId"),
      json::field(&R::abstract_num_id, "abstractNumId"),
      json::field(&R::level_overrides, "levelOverrides"));
}

template <std::same_as<json::type_tag<NumberingDefinitions>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("NumberingDefinitions",
      json::field(&R::abstract_nums, "abstractNums"),
      json::field(&R::nums, "nums"));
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
// Names every record described above, the nested ones as well as the root.
QMD_NUMBERING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
