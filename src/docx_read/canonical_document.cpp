/*
 * Builds one canonical value tree from a parsed document and its package bytes, then turns that
 * tree into the text that is hashed. Data flows upwards: small helpers convert single records
 * through their JSON form, the body, theme and package functions gather the results under fixed
 * keys, and write_canonical_document adds the package bytes on top. The digest functions serialise
 * the finished tree between a domain line and a closing newline and take SHA-256 over exactly that
 * text. A failed conversion ends the whole build with a PackageError, so a caller never gets a
 * partial tree. Nothing mutable is shared between calls.
 */
#include "docx_read/canonical_document.hpp"

#include <cstddef>
#include <utility>
#include <vector>

#include "base/base64.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "json/canonical_record.hpp"
#include "opc/package_digest.hpp"

namespace qmd::docx {

using json::CanonicalEntries;
using json::CanonicalValue;
using opc::PackageError;

namespace {

using Canonical = Result<CanonicalValue, PackageError>;

constexpr std::string_view kBadSectionRange = "S9 section content range is invalid";

// Keeps just the message of the JSON error. Both ways of failing come through here: converting a
// record (lift) and writing the finished tree (canonical_digest_input), so callers see one kind of
// error for either.
PackageError encoding_failure(const json::CanonicalError& e) { return opc::canonical_encoding(e.message()); }

// Takes the result by value so that the tree inside can be moved out instead of copied. Notes and
// headers or footers, which have conversion functions of their own, call this directly; other
// records come through json_form.
Canonical lift(Result<CanonicalValue, json::CanonicalError> converted) {
  if (!converted.ok()) return make_err(encoding_failure(converted.error()));
  return std::move(*converted);
}

// A record through its own JSON form.
template <class T>
Canonical json_form(const T& record) {
  return lift(json::to_canonical_value(record));
}

// Texts keep their order, and an empty list gives an empty array. Nothing here can fail, hence the
// plain return type.
CanonicalValue string_array(const std::vector<std::string>& texts) {
  std::vector<CanonicalValue> out;
  out.reserve(texts.size());
  for (const std::string& text : texts) out.push_back(CanonicalValue::string(text));
  return CanonicalValue::array(std::move(out));
}

// A key with an array of texts, added only when the model holds the list.
void canonical_string_list_entry(CanonicalEntries& into, std::string_view key,
                                 const std::optional<std::vector<std::string>>& texts) {
  if (texts) into.emplace_back(std::string(key), string_array(*texts));
}

// A key with an array of notes, added only when the model holds the list.
Status<PackageError> canonical_note_list_entry(CanonicalEntries& into, std::string_view key,
                                               const std::optional<std::vector<Note>>& notes) {
  // An absent list adds no key at all, while a list that is present but empty still goes through
  // the conversion and gets its key. The two cases therefore stay distinct in the tree, and in the
  // digest taken from it.
  if (!notes) return Ok{};
  QMD_TRY_ASSIGN(CanonicalValue value, lift(note_to_json_value(*notes)));
  into.emplace_back(std::string(key), std::move(value));
  return Ok{};
}

Status<PackageError> canonical_section_properties_entry(CanonicalEntries& into, std::string_view key,
                                                        const SectionProperties& properties) {
  QMD_TRY_ASSIGN(CanonicalValue value, json_form(properties));
  into.emplace_back(std::string(key), std::move(value));
  return Ok{};
}

// A section's blocks are a range of the body's, already converted once for the body's content.
Canonical canonical_section(const SectionContentRange& section, const std::vector<CanonicalValue>& blocks) {
  // The two tests together give start <= end <= size, which the iterator arithmetic below relies
  // on. With 5 blocks, the range 2 to 5 takes blocks 2, 3 and 4, and 5 to 5 is a valid empty
  // section; 2 to 6 and 3 to 2 are both refused.
  if (section.content_end < section.content_start || section.content_end > blocks.size()) {
    return make_err(opc::canonical_encoding(std::string(kBadSectionRange)));
  }
  CanonicalEntries entries;
  QMD_TRY(canonical_section_properties_entry(entries, "properties", section.properties));
  const auto first = blocks.begin() + static_cast<std::ptrdiff_t>(section.content_start);
  const auto last = blocks.begin() + static_cast<std::ptrdiff_t>(section.content_end);
  // Copies the range rather than moving it: the body still needs the same blocks for its own
  // content, and another section may be built from the vector afterwards.
  entries.emplace_back("content", CanonicalValue::array(std::vector<CanonicalValue>(first, last)));
  if (section.id) entries.emplace_back("id", CanonicalValue::string(*section.id));
  return CanonicalValue::object(std::move(entries));
}

// Blocks are converted before the sections because canonical_section both copies from the
// converted vector and checks its ranges against that vector's size. A block inside a section thus
// appears twice in the result, once under the section and once under the body's content.
Canonical canonical_body(const ParsedDocumentBody& body) {
  std::vector<CanonicalValue> blocks;
  blocks.reserve(body.content.size());
  for (const BlockContent& block : body.content) {
    QMD_TRY_ASSIGN(CanonicalValue value, json_form(block));
    blocks.push_back(std::move(value));
  }
  CanonicalEntries entries;
  if (body.sections) {
    std::vector<CanonicalValue> sections;
    sections.reserve(body.sections->size());
    for (const SectionContentRange& section : *body.sections) {
      QMD_TRY_ASSIGN(CanonicalValue value, canonical_section(section, blocks));
      sections.push_back(std::move(value));
    }
    entries.emplace_back("sections", CanonicalValue::array(std::move(sections)));
  }
  if (body.final_section_properties) {
    QMD_TRY(canonical_section_properties_entry(entries, "finalSectionProperties", *body.final_section_properties));
  }
  if (body.comments) {
    QMD_TRY_ASSIGN(CanonicalValue comments, json_form(*body.comments));
    entries.emplace_back("comments", std::move(comments));
  }
  // Has to stay after the sections are built: this move empties the vector they copy from.
  entries.emplace_back("content", CanonicalValue::array(std::move(blocks)));
  return CanonicalValue::object(std::move(entries));
}

CanonicalValue string_object(const OrderedStringMap& map) {
  CanonicalEntries entries;
  entries.reserve(map.size());
  for (const auto& [key, value] : map) entries.emplace_back(key, CanonicalValue::string(value));
  return CanonicalValue::object(std::move(entries));
}

// The theme's own JSON form leaves an empty colour map out; here all four keys are always there.
Canonical canonical_theme(const Theme& theme) {
  CanonicalEntries entries;
  entries.emplace_back("name", CanonicalValue::string(theme.name));
  QMD_TRY_ASSIGN(CanonicalValue colors, json_form(theme.color_scheme));
  entries.emplace_back("colorScheme", std::move(colors));
  QMD_TRY_ASSIGN(CanonicalValue fonts, json_form(theme.font_scheme));
  entries.emplace_back("fontScheme", std::move(fonts));
  entries.emplace_back("colorMap", string_object(theme.color_map));
  return CanonicalValue::object(std::move(entries));
}

// The input is a list of pairs, so entries are passed on in list order and a repeated key is not
// merged here. The result is a map value, as for media, charts, headers and footers, whereas
// records with fixed field names become objects.
Canonical canonical_relationships(const std::vector<std::pair<std::string, opc::Relationship>>& relationships) {
  CanonicalEntries entries;
  entries.reserve(relationships.size());
  for (const auto& [key, relationship] : relationships) {
    QMD_TRY_ASSIGN(CanonicalValue value, json_form(relationship));
    entries.emplace_back(key, std::move(value));
  }
  return CanonicalValue::map(std::move(entries));
}

// Each picture's bytes decoded from its data URL, which the strict decoder must take whole.
Canonical canonical_media(const std::vector<std::pair<std::string, opc::SharedMediaEntry>>& media) {
  static const opc::MediaEntry kNoEntry;
  CanonicalEntries entries;
  entries.reserve(media.size());
  for (const auto& [key, shared] : media) {
    const opc::MediaEntry& entry = shared ? *shared : kNoEntry;
    auto data = decode_base64(entry.base64());
    // One picture that does not decode fails the whole document, since dropping it would give a
    // digest that hides the difference.
    if (!data.ok()) return make_err(opc::canonical_encoding(data.error().message()));
    CanonicalEntries fields;
    fields.emplace_back("path", CanonicalValue::string(entry.path));
    fields.emplace_back("mimeType", CanonicalValue::string(entry.mime_type));
    fields.emplace_back("dataUrl", CanonicalValue::string(entry.data_url));
    // The decoded bytes go in beside the data URL, not in place of it, so a picture is held twice
    // in the tree.
    fields.emplace_back("data", CanonicalValue::bytes(std::move(*data)));
    if (entry.filename) fields.emplace_back("filename", CanonicalValue::string(*entry.filename));
    entries.emplace_back(key, CanonicalValue::object(std::move(fields)));
  }
  return CanonicalValue::map(std::move(entries));
}

Canonical canonical_charts(const ChartEntries& charts) {
  CanonicalEntries entries;
  entries.reserve(charts.size());
  for (const auto& [key, chart] : charts) {
    QMD_TRY_ASSIGN(CanonicalValue value, json_form(chart));
    entries.emplace_back(key, std::move(value));
  }
  return CanonicalValue::map(std::move(entries));
}

// Serves headers and footers alike, the key being the sole difference. An absent list adds
// nothing; a present but empty one adds an empty map.
Status<PackageError> canonical_header_footers(CanonicalEntries& into, std::string_view key,
                                              const std::optional<HeaderFooterEntries>& stories) {
  if (!stories) return Ok{};
  CanonicalEntries entries;
  entries.reserve(stories->size());
  for (const auto& [id, story] : *stories) {
    QMD_TRY_ASSIGN(CanonicalValue value, lift(header_footer_to_json_value(story)));
    entries.emplace_back(id, std::move(value));
  }
  into.emplace_back(std::string(key), CanonicalValue::map(std::move(entries)));
  return Ok{};
}

// The style sheet's own JSON form already has the walk's shape: styleId and type always,
// every other member only when set.
Status<PackageError> canonical_styles(CanonicalEntries& into, const std::optional<StyleSheet>& styles) {
  if (!styles) return Ok{};
  QMD_TRY_ASSIGN(CanonicalValue value, json_form(*styles));
  into.emplace_back("styles", std::move(value));
  return Ok{};
}

// Keys from document to charts are added for every package, even when their contents are empty.
// Styles, headers, footers and the note lists are optional, so their helpers take the entries and
// decide themselves whether to add a key.
Canonical canonical_package(const DocumentPackage& package) {
  CanonicalEntries entries;
  QMD_TRY_ASSIGN(CanonicalValue document, canonical_body(package.document));
  entries.emplace_back("document", std::move(document));
  QMD_TRY_ASSIGN(CanonicalValue theme, canonical_theme(package.theme));
  entries.emplace_back("theme", std::move(theme));
  // The numbering's JSON form has the walk's shape too: overrides and optional texts only when set.
  QMD_TRY_ASSIGN(CanonicalValue numbering, json_form(package.numbering));
  entries.emplace_back("numbering", std::move(numbering));
  QMD_TRY_ASSIGN(CanonicalValue settings, json_form(package.settings));
  entries.emplace_back("settings", std::move(settings));
  QMD_TRY_ASSIGN(CanonicalValue font_table, json_form(package.font_table));
  entries.emplace_back("fontTable", std::move(font_table));
  QMD_TRY_ASSIGN(CanonicalValue relationships, canonical_relationships(package.relationship_entries));
  entries.emplace_back("relationships", std::move(relationships));
  QMD_TRY_ASSIGN(CanonicalValue media, canonical_media(package.media_entries));
  entries.emplace_back("media", std::move(media));
  QMD_TRY_ASSIGN(CanonicalValue charts, canonical_charts(package.chart_entries));
  entries.emplace_back("charts", std::move(charts));
  QMD_TRY(canonical_styles(entries, package.styles));
  QMD_TRY(canonical_header_footers(entries, "headers", package.header_entries));
  QMD_TRY(canonical_header_footers(entries, "footers", package.footer_entries));
  QMD_TRY(canonical_note_list_entry(entries, "footnotes", package.footnotes));
  QMD_TRY(canonical_note_list_entry(entries, "endnotes", package.endnotes));
  QMD_TRY(canonical_note_list_entry(entries, "footnoteSeparators", package.footnote_separators));
  QMD_TRY(canonical_note_list_entry(entries, "endnoteSeparators", package.endnote_separators));
  return CanonicalValue::object(std::move(entries));
}

}  // namespace

Result<CanonicalValue, PackageError> write_canonical_document(const ParsedDocument& model,
                                                              std::string_view package_bytes) {
  CanonicalEntries entries;
  QMD_TRY_ASSIGN(CanonicalValue package, canonical_package(model.package));
  entries.emplace_back("package", std::move(package));
  // The view is copied into a string that the value owns, so the tree holds the whole input
  // package in addition to the decoded media.
  entries.emplace_back("originalBuffer", CanonicalValue::bytes(std::string(package_bytes)));
  canonical_string_list_entry(entries, "templateVariables", model.template_variables);
  canonical_string_list_entry(entries, "warnings", model.warnings);
  return CanonicalValue::object(std::move(entries));
}

// For a value written as {} the result is the domain text, a newline, {} and a final newline. Both
// newlines are part of the hashed bytes, so changing either one, or the domain, changes every
// digest.
Result<std::string, PackageError> canonical_digest_input(const CanonicalValue& value) {
  std::string out(kCanonicalDigestDomain);
  out.push_back('\n');
  auto written = json::write_canonical_json(value, out);
  if (!written.ok()) return make_err(encoding_failure(written.error()));
  out.push_back('\n');
  return out;
}

Result<std::string, PackageError> canonical_digest(const CanonicalValue& value) {
  QMD_TRY_ASSIGN(const std::string input, canonical_digest_input(value));
  return opc::package_sha256_hex(input);
}

Result<CanonicalDigestTexts, PackageError> digest_canonical_document(const ParsedDocument& model,
                                                                     std::string_view package_bytes) {
  std::string input;
  {
    // The value holds the package and every record once more; it goes before the Base64 text
    // is made.
    QMD_TRY_ASSIGN(const CanonicalValue value, write_canonical_document(model, package_bytes));
    // Assigns to the string declared outside the block, which is how the text outlives the value
    // it was written from.
    QMD_TRY_ASSIGN(input, canonical_digest_input(value));
  }
  CanonicalDigestTexts texts;
  // Hashes the text already at hand instead of calling canonical_digest, which would serialise the
  // value a second time. The steps are the same, so both give the same digest for the same value.
  texts.digest = opc::package_sha256_hex(input);
  // Encodes the exact bytes that were hashed, domain line included, so decoding this text and
  // hashing it gives the digest again. Base64 takes 4 characters for 3 bytes: 3,000 bytes of input
  // become 4,000 characters, held alongside the input until the return.
  texts.input_base64 = base64_encode(input);
  return texts;
}

}  // namespace qmd::docx
