// The list markers of an export: the running numbering of one top-level story, shared by the
// walks nested in it, turned into the marker text of each list paragraph in story order.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "crdt/value.hpp"
#include "docx_model/numbering.hpp"
#include "docx_read/numbering_reader.hpp"
#include "structured_export/attribute_number.hpp"

namespace qmd::structured_export {

inline constexpr size_t kListLevels = 9;
using LevelCounters = std::array<int64_t, kListLevels>;

struct NoMarker {
  friend bool operator==(const NoMarker&, const NoMarker&) = default;
};
struct Marker {
  std::string text;
  friend bool operator==(const Marker&, const Marker&) = default;
};
struct NumberNotWritable {
  std::string format;
  int64_t number = 0;
  friend bool operator==(const NumberNotWritable&, const NumberNotWritable&) = default;
};
using ListMarkerOutcome = std::variant<NoMarker, Marker, NumberNotWritable>;

struct InstanceLevel {
  int64_t start = 1;
  std::optional<double> restart;
};
struct InstanceLevels {
  std::array<InstanceLevel, kListLevels> levels;
  std::string counter_key;
};

// One per top-level story walk. The definitions, when given, must outlive the state.
class ListMarkerState {
 public:
  explicit ListMarkerState(std::shared_ptr<const docx::NumberingDefinitions> numbering);

  const docx::NumberingIndex* index() const { return index_ ? &*index_ : nullptr; }
  // The levels of an instance, derived once per story; none without definitions or instance.
  const InstanceLevels* levels_of(double num_id);

  std::map<std::string, LevelCounters, std::less<>> counters;
  std::set<std::string, std::less<>> started;

 private:
  std::shared_ptr<const docx::NumberingDefinitions> numbering_;
  std::optional<docx::NumberingIndex> index_;
  std::unordered_map<double, std::optional<InstanceLevels>> levels_;
};

// The marker of one list paragraph from its mark attributes; counts it when it is numbered.
ListMarkerOutcome resolve_list_marker(AttributeLookup mark, ListMarkerState& state);

// The format that the placeholder "%n" (n from 1 to 9) of a marker text stands for.
std::optional<std::string> level_placeholder_format(std::string_view marker, const std::vector<std::string>& level_formats,
                                                    const std::optional<std::string>& own_format, int n);

// A marker text with its placeholders written out; a string is the rendered text.
std::variant<std::string, NumberNotWritable> render_level_text(std::string_view text, const std::vector<int64_t>& counters,
                                                               const std::vector<std::string>& level_formats);

std::optional<InstanceLevels> instance_levels(const docx::NumberingIndex& index, double num_id);

// The text entries of a "listLevelNumFmts" value, at most nine.
std::vector<std::string> level_formats_of(const crdt::Value* value);

}  // namespace qmd::structured_export
