/*
 * Keeps diagram parts in a vector in package order, with a map from path to position for lookups
 * and a second map by file name that is built on demand. Positions stay valid because items are
 * never removed.
 */
#include "docx_read/diagram_parts.hpp"

#include "base/ascii.hpp"
#include "opc/part_names.hpp"
#include "opc/part_path.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {
constexpr std::string_view kDiagramFolder = "word/diagrams/";
}  // namespace

void DiagramTable::put(std::string path, SharedBytes bytes) {
  // A new path may bring a new file name, so the name index is dropped and rebuilt at the next
  // lookup by name.
  file_names_.reset();
  if (auto found = index_.find(path); found != index_.end()) {
    items_[found->second].second = std::move(bytes);
    return;
  }
  // The index must take its copy of the path and the position before the next line moves the path
  // and grows the vector.
  index_.emplace(path, items_.size());
  items_.emplace_back(std::move(path), std::move(bytes));
}

const std::string* DiagramTable::find(std::string_view path) const {
  auto found = index_.find(path);
  return found == index_.end() ? nullptr : items_[found->second].second.get();
}

const SharedBytes* DiagramTable::find_shared(std::string_view path) const {
  auto found = index_.find(path);
  // Points into items_, so it may dangle after a put that adds a part.
  return found == index_.end() ? nullptr : &items_[found->second].second;
}

const SharedBytes* DiagramTable::find_by_file_name(std::string_view file_name) {
  if (!file_names_) {
    file_names_.emplace();
    // emplace leaves an existing key alone, so going in table order keeps the first part of each
    // name.
    for (size_t i = 0; i < items_.size(); ++i) {
      const std::string& path = items_[i].first;
      const size_t slash = path.rfind('/');
      if (slash == std::string::npos) continue;
      // Only ASCII letters are folded: no other character lower-cases into the ASCII letters
      // of a part name asked for here.
      file_names_->emplace(ascii_lowered(std::string_view(path).substr(slash + 1)), i);
    }
  }
  auto found = file_names_->find(file_name);
  return found == file_names_->end() ? nullptr : &items_[found->second].second;
}

DiagramTable build_diagram_table(const std::vector<PackageEntry>& entries) {
  DiagramTable table;
  for (const PackageEntry& e : entries) {
    if (e.name.size() < kDiagramFolder.size() ||
        !ascii_iequals(std::string_view(e.name).substr(0, kDiagramFolder.size()), kDiagramFolder)) {
      continue;
    }
    table.put(normalise_part_path(e.name), e.bytes);
  }
  return table;
}

}  // namespace qmd::docx
