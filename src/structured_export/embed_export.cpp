/*
 * Turns one embed into one inline by branching on its kind. Each branch fills in the content for
 * that kind and joins it to the base taken from the caller, so the anchor, marks, link and
 * revisions come through in the same way for every kind. Content the export cannot represent
 * becomes an unsupported inline with a warning, and a reference that finds no target stays in the
 * result with a diagnostic beside it. Fields and inline content controls are handed on to their
 * own exporters together with the nesting depth.
 */
#include "structured_export/embed_export.hpp"

#include <array>
#include <utility>

#include "docx_source/story_source_map.hpp"
#include "export_session/export_session.hpp"
#include "json/content.hpp"
#include "json/pointer.hpp"
#include "structured_export/attribute_number.hpp"
#include "structured_export/field_export.hpp"
#include "structured_export/inline_control.hpp"

namespace qmd::structured_export {
namespace {

using structured::DiagnosticCode;
using structured::DiagnosticSeverity;
using structured::Inline;
using structured::InlineKind;

// Empties the base, so a diagnostic that needs `base.anchor` has to be pushed before this call.
Inline with_base(InlineBase base, InlineKind content) {
  return Inline{{}, std::move(base.anchor), std::move(base.marks), std::move(base.link), std::move(base.revisions),
                std::move(content)};
}

// A missing attribute reads as an empty id: the reference is still exported, and its lookup runs
// with the empty id.
std::string attribute_text_or_empty(const crdt::ValueMap& attributes, std::string_view key) {
  return attribute_text(attributes.find(key)).value_or(std::string());
}

// An empty text is no alternative text at all.
std::optional<std::string> non_empty(std::optional<std::string> text) {
  // An absent text passes through unchanged; only one that is present but empty is turned into
  // none.
  if (text && text->empty()) return std::nullopt;
  return text;
}

Inline unsupported(WalkContext& ctx, InlineBase base, std::string element, std::optional<std::string> alt_text) {
  // The message copies the element name, so it is built before the name is moved into the inline
  // below.
  push_diagnostic(ctx, DiagnosticCode::unsupported_content, DiagnosticSeverity::warning, base.anchor,
                  "An inline " + element + " is not represented in the export.");
  return with_base(std::move(base), structured::UnsupportedInline{std::move(element), std::move(alt_text)});
}

// The id is kept whether or not it resolves. `story` is set only for an id in `ctx.comment_ids`:
// id 7 gives "comment:7", and an unknown id leaves it unset and raises a warning.
Inline comment_reference(WalkContext& ctx, const crdt::ValueMap& attributes, InlineBase base) {
  structured::CommentReferenceInline reference{attribute_text_or_empty(attributes, "commentId"), std::nullopt};
  if (ctx.comment_ids.contains(reference.comment_id)) {
    reference.story = "comment:" + reference.comment_id;
  } else {
    push_diagnostic(ctx, DiagnosticCode::unresolved_reference, DiagnosticSeverity::warning, base.anchor,
                    "The comment reference names comment " + reference.comment_id +
                        ", which the document does not hold.");
  }
  return with_base(std::move(base), std::move(reference));
}

// A footnote id wins over an endnote id. An embed with neither attribute counts as an endnote with
// an empty id. The prefix follows the kind, so footnote 3 is looked up as the story "fn:3" and
// endnote 3 as "en:3".
Inline note_reference(WalkContext& ctx, const crdt::ValueMap& attributes, InlineBase base) {
  structured::NoteReferenceInline reference;
  std::string_view prefix = "fn:";
  if (std::optional<std::string> footnote = attribute_text(attributes.find("footnoteRefId"))) {
    reference.note_id = std::move(*footnote);
  } else {
    reference.note_kind = structured::NoteKind::endnote;
    reference.note_id = attribute_text_or_empty(attributes, "endnoteRefId");
    prefix = "en:";
  }
  std::string story = std::string(prefix) + reference.note_id;
  if (ctx.story_exists(story)) {
    reference.story = std::move(story);
  } else {
    push_diagnostic(ctx, DiagnosticCode::unresolved_reference, DiagnosticSeverity::warning, base.anchor,
                    "The note reference names note " + reference.note_id + ", which the document does not hold.");
  }
  return with_base(std::move(base), std::move(reference));
}

// The target is read from the relationships of the part the story came from, as recorded when
// the session opened; nothing outside the package is ever resolved or fetched.
Inline image(WalkContext& ctx, const StoryState& state, const crdt::ValueMap& attributes, InlineBase base) {
  structured::ImageInline image;
  image.relationship_id = attribute_text(attributes.find("rId"));
  // Without a source part, a session or a relationship id there is nothing to look up, and the
  // image goes out with no target and no diagnostic about it.
  if (state.source_part && ctx.session != nullptr && image.relationship_id) {
    const std::string& part = *state.source_part;
    const source::StorySourceMap* sources = ctx.session->sources.get();
    const source::PartRelationships* relationships = nullptr;
    if (sources != nullptr) {
      const auto found = sources->part_relationships.find(part);
      if (found != sources->part_relationships.end()) relationships = &found->second;
    }
    // Having no relationships for the part is an info, as the target cannot be known; having them
    // without this id is a warning. When the id is found, the target goes to `external_target` or
    // to `part`, never to both.
    if (relationships == nullptr) {
      push_diagnostic(ctx, DiagnosticCode::provenance_unavailable, DiagnosticSeverity::info, base.anchor,
                      "The relationships of part " + part + " are unavailable, so the image's target is unknown.");
    } else if (const auto found = relationships->find(*image.relationship_id); found != relationships->end()) {
      (found->second.external ? image.external_target : image.part) = found->second.target;
    } else {
      push_diagnostic(ctx, DiagnosticCode::unresolved_reference, DiagnosticSeverity::warning, base.anchor,
                      "Part " + part + " has no relationship " + *image.relationship_id + " for this image.");
    }
  }
  // Raised for every image, also when its target was found.
  push_diagnostic(ctx, DiagnosticCode::image_data_omitted, DiagnosticSeverity::info, base.anchor,
                  "Image data is not exported; the image is described by its alt text and relationship.");
  std::optional<std::string> alt = attribute_text(attributes.find("alt"));
  // The title stands in only for an absent alt. An alt that reads as empty text still keeps the
  // title out, and the image then has no alternative text.
  if (!alt) alt = attribute_text(attributes.find("title"));
  image.alt_text = non_empty(std::move(alt));
  return with_base(std::move(base), std::move(image));
}

// A text box when the shape's text body holds content; its description, title or name as the
// alternative text. The JSON is read only when it could still fit what the export may emit.
Inline shape(WalkContext& ctx, const crdt::ValueMap& attributes, InlineBase base) {
  // The plain shape name stays when the JSON is missing, over the read budget or does not parse;
  // the shape is then exported without alternative text.
  std::string element = "wps:wsp";
  std::optional<std::string> alt_text;
  const crdt::Value* text = attributes.find("shapeJson");
  if (text != nullptr && text->is_string() && ctx.fits_read_budget(text->as_string().size())) {
    if (auto value = json::parse_value(text->as_string()); value.ok()) {
      const json::Value* content = json::pointer_lookup(*value, "/textBody/content");
      if (content != nullptr && content->is_array() && !content->as_array().empty()) element = "wps:txbx";
      if (value->is_object()) {
        // The first member that is a string ends the search, even an empty one: a description of
        // "" with a title of "Box" gives no alternative text. A member that is missing or not a
        // string passes the turn to the next key.
        for (std::string_view key : std::array<std::string_view, 3>{"description", "title", "name"}) {
          const json::Value* member = value->as_object().find(key);
          if (member == nullptr || !member->is_string()) continue;
          alt_text = non_empty(member->as_string());
          break;
        }
      }
    }
  }
  return unsupported(ctx, std::move(base), std::move(element), std::move(alt_text));
}

}  // namespace

// `control_id` and `own_items` are dropped for every kind but "sdt". The kinds are compared
// exactly, and one that matches no branch reaches the last line.
Inline export_embed(WalkContext& ctx, StoryState& state, std::string_view kind, const crdt::ValueMap& attributes,
                    InlineBase base, std::optional<std::string> control_id, std::vector<PackageOnlyInline> own_items,
                    uint64_t depth) {
  if (kind == "sdt") {
    return export_inline_control(ctx, state, attributes, std::move(base), std::move(control_id).value_or(std::string()),
                                 std::move(own_items), depth);
  }
  if (kind == "break") return with_base(std::move(base), structured::BreakInline{structured::BreakType::line});
  if (kind == "field") {
    // A comment reference arrives as a field, so it must be caught before the field export, which
    // would otherwise give it a cached result and field diagnostics.
    if (attribute_text(attributes.find("modelKind")) == "commentReference") {
      return comment_reference(ctx, attributes, std::move(base));
    }
    // The field export reads the base by reference, so it has to finish before the base is moved
    // in the next statement.
    structured::FieldInline field = export_field(ctx, state, attributes, base, depth);
    return with_base(std::move(base), std::move(field));
  }
  if (kind == "image") return image(ctx, state, attributes, std::move(base));
  if (kind == "noteRef") return note_reference(ctx, attributes, std::move(base));
  if (kind == "math") {
    // Only the exact value "block" selects the paragraph form; a missing or different value is
    // inline math.
    const bool block = attribute_text(attributes.find("display")) == "block";
    return unsupported(ctx, std::move(base), block ? "m:oMathPara" : "m:oMath",
                       non_empty(attribute_text(attributes.find("plainText"))));
  }
  if (kind == "shape") return shape(ctx, attributes, std::move(base));
  if (kind == "chart") return unsupported(ctx, std::move(base), "c:chart", attribute_text(attributes.find("title")));
  if (kind == "horizontalRule") return unsupported(ctx, std::move(base), "v:rect", std::nullopt);
  // For an unknown kind, the kind itself serves as the element name in both the inline and the
  // warning.
  return unsupported(ctx, std::move(base), std::string(kind), std::nullopt);
}

}  // namespace qmd::structured_export
