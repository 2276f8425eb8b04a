/*
 * Turns a package's picture entries into shared data URL records and finds the record a drawing's
 * target names. The builder files a record under one or two keys that share a single object, and a
 * lookup tries several spellings of the target against those keys. Part paths for drawings are
 * worked out from the target's text alone, without consulting the table.
 */
#include "opc/media.hpp"

#include <fmt/format.h>

#include <array>

#include "base/ascii.hpp"
#include "opc/part_names.hpp"

namespace qmd::opc {

using namespace qmd::xml;

namespace {

constexpr std::string_view kMainDocumentPart = "word/document.xml";
constexpr std::string_view kDataUrlBase64Marker = ";base64,";


std::string_view after_last_slash(std::string_view s) {
  const size_t slash = s.rfind('/');
  return slash == std::string_view::npos ? s : s.substr(slash + 1);
}

bool starts_with(std::string_view s, std::string_view prefix) {
  // substr shortens its count to what is left, so a text shorter than the prefix compares unequal
  // instead of throwing.
  return s.substr(0, prefix.size()) == prefix;
}

// Built in place: a picture's Base64 text is the largest string of an open, so it is written
// once, straight into the URL, rather than formatted from a temporary copy.
std::string data_url_of(std::string_view mime_type, std::string_view bytes) {
  std::string url = fmt::format("data:{}{}", mime_type, kDataUrlBase64Marker);
  base64_append(url, bytes);
  return url;
}

}  // namespace

std::string_view media_type_for_name(std::string_view name) {
  struct Known {
    std::string_view extension;
    std::string_view media_type;
  };
  static constexpr std::array<Known, 11> kKnown = {{
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"bmp", "image/bmp"},
      {"tif", "image/tiff"},
      {"tiff", "image/tiff"},
      {"svg", "image/svg+xml"},
      {"emf", "image/x-emf"},
      {"wmf", "image/x-wmf"},
      {"webp", "image/webp"},
  }};
  const size_t dot = name.rfind('.');
  // A name without a dot is compared whole, so a bare "png" counts as image/png.
  const std::string_view extension = dot == std::string_view::npos ? name : name.substr(dot + 1);
  for (const Known& k : kKnown) {
    if (ascii_iequals(extension, k.extension)) return k.media_type;
  }
  return "application/octet-stream";
}

std::string_view MediaEntry::base64() const {
  // The Base64 alphabet has no semicolon, so the marker cannot turn up inside the payload. The
  // view returned points into data_url and lives no longer than this entry.
  const size_t marker = data_url.find(kDataUrlBase64Marker);
  if (marker == std::string::npos) return {};
  return std::string_view(data_url).substr(marker + kDataUrlBase64Marker.size());
}

void MediaTable::put(std::string key, SharedMediaEntry entry) {
  if (auto it = exact_.find(key); it != exact_.end()) {
    // Both maps hold positions rather than entries, so a replacement is seen through either of
    // them without touching the maps.
    items_[it->second].second = std::move(entry);
    return;
  }
  const size_t index = items_.size();
  // The maps take their copies of the key before the last line moves it away.
  exact_.emplace(key, index);
  folded_.emplace(ascii_lowered(key), index);  // keeps an earlier key of the same folding
  items_.emplace_back(std::move(key), std::move(entry));
}

const MediaEntry* MediaTable::find_ascii_ci(std::string_view key) const {
  const SharedMediaEntry* found = find_shared_ascii_ci(key);
  return found ? found->get() : nullptr;
}

// The pointer given leads into items_, so a later put that grows the vector invalidates it; copy
// the shared pointer to keep the entry.
const SharedMediaEntry* MediaTable::find_shared_ascii_ci(std::string_view key) const {
  const auto it = folded_.find(ascii_lowered(key));
  return it == folded_.end() ? nullptr : &items_[it->second].second;
}

MediaEntries build_media_entries(const std::vector<PackageEntry>& entries, RawMediaBytes raw) {
  MediaEntries out;
  for (const PackageEntry& e : entries) {
    if (!ascii_iequals(std::string_view(e.name).substr(0, 11), "word/media/")) continue;
    auto media = std::make_shared<MediaEntry>();
    media->path = e.name;
    media->filename = std::string(after_last_slash(e.name));
    media->mime_type = std::string(media_type_for_name(e.name));
    media->data_url = data_url_of(media->mime_type, e.data());
    if (raw == RawMediaBytes::shared) media->bytes = e.bytes;
    SharedMediaEntry shared = std::move(media);
    out.table.put(e.name, shared);
    // "word/media/image1.png" is also filed as "media/image1.png", while "Word/media/image1.png"
    // passes the caseless test above but gets its full name only.
    if (starts_with(e.name, "word/")) out.table.put(e.name.substr(5), std::move(shared));
  }
  return out;
}

ImageLookup lookup_media_target(std::string_view target, const MediaTable& table) {
  ImageLookup out;
  out.filename = std::string(after_last_slash(target));
  std::string_view stripped = target;
  while (!stripped.empty() && stripped.front() == '/') stripped.remove_prefix(1);
  const std::string under_word = fmt::format("word/{}", stripped);
  // For "/media/a.png" the first candidate is "word/media/a.png" and the second "media/a.png"; for
  // "word/media/a.png" the last one is "word/word/media/a.png".
  const std::string_view candidates[] = {
      starts_with(stripped, "word/") ? stripped : std::string_view(under_word),
      stripped,
      under_word,
  };
  for (std::string_view candidate : candidates) {
    if (const SharedMediaEntry* found = table.find_shared_ascii_ci(candidate); found && *found) {
      out.entry = *found;
      // This views the string inside the shared entry, not the table, so it stays valid for as
      // long as out.entry is held.
      out.data = std::string_view(out.entry->data_url);
      out.mime_type = out.entry->mime_type;
      return out;
    }
  }
  // Without a match, entry and data stay empty, but the file name and a type guessed from the
  // target are still given.
  out.mime_type = std::string(media_type_for_name(target));
  return out;
}

Result<std::string, PackageError> drawing_part_path(std::string_view target) {
  // An empty target gives an empty path, not a bare "word/".
  if (target.empty()) return std::string();
  std::string_view stripped = target;
  while (!stripped.empty() && stripped.front() == '/') stripped.remove_prefix(1);
  if (stripped.size() > 2 && starts_with(stripped, "../")) {
    return resolve_part_target(kMainDocumentPart, stripped);
  }
  if (starts_with(stripped, "word/")) return std::string(stripped);
  return fmt::format("word/{}", stripped);
}

}  // namespace qmd::opc
