#include "docx_write/package_parts_editing.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "docx_write/content_types_part.hpp"
#include "docx_write/relationships_part_editing.hpp"
#include "docx_write/save_errors.hpp"
#include "xml/xml_tag_scanner.hpp"
#include "docx_write/xml_writer.hpp"
#include "opc/part_names.hpp"

namespace qmd::docx {

namespace {

constexpr std::string_view kHeaderType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
constexpr std::string_view kFooterType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
constexpr std::string_view kMediaFolder = "word/media/";

// The extension of a media part name, after the last '.' of what follows the folder.
std::optional<std::string_view> media_extension(std::string_view name) {
  if (name.size() <= 10 || !name.starts_with(kMediaFolder)) return std::nullopt;
  const std::string_view rest = name.substr(kMediaFolder.size());
  const size_t dot = rest.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return rest.substr(dot + 1);
}

// An element written as an empty-element tag ("<name/>", "<name a='1'/>"): its start and end.
std::optional<std::pair<size_t, size_t>> empty_element(std::string_view text, std::string_view name) {
  const std::string open = fmt::format("<{}", name);
  for (size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at + 1)) {
    const size_t after_name = at + open.size();
    if (after_name >= text.size()) return std::nullopt;
    const char c = text[after_name];
    if (c != '/' && c != ' ' && c != '\t' && c != '\n' && c != '\r') continue;
    const size_t end = xml::find_tag_end(text, at + 1);
    if (end == std::string_view::npos) return std::nullopt;
    if (text[end - 1] != '/') return std::nullopt;
    return std::pair{at, end + 1};
  }
  return std::nullopt;
}

// One element set by the core properties update: replaced when it holds text, replaced whole
// when it is an empty-element tag (a second instance beside it would make the part invalid),
// else inserted before the root's end tag.
std::string set_core_element(std::string text, std::string_view name, std::string_view element) {
  if (auto replaced = replace_text_element(text, name, element)) return std::move(*replaced);
  if (const auto empty = empty_element(text, name)) {
    text.replace(empty->first, empty->second - empty->first, element);
    return text;
  }
  if (auto inserted = insert_before_core_root_end(text, element)) return std::move(*inserted);
  return text;
}

}  // namespace

RelationshipIndex::RelationshipIndex(const std::vector<std::pair<std::string, opc::Relationship>>& entries) {
  for (const auto& [id, relationship] : entries) {
    const auto [it, inserted] = positions_.try_emplace(id, entries_.size());
    if (inserted) {
      entries_.emplace_back(id, relationship);
    } else {
      entries_[it->second].second = relationship;
    }
  }
}

const opc::Relationship* RelationshipIndex::find(std::string_view id) const {
  const auto it = positions_.find(id);
  return it == positions_.end() ? nullptr : &entries_[it->second].second;
}

std::string_view media_content_type(std::string_view extension) {
  if (extension == "png") return "image/png";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "gif") return "image/gif";
  if (extension == "bmp") return "image/bmp";
  if (extension == "tif" || extension == "tiff") return "image/tiff";
  if (extension == "svg") return "image/svg+xml";
  if (extension == "wmf") return "image/x-wmf";
  if (extension == "emf") return "image/x-emf";
  if (extension == "webp") return "image/webp";
  return "application/octet-stream";
}

Status<opc::PackageError> add_media_content_type_defaults(OutputPartTable& table,
                                                          const std::set<std::string, std::less<>>& extensions) {
  if (extensions.empty()) return Ok{};
  QMD_TRY_ASSIGN(std::optional<ContentTypesPart> types, ContentTypesPart::read(table));
  if (!types) return Ok{};
  for (const std::string_view name : table.part_names()) {
    const auto extension = media_extension(name);
    if (extension && extensions.contains(*extension)) types->add_default(*extension, media_content_type(*extension));
  }
  store_content_types(table, types);
  return Ok{};
}

Status<opc::PackageError> register_header_footer_parts(const RelationshipIndex& relationships,
                                                       OutputPartTable& table) {
  struct Collected {
    std::string_view key;
    const opc::Relationship* relationship;
    std::string_view content_type;
  };
  std::vector<Collected> collected;
  for (const auto& [key, r] : relationships.entries()) {
    if (r.target_mode == opc::TargetMode::External) continue;
    if (r.type == kHeaderType) collected.push_back({key, &r, kHeaderContentType});
    if (r.type == kFooterType) collected.push_back({key, &r, kFooterContentType});
  }
  if (collected.empty()) return Ok{};

  QMD_TRY_ASSIGN(std::optional<ContentTypesPart> types, ContentTypesPart::read(table));
  if (types) {
    for (const Collected& c : collected) {
      QMD_TRY_ASSIGN(const std::string resolved, opc::resolve_part_target(table.main_part_name(), c.relationship->target));
      // A part the save added gets its Override; a source part only when the package leaves it
      // untyped or types it as this story already: the type of a part the package has as
      // something else is never changed, and one name never gets a second Override.
      const std::string_view name = table.stored_name(resolved).value_or(resolved);
      const auto type = types->type_of(name);
      if (!table.source_part_bytes(name) || !type || *type == c.content_type) types->add_override(name, c.content_type);
    }
  }

  QMD_TRY_ASSIGN(RelsPartIndex index, load_rels_index(table, kMainRelsAlias));
  for (const Collected& c : collected) {
    // The id is model text read from a source part; escaping it keeps a quotation mark in it
    // from ending the attribute, and the index holds escaped values.
    const std::string id = escape_xml_string(c.key);
    if (index.find_id(id)) continue;
    index.append_relationship(id, escape_xml_string(c.relationship->type), escape_xml_string(c.relationship->target),
                              false);
  }
  store_content_types(table, types);
  return flush_rels_part(table, kMainRelsAlias, index);
}

std::optional<std::string> replace_text_element(std::string_view text, std::string_view name,
                                                std::string_view element) {
  const size_t start = text.find(fmt::format("<{}", name));
  if (start == std::string_view::npos) return std::nullopt;
  const size_t start_end = xml::find_tag_end(text, start + 1);
  if (start_end == std::string_view::npos) return std::nullopt;
  const size_t next = text.find('<', start_end + 1);
  if (next == std::string_view::npos) return std::nullopt;
  const std::string end_tag = fmt::format("</{}>", name);
  if (text.substr(next, end_tag.size()) != end_tag) return std::nullopt;
  std::string out(text.substr(0, start));
  out.append(element).append(text.substr(next + end_tag.size()));
  return out;
}

std::optional<std::string> insert_before_core_root_end(std::string_view text, std::string_view element) {
  return insert_before_marker(text, "</cp:coreProperties>", element);
}

Status<opc::PackageError> update_core_properties(bool update_modified_date,
                                                 const std::optional<std::string>& modified_by,
                                                 OutputPartTable& table, std::string_view clock) {
  // An empty author writes nothing, so it alone asks for no edit and no UTF-8 check.
  const bool set_author = modified_by && !modified_by->empty();
  if (!update_modified_date && !set_author) return Ok{};
  const auto bytes = table.find_part(kCorePropertiesPart);
  if (!bytes) return Ok{};
  QMD_TRY(require_editable_text(kCorePropertiesPart, *bytes));
  std::string text(*bytes);
  if (update_modified_date) {
    text = set_core_element(std::move(text), "dcterms:modified",
                            fmt::format("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">{}</dcterms:modified>",
                                        escape_xml_string(clock)));
  }
  if (set_author) {
    text = set_core_element(std::move(text), "cp:lastModifiedBy",
                            fmt::format("<cp:lastModifiedBy>{}</cp:lastModifiedBy>", escape_xml_string(*modified_by)));
  }
  table.put_part(kCorePropertiesPart, std::move(text));
  return Ok{};
}

}  // namespace qmd::docx
