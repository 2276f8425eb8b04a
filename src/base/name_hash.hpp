// Seeded hash of a name, for the indexes that hostile input fills: the key comes from the
// process's random source so that no file can be built to make every name collide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qmd {

uint64_t name_hash(std::string_view name);

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return static_cast<size_t>(name_hash(s)); }
};

}  // namespace qmd
