#include "docx_write/story_part_writers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <set>

#include "docx_read/part_tree.hpp"
#include "docx_write/body_block_writer.hpp"
#include "docx_write/run_writer.hpp"
#include "docx_write/save_errors.hpp"
#include "docx_write/section_properties_writer.hpp"
#include "docx_write/xml_writer.hpp"

namespace qmd::docx {

namespace {

constexpr std::array<std::string_view, 20> kRootDeclarationOrder = {
    "wpc", "mc",  "o",     "r",      "m",   "v",      "wp14",     "wp",  "w10", "w",
    "w14", "w15", "w16se", "w16cid", "w16", "w16cex", "w16sdtdh", "wne", "wpg", "wps"};

constexpr std::array<std::string_view, 8> kAlwaysIgnorable = {"w14", "w15",    "w16se",    "w16cid",
                                                              "w16", "w16cex", "w16sdtdh", "wp14"};


bool is_known_prefix(std::string_view prefix) {
  if (prefix == "xml") return true;
  return std::find(kRootDeclarationOrder.begin(), kRootDeclarationOrder.end(), prefix) != kRootDeclarationOrder.end();
}


// A name the root can carry: ASCII letters, digits, "-", ".", "_" and at most one ":" between
// two parts that each start as an XML name must. A name from a hostile record that breaks this
// would make the whole part unreadable.
bool is_writable_binding_name(std::string_view name) {
  if (name.empty() || name == kIgnorableName) return false;
  const bool characters_fit = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == ':' || c == '_';
  });
  if (!characters_fit || !is_name_start(name.front())) return false;
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos) return true;
  return colon + 1 < name.size() && is_name_start(name[colon + 1]) && name.find(':', colon + 1) == std::string_view::npos;
}

// A declaration the root may not take from a binding: of a prefix the fixed declarations bind
// already, of a reserved prefix, or of a prefix to no namespace at all.
bool redeclares_prefix(const RawAttribute& binding) {
  const std::string_view name = binding.name;
  if (!name.starts_with("xmlns:")) return false;
  const std::string_view prefix = name.substr(6);
  return is_known_prefix(prefix) || prefix == "xmlns" || binding.value.empty();
}

// Unicode white space as UTF-8: the ASCII and Latin-1 spaces, U+1680, U+2000-U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000. Returns the length of the space at `at`, 0 when none.
size_t white_space_length(std::string_view s, size_t at) {
  const auto b = [&](size_t k) { return at + k < s.size() ? static_cast<unsigned char>(s[at + k]) : 0u; };
  const unsigned c = b(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
  if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;
  if (c == 0xE2 && b(1) == 0x80 && ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF)) {
    return 3;
  }
  if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;
  if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;
  return 0;
}

std::vector<std::string_view> split_at_white_space(std::string_view s) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  size_t i = 0;
  while (i < s.size()) {
    const size_t w = white_space_length(s, i);
    if (w == 0) {
      ++i;
      continue;
    }
    if (i > start) pieces.push_back(s.substr(start, i - start));
    i += w;
    start = i;
  }
  if (start < s.size()) pieces.push_back(s.substr(start));
  return pieces;
}

}  // namespace

const std::string& story_root_declarations() {
  static const std::string declarations = [] {
    std::string out;
    for (const std::string_view prefix : kRootDeclarationOrder) {
      const auto* binding = std::find_if(std::begin(kCanonicalBindings), std::end(kCanonicalBindings),
                                         [&](const xml::NamespaceBinding& b) { return b.prefix == prefix; });
      if (!out.empty()) out.push_back(' ');
      out.append("xmlns:").append(prefix).append("=\"").append(binding->uri).append("\"");
    }
    return out;
  }();
  return declarations;
}

std::string root_binding_attributes(const std::vector<RawAttribute>& bindings) {
  std::string out;
  // Ordered, so that crafted names cannot buy hash collisions; a name written twice would end the
  // part's readability as surely as a bad one.
  std::set<std::string_view> written;
  for (const RawAttribute& b : bindings) {
    if (!is_writable_binding_name(b.name) || redeclares_prefix(b) || !written.insert(b.name).second) continue;
    out.append(" ").append(b.name).append("=\"");
    escape_xml_into(b.value, out);
    out.push_back('"');
  }
  return out;
}

std::string ignorable_attribute(const std::vector<RawAttribute>& bindings) {
  std::vector<std::string_view> prefixes(kAlwaysIgnorable.begin(), kAlwaysIgnorable.end());
  // Sets, so that a long prefix list against many bindings stays n log n.
  std::set<std::string_view> listed(prefixes.begin(), prefixes.end());
  std::set<std::string_view> declared;
  for (const RawAttribute& b : bindings) {
    const std::string_view name = b.name;
    if (name.starts_with("xmlns:")) declared.insert(name.substr(6));
  }
  for (const RawAttribute& b : bindings) {
    if (b.name != kIgnorableName) continue;
    for (const std::string_view piece : split_at_white_space(b.value)) {
      if (listed.contains(piece) || !(is_known_prefix(piece) || declared.contains(piece))) continue;
      listed.insert(piece);
      prefixes.push_back(piece);
    }
  }
  std::string joined;
  for (const std::string_view p : prefixes) {
    if (!joined.empty()) joined.push_back(' ');
    joined.append(p);
  }
  std::string out = " mc:Ignorable=\"";
  escape_xml_into(joined, out);
  out.push_back('"');
  return out;
}

Result<std::string, opc::PackageError> write_document_part(const DocumentBody& body, SerializerContext& ctx) {
  XmlWriter w(4096);
  for (const BlockContent& block : body.content) {
    QMD_TRY(append_body_block(w, block, ctx));
  }
  if (body.final_section_properties) w.write_raw(write_section_properties(*body.final_section_properties));
  QMD_TRY_ASSIGN(const std::string body_text, finished_markup(std::move(w), Ok{}));
  return fmt::format("{}<w:document {}{}{}><w:body>{}</w:body></w:document>", kXmlDeclaration,
                     story_root_declarations(), root_binding_attributes(body.custom_root_bindings),
                     ignorable_attribute(body.custom_root_bindings), body_text);
}

Result<std::optional<std::string>, opc::PackageError> main_part_text(const OutputPartTable& table) {
  const auto bytes = table.find_part(kMainPartAlias);
  if (!bytes) return std::optional<std::string>();
  QMD_TRY(require_editable_text(table.main_part_name(), *bytes));
  return std::optional<std::string>(std::string(*bytes));
}

}  // namespace qmd::docx
