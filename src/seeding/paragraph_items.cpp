#include "seeding/paragraph_items.hpp"

#include <utility>

#include "docx_source/story_ids.hpp"
#include "json/attribute_entries.hpp"
#include "seeding/field_seeding.hpp"
#include "seeding/inline_items.hpp"
#include "seeding/json_lookup.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

const std::string* type_of(const Value& item) { return string_of(member(item, "type")); }

void append_all(std::vector<SeededSegment>& out, std::vector<SeededSegment> more) {
  if (out.empty()) {
    out = std::move(more);
    return;
  }
  for (SeededSegment& s : more) out.push_back(std::move(s));
}

SeededMarks concatenated(SeededMarks first, const SeededMarks& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

SeededSegment field_segment(const Value& item, const Value* base, const SeededMarks& extra,
                            const FormattingKeyTable& table) {
  SeededField field = seed_field(item, base, table);
  return make_embed_segment("field", std::move(field.payload), concatenated(std::move(field.marks), extra),
                            std::nullopt, 1);
}

// The children a hyperlink shows: its structured children when it has that member at all.
std::span<const Value> hyperlink_children(const Value& item) {
  if (const Value* structured = member(item, "structuredChildren")) return elements_of(structured);
  return elements_of(member(item, "children"));
}

}  // namespace

std::vector<SeededSegment> seed_run_content(const Value& run, const Value* base, const StyleTable& styles,
                                            std::optional<std::string> comment_id, const SeededMarks& marks,
                                            const FormattingKeyTable& table) {
  const SeededMarks run_own = concatenated(run_marks(run, base, styles), marks);
  std::vector<SeededSegment> out;
  for (const Value& item : elements_of(member(run, "content"))) {
    append_all(out, seed_inline_item(item, run_own, comment_id, table));
  }
  return out;
}

SeededMark hyperlink_mark(const Value& item) {
  std::string href;
  const std::string* target = string_of(member(item, "href"));
  const std::string* anchor = string_of(member(item, "anchor"));
  if (target != nullptr && !target->empty()) {
    href = *target;
  } else if (anchor != nullptr && !anchor->empty()) {
    href = "#" + *anchor;
  }
  SeededMark mark{"hyperlink", {}};
  mark.attributes.emplace_back("href", std::move(href));
  mark.attributes.emplace_back("tooltip", copy_or_null(member(item, "tooltip")));
  mark.attributes.emplace_back("rId", copy_or_null(member(item, "rId")));
  return mark;
}

std::vector<SeededSegment> seed_hyperlink(const Value& item, const Value* base, const StyleTable& styles,
                                          const SeededMarks& marks, const FormattingKeyTable& table) {
  std::vector<SeededSegment> out;
  if (!item.is_object()) return out;
  const SeededMark link = hyperlink_mark(item);
  SeededMarks linked = marks;
  linked.push_back(link);
  for (const Value& child : hyperlink_children(item)) {
    const std::string* type = type_of(child);
    if (type == nullptr) continue;
    if (*type == "run") {
      const SeededMarks child_marks = concatenated(run_marks(child, base, styles), linked);
      for (const Value& element : elements_of(member(child, "content"))) {
        append_all(out, seed_inline_item(element, child_marks, std::nullopt, table));
      }
    } else if (*type == "simpleField" || *type == "complexField") {
      out.push_back(field_segment(child, base, linked, table));
    } else if (*type == "mathEquation") {
      out.push_back(make_embed_segment("math", equation_payload(child), linked, std::nullopt, 1));
    }
  }
  return out;
}

std::optional<Value> sdt_member_value(const Value& properties, const SdtMember& sdt_member,
                                      const FormattingKeyTable& table) {
  const Value* v = member(properties, sdt_member.key);
  switch (sdt_member.rule) {
    case SdtMemberRule::copied:
      if (v == nullptr || v->is_null()) return std::nullopt;
      return v->is_array() || v->is_object() ? json::strip_nulls(*v) : *v;
    case SdtMemberRule::keyed:
      if (v == nullptr) return std::nullopt;
      return Value(formatting_key(*v, table));
    case SdtMemberRule::flag:
      return Value(v != nullptr && v->is_bool() && v->as_bool());
  }
  return std::nullopt;
}

json::Object seed_block_sdt(const Value& properties, const FormattingKeyTable& table) {
  // The entries made in their keys' order, null ones left out and nested nulls stripped, as
  // to_attribute_entries leaves the whole map: a listing seeds one map per control, and gathering
  // it, sorting it and walking it again for nulls was most of a control's payload.
  json::Object out;
  for (const SdtMember& m : kSdtMembers) {
    if (std::optional<Value> v = sdt_member_value(properties, m, table)) out.append_sorted(std::string(m.key), std::move(*v));
  }
  return out;
}

json::Object inline_sdt_payload(const Value& item, const Value* base, const StyleContext& context,
                                const FormattingKeyTable& table) {
  // Recurses once per nested control; the story readers bound how deep controls nest.
  json::Array entries;
  auto push = [&](std::vector<SeededSegment> segments) {
    for (SeededSegment& s : segments) push_content_op(entries, std::move(s));
  };
  for (const Value& element : elements_of(member(item, "content"))) {
    const std::string* type = type_of(element);
    if (type == nullptr) continue;
    if (*type == "run") {
      push(seed_run_content(element, base, context.styles, std::nullopt, {}, table));
    } else if (*type == "hyperlink") {
      push(seed_hyperlink(element, base, context.styles, {}, table));
    } else if (*type == "inlineSdt") {
      push_content_op(entries, make_embed_segment("sdt", inline_sdt_payload(element, base, context, table), {},
                                                  std::nullopt, 1));
    } else if (*type == "simpleField" || *type == "complexField") {
      push_content_op(entries, field_segment(element, base, {}, table));
    } else if (*type == "mathEquation") {
      push_content_op(entries, make_embed_segment("math", equation_payload(element), {}, std::nullopt, 1));
    }
  }
  const Value properties = copy_or_null(member(item, "properties"));
  json::Object payload = seed_block_sdt(properties, table);
  payload.put("propertiesJson", formatting_key(properties, table));
  payload.put("content", std::move(entries));
  return payload;
}

json::Object equation_payload(const Value& item) {
  const std::string* plain = string_of(member(item, "plainText"));
  return json::to_attribute_entries(json::make_object({
      {"display", copy_or_null(member(item, "display"))},
      {"ommlXml", copy_or_null(member(item, "ommlXml"))},
      {"plainText", plain != nullptr ? *plain : std::string()},
  }));
}

std::optional<BreakKind> break_kind(const Value& item) {
  if (!is_string_equal(member(item, "type"), "break")) return std::nullopt;
  const Value* kind = member(item, "breakType");
  if (is_string_equal(kind, "page")) return BreakKind::page;
  if (is_string_equal(kind, "column")) return BreakKind::column;
  return std::nullopt;
}

std::string_view break_kind_text(BreakKind kind) { return kind == BreakKind::page ? "page" : "column"; }

void opaque_drawing_names(std::span<const Value> content, std::vector<std::string>& names) {
  for (const Value& item : content) {
    if (!is_string_equal(member(item, "type"), "opaqueDrawing")) continue;
    const std::string* kind = string_of(member(item, "kind"));
    if (kind != nullptr && *kind == "alternateContent") {
      names.emplace_back("mc:AlternateContent");
    } else {
      names.push_back("w:" + (kind != nullptr ? *kind : std::string()));
    }
  }
}

void collect_element_names(const Value& item, std::vector<std::string>& names) {
  // Containers nest (hyperlinks in insertions in controls, as deep as the model goes): the items
  // still to name wait on an explicit stack, the next one on top. An element of a control's
  // content is named by the control's own rules first.
  // A run, the item met most, names only the drawings it holds: no stack for it.
  if (const std::string* type = type_of(item); type != nullptr && *type == "run") {
    opaque_drawing_names(elements_of(member(item, "content")), names);
    return;
  }
  struct Pending {
    const Value* item;
    bool in_control;
  };
  std::vector<Pending> stack{{&item, false}};
  auto push_reversed = [&stack](std::span<const Value> items, bool in_control) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) stack.push_back({&*it, in_control});
  };
  auto raw_name = [](const Value& v) {
    const std::string* xml = string_of(member(v, "xml"));
    return source::raw_xml_element_name(xml != nullptr ? std::string_view(*xml) : std::string_view());
  };
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    const Value& v = *next.item;
    const std::string* type_text = type_of(v);
    if (next.in_control) {
      if (type_text == nullptr) {
        names.emplace_back();
        continue;
      }
      const std::string_view type = *type_text;
      if (type == "run" || type == "hyperlink" || type == "inlineSdt" || type == "simpleField" ||
          type == "complexField") {
        stack.push_back({&v, false});
      } else if (type == "insertion") {
        names.emplace_back("w:ins");
      } else if (type == "deletion") {
        names.emplace_back("w:del");
      } else if (type == "moveFrom") {
        names.emplace_back("w:moveFrom");
      } else if (type == "moveTo") {
        names.emplace_back("w:moveTo");
      } else if (type == "rawXml") {
        names.push_back(raw_name(v));
      } else if (type != "bookmarkStart" && type != "bookmarkEnd" && type != "commentRangeStart" &&
                 type != "commentRangeEnd" && type != "mathEquation") {
        names.emplace_back(type);
      }
      continue;
    }
    if (type_text == nullptr) continue;
    const std::string_view type = *type_text;
    if (type == "run") {
      opaque_drawing_names(elements_of(member(v, "content")), names);
    } else if (type == "rawXml") {
      names.push_back(raw_name(v));
    } else if (type == "insertion" || type == "deletion" || type == "moveFrom" || type == "moveTo" ||
               type == "simpleField") {
      push_reversed(elements_of(member(v, "content")), false);
    } else if (type == "complexField") {
      push_reversed(elements_of(member(v, "fieldResult")), false);
    } else if (type == "hyperlink") {
      push_reversed(hyperlink_children(v), false);
    } else if (type == "inlineSdt") {
      push_reversed(elements_of(member(v, "content")), true);
    }
  }
}

}  // namespace qmd::seeding
