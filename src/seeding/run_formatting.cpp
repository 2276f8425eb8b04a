/*
 * Layers run formatting objects, derives a list of marks from the result and flattens marks into
 * the attribute map stored with a segment. formatting_run_marks drives the first half: inherited
 * formatting at the bottom, the character style over it, the run's own formatting on top, then
 * formatting_marks. marks_to_attributes is the second half, which make_embed_segment calls for its
 * embeds. Both conversions depend on their one argument alone, which is what lets each remember
 * its results in a memo; anything else they came to read would have to become part of the key.
 */
#include "seeding/run_formatting.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/ascii.hpp"
#include "base/thread_scratch.hpp"
#include "json/attribute_entries.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/object_merge.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

// Each font slot with the theme member that rivals it. Both the merge and the "fontFamily" mark
// run through this table, so its order is also the order of the mark's attributes.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kFontSlots{{
    {"ascii", "asciiTheme"},
    {"hAnsi", "hAnsiTheme"},
    {"eastAsia", "eastAsiaTheme"},
    {"cs", "csTheme"},
}};

// An overlay colour that only says "automatic" must not wipe a colour set below it.
bool colour_is_automatic_only(const Value& colour) {
  // {"auto": true} alone is automatic-only; with an "rgb" beside it, or with no "auto" at all, the
  // colour counts as a real overlay.
  for (std::string_view key : {"rgb", "themeColor", "themeTint", "themeShade"}) {
    if (is_truthy(member(colour, key))) return false;
  }
  return is_truthy(member(colour, "auto"));
}

Value merge_font_family(const Value* base_family, const json::Object& overlay) {
  json::Object family = base_family != nullptr && base_family->is_object() ? base_family->as_object() : json::Object();
  // A slot the overlay names drops both its font and its theme font from below, so a theme
  // font never outlives the explicit font that replaced it.
  for (const auto& [slot, theme] : kFontSlots) {
    // Base {"asciiTheme": "T", "cs": "X"} under overlay {"ascii": "Y"} loses "asciiTheme" here and
    // ends as {"ascii": "Y", "cs": "X"}; slots the overlay does not name are kept.
    if (overlay.find(slot) != nullptr || overlay.find(theme) != nullptr) {
      family.erase(slot);
      family.erase(theme);
    }
  }
  return merge_members(family, overlay,
                       [](std::string_view, const Value*, const Value& v) { return std::optional<Value>(v); });
}

SeededMark mark(std::string name) { return SeededMark{std::move(name), {}}; }

// A mark of several attributes is sized once for them: every run makes its marks afresh, and a
// list grown one attribute at a time was reallocated up to four times.
SeededMark mark(std::string name, size_t attributes) {
  SeededMark m{std::move(name), {}};
  m.attributes.reserve(attributes);
  return m;
}

// The key is added even when `v` is nullptr, so a mark's attribute list has the same shape
// whatever the formatting holds; derive_attributes strips the nulls.
void add_attribute(SeededMark& m, std::string key, const Value* v) {
  m.attributes.emplace_back(std::move(key), copy_or_null(v));
}

std::optional<std::string> highlight_colour(const Value& f) {
  std::optional<std::string> colour;
  const Value* shading = member(f, "shading");
  const Value* fill = member(shading, "fill");
  const Value* pattern = member(shading, "pattern");
  // A shading fill counts only under a "clear" pattern, or when no pattern text is given, and only
  // when the fill is not automatic.
  if (fill != nullptr && fill->is_object() &&
      (pattern == nullptr || !pattern->is_string() || pattern->as_string() == "clear")) {
    const std::string* rgb = string_of(member(fill, "rgb"));
    if (rgb != nullptr && !is_truthy(member(fill, "auto"))) {
      // "FFFF00" becomes "#FFFF00"; a value that already starts with '#' is kept.
      colour = !rgb->empty() && (*rgb)[0] == '#' ? *rgb : "#" + *rgb;
    }
  }
  const std::string* highlight = string_of(member(f, "highlight"));
  // A highlight beats the shading fill and is taken as written, without a '#' put before it. With
  // "none" the fill's colour, if there is one, stands.
  if (highlight != nullptr && *highlight != "none") colour = *highlight;
  return colour;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// Flags the first mark of that name; when the formatting made no such mark, nothing happens.
void flag_inherited_hyperlink(SeededMarks& marks, std::string_view name) {
  for (SeededMark& m : marks) {
    if (m.name == name) {
      m.attributes.emplace_back("inheritedHyperlink", true);
      return;
    }
  }
}

Value revision_record(const SeededMark& m) {
  const Value* id = nullptr;
  const Value* author = nullptr;
  const Value* date = nullptr;
  for (const auto& [key, value] : m.attributes) {
    if (key == "revisionId") id = &value;
    if (key == "author") author = &value;
    if (key == "date") date = &value;
  }
  json::Object record;
  // append_sorted takes its keys in ascending order, hence author, date, id. "isMovePair" is not
  // carried over, so a move and a plain revision give the same record.
  if (author != nullptr && !author->is_null()) record.append_sorted("author", *author);
  if (date != nullptr && !date->is_null()) record.append_sorted("date", *date);
  if (id != nullptr && !id->is_null()) record.append_sorted("id", *id);
  return json::strip_nulls(Value(std::move(record)));
}

// What merge_run_formatting gives, kept in `storage` only when both sides are objects: otherwise
// one side stands whole, and most runs would copy their formatting for nothing.
const Value* layered(const Value* base, const Value* overlay, std::optional<Value>& storage) {
  if (overlay == nullptr || !overlay->is_object()) return base;
  if (base == nullptr || !base->is_object()) return overlay;
  // The result may point into `storage`, so that must outlive it, and a chained call needs a
  // storage of its own.
  storage = merge_run_formatting(base, overlay);
  return &*storage;
}

// These names must match the ones derive_marks gives. A flag mark missing here would be stored as
// an object of its attributes instead of true.
bool is_flag_mark(std::string_view name) {
  for (std::string_view flag : {"bold", "italic", "emboss", "hidden", "allCaps", "imprint", "subscript", "smallCaps",
                                "textShadow", "superscript", "textOutline", "rtl"}) {
    if (name == flag) return true;
  }
  return false;
}

}  // namespace

std::optional<Value> merge_object_shallow(const Value* base, const Value* overlay) {
  const bool base_is_object = base != nullptr && base->is_object();
  if (overlay == nullptr || !overlay->is_object()) {
    if (base_is_object) return *base;
    return std::nullopt;
  }
  if (!base_is_object) return *overlay;
  return Value(merge_members(base->as_object(), overlay->as_object(),
                             [](std::string_view, const Value*, const Value& v) { return std::optional<Value>(v); }));
}

std::optional<Value> merge_run_formatting(const Value* base, const Value* overlay) {
  if (overlay == nullptr || !overlay->is_object()) {
    // Unlike merge_object_shallow, a base that is not an object is handed back as it is.
    if (base != nullptr) return *base;
    return std::nullopt;
  }
  if (base == nullptr || !base->is_object()) return *overlay;
  return Value(merge_members(
      base->as_object(), overlay->as_object(),
      [](std::string_view key, const Value* below, const Value& v) -> std::optional<Value> {
        if (!v.is_object()) return v;
        if (key == "color") {
          // Returning nothing leaves the colour below in place. Any other colour replaces it
          // whole, so a theme colour from below never mixes with a new "rgb".
          if (colour_is_automatic_only(v)) return std::nullopt;
          return v;
        }
        if (key == "fontFamily") return merge_font_family(below, v.as_object());
        // Other objects merge by member: an underline {"style": "double"} over {"style": "single",
        // "color": C} keeps C.
        return merge_object_shallow(below, &v);
      }));
}

namespace {

SeededMarks derive_marks(const Value& f) {
  SeededMarks marks;
  // `has` asks only whether the member is there, `set` whether it is truthy: "bold": false makes
  // no mark, while "fontSize": 0 does.
  auto has = [&](std::string_view key) { return member(f, key) != nullptr; };
  auto set = [&](std::string_view key) { return is_truthy(member(f, key)); };

  if (set("bold")) marks.push_back(mark("bold"));
  if (set("italic")) marks.push_back(mark("italic"));
  // An underline object without a "style" still makes a mark; the style "none" suppresses it.
  if (const Value* u = member(f, "underline"); u != nullptr && u->is_object() && !is_string_equal(member(u, "style"), "none")) {
    SeededMark m = mark("underline", 2);
    add_attribute(m, "style", member(u, "style"));
    add_attribute(m, "color", member(u, "color"));
    marks.push_back(std::move(m));
  }
  if (set("strike") || set("doubleStrike")) {
    SeededMark m = mark("strike");
    // A double strike alone is enough for the mark, which then has "double" true.
    m.attributes.emplace_back("double", set("doubleStrike"));
    marks.push_back(std::move(m));
  }
  // An automatic colour makes no mark, even when it also has an "rgb".
  if (const Value* c = member(f, "color"); c != nullptr && c->is_object() && !is_truthy(member(c, "auto"))) {
    SeededMark m = mark("textColor", 4);
    for (std::string_view key : {"rgb", "themeColor", "themeTint", "themeShade"}) add_attribute(m, std::string(key), member(c, key));
    marks.push_back(std::move(m));
  }
  if (std::optional<std::string> colour = highlight_colour(f)) {
    SeededMark m = mark("highlight");
    m.attributes.emplace_back("color", std::move(*colour));
    marks.push_back(std::move(m));
  }
  // One size is enough: "fontSize": 24 alone gives "size" 24 and a null "sizeCs", and the
  // attribute map ends up with {"size": 24}.
  if (has("fontSize") || has("fontSizeCs")) {
    SeededMark m = mark("fontSize", 2);
    add_attribute(m, "size", member(f, "fontSize"));
    add_attribute(m, "sizeCs", member(f, "fontSizeCs"));
    marks.push_back(std::move(m));
  }
  if (const Value* family = member(f, "fontFamily"); family != nullptr && family->is_object()) {
    SeededMark m = mark("fontFamily", 2 * kFontSlots.size());
    for (const auto& [slot, theme] : kFontSlots) add_attribute(m, std::string(slot), member(family, slot));
    for (const auto& [slot, theme] : kFontSlots) add_attribute(m, std::string(theme), member(family, theme));
    marks.push_back(std::move(m));
  }
  if (is_string_equal(member(f, "vertAlign"), "subscript")) marks.push_back(mark("subscript"));
  if (is_string_equal(member(f, "vertAlign"), "superscript")) marks.push_back(mark("superscript"));
  if (set("allCaps")) marks.push_back(mark("allCaps"));
  if (set("smallCaps")) marks.push_back(mark("smallCaps"));
  if (set("emboss")) marks.push_back(mark("emboss"));
  if (set("imprint")) marks.push_back(mark("imprint"));
  if (set("shadow")) marks.push_back(mark("textShadow"));
  if (set("outline")) marks.push_back(mark("textOutline"));
  if (set("hidden")) marks.push_back(mark("hidden"));
  if (set("rtl")) marks.push_back(mark("rtl"));
  // Only an explicit false is worth a mark: snapping to the grid is what a run does unasked.
  if (const Value* snap = member(f, "snapToGrid"); snap != nullptr && snap->is_bool() && !snap->as_bool()) {
    // The mark has no attributes; derive_attributes writes it as false.
    marks.push_back(mark("snapToGrid"));
  }
  if (has("spacing") || has("position") || has("scale") || has("kerning")) {
    SeededMark m = mark("characterSpacing", 4);
    for (std::string_view key : {"spacing", "position", "scale", "kerning"}) add_attribute(m, std::string(key), member(f, key));
    marks.push_back(std::move(m));
  }
  if (const std::string* emphasis = string_of(member(f, "emphasisMark")); emphasis != nullptr && *emphasis != "none") {
    SeededMark m = mark("emphasisMark");
    m.attributes.emplace_back("type", *emphasis);
    marks.push_back(std::move(m));
  }
  if (const std::string* effect = string_of(member(f, "effect")); effect != nullptr && *effect != "none") {
    SeededMark m = mark("textEffect");
    m.attributes.emplace_back("effect", *effect);
    marks.push_back(std::move(m));
  }
  if (has("modernEffects")) {
    SeededMark m = mark("modernTextEffects");
    add_attribute(m, "effects", member(f, "modernEffects"));
    marks.push_back(std::move(m));
  }
  if (has("styleId")) {
    SeededMark m = mark("runStyle");
    add_attribute(m, "styleId", member(f, "styleId"));
    marks.push_back(std::move(m));
  }
  return marks;
}

}  // namespace

// Returns a copy of the remembered list, which matters because formatting_run_marks then adds
// flags to what it gets; sharing the list would let a hyperlink flag leak to other runs with equal
// formatting.
SeededMarks formatting_marks(const Value* formatting) {
  if (formatting == nullptr || !formatting->is_object()) return {};
  struct MarksMemo : Memo<Value, SeededMarks> {};
  MarksMemo& memo = thread_scratch<MarksMemo>();
  if (const SeededMarks* known = memo.find(*formatting)) return *known;
  SeededMarks marks = derive_marks(*formatting);
  memo.keep(*formatting, marks);
  return marks;
}

bool is_hyperlink_style_name(std::string_view name) {
  return equals_ignoring_ascii_case(name, "hyperlink") || equals_ignoring_ascii_case(name, "FollowedHyperlink");
}

SeededMarks run_marks(const Value& run, const Value* base, const StyleTable& styles) {
  return formatting_run_marks(member(run, "formatting"), base, styles);
}

SeededMarks formatting_run_marks(const Value* f, const Value* base, const StyleTable& styles) {
  const std::string* style_id = nullptr;
  // Formatting that is absent, empty or not an object names no style, and an id missing from
  // `styles` leaves both pointers below null, so the run falls back to `base` and its own
  // formatting.
  if (f != nullptr && f->is_object() && !f->as_object().empty()) style_id = string_of(member(f, "styleId"));
  const Value* style = nullptr;
  const Value* character = nullptr;
  if (style_id != nullptr) {
    if (auto it = styles.find(*style_id); it != styles.end()) {
      style = &it->second;
      character = member(style, "rPr");
    }
  }
  std::optional<Value> under;
  std::optional<Value> effective;
  // The inner call lays the style over `base`, the outer one the run over that. `under` and
  // `effective` are separate because the second merge reads the first one's result.
  SeededMarks marks = formatting_marks(layered(layered(base, character, under), f, effective));

  if (style_id != nullptr) {
    const std::string* style_name = string_of(member(style, "name"));
    const bool hyperlink_style =
        is_hyperlink_style_name(*style_id) || (style_name != nullptr && is_hyperlink_style_name(*style_name));
    if (hyperlink_style) {
      // Flagged only when the style has a colour and the run has none of its own.
      if (member(f, "color") == nullptr && member(character, "color") != nullptr) {
        flag_inherited_hyperlink(marks, "textColor");
      }
      if (member(f, "underline") == nullptr && member(character, "underline") != nullptr) {
        flag_inherited_hyperlink(marks, "underline");
      }
    }
  }
  return marks;
}

namespace {

json::Object derive_attributes(const SeededMarks& marks) {
  std::vector<json::ObjectMember> members;
  members.reserve(marks.size());
  for (const SeededMark& m : marks) {
    // These two marks make no text attribute.
    if (m.name == "comment" || m.name == "footnoteRef") continue;
    if (is_flag_mark(m.name)) {
      members.push_back({m.name, Value(true)});
    } else if (m.name == "snapToGrid") {
      members.push_back({m.name, Value(false)});
    } else if (m.name == "highlight") {
      const Value* colour = nullptr;
      for (const auto& [key, value] : m.attributes) {
        if (key == "color") colour = &value;
      }
      // Stored as the colour itself, not as an object around it.
      members.push_back({m.name, copy_or_null(colour)});
    } else if (m.name == "insertion") {
      members.push_back({"ins", revision_record(m)});
    } else if (m.name == "deletion") {
      members.push_back({"del", revision_record(m)});
    } else {
      std::vector<json::ObjectMember> attributes;
      attributes.reserve(m.attributes.size());
      for (const auto& [key, value] : m.attributes) attributes.push_back({key, value});
      members.push_back({m.name, json::strip_nulls(Value(json::Object::from_members(std::move(attributes))))});
    }
  }
  // A null attribute is absent: a later null clears what an earlier mark set.
  json::Object attributes = json::Object::from_members(std::move(members));
  // Say a "highlight" mark with a colour is followed by one without: the null wins in the merged
  // object and is then dropped, so no highlight remains. Skipping nulls while gathering would
  // bring the earlier colour back.
  if (std::none_of(attributes.begin(), attributes.end(), [](const json::ObjectMember& m) { return m.value.is_null(); }))
    return attributes;
  json::Object kept;
  for (auto& m : attributes) {
    if (!m.value.is_null()) kept.append_sorted(std::move(m.key), std::move(m.value));
  }
  return kept;
}

}  // namespace

json::Object marks_to_attributes(const SeededMarks& marks) {
  // Every pilcrow and break embed has no marks: nothing to look up.
  if (marks.empty()) return {};
  struct AttributesMemo : Memo<SeededMarks, json::Object> {};
  AttributesMemo& memo = thread_scratch<AttributesMemo>();
  if (const json::Object* known = memo.find(marks)) return *known;
  json::Object attributes = derive_attributes(marks);
  memo.keep(marks, attributes);
  return attributes;
}

// `length` is the caller's choice: paragraph seeding gives 2 for a content control and 1 for a
// field or an equation. The comment id is kept beside the attributes, not in them.
SeededSegment make_embed_segment(std::string_view kind, json::Object payload, const SeededMarks& marks,
                                 std::optional<std::string> comment_id, uint32_t length) {
  SeededSegment s;
  s.content = SeededEmbed{std::string(kind), std::move(payload)};
  s.attributes = marks_to_attributes(marks);
  s.marks = marks;
  s.comment_id = std::move(comment_id);
  s.length = length;
  return s;
}

}  // namespace qmd::seeding
