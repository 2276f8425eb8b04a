/*
 * Resolves what a paragraph and its runs inherit before their own formatting applies.
 * style_formatting is the centre: it lays the context's overlay over the document defaults, then
 * the found style over that, and the run and emphasis queries read its result. Each merge builds a
 * new value and leaves its inputs alone, so a context can serve many paragraphs.
 */
#include "seeding/paragraph_formatting.hpp"

#include <utility>

#include "seeding/json_lookup.hpp"
#include "seeding/object_merge.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

// What a paragraph gets when the document has no defaults and names no style.
Value builtin_paragraph_defaults() {
  return Value(json::make_object({{"spaceAfter", 160}, {"lineSpacing", 259}, {"lineSpacingRule", "auto"}}));
}

}  // namespace

// Lets a handle that holds no table be read without allocating; being static, the reference
// outlives any handle.
const StyleTable& SharedStyleTable::empty_table() {
  static const StyleTable kEmpty;
  return kEmpty;
}

std::optional<Value> merge_paragraph_formatting(const Value* base, const Value* overlay) {
  if (overlay == nullptr || !overlay->is_object()) {
    if (base != nullptr) return *base;
    return std::nullopt;
  }
  static const json::Object kEmpty;
  // A base that is not an object counts as empty here, though it is returned as it stands when
  // there is no overlay object.
  const json::Object& below = base != nullptr && base->is_object() ? base->as_object() : kEmpty;
  json::Object out = merge_members(
      below, overlay->as_object(),
      [](std::string_view key, const Value* current, const Value& v) -> std::optional<Value> {
        // The overlay's pair is held back from the member-by-member merge and settled after it,
        // where both keys can be seen together.
        if (key == "indentFirstLine" || key == "hangingIndent") return std::nullopt;
        if (key == "numPr" || key == "frame" || key == "borders") {
          if (std::optional<Value> merged = merge_object_shallow(current, &v)) return merged;
          return v;
        }
        if (key == "runProperties") return merge_run_formatting(current, &v);
        return v;
      });
  // A first-line indent and its hanging flag describe one indent: an overlay that sets the
  // indent replaces the pair, and a flag without its indent is meaningless on its own.
  if (const Value* first_line = member(overlay, "indentFirstLine"); first_line != nullptr && !first_line->is_null()) {
    out.put("indentFirstLine", *first_line);
    if (const Value* hanging = member(overlay, "hangingIndent"); hanging != nullptr && !hanging->is_null()) {
      out.put("hangingIndent", *hanging);
    } else {
      // For example, 720 over a base of 360 with a hanging flag gives 720 without the flag.
      out.erase("hangingIndent");
    }
  }
  return Value(std::move(out));
}

std::optional<Value> level_indentation(const Value* base, const Value* overlay) {
  if (overlay == nullptr || !overlay->is_object()) {
    if (base != nullptr) return *base;
    return std::nullopt;
  }
  std::optional<Value> out = merge_object_shallow(base, overlay);
  const Value* first_line = member(overlay, "indentFirstLine");
  // Presence alone counts for the flag: an explicit null keeps this erase from running, whereas
  // merge_paragraph_formatting treats null as unset.
  if (first_line != nullptr && !first_line->is_null() && member(overlay, "hangingIndent") == nullptr) {
    out->as_object().erase("hangingIndent");
  }
  return out;
}

StyleFormatting style_formatting(const StyleContext& context, std::optional<std::string_view> style_id) {
  const Value* defaults = context.document_defaults ? &*context.document_defaults : nullptr;
  const Value* overlay = ptr(context.paragraph_overlay);
  StyleFormatting out;
  out.paragraph = merge_paragraph_formatting(member(defaults, "pPr"), overlay);
  if (const Value* run = member(defaults, "rPr")) out.run = *run;

  const Value* style = nullptr;
  if (style_id) style = find_style(context.styles, *style_id);
  // An id that finds no style falls back to the default style, just as a missing id does.
  if (style == nullptr && context.default_paragraph_style) style = find_style(context.styles, *context.default_paragraph_style);

  if (style != nullptr) {
    out.paragraph = merge_paragraph_formatting(ptr(out.paragraph), member(style, "pPr"));
    out.run = merge_run_formatting(ptr(out.run), member(style, "rPr"));
  } else if (!style_id && defaults == nullptr) {
    // Reached only with no id, no defaults and no default style found. The merge starts again from
    // the built-in values, so an overlay of spaceAfter 0 still gets lineSpacing 259. An unknown id
    // gets no built-in values.
    const Value builtin = builtin_paragraph_defaults();
    out.paragraph = merge_paragraph_formatting(&builtin, overlay);
  }
  return out;
}

std::optional<json::Value> paragraph_style_runs(const StyleContext& context, const json::Value& paragraph) {
  if (!context.has_styles) return std::nullopt;
  const std::string* style_id = string_of(member(member(paragraph, "formatting"), "styleId"));
  return style_formatting(context, style_id != nullptr ? std::optional<std::string_view>(*style_id) : std::nullopt).run;
}

std::array<Value, 6> style_emphasis(const StyleContext& context, std::optional<std::string_view> style_id) {
  const StyleFormatting f = style_formatting(context, style_id);
  const Value* run = ptr(f.run);
  return {copy_or_null(member(run, "bold")),     copy_or_null(member(run, "italic")),
          copy_or_null(member(run, "underline")), copy_or_null(member(run, "strike")),
          copy_or_null(member(run, "vertAlign")), copy_or_null(member(run, "hidden"))};
}

bool style_emphasis_equal(const StyleContext& context, std::optional<std::string_view> first,
                          std::optional<std::string_view> second) {
  // Ids are resolved first, so an unknown id equals no id at all: both end at the same run
  // formatting.
  return style_emphasis(context, first) == style_emphasis(context, second);
}

}  // namespace qmd::seeding
