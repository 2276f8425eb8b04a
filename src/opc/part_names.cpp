/*
 * Brings entry names and relationship targets to one spelling of part names by cutting them at
 * slashes into views and joining the kept segments again. Entry names are refused on a literal
 * ".." segment, while a target may climb as long as there is a segment left to remove. Finding the
 * main document sends its target through that same resolution from "_rels/.rels" and compares the
 * outcome with the entry names. No state is kept between calls, but the segment views point into
 * local copies or arguments that must outlive the join.
 */
#include "opc/part_names.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/ascii.hpp"
#include "base/quoted_literal.hpp"

namespace qmd::opc {

using namespace qmd::xml;

namespace {

std::string with_forward_slashes(std::string_view s) {
  std::string out(s);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool has_drive_prefix(std::string_view s) { return s.size() >= 2 && s[1] == ':'; }

// Calls f for the pieces between slashes, empty ones included: "a//b" gives "a", "" and "b", and
// an empty path gives one empty piece. The condition is <= so that the piece after a trailing
// slash is seen as well; start then equals path.size(), where substr is still valid.
template <class F>
void for_each_segment(std::string_view path, F&& f) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    f(path.substr(start, end - start));
    start = end + 1;
  }
}

std::string join_segments(const std::vector<std::string_view>& segments) {
  std::string out;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i) out.push_back('/');
    out.append(segments[i]);
  }
  return out;
}

// Percent-encoded dots climb as well: a server or a later decoding step would read them so.
bool is_parent_segment(std::string_view seg) {
  return seg == ".." || ascii_iequals(seg, "%2e.") || ascii_iequals(seg, ".%2e") ||
         ascii_iequals(seg, "%2e%2e");
}


}  // namespace

std::optional<std::string> normalise_entry_path(std::string_view name) {
  // The segments collected below are views into this copy, so it has to live until join_segments
  // has read them.
  const std::string slashed = with_forward_slashes(name);
  if (!slashed.empty() && slashed.front() == '/') return std::nullopt;
  if (has_drive_prefix(slashed)) return std::nullopt;
  std::vector<std::string_view> segments;
  bool climbs = false;
  for_each_segment(slashed, [&](std::string_view seg) {
    // A ".." refuses the whole name even where it would stay inside, as in "a/../b". The visitor
    // cannot stop the walk, so the flag is read after it.
    if (seg == "..") climbs = true;
    if (!seg.empty() && seg != ".") segments.push_back(seg);
  });
  if (climbs || segments.empty()) return std::nullopt;
  return join_segments(segments);
}

Result<std::string, PackageError> resolve_part_target(std::string_view source_part,
                                                      std::string_view target) {
  auto unsafe = [&](std::string_view shown) {
    return make_err(invalid_relationship(
        source_part, fmt::format("unsafe internal target path {}", quoted_literal(shown))));
  };
  if (target.find('\0') != std::string_view::npos || has_drive_prefix(target)) {
    return unsafe(target);
  }
  const std::string slashed_target = with_forward_slashes(target);
  const std::string slashed_source = with_forward_slashes(source_part);

  std::vector<std::string_view> segments;
  // A target with a leading slash starts at the package root, any other in the folder of the part
  // spoken for. From "word/_rels/document.xml.rels" the folder "word/_rels" is cut to "word", so
  // "media/a.png" becomes "word/media/a.png".
  if (slashed_target.empty() || slashed_target.front() != '/') {
    std::string_view dir(slashed_source);
    const size_t last_slash = dir.rfind('/');
    dir = last_slash == std::string_view::npos ? std::string_view() : dir.substr(0, last_slash);
    // A relationships part speaks for the part in the folder above its _rels folder.
    if (dir == "_rels") {
      dir = {};
    } else if (dir.size() >= 6 && dir.substr(dir.size() - 6) == "/_rels") {
      dir.remove_suffix(6);
    }
    for_each_segment(dir, [&](std::string_view seg) {
      if (!seg.empty() && seg != ".") segments.push_back(seg);
    });
  }

  bool escapes = false;
  for_each_segment(slashed_target, [&](std::string_view seg) {
    if (escapes || seg.empty() || seg == ".") return;
    if (is_parent_segment(seg)) {
      // Tested before the pop, which must not run on an empty vector. From "word", the target
      // "../../x" removes "word" first and then finds nothing to remove, so it escapes.
      if (segments.empty()) {
        escapes = true;
      } else {
        segments.pop_back();
      }
      return;
    }
    segments.push_back(seg);
  });
  if (escapes) return unsafe(slashed_target);
  // A target such as "/" leaves no segment and gives an empty name, not an error.
  return join_segments(segments);
}

std::string relationships_part_name(std::string_view part) {
  const size_t last_slash = part.rfind('/');
  if (last_slash == std::string_view::npos) return fmt::format("_rels/{}.rels", part);
  return fmt::format("{}/_rels/{}.rels", part.substr(0, last_slash), part.substr(last_slash + 1));
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

const PackageEntry* find_entry_by_fixed_name(const std::vector<PackageEntry>& entries,
                                             std::string_view name) {
  for (const PackageEntry& e : entries) {
    if (ascii_iequals(e.name, name)) return &e;
  }
  return nullptr;
}

bool is_office_document_type(std::string_view relationship_type) {
  return relationship_type == kOfficeDocumentType ||
         relationship_type == kOfficeDocumentTypeStrict;
}

Result<std::string, PackageError> main_document_from_target(
    std::string_view target, bool target_is_external, const std::vector<PackageEntry>& entries) {
  if (target_is_external) {
    return make_err(
        invalid_relationship(kPackageRelationshipsPart, "officeDocument target must be internal"));
  }
  QMD_TRY_ASSIGN(std::string part, resolve_part_target(kPackageRelationshipsPart, target));
  // The resolved name has forward slashes throughout, so an entry whose own name is spelled with
  // backslashes does not match.
  const bool present = std::any_of(entries.begin(), entries.end(),
                                   [&](const PackageEntry& e) { return e.name == part; });
  if (!present) {
    return make_err(invalid_relationship(
        kPackageRelationshipsPart, fmt::format("officeDocument target is missing: {}", part)));
  }
  return part;
}

}  // namespace qmd::opc
