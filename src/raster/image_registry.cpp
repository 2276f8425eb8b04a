/*
 * Files image bytes under text keys made of a scope and a relationship id. Callers build the key
 * with image_scope_key for both filing and lookup, and ask admits before put, which does not check
 * the limit itself.
 */
#include "raster/image_registry.hpp"

namespace qmd::raster {

namespace {

constexpr char kKeySeparator = '\x1F';

}  // namespace

std::optional<ImageScope> image_scope_from_name(std::string_view name) {
  if (name == "body") return ImageScope::Body;
  if (name == "header_footer") return ImageScope::HeaderFooter;
  if (name == "footnotes") return ImageScope::Footnotes;
  if (name == "endnotes") return ImageScope::Endnotes;
  return std::nullopt;
}

std::string image_scope_key(ImageScope scope, std::string_view part, std::string_view rel_id) {
  std::string key;
  switch (scope) {
    case ImageScope::Body: break;
    case ImageScope::HeaderFooter:
      key = "hf:";
      key += part;
      break;
    case ImageScope::Footnotes: key = "footnotes"; break;
    case ImageScope::Endnotes: key = "endnotes"; break;
  }
  // Added for the body too, whose key therefore starts with the separator: the same id in the body
  // and in the footnotes gives two keys.
  key += kKeySeparator;
  key += rel_id;
  return key;
}

const std::string* ImageRegistry::find(std::string_view key) const {
  auto at = images_.find(key);
  return at == images_.end() ? nullptr : &at->second;
}

bool ImageRegistry::admits(std::string_view key) const {
  return images_.size() < kMaxRegisteredImages || images_.find(key) != images_.end();
}

void ImageRegistry::put(std::string_view key, std::string_view bytes) {
  // Copied before the map is touched; the swap cannot throw, so a failed allocation leaves the old
  // bytes in place.
  std::string copy(bytes);
  auto at = images_.find(key);
  if (at != images_.end()) {
    at->second.swap(copy);
    return;
  }
  images_.emplace(std::string(key), std::move(copy));
}

}  // namespace qmd::raster
