// Media parts: pictures under word/media/, carried by the model as self-contained data URLs.
// The bytes are never decoded or examined.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/base64.hpp"
#include "base/result.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"

namespace qmd::opc {

// The media type of a part name or target, by its extension alone (ASCII case ignored);
// "application/octet-stream" for anything unknown.
std::string_view media_type_for_name(std::string_view name);

// One media part. The Base64 text is the tail of the data URL rather than a second copy, and the
// raw bytes, where kept, are the package entry's own buffer, so a picture is held twice at most,
// not three times.
struct MediaEntry {
  std::string path;                 // the entry name, e.g. word/media/image1.png
  std::optional<std::string> filename;  // the text after the last '/'; always set by the builder
  std::string mime_type;
  std::string data_url;             // "data:{mime_type};base64,{base64}"
  SharedBytes bytes;                // null when the builder was asked not to keep them

  std::string_view base64() const;
};

using SharedMediaEntry = std::shared_ptr<const MediaEntry>;

// Insertion-ordered; putting under a present key replaces its entry in place. Keys compare
// exactly; `find_ascii_ci` gives the first entry in table order whose key matches ignoring
// ASCII case, without walking the table.
class MediaTable {
 public:
  void put(std::string key, SharedMediaEntry entry);
  const std::vector<std::pair<std::string, SharedMediaEntry>>& items() const { return items_; }
  const MediaEntry* find_ascii_ci(std::string_view key) const;
  // The same entry, shared.
  const SharedMediaEntry* find_shared_ascii_ci(std::string_view key) const;

 private:
  std::vector<std::pair<std::string, SharedMediaEntry>> items_;
  std::map<std::string, size_t, std::less<>> exact_;
  std::map<std::string, size_t, std::less<>> folded_;  // ASCII-lowered key -> first index
};

struct MediaEntries {
  MediaTable table;
  std::vector<std::string> warnings;  // the builder adds none; kept for the opener's warnings
};

// Whether the entries share the package entries' raw bytes or leave them to their holder.
enum class RawMediaBytes { shared, none };

// Every entry whose name starts (ASCII case ignored) with "word/media/", in package order, keyed
// by its name and, when the name starts with "word/" exactly, also by the name without it.
MediaEntries build_media_entries(const std::vector<PackageEntry>& entries,
                                 RawMediaBytes raw = RawMediaBytes::shared);

// A drawing's picture as the model records it. The entry is the table's own, shared rather than
// copied: a picture placed a hundred times holds its data URL once.
struct ImageLookup {
  SharedMediaEntry entry;                // null when no media part matches
  std::optional<std::string_view> data;  // the entry's data URL, alive while `entry` is held
  std::optional<std::string> mime_type;
  std::optional<std::string> filename;
};

// The picture a relationship target names (the target as written, its mode not considered).
// Tries the target under word/, as written, and with word/ prefixed, in that order.
ImageLookup lookup_media_target(std::string_view target, const MediaTable& table);

// The part path of a drawing or chart target of the main part: "../" targets resolve from
// word/document.xml (and may fail), others are taken under word/.
Result<std::string, PackageError> drawing_part_path(std::string_view target);

}  // namespace qmd::opc
