// The diagram parts of a package (word/diagrams/), which the story readers consult for the
// drawings of diagrams, with the warnings those readers add while they do.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "opc/package_entry.hpp"

namespace qmd::docx {

// Insertion-ordered, keyed by the normalised part path; putting a present path replaces its
// bytes in place. The bytes are the package entry's own, shared rather than copied.
class DiagramTable {
 public:
  void put(std::string path, opc::SharedBytes bytes);
  // Null when the table holds no part under this normalised path.
  const std::string* find(std::string_view path) const;
  const std::vector<std::pair<std::string, opc::SharedBytes>>& items() const { return items_; }

  std::vector<std::string> warnings;

 private:
  std::vector<std::pair<std::string, opc::SharedBytes>> items_;
  std::map<std::string, size_t, std::less<>> index_;
};

// Every entry whose name starts with "word/diagrams/" (ASCII case ignored), in package order.
DiagramTable build_diagram_table(const std::vector<opc::PackageEntry>& entries);

}  // namespace qmd::docx
