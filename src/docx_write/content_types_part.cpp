/*
 * Turns the package's content types XML into a flat list of Default and Override records, answers
 * lookups against that list, and renders it back to XML. The usual path is read, then add_override
 * or add_default for new parts, then store_content_types on the same output table. The add methods
 * set changed_ only when they append a record, and that flag decides whether the table's bytes are
 * replaced. Record order is document order, with additions at the end.
 */
#include "docx_write/content_types_part.hpp"

#include <fmt/format.h>

#include "docx_write/story_part_writers.hpp"
#include "docx_write/xml_writer.hpp"
#include "opc/parse_budget.hpp"
#include "opc/parse_limits.hpp"
#include "opc/part_names.hpp"
#include "xml/xml_reader.hpp"

namespace qmd::docx {

namespace {

// The directory is cut off before the dot is sought, so a dot in a folder name does not count:
// "word/header1.xml" gives "xml", while "a.b/c" gives an empty view.
std::string_view extension_of(std::string_view part) {
  const size_t slash = part.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
  const size_t dot = file.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : file.substr(dot + 1);
}

// An Override key carries a leading slash and `part` does not, so "/word/x.xml" matches
// "word/X.xml". A key without the slash matches no part.
bool same_part_name(std::string_view override_name, std::string_view part) {
  if (!override_name.starts_with('/')) return false;
  return opc::ascii_iequals(override_name.substr(1), part);
}

}  // namespace

Result<ContentTypesPart, opc::PackageError> ContentTypesPart::parse(std::string_view bytes) {
  const opc::ParseLimits limits;
  opc::ParseBudget budget(limits);
  auto tree = xml::parse_xml_part(xml::XmlSource(bytes), kContentTypesPart, budget);
  if (!tree.ok()) {
    return make_err(opc::unsupported_part(
        kContentTypesPart, fmt::format("{} does not read as XML and cannot be edited: {}", kContentTypesPart,
                                       opc::package_error_display(opc::PackageError(std::move(tree).error())))));
  }
  const xml::XmlDocument& roots = tree.value();
  // Names are compared without their prefix, so a prefixed root is accepted too; text() writes the
  // entries back unprefixed under a default namespace.
  if (roots.empty() || xml::local_name(roots.front().name) != "Types") {
    return make_err(opc::unsupported_part(
        kContentTypesPart, fmt::format("{} has no Types root and cannot be edited", kContentTypesPart)));
  }
  ContentTypesPart part;
  for (const xml::XmlNode& node : roots.front().children) {
    if (!node.is_element()) continue;
    const xml::XmlElement& e = node.as_element();
    const std::string_view local = xml::local_name(e.name);
    const bool is_override = local == "Override";
    if (!is_override && local != "Default") continue;
    const std::string_view* key = e.attributes.find(is_override ? "PartName" : "Extension");
    const std::string_view* type = e.attributes.find("ContentType");
    // An element lacking either attribute yields no record, so neither lookups nor text() see it.
    if (!key || !type) continue;
    part.entries_.push_back(Entry{is_override, std::string(*key), std::string(*type)});
  }
  return part;
}

Result<std::optional<ContentTypesPart>, opc::PackageError> ContentTypesPart::read(const OutputPartTable& table) {
  const auto bytes = table.find_part(kContentTypesPart);
  if (!bytes) return std::optional<ContentTypesPart>();
  QMD_TRY_ASSIGN(ContentTypesPart part, parse(*bytes));
  return std::optional<ContentTypesPart>(std::move(part));
}

// Two passes, so that an Override wins even when a matching Default stands before it. The returned
// view points into entries_, and a later add may reallocate that vector and leave the view
// dangling.
std::optional<std::string_view> ContentTypesPart::type_of(std::string_view part) const {
  for (const Entry& e : entries_) {
    if (e.is_override && same_part_name(e.key, part)) return e.content_type;
  }
  const std::string_view extension = extension_of(part);
  for (const Entry& e : entries_) {
    if (!e.is_override && opc::ascii_iequals(e.key, extension)) return e.content_type;
  }
  return std::nullopt;
}

bool ContentTypesPart::has_override(std::string_view part) const {
  for (const Entry& e : entries_) {
    if (e.is_override && same_part_name(e.key, part)) return true;
  }
  return false;
}

bool ContentTypesPart::has_default(std::string_view extension) const {
  for (const Entry& e : entries_) {
    if (!e.is_override && opc::ascii_iequals(e.key, extension)) return true;
  }
  return false;
}

void ContentTypesPart::add_override(std::string_view part, std::string_view content_type) {
  // A present key keeps its old type even if `content_type` differs, and changed_ stays as it was.
  if (has_override(part)) return;
  entries_.push_back(Entry{true, fmt::format("/{}", part), std::string(content_type)});
  changed_ = true;
}

void ContentTypesPart::add_default(std::string_view extension, std::string_view content_type) {
  if (has_default(extension)) return;
  entries_.push_back(Entry{false, std::string(extension), std::string(content_type)});
  changed_ = true;
}

std::string ContentTypesPart::text() const {
  std::string out = fmt::format("{}\n<Types xmlns=\"{}\">", kXmlDeclaration, kContentTypesNamespace);
  for (const Entry& e : entries_) {
    out.append(e.is_override ? "<Override PartName=\"" : "<Default Extension=\"");
    escape_xml_into(e.key, out);
    out.append("\" ContentType=\"");
    escape_xml_into(e.content_type, out);
    out.append("\"/>");
  }
  out.append("</Types>");
  return out;
}

void store_content_types(OutputPartTable& table, const std::optional<ContentTypesPart>& types) {
  // An unchanged part keeps its original bytes in the table, including comments and spacing that
  // text() would not reproduce.
  if (types && types->changed()) table.put_part(kContentTypesPart, types->text());
}

}  // namespace qmd::docx
