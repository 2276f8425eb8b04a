/*
 * Gives source and added parts one shared run of positions: those below the source count index
 * source_entries_ and replacements_, and the rest index added_parts_ once that count is
 * subtracted. A lookup resolves the aliases, lowers the name and asks name_index_ for the
 * position. Puts fill a replacement slot or append a part, and assembly walks both lists in
 * position order.
 */
#include "docx_write/output_part_table.hpp"

#include "base/ascii.hpp"
#include "opc/zip_writer.hpp"

namespace qmd::docx {

OutputPartTable::OutputPartTable(std::span<const opc::PackageEntry> source_entries, std::string main_part_name,
                                 std::string main_rels_name)
    : source_entries_(source_entries),
      main_part_name_(std::move(main_part_name)),
      main_rels_name_(std::move(main_rels_name)),
      replacements_(source_entries.size()) {
  // try_emplace does not overwrite, which is what lets the first of two matching names win.
  for (size_t i = 0; i < source_entries_.size(); ++i) name_index_.try_emplace(ascii_lowered(source_entries_[i].name), i);
}

std::optional<size_t> OutputPartTable::position(std::string_view resolved) const {
  const auto it = name_index_.find(ascii_lowered(resolved));
  if (it == name_index_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string_view> OutputPartTable::stored_name(std::string_view name) const {
  const auto p = position(resolve(name));
  if (!p) return std::nullopt;
  if (*p < source_entries_.size()) return std::string_view(source_entries_[*p].name);
  return std::string_view(added_parts_[*p - source_entries_.size()].first);
}

// The aliases are matched byte for byte. The result views a member or the caller's own argument,
// so it lasts no longer than that.
std::string_view OutputPartTable::resolve(std::string_view name) const {
  if (name == kMainPartAlias) return main_part_name_;
  if (name == kMainRelsAlias) return main_rels_name_;
  return name;
}

bool OutputPartTable::contains(std::string_view name) const { return position(resolve(name)).has_value(); }

// The view holds only until the next put: one to the same part overwrites its string, and one that
// adds a part may move the strings in added_parts_. Copy the bytes before changing the table.
std::optional<std::string_view> OutputPartTable::find_part(std::string_view name) const {
  const auto found = position(resolve(name));
  if (!found) return std::nullopt;
  const size_t p = *found;
  if (p < source_entries_.size()) {
    if (replacements_[p]) return std::string_view(*replacements_[p]);
    return source_entries_[p].data();
  }
  return std::string_view(added_parts_[p - source_entries_.size()].second);
}

// An added part gives nothing here, which lets a caller tell it from a part of the source package.
std::optional<std::string_view> OutputPartTable::source_part_bytes(std::string_view name) const {
  const auto p = position(resolve(name));
  if (!p || *p >= source_entries_.size()) return std::nullopt;
  return source_entries_[*p].data();
}

void OutputPartTable::put_part(std::string_view name, std::string bytes) {
  const std::string_view resolved = resolve(name);
  const auto found = position(resolved);
  if (!found) {
    // Indexed before the append, while added_parts_.size() is still the new part's own index. With
    // 10 source entries and 2 added parts, the next gets position 12 and lands in added_parts_[2].
    name_index_.emplace(ascii_lowered(resolved), source_entries_.size() + added_parts_.size());
    added_parts_.emplace_back(std::string(resolved), std::move(bytes));
    return;
  }
  const size_t p = *found;
  if (p < source_entries_.size()) {
    // The source entry itself is untouched, so source_part_bytes still gives the old bytes.
    replacements_[p] = std::move(bytes);
  } else {
    added_parts_[p - source_entries_.size()].second = std::move(bytes);
  }
}

std::vector<std::string_view> OutputPartTable::part_names() const {
  std::vector<std::string_view> names;
  names.reserve(source_entries_.size() + added_parts_.size());
  for (const opc::PackageEntry& e : source_entries_) names.push_back(e.name);
  for (const auto& [name, bytes] : added_parts_) names.push_back(name);
  return names;
}

Result<std::string, opc::PackageError> OutputPartTable::assemble_package(const opc::ZipLimits& limits) const {
  std::vector<opc::ZipEntryInput> parts;
  parts.reserve(source_entries_.size() + added_parts_.size());
  for (size_t i = 0; i < source_entries_.size(); ++i) {
    const std::string_view bytes = replacements_[i] ? std::string_view(*replacements_[i]) : source_entries_[i].data();
    // The entry's own spelling is written, even when the put used different letter case.
    parts.push_back(opc::ZipEntryInput::of(source_entries_[i].name, bytes));
  }
  for (const auto& [name, bytes] : added_parts_) parts.push_back(opc::ZipEntryInput::of(name, bytes));
  return opc::write_zip_package(parts, limits);
}

}  // namespace qmd::docx
