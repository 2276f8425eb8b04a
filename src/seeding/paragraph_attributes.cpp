/*
 * Gathers what a paragraph says about itself into one attribute map, then trims that map to what
 * its pilcrow embed carries. Values come from the paragraph's own formatting, its list rendering
 * and its resolved style, and the precedence among these differs from key to key. List and
 * reference entries go in first, then copied formatting, indents, numbering, default run
 * formatting, section, revisions, bookmarks and run boundaries. Bookmark offsets depend on the
 * segments already seeded from the same content, so seeding has to come before this step. The
 * trimming step consumes the map it is given.
 */
#include "seeding/paragraph_attributes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>
#include <utility>

#include "json/attribute_entries.hpp"
#include "json/member_buffer.hpp"
#include "seeding/content_markers.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/run_formatting.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

// Formatting and list-rendering lookups find nothing in an empty object.
const Value* nonempty_object(const Value* v) {
  // Null, a value of another kind and an empty object all come out as nullptr, and callers pass
  // that on to member() without a test of their own.
  return v != nullptr && v->is_object() && !v->as_object().empty() ? v : nullptr;
}


// Only a JSON number counts: a string "0" or an absent member is not zero.
bool is_number_zero(const Value* v) { return v != nullptr && v->is_number() && v->to_double() == 0.0; }

bool has_num_id_zero(const Value* num_pr) { return is_number_zero(member(num_pr, "numId")); }

// Keys taken from the paragraph's formatting, or else from its style, under the same name. The
// left, first-line and hanging indents are not here because the list rendering takes part in
// choosing them. The array size must match the list: too large a size would leave empty keys to be
// looked up.
constexpr std::array<std::string_view, 23> kCopiedKeys = {
    "alignment",       "spaceBefore",     "spaceAfter",  "spaceBeforeLines", "spaceAfterLines", "beforeAutospacing",
    "afterAutospacing", "lineSpacing",    "lineSpacingRule", "indentRight",  "borders",         "shading",
    "tabs",            "pageBreakBefore", "keepNext",    "keepLines",        "widowControl",    "contextualSpacing",
    "snapToGrid",      "autoSpaceDE",     "autoSpaceDN", "outlineLevel",     "bidi"};

// Either of `f` and `l` may be null, which leaves out the entries drawn from it. Only these
// entries pass through to_attribute_entries; what the caller puts into the map afterwards does
// not.
json::Object list_and_reference_entries(const Value& paragraph, const Value* f, const Value* l) {
  json::Object first;
  if (const std::string* style = string_of(member(f, "styleId"))) first.put("styleId", *style);
  if (const Value* num_pr = member(f, "numPr")) first.put("numPr", *num_pr);
  auto copy_list = [&](std::string_view from, std::string_view to) {
    if (const Value* v = member(l, from)) first.put(std::string(to), *v);
  };
  copy_list("numFmt", "listNumFmt");
  copy_list("isBullet", "listIsBullet");
  copy_list("marker", "listMarker");
  // A false flag is left out rather than stored, so an absent key stands for a marker that shows.
  if (const Value* hidden = member(l, "markerHidden"); is_truthy(hidden)) first.put("listMarkerHidden", *hidden);
  if (const std::string* family = string_of(member(l, "markerFontFamily")); family != nullptr && !family->empty()) {
    first.put("listMarkerFontFamily", *family);
  }
  if (const Value* size = member(l, "markerFontSize"); size != nullptr && size->is_number()) {
    // The size is rewritten as a floating value, so 12 is stored as 12.0; zero, infinity and NaN
    // give no entry.
    const double d = size->to_double();
    if (d != 0.0 && std::isfinite(d)) first.put("listMarkerFontSize", Value::floating(d));
  }
  copy_list("markerBold", "listMarkerBold");
  copy_list("markerItalic", "listMarkerItalic");
  copy_list("markerColor", "listMarkerColor");
  if (const std::string* suffix = string_of(member(l, "markerSuffix")); suffix != nullptr && !suffix->empty()) {
    first.put("listMarkerSuffix", *suffix);
  }
  if (const Value* formats = member(l, "levelNumFmts"); is_truthy(formats)) first.put("listLevelNumFmts", *formats);
  copy_list("abstractNumId", "listAbstractNumId");
  copy_list("startOverride", "listStartOverride");
  // Read from the paragraph rather than from `f`, so an empty formatting object is still kept as
  // it was given.
  if (const Value* formatting = member(paragraph, "formatting")) first.put("_originalFormatting", *formatting);
  return json::to_attribute_entries(Value(std::move(first)));
}

// The paragraph's default run formatting through its style chain, the default character style
// and the run style its run properties name.
std::optional<Value> default_text_formatting(const StyleContext& context, const Value* f, const Value* r) {
  const Value* run_properties = member(f, "runProperties");
  // Without styles there is no chain to merge: the run properties stand alone and `r` is not
  // consulted.
  if (!context.has_styles) return run_properties != nullptr ? std::optional<Value>(*run_properties) : std::nullopt;

  // An unknown id, or a style that is empty or not an object, gives nullptr, which the code below
  // treats as a layer to skip.
  auto style_rpr = [&](const std::string& id) -> const Value* {
    const auto it = context.styles.find(id);
    return it == context.styles.end() ? nullptr : member(nonempty_object(&it->second), "rPr");
  };
  const Value* character_rpr =
      context.default_character_style ? style_rpr(*context.default_character_style) : nullptr;
  // `w` is the style side of the result: the paragraph style's run formatting combined with the
  // default character style, or whichever of the two exists.
  std::optional<Value> w = character_rpr != nullptr ? merge_run_formatting(r, character_rpr)
                                                    : (r != nullptr ? std::optional<Value>(*r) : std::nullopt);

  std::optional<Value> p;
  if (run_properties != nullptr && run_properties->is_object()) {
    const std::string* run_style = string_of(member(run_properties, "styleId"));
    if (!run_properties->as_object().empty() && run_style != nullptr) {
      const Value* defaults = context.document_defaults ? member(&*context.document_defaults, "rPr") : nullptr;
      // The order matters: each layer is merged onto the result of those before it, from the
      // document defaults up to the paragraph's own run properties.
      for (const Value* layer : {defaults, character_rpr, style_rpr(*run_style), run_properties}) {
        if (layer != nullptr) p = merge_run_formatting(ptr(p), layer);
      }
    } else {
      // With no run style named, the run properties go in alone; the default character style still
      // reaches the result through `w`.
      p = *run_properties;
    }
  }
  return merge_run_formatting(ptr(w), ptr(p));
}

// Absent parts are left out rather than written as null, so a revision with none of the three
// gives an empty object.
Value revision_record(const Value* v) {
  json::Object record;
  if (const Value* id = member(v, "id")) record.put("revisionId", *id);
  if (const Value* author = member(v, "author")) record.put("author", *author);
  if (const Value* date = member(v, "date")) record.put("date", *date);
  return Value(std::move(record));
}

// Walks the content items and the segments in step, `segment_counts[i]` segments belonging to item
// i. For a text of 5 units, a bookmark start, an embed and a bookmark end, with counts {1, 0, 1,
// 0}, the start is recorded at offset 5 and the end at 6.
std::optional<Value> bookmark_records(const Value* content, const std::vector<SeededSegment>& segments,
                                      const std::vector<uint32_t>& segment_counts) {
  if (content == nullptr || !content->is_array()) return std::nullopt;
  json::Array records;
  uint64_t offset = 0;
  size_t position = 0;
  const json::Array& items = content->as_array();
  for (size_t i = 0; i < items.size(); ++i) {
    const Value& item = items[i];
    const Value* type = member(item, "type");
    if (is_string_equal(type, "bookmarkStart")) {
      json::Object record = json::make_object(
          {{"id", copy_or_null(member(item, "id"))}, {"name", copy_or_null(member(item, "name"))}, {"kind", "start"},
           {"offset", offset}});
      if (const Value* first = member(item, "colFirst")) record.put("colFirst", *first);
      if (const Value* last = member(item, "colLast")) record.put("colLast", *last);
      records.emplace_back(std::move(record));
      // `position` does not move here, so the pairing holds only if bookmark items have a segment
      // count of zero.
      continue;
    }
    if (is_string_equal(type, "bookmarkEnd")) {
      records.emplace_back(
          json::make_object({{"id", copy_or_null(member(item, "id"))}, {"kind", "end"}, {"offset", offset}}));
      continue;
    }
    // Goes on instead of stopping, so bookmarks after the last counted item are still recorded, at
    // the offset reached so far.
    if (i >= segment_counts.size()) continue;
    for (uint32_t k = 0; k < segment_counts[i] && position < segments.size(); ++k, ++position) {
      // An embed takes one unit of the story, an inline content control's included.
      const SeededSegment& s = segments[position];
      offset += s.is_text() ? s.length : 1;
    }
  }
  if (records.empty()) return std::nullopt;
  return Value(std::move(records));
}

}  // namespace

json::Object seed_paragraph_attributes(const Value& paragraph, const StyleContext& context,
                                       const std::vector<SeededSegment>& segments,
                                       const std::vector<uint32_t>& segment_counts,
                                       std::optional<json::Array> run_records) {
  const Value* f = nonempty_object(member(paragraph, "formatting"));
  const Value* l = nonempty_object(member(paragraph, "listRendering"));

  // Stays empty without styles, which makes `s` and `r` null and lets the style lookups below find
  // nothing.
  StyleFormatting resolved;
  if (context.has_styles) {
    const std::string* style_id = string_of(member(f, "styleId"));
    resolved = style_formatting(context, style_id != nullptr ? std::optional<std::string_view>(*style_id)
                                                             : std::nullopt);
  }
  const Value* s = nonempty_object(ptr(resolved.paragraph));
  const Value* r = ptr(resolved.run);

  // The first line and the hanging flag come from one source, so a list's hanging indent is
  // never paired with a paragraph's first line.
  const Value* f_first = member(f, "indentFirstLine");
  const Value* first_source = nullptr;
  // A nonzero own value wins, then the list's, and an own zero counts only when the list has none.
  // With 0 in the formatting and 360 in the list rendering, the list is the source.
  if (f_first != nullptr && !is_number_zero(f_first)) {
    first_source = f;
  } else if (member(l, "indentFirstLine") != nullptr) {
    first_source = l;
  } else if (f_first != nullptr) {
    first_source = f;
  }

  json::Object out = list_and_reference_entries(paragraph, f, l);

  for (std::string_view key : kCopiedKeys) {
    // Without styles this key is dropped even when the paragraph's own formatting has it.
    if (!context.has_styles && key == "contextualSpacing") continue;
    const Value* v = member(f, key);
    if (v == nullptr && context.has_styles) v = member(s, key);
    if (v != nullptr) out.put(std::string(key), *v);
  }
  if (const Value* explicit_spacing = member(f, "spacingExplicit"); is_truthy(explicit_spacing)) {
    out.put("spacingExplicit", *explicit_spacing);
  }

  const Value* f_num_pr = member(f, "numPr");
  const Value* s_num_pr = member(s, "numPr");
  // True when the paragraph's numId of 0 cancels a numbering its style would give. An own numId of
  // 0 over a style's 3 switches the list off; if the style's numId is 0 too, there is nothing to
  // cancel and the style's indents still apply.
  const bool list_switched_off = context.has_styles && f_num_pr != nullptr && f_num_pr->is_object() &&
                                 has_num_id_zero(f_num_pr) && s_num_pr != nullptr &&
                                 !(s_num_pr->is_object() && has_num_id_zero(s_num_pr));
  const bool style_list_applies = context.has_styles && !list_switched_off;

  // The order is own formatting, list rendering, style. Unlike the first-line and hanging indents
  // below, the style's left indent is used even when the list is switched off.
  const Value* left = member(f, "indentLeft");
  if (left == nullptr) left = member(l, "indentLeft");
  if (left == nullptr && context.has_styles) left = member(s, "indentLeft");
  if (left != nullptr) out.put("indentLeft", *left);

  if (first_source != nullptr) {
    // `first_source` is set only to an object in which this member was found, so the dereference
    // has a value.
    out.put("indentFirstLine", *member(first_source, "indentFirstLine"));
    const Value* hanging = member(first_source, "hangingIndent");
    // The flag is written on every path, as false when its source has none, so it is not filled in
    // from another source.
    out.put("hangingIndent", hanging != nullptr ? *hanging : Value(false));
  } else {
    if (const Value* first = member(s, "indentFirstLine"); first != nullptr && style_list_applies) {
      out.put("indentFirstLine", *first);
    }
    const Value* hanging = style_list_applies ? member(s, "hangingIndent") : nullptr;
    out.put("hangingIndent", hanging != nullptr ? *hanging : Value(false));
  }

  // Any own numPr, even one with numId 0, keeps the style's out; the own one was already put in by
  // list_and_reference_entries.
  if (context.has_styles && f_num_pr == nullptr && s_num_pr != nullptr &&
      !(s_num_pr->is_object() && has_num_id_zero(s_num_pr))) {
    out.put("numPr", *s_num_pr);
  }

  if (std::optional<Value> text_formatting = default_text_formatting(context, f, r)) {
    out.put("defaultTextFormatting", std::move(*text_formatting));
  }

  if (const Value* section = member(paragraph, "sectionProperties")) {
    out.put("_sectionProperties", *section);
    const std::string* start = string_of(member(section, "sectionStart"));
    // Another start value gives no break type, though the section properties are kept whole above.
    if (start != nullptr && (*start == "nextPage" || *start == "continuous" || *start == "evenPage" ||
                             *start == "oddPage" || *start == "nextColumn")) {
      out.put("sectionBreakType", *start);
    }
  }

  const Value* content = member(paragraph, "content");
  std::vector<ContentMarker> markers;
  if (content != nullptr && content->is_array()) collect_content_markers(content->as_array(), markers);
  // The break must come first and visible content must follow: {page_break, visible} sets the
  // flag, while {visible, page_break} and a lone page_break do not.
  if (!markers.empty() && markers.front() == ContentMarker::page_break &&
      std::find(markers.begin(), markers.end(), ContentMarker::visible) != markers.end()) {
    out.put("pageBreakBeforeRun", true);
  }

  for (std::string_view key : {"pPrIns", "pPrDel"}) {
    if (const Value* v = member(paragraph, key)) out.put(std::string(key), revision_record(v));
  }
  if (const Value* changes = member(paragraph, "propertyChanges");
      changes != nullptr && changes->is_array() && !changes->as_array().empty()) {
    out.put("pPrChange", *changes);
  }
  if (std::optional<Value> bookmarks = bookmark_records(content, segments, segment_counts)) {
    out.put("bookmarks", std::move(*bookmarks));
  }
  if (run_records && !run_records->empty()) out.put("_originalRunBoundaries", std::move(*run_records));
  return out;
}

// Takes the map by value because keys and values are moved out of it member by member.
json::Object pilcrow_attribute_entries(json::Object attributes) {
  // Of a key renamed onto a present one the later stands.
  json::MemberBuffer members;
  for (json::ObjectMember& m : attributes) {
    // These stay off the pilcrow here; its paraId is put in later, by with_identity, from the
    // block's key.
    if (m.key == "numPrFromStyle" || m.key == "paraId" || m.key == "textId" || m.key == "renderedPageBreakBefore") {
      continue;
    }
    // A member that is itself null is dropped whole; strip_nulls below deals with nulls inside
    // containers.
    if (m.value.is_null()) continue;
    // The key is moved from only when neither rename applies, and `m.key` must not be read after
    // this.
    std::string key = m.key == "styleId" ? std::string("pStyle")
                      : m.key == "_sectionProperties" ? std::string("sectPr")
                                                      : std::move(m.key);
    // A scalar holds no null to strip.
    if (m.value.is_array() || m.value.is_object()) {
      members.add(std::move(key), json::strip_nulls(std::move(m.value)));
    } else {
      members.add(std::move(key), std::move(m.value));
    }
  }
  return members.take();
}

}  // namespace qmd::seeding
