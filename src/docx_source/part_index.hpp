// The parts of an opened package that can hold a story (main document, notes, comments, and the
// headers and footers the main part names), with their relationship parts: all that exports and
// listings need of the package to locate their stories.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "opc/package_entry.hpp"

namespace qmd::source {

class PartScansAhead;

// A part's bytes read again from the package, by the part's name as the index holds it; null when
// they cannot be had.
using PartBytesAgain = std::function<opc::SharedBytes(std::string_view name)>;

struct PackagePartIndex {
  // As the package relationships name it, or "word/document.xml" when they cannot be read.
  std::string main_part;
  std::vector<opc::PackageEntry> parts;  // retained entries, in package order
  // The story parts' controls, read while the seeding runs, when a caller started that
  // (story_sources.hpp); the source map reads a part itself otherwise.
  std::shared_ptr<PartScansAhead> scans_ahead;
  // Set by a holder that let go of the bytes of parts it may not need again (their entries stay,
  // with null bytes): the source map reads such a part again only if its tree is needed after
  // all.
  PartBytesAgain bytes_again;
};

// A copy of every entry; the bytes are shared, not duplicated.
std::vector<opc::PackageEntry> list_package_parts(const std::vector<opc::PackageEntry>& entries);

// The parts `package_part_index` keeps, by name, ASCII-lowered: the story parts and their
// relationship parts. Of `entries` it reads the bytes of the package's relationship part and the
// main part's alone, so the others may be left uninflated.
struct StoryPartNames {
  std::string main_part;  // as in `PackagePartIndex`
  std::set<std::string, std::less<>> lowered;
};
StoryPartNames story_part_names(const std::vector<opc::PackageEntry>& entries);

// Keeps the story parts and their relationship parts, matched without regard to ASCII case.
// Reads under the default limits with a budget of its own, and never fails.
PackagePartIndex package_part_index(std::vector<opc::PackageEntry> entries);

}  // namespace qmd::source
