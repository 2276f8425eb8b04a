/*
 * Turns a package's font table part into a FontTable, and gathers the embedded font parts and the
 * raw relationships text that go with it. The table reader finds the part, parses it against the
 * caller's budget and passes each w:font child of the first root to the entry reader, which in
 * turn reads the four embedded styles. Relationship ids are kept as plain text and are not
 * resolved here, so the caller has to match them with the relationships text and the collected
 * parts. The three package-level readers share no state and can run in any order.
 */
#include "docx_read/font_table_reader.hpp"

#include <algorithm>
#include <array>

#include "opc/media.hpp"
#include "opc/part_names.hpp"
#include "base/unicode.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_read/property_values.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

constexpr std::string_view kEmbeddedFontFolder = "word/fonts/";

// True for an empty view as well, so a part of zero bytes counts as blank.
bool is_ascii_blank(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
  });
}


// The w:val of the first child named `local`, when it is there and not empty.
std::optional<std::string> first_child_value(const XmlElement& font, std::string_view local) {
  const XmlElement* child = child_named(font.children, "w", local);
  if (!child) return std::nullopt;
  auto val = attribute_value(*child, "w", "val");
  if (!val || val->empty()) return std::nullopt;
  return std::string(*val);
}

// Passes a value through when it is in `allowed`, compared with case: "roman" stays, "Roman"
// becomes nothing. An absent value stays absent.
template <size_t N>
std::optional<std::string> one_of(std::optional<std::string> value,
                                  const std::array<std::string_view, N>& allowed) {
  if (value && std::find(allowed.begin(), allowed.end(), *value) == allowed.end()) {
    return std::nullopt;
  }
  return value;
}

constexpr std::array<std::string_view, 6> kFontFamilies{"auto",   "roman",  "swiss",
                                                        "modern", "script", "decorative"};
constexpr std::array<std::string_view, 3> kFontPitches{"fixed", "variable", "default"};

}  // namespace

Result<FontTable, PackageError> read_font_table_part(const std::vector<PackageEntry>& entries,
                                                     ParseBudget& budget) {
  FontTable table;
  const PackageEntry* entry = find_entry_by_fixed_name(entries, kFontTablePart);
  if (!entry) return table;
  const std::string_view bytes = entry->data();
  // Tested before parsing, so that such a part gives an empty table instead of a parse error.
  if (is_ascii_blank(bytes) || !is_text(bytes)) return table;
  QMD_TRY_ASSIGN(XmlDocument roots, parse_part_tree(entry->bytes, kFontTablePart, budget));
  if (roots.empty()) return table;
  // Fonts keep their document order, and two of the same name both stay.
  for (const XmlElement* font : children_named(roots.front().children, "w", "font")) {
    if (auto e = read_font_table_entry(*font)) table.fonts.push_back(std::move(*e));
  }
  return table;
}

std::optional<FontTableEntry> read_font_table_entry(const XmlElement& font) {
  auto name = attribute_value(font, "w", "name");
  if (!name || name->empty()) return std::nullopt;
  FontTableEntry e;
  e.name = std::string(*name);
  e.alt_name = first_child_value(font, "altName");
  e.panose1 = first_child_value(font, "panose1");
  e.charset = first_child_value(font, "charset");
  // An unlisted family or pitch is dropped without losing the entry; charset and panose1 are taken
  // as written.
  e.family = one_of(first_child_value(font, "family"), kFontFamilies);
  e.pitch = one_of(first_child_value(font, "pitch"), kFontPitches);
  e.embed_regular = read_font_embed(font.children, "embedRegular");
  e.embed_bold = read_font_embed(font.children, "embedBold");
  e.embed_italic = read_font_embed(font.children, "embedItalic");
  e.embed_bold_italic = read_font_embed(font.children, "embedBoldItalic");
  return e;
}

std::optional<EmbeddedFontReference> read_font_embed(const XmlChildren& children,
                                                     std::string_view element) {
  const XmlElement* embed = child_named(children, "w", element);
  if (!embed) return std::nullopt;
  auto rel_id = attribute_value(*embed, "r", "id");
  // The key and the subsetted flag mean nothing without the part they apply to, so they go too.
  if (!rel_id || rel_id->empty()) return std::nullopt;
  EmbeddedFontReference ref;
  ref.rel_id = std::string(*rel_id);
  auto font_key = attribute_value(*embed, "w", "fontKey");
  if (font_key && !font_key->empty()) ref.font_key = std::string(*font_key);
  ref.subsetted = true_only(attribute_value(*embed, "w", "subsetted"));
  return ref;
}

bool is_embedded_font_part_name(std::string_view name) {
  // A name that is just the folder, with nothing after it, passes as well.
  return name.size() >= kEmbeddedFontFolder.size() &&
         ascii_iequals(name.substr(0, kEmbeddedFontFolder.size()), kEmbeddedFontFolder);
}

std::vector<EmbeddedFontPart> collect_embedded_fonts(const std::vector<PackageEntry>& entries) {
  std::vector<EmbeddedFontPart> fonts;
  for (const PackageEntry& e : entries) {
    if (is_embedded_font_part_name(e.name)) {
      // The stored bytes are encoded as they are; no font key is applied to them here.
      fonts.push_back(EmbeddedFontPart{e.name, base64_encode(e.data())});
    }
  }
  return fonts;
}

std::optional<std::string> read_font_table_relationships_text(
    const std::vector<PackageEntry>& entries) {
  const PackageEntry* entry = find_entry_by_fixed_name(entries, kFontTableRelationshipsPart);
  if (!entry || !is_text(entry->data())) return std::nullopt;
  return std::string(entry->data());
}

}  // namespace qmd::docx
