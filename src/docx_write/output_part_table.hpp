// Where a save collects its output: a view of the source package that part writers read and
// replace parts in, and that lists the parts in their final order for the zip writer. A part
// nobody touches keeps its bytes and its place.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"
#include "opc/zip_container.hpp"

namespace qmd::docx {

// Writers address the main part and its relationships by these names whatever the package
// calls them.
inline constexpr std::string_view kMainPartAlias = "word/document.xml";
inline constexpr std::string_view kMainRelsAlias = "word/_rels/document.xml.rels";

// Part names are compared as the package format compares them, letters A-Z matching a-z, so that
// a writer reaches the part the open read whatever the spelling, and a save never adds a second
// entry that a consumer could not tell from one it has.
class OutputPartTable {
 public:
  // `source_entries` is borrowed and must outlive the table. When two entries share a name
  // (without regard to case) the first one is reachable, as it is for the open's readers; the
  // later can only be written back unchanged.
  OutputPartTable(std::span<const opc::PackageEntry> source_entries, std::string main_part_name,
                  std::string main_rels_name);

  // The two aliases resolved; every other name unchanged.
  std::string_view resolve(std::string_view name) const;
  // The name the part has in the table (its source entry's own spelling), or nothing.
  std::optional<std::string_view> stored_name(std::string_view name) const;
  bool contains(std::string_view name) const;
  // The current bytes of a part: its replacement, its source bytes or the added part's bytes.
  std::optional<std::string_view> find_part(std::string_view name) const;
  // The bytes the source package holds under the name, ignoring any put of this save.
  std::optional<std::string_view> source_part_bytes(std::string_view name) const;
  // A source part keeps its place, an added part keeps the place of its first put.
  void put_part(std::string_view name, std::string bytes);

  const std::string& main_part_name() const { return main_part_name_; }
  const std::string& main_rels_name() const { return main_rels_name_; }
  // Every part name in output order: source entries, then added parts.
  std::vector<std::string_view> part_names() const;

  // The package of the output parts, source parts first in package order, then the added parts
  // in the order of their first puts. Refusals of the zip writer are container errors.
  Result<std::string, opc::PackageError> assemble_package(const opc::ZipLimits& limits = {}) const;

 private:
  std::span<const opc::PackageEntry> source_entries_;
  std::string main_part_name_;
  std::string main_rels_name_;
  std::vector<std::optional<std::string>> replacements_;  // one slot per source entry
  std::vector<std::pair<std::string, std::string>> added_parts_;
  // Keyed by the ASCII-lowered name. Ordered, so that crafted names cannot buy hash collisions.
  std::map<std::string, size_t, std::less<>> name_index_;
  // The position of a name whose aliases are already resolved.
  std::optional<size_t> position(std::string_view resolved) const;
};

}  // namespace qmd::docx
