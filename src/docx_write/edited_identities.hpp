// The identities of the edited paragraphs, looked up once for each of a long part's paragraphs.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

namespace qmd::docx {

// A map from a few identities to what is known of each. Ordered, so that crafted identities
// cannot buy hash collisions; a bitmap of the identities' fingerprints answers nearly every
// lookup of an identity that is not there before the map is asked, so that a part of a hundred
// thousand paragraphs costs a bit test each rather than a walk of string comparisons. The
// fingerprint only ever spares work: whatever it says, the map decides.
template <class Value>
class EditedIdentities {
 public:
  // False when `id` is there already.
  bool add(std::string_view id) {
    fingerprints_.set(fingerprint(id));
    return values_.try_emplace(id).second;
  }

  Value* find(std::string_view id) {
    if (!fingerprints_.test(fingerprint(id))) return nullptr;
    const auto it = values_.find(id);
    return it == values_.end() ? nullptr : &it->second;
  }

 private:
  static constexpr size_t kBits = size_t{1} << 16;
  static size_t fingerprint(std::string_view id) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (const char c : id) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return (h ^ (h >> 16)) & (kBits - 1);
  }

  std::bitset<kBits> fingerprints_;
  std::map<std::string_view, Value, std::less<>> values_;
};

}  // namespace qmd::docx
