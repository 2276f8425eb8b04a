// The bytes a caller supplies for relationship ids the display list left unresolved, each filed
// under the part that owns the id, and the key they are filed and found under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qmd::raster {

inline constexpr size_t kMaxImageBytes = 33554432;
inline constexpr size_t kMaxRegisteredImages = 256;

enum class ImageScope : uint8_t { Body, HeaderFooter, Footnotes, Endnotes };

// "body", "header_footer", "footnotes" or "endnotes", exactly (the caller lower-cases).
std::optional<ImageScope> image_scope_from_name(std::string_view name);

// The scope's text, U+001F, then the relationship id unchanged. The scope's text is empty for the
// body, "hf:" and the header or footer part's relationship id for HeaderFooter (`part`, used only
// there), "footnotes" and "endnotes" for the notes.
std::string image_scope_key(ImageScope scope, std::string_view part, std::string_view rel_id);

// At most kMaxRegisteredImages keys; bytes are kept as given and decoded only when painted.
class ImageRegistry {
 public:
  // The bytes filed under `key`, or null.
  const std::string* find(std::string_view key) const;
  size_t size() const { return images_.size(); }
  const std::map<std::string, std::string, std::less<>>& entries() const { return images_; }
  // Whether `key` can be filed: it is there already, or there is room for one more.
  bool admits(std::string_view key) const;
  // Files a copy of `bytes` under `key`, replacing what was there; the caller has asked
  // admits(). Memory running out (std::bad_alloc) leaves the registry as it was.
  void put(std::string_view key, std::string_view bytes);

 private:
  std::map<std::string, std::string, std::less<>> images_;
};

}  // namespace qmd::raster
