// The bookkeeping parts a save edits as text besides the relationships parts: the content
// types part, and the core properties that record the last modification.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_write/content_types_part.hpp"
#include "docx_write/output_part_table.hpp"
#include "opc/package_error.hpp"
#include "opc/relationship.hpp"

namespace qmd::docx {

inline constexpr std::string_view kCorePropertiesPart = "docProps/core.xml";

// The main part's relationships of the model by id, in the order of their first entries; a
// repeated id takes the later value in the earlier place.
class RelationshipIndex {
 public:
  explicit RelationshipIndex(const std::vector<std::pair<std::string, opc::Relationship>>& entries);
  const std::vector<std::pair<std::string, opc::Relationship>>& entries() const { return entries_; }
  const opc::Relationship* find(std::string_view id) const;

 private:
  std::vector<std::pair<std::string, opc::Relationship>> entries_;
  std::map<std::string, size_t, std::less<>> positions_;
};

// The content type of a media extension, by exact comparison.
std::string_view media_content_type(std::string_view extension);

// Declares a Default entry for each extension of `extensions` that a part under "word/media/"
// carries and the content types part does not name yet, in the order of the first such part.
Status<opc::PackageError> add_media_content_type_defaults(OutputPartTable& table,
                                                          const std::set<std::string, std::less<>>& extensions);

// Gives every internal header and footer relationship of the model an element in the main
// relationships part, and an Override entry to the part it names when the package gives that
// part no type yet (a part the save created, or one the package left untyped).
Status<opc::PackageError> register_header_footer_parts(const RelationshipIndex& relationships,
                                                       OutputPartTable& table);

// The element "<{name}...>text</{name}>" replaced whole by `element`: nothing when the element
// is absent or holds markup.
std::optional<std::string> replace_text_element(std::string_view text, std::string_view name,
                                                std::string_view element);
// `element` placed before "</cp:coreProperties>", whatever prefix the root uses.
std::optional<std::string> insert_before_core_root_end(std::string_view text, std::string_view element);

// Records the save's clock as the modification date and `modified_by` as the last author, on
// request. Never creates the part; a part that is not UTF-8 is refused rather than rewritten.
Status<opc::PackageError> update_core_properties(bool update_modified_date,
                                                 const std::optional<std::string>& modified_by,
                                                 OutputPartTable& table, std::string_view clock);

}  // namespace qmd::docx
