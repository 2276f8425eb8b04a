/*
 * Reads a relationships part into a table by Id and finds the main document through the package's
 * own part. The bytes are parsed into a tree, whose first root's children become records of the
 * table. Locating the main document uses the same reader, walks the table in its order and passes
 * the first matching record on to the target resolution. The caller's budget is charged in both
 * cases.
 */
#include "opc/relationships.hpp"

#include <algorithm>

#include "opc/part_names.hpp"
#include "xml/xml_reader.hpp"

namespace qmd::opc {

using namespace qmd::xml;

namespace {

bool is_xml_blank(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Any prefix, and also names that merely end so: writers differ in how they spell it.
bool is_relationship_element(std::string_view name) {
  // "Relationship", "r:Relationship" and "xRelationship" pass; the enclosing "Relationships" does
  // not, as it ends in "s" and has no colon before the word.
  constexpr std::string_view kLocal = "Relationship";
  return (name.size() >= kLocal.size() && name.substr(name.size() - kLocal.size()) == kLocal) ||
         name.find(":Relationship") != std::string_view::npos;
}

// An unknown value, which includes "external" in lower case, reads like a missing attribute;
// locate_main_document then treats the target as internal.
std::optional<TargetMode> target_mode_of(const XmlElement& e) {
  const std::string_view* mode = e.attributes.find("TargetMode");
  if (!mode) return std::nullopt;
  if (*mode == "External") return TargetMode::External;
  if (*mode == "Internal") return TargetMode::Internal;
  return std::nullopt;
}

}  // namespace

void RelationshipMap::put(Relationship r) {
  auto found = index_.find(r.id);
  if (found != index_.end()) {
    items_[found->second] = std::move(r);
    return;
  }
  // The index holds positions, which stay valid when items_ grows and moves its records. The key
  // is copied here before the next line moves r away.
  index_.emplace(r.id, items_.size());
  items_.push_back(std::move(r));
}

// The pointer leads into items_, so a later put may leave it dangling.
const Relationship* RelationshipMap::find(std::string_view id) const {
  auto found = index_.find(id);
  return found == index_.end() ? nullptr : &items_[found->second];
}

Result<RelationshipMap, PackageError> read_relationships(std::string_view bytes,
                                                         std::string_view part,
                                                         ParseBudget& budget) {
  RelationshipMap map;
  if (is_xml_blank(bytes)) return map;
  QMD_TRY_ASSIGN(XmlDocument roots, parse_xml_part(bytes, part, budget));
  if (roots.empty()) return map;
  // The root's own name is not looked at, and elements nested deeper than its direct children are
  // not searched.
  for (const XmlNode& node : roots.front().children) {
    if (!node.is_element()) continue;
    const XmlElement& e = node.as_element();
    if (!is_relationship_element(e.name)) continue;
    QMD_TRY(budget.count_relationship(part));
    const std::string_view* id = e.attributes.find("Id");
    const std::string_view* type = e.attributes.find("Type");
    const std::string_view* target = e.attributes.find("Target");
    if (!id || id->empty() || !type || type->empty() || !target || target->empty()) continue;
    map.put(Relationship{std::string(*id), std::string(*type), std::string(*target), target_mode_of(e)});
  }
  return map;
}

Result<std::string, PackageError> locate_main_document(const std::vector<PackageEntry>& entries,
                                                       ParseBudget& budget) {
  // Compared byte for byte: with an entry named "_RELS/.rels" nothing is found and the default
  // name is returned.
  const auto rels = std::find_if(entries.begin(), entries.end(), [](const PackageEntry& e) {
    return e.name == kPackageRelationshipsPart;
  });
  if (rels == entries.end()) return std::string(kDefaultMainDocumentPart);
  QMD_TRY_ASSIGN(RelationshipMap map,
                 read_relationships(rels->data(), kPackageRelationshipsPart, budget));
  for (const Relationship& r : map.items()) {
    if (!is_office_document_type(r.type)) continue;
    // Only the first officeDocument relationship is ever tried.
    return main_document_from_target(r.target, r.target_mode == TargetMode::External, entries);
  }
  return std::string(kDefaultMainDocumentPart);
}

}  // namespace qmd::opc
