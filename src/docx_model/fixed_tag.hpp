// A "type" key with a single allowed value, such as a run's "run". It stores nothing: the
// writers always put the name, and the reader refuses any other value, so an untagged union
// tells its members apart by it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace qmd::docx {

template <size_t N>
struct TagName {
  char chars[N]{};
  constexpr TagName(const char (&s)[N]) { std::copy_n(s, N, chars); }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

template <TagName Name>
struct FixedTag {
  static constexpr std::string_view name = Name.view();
  friend bool operator==(FixedTag, FixedTag) = default;
};

}  // namespace qmd::docx
