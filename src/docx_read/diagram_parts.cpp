#include "docx_read/diagram_parts.hpp"

#include "opc/part_names.hpp"
#include "opc/part_path.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {
constexpr std::string_view kDiagramFolder = "word/diagrams/";
}  // namespace

void DiagramTable::put(std::string path, SharedBytes bytes) {
  if (auto found = index_.find(path); found != index_.end()) {
    items_[found->second].second = std::move(bytes);
    return;
  }
  index_.emplace(path, items_.size());
  items_.emplace_back(std::move(path), std::move(bytes));
}

const std::string* DiagramTable::find(std::string_view path) const {
  auto found = index_.find(path);
  return found == index_.end() ? nullptr : items_[found->second].second.get();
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
