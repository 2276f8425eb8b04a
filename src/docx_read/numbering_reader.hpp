// Numbering levels and list markers: one w:lvl into a ListLevel, the level that applies to a
// numbering instance and level index, and the list rendering of a numbered paragraph. None of
// these charges the parse budget or fails.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "docx_model/numbering.hpp"
#include "docx_model/paragraph_parts.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// Absent when w:ilvl is missing, holds no number, or lies outside 0 to 8.
std::optional<ListLevel> read_numbering_level(const xml::XmlElement& lvl);
// A w:numFmt's format name, a custom zero-padded decimal resolved; absent when unusable.
std::optional<std::string> read_number_format(const xml::XmlElement* num_fmt);
// One w:tab of a level's w:tabs; absent without a numeric w:pos or a non-empty w:val.
std::optional<TabStop> read_level_tab_stop(const xml::XmlElement& tab);

// Lookups over numbering definitions, built once so that every numbered paragraph costs a few
// hash probes whatever the size of the part. The definitions must outlive the index and stay
// unchanged while it is used.
class NumberingIndex {
 public:
  explicit NumberingIndex(const NumberingDefinitions& definitions);

  const NumberingDefinitions& definitions() const { return *defs_; }
  // The last instance with this id.
  const NumberingInstance* instance(double num_id) const;
  // The first override of the instance for this level index.
  const LevelOverride* level_override(const NumberingInstance& instance, double ilvl) const;
  // The last abstract numbering with this id.
  const AbstractNumbering* abstract_numbering(double abstract_num_id) const;
  // The first level of the abstract numbering with this index.
  const ListLevel* level(const AbstractNumbering& abstract, double ilvl) const;
  // The numbering that a style-linking numbering takes its levels from: among the last
  // numbering of each id, in order of first appearance, the first whose styleLink matches and
  // which has levels.
  const AbstractNumbering* style_linked(const std::string& num_style_link) const;

 private:
  struct KeyHash {
    size_t operator()(const std::pair<size_t, double>& k) const noexcept {
      return std::hash<size_t>{}(k.first) * 31u ^ std::hash<double>{}(k.second);
    }
  };
  const NumberingDefinitions* defs_;
  std::unordered_map<double, size_t> last_instance_;
  std::unordered_map<double, size_t> last_abstract_;
  std::unordered_map<std::pair<size_t, double>, size_t, KeyHash> first_override_;
  std::unordered_map<std::pair<size_t, double>, size_t, KeyHash> first_level_;
  std::unordered_map<std::string, size_t> style_link_;
};

// The level definition for an instance id and a level index: the instance's override when it
// carries a level, the abstract level with the override's start, or the abstract numbering's
// level (through its numbering style when it only links to one). A copy the caller owns.
std::optional<ListLevel> find_numbering_level(const NumberingIndex& index, double num_id, double ilvl);

// The list marker of a paragraph from its numbering reference; absent for no or a zero numId,
// a level index that is not a whole number from 0 to 8, or no level defined. The three
// indentation members are left for the paragraph reader.
std::optional<ListRendering> list_rendering(std::optional<double> num_id, std::optional<double> ilvl,
                                            const NumberingIndex& index);

}  // namespace qmd::docx
