// Relationships parts: the reader, the table it fills, and the location of the main document
// part through the package's own relationships.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "opc/relationship.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_budget.hpp"

namespace qmd::opc {

// The relationships of one part by Id, in the order each Id first appears; putting a present Id
// replaces its relationship in place.
class RelationshipMap {
 public:
  void put(Relationship r);
  const Relationship* find(std::string_view id) const;
  const std::vector<Relationship>& items() const { return items_; }
  std::vector<Relationship> take_items() && { return std::move(items_); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

 private:
  std::vector<Relationship> items_;
  // An ordered map, not a hash: Ids come from the package and must not be able to buy
  // collisions.
  std::map<std::string, size_t, std::less<>> index_;
};

// Reads a relationships part. A blank part gives an empty map without being parsed. Every
// Relationship element counts against the budget's relationships limit, also one that is
// skipped for lacking an Id, a Type or a Target.
Result<RelationshipMap, PackageError> read_relationships(std::string_view bytes,
                                                         std::string_view part,
                                                         ParseBudget& budget);

// The name of the main document part: the target of the first officeDocument relationship of
// "_rels/.rels", or "word/document.xml" when there is no such part or relationship (whether or
// not that entry exists).
Result<std::string, PackageError> locate_main_document(const std::vector<PackageEntry>& entries,
                                                       ParseBudget& budget);

}  // namespace qmd::opc
