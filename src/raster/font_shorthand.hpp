// The CSS-like font shorthand of a text primitive ("italic 600 10.5px 'Serif Test', serif"), read
// into the family, size and style that pick a font chain, and the per-render cache of readings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/name_hash.hpp"
#include "base/result.hpp"

namespace qmd::raster {

struct FontShorthand {
  std::string family;  // the first family, unquoted
  float size = 0;      // px, finite and above 0
  bool bold = false;
  bool italic = false;
  bool small_caps = false;
  std::string chain_key;
};

// Style tokens, then a size token ending in "px", then the families. Only the first family is
// used; keywords are case-sensitive and a later style token overrides an earlier one.
Result<FontShorthand, std::string> parse_font_shorthand(std::string_view font);

// One render's readings by exact font text. Full caches take no more entries and never evict:
// a page with many distinct fonts reads the others each time.
class FontShorthandCache {
 public:
  static constexpr size_t kMaxEntries = 256;
  static constexpr size_t kMaxKeyBytes = 65536;

  // The reading of `font`, from the cache or read now (and kept when it fits).
  Result<const FontShorthand*, std::string> get(std::string_view font);

  size_t size() const { return entries_.size(); }
  size_t key_bytes() const { return key_bytes_; }

 private:
  std::unordered_map<std::string, FontShorthand, NameHash, std::equal_to<>> entries_;
  size_t key_bytes_ = 0;
  // The reading of a font that did not fit, valid until the next call.
  FontShorthand uncached_;
};

}  // namespace qmd::raster
