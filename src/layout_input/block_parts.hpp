// What every block of the layout input carries: its identity and the content-control groups
// around it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/value.hpp"

namespace qmd::layout {

// A number (any JSON number, held as a double: 7 and 7.0 are one id) or a text; the number 7 and
// the text "7" are different ids.
struct BlockId : std::variant<double, std::string> {
  using variant::variant;
};

// One content control around a block, as the caller describes it: carried, never interpreted.
struct SdtGroup {
  std::string id;
  std::string sdt_type;
  std::optional<std::string> tag;
  std::optional<std::string> alias;
  std::optional<std::string> lock;
  std::optional<bool> checked;
  std::optional<bool> bound;
  std::optional<bool> repeating_item;
  std::optional<int64_t> control_id;
  std::optional<int64_t> pos;
  std::optional<json::Value> control_state;
  std::optional<json::Value> properties;
  friend bool operator==(const SdtGroup&, const SdtGroup&) = default;
};

// None and the empty list differ: a block without the key is written back without it.
using SdtGroups = std::optional<std::vector<SdtGroup>>;

}  // namespace qmd::layout
