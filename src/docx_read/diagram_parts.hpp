// The diagram parts of a package (word/diagrams/), which the story readers consult for the
// drawings of diagrams, with the warnings those readers add while they do.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drawingml/diagram_layout.hpp"
#include "opc/package_entry.hpp"

namespace qmd::docx {

// Insertion-ordered, keyed by the normalised part path; putting a present path replaces its
// bytes in place. The bytes are the package entry's own, shared rather than copied.
class DiagramTable {
 public:
  void put(std::string path, opc::SharedBytes bytes);
  // Null when the table holds no part under this normalised path.
  const std::string* find(std::string_view path) const;
  // The same part's shared bytes, for a reader whose tree keeps slices of them.
  const opc::SharedBytes* find_shared(std::string_view path) const;
  // The first part, in table order, whose path ends with "/" and `file_name` in ASCII lower
  // case (`file_name` is given in lower case). The first call indexes the table, so that many
  // drawings asking cost one pass over it.
  const opc::SharedBytes* find_by_file_name(std::string_view file_name);
  const std::vector<std::pair<std::string, opc::SharedBytes>>& items() const { return items_; }

  std::vector<std::string> warnings;
  // Each layout part's class, once learnt from its text: none for a layout that no fallback
  // stands for. Many drawings may name one layout, and its text is searched only once.
  std::map<std::string, std::optional<drawingml::DiagramLayout>, std::less<>> layout_classes;

 private:
  std::vector<std::pair<std::string, opc::SharedBytes>> items_;
  std::map<std::string, size_t, std::less<>> index_;
  // Lower-cased last path segment to the first item that has it; built on first use.
  std::optional<std::map<std::string, size_t, std::less<>>> file_names_;
};

// Every entry whose name starts with "word/diagrams/" (ASCII case ignored), in package order.
DiagramTable build_diagram_table(const std::vector<opc::PackageEntry>& entries);

}  // namespace qmd::docx
