// The JSON descriptions of the records in docx_model/story_content.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/story_content.hpp"
#include "docx_model/boxed_json.hpp"
#include "docx_model/content_control_properties_json.hpp"
#include "docx_model/fixed_tag_json.hpp"
#include "docx_model/inline_items_json.hpp"
#include "docx_model/list_rendering_json.hpp"
#include "docx_model/paragraph_formatting_json.hpp"
#include "docx_model/property_changes_json.hpp"
#include "docx_model/raw_attribute_json.hpp"
#include "docx_model/row_cell_formatting_json.hpp"
#include "docx_model/run_json.hpp"
#include "docx_model/section_properties_json.hpp"
#include "docx_model/table_formatting_json.hpp"
#include "docx_model/text_formatting_json.hpp"
#include "docx_model/tracked_change_info_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Maps the story records to their JSON keys and declares hand-written codecs for the two unions
// that a plain table cannot describe. Reading recurses through them: a table reads rows, a row
// reads cells, and a cell reads blocks, which may be tables again. InlineNode is an untagged
// union; ParagraphContentItem picks one reader from the object's "type", and BlockContent tries
// its alternatives in turn after a look at the same member. Both hand-written codecs write just
// the record they hold, so reading has to work out the alternative from the object itself.
template <std::same_as<json::type_tag<StructuredFieldContent>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The key differs from the member's name because inline is a C++ keyword.
  return json::record<R>("StructuredFieldContent",
      json::field(&R::inline_nodes, "inline"),
      json::field(&R::blocks, "blocks"));
}

template <std::same_as<json::type_tag<StructuredFieldTree>> Tag>
constexpr auto describe_json(Tag) {
  using T = json::described_t<Tag>;
  // The children are records of this same type, so the codec calls itself once for each level of
  // nested fields.
  return json::record<T>("StructuredFieldTree",
      json::field(&T::version, "version"),
      json::field(&T::code, "code"),
      json::field(&T::result, "result"),
      json::field(&T::children, "children"),
      json::field(&T::display_mode, "displayMode"));
}

template <std::same_as<json::type_tag<SimpleField>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
  // The fixed tag refuses any other "type", which lets the InlineNode union pass over this record
  // when the object is, say, a "complexField".
  return json::record<F>("SimpleField",
      json::field(&F::type, "type"),
      json::field(&F::instruction, "instruction"),
      json::field(&F::field_type, "fieldType"),
      json::field(&F::content, "content"),
      json::field(&F::fld_lock, "fldLock"),
      json::field(&F::dirty, "dirty"),
      json::field(&F::structured_result, "structuredResult"),
      json::field(&F::field_tree, "fieldTree"));
}

template <std::same_as<json::type_tag<ComplexField>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
  // Code and result each have two forms, a list of runs and a structured one. They are separate
  // keys, and nothing here derives one from the other.
  return json::record<F>("ComplexField",
      json::field(&F::type, "type"),
      json::field(&F::instruction, "instruction"),
      json::field(&F::field_type, "fieldType"),
      json::field(&F::field_code, "fieldCode"),
      json::field(&F::field_result, "fieldResult"),
      json::field(&F::formatting, "formatting"),
      json::field(&F::fld_lock, "fldLock"),
      json::field(&F::dirty, "dirty"),
      json::field(&F::structured_code, "structuredCode"),
      json::field(&F::structured_result, "structuredResult"),
      json::field(&F::field_tree, "fieldTree"));
}

template <std::same_as<json::type_tag<Hyperlink>> Tag>
constexpr auto describe_json(Tag) {
  using H = json::described_t<Tag>;
  // For a link holding a run, a bookmark start and a run, "children" has the two runs and
  // "structuredChildren" all three items, so a reader that wants everything must prefer the second
  // when it is present.
  return json::record<H>("Hyperlink",
      json::field(&H::type, "type"),
      json::field(&H::r_id, "rId"),
      json::field(&H::href, "href"),
      json::field(&H::anchor, "anchor"),
      json::field(&H::tooltip, "tooltip"),
      json::field(&H::target, "target"),
      json::field(&H::history, "history"),
      json::field(&H::doc_location, "docLocation"),
      json::field(&H::children, "children"),
      json::field(&H::structured_children, "structuredChildren"));
}

template <std::same_as<json::type_tag<InlineSdt>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("InlineSdt",
      json::field(&R::type, "type"),
      json::field(&R::properties, "properties"),
      json::field(&R::content, "content"));
}

template <std::same_as<json::type_tag<InlineNode>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The order matches the alternatives of InlineNode. As each accepts only its own "type", order
  // affects the number of attempts and not the result: a math equation is refused by seven readers
  // before its own.
  return json::untagged<R>("InlineNode",
      json::variant<Run>(), json::variant<Boxed<Hyperlink>>(), json::variant<BookmarkStart>(),
      json::variant<BookmarkEnd>(), json::variant<Boxed<SimpleField>>(), json::variant<Boxed<ComplexField>>(),
      json::variant<Boxed<InlineSdt>>(), json::variant<MathEquation>(), json::variant<Boxed<RawInlineXml>>());
}

template <std::same_as<json::type_tag<TrackedInline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The type is a plain string that this record does not check; the four accepted words are
  // enforced by kParagraphItemKinds before this reader is chosen.
  return json::record<R>("TrackedInline",
      json::field(&R::type, "type"),
      json::field(&R::info, "info"),
      json::field(&R::content, "content"));
}

template <std::same_as<json::type_tag<Paragraph>> Tag>
constexpr auto describe_json(Tag) {
  using P = json::described_t<Tag>;
  // The extra attributes are a plain vector, not an optional, hence the two modifiers: an empty
  // list is written as no key, and a missing key reads back as an empty list.
  return json::record<P>("Paragraph",
      json::field(&P::type, "type"),
      json::field(&P::para_id, "paraId"),
      json::field(&P::repeated_para_id, "repeatedParaId"),
      json::field(&P::para_id_attribute, "paraIdAttribute"),
      json::field(&P::source_ordinal, "sourceOrdinal"),
      json::field(&P::text_id, "textId"),
      json::field(&P::extra_attributes, "extraAttributes").defaulted().left_out_when_empty(),
      json::field(&P::formatting, "formatting"),
      json::field(&P::property_changes, "propertyChanges"),
      json::field(&P::p_pr_ins, "pPrIns"),
      json::field(&P::p_pr_del, "pPrDel"),
      json::field(&P::content, "content"),
      json::field(&P::list_rendering, "listRendering"),
      json::field(&P::rendered_page_break_before, "renderedPageBreakBefore"),
      json::field(&P::section_properties, "sectionProperties"));
}

template <std::same_as<json::type_tag<BlockSdt>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Unlike the inline control's fixed tag, this type accepts any text, so the record cannot turn
  // away a foreign object by its "type" alone. That is why the BlockContent reader looks at "type"
  // itself.
  return json::record<R>("BlockSdt",
      json::field(&R::type, "type"),
      json::field(&R::properties, "properties"),
      json::field(&R::content, "content"));
}

template <std::same_as<json::type_tag<TableCell>> Tag>
constexpr auto describe_json(Tag) {
  using C = json::described_t<Tag>;
  // The content is a list of blocks, which is where a nested table or block control enters the
  // recursion.
  return json::record<C>("TableCell",
      json::field(&C::type, "type"),
      json::field(&C::formatting, "formatting"),
      json::field(&C::property_changes, "propertyChanges"),
      json::field(&C::structural_change, "structuralChange"),
      json::field(&C::content, "content"));
}

template <std::same_as<json::type_tag<TableRow>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Cells are held directly and not through a union, so no alternatives are tried at this level.
  return json::record<R>("TableRow",
      json::field(&R::type, "type"),
      json::field(&R::formatting, "formatting"),
      json::field(&R::property_changes, "propertyChanges"),
      json::field(&R::structural_change, "structuralChange"),
      json::field(&R::cells, "cells"));
}

template <std::same_as<json::type_tag<Table>> Tag>
constexpr auto describe_json(Tag) {
  using T = json::described_t<Tag>;
  return json::record<T>("Table",
      json::field(&T::type, "type"),
      json::field(&T::formatting, "formatting"),
      json::field(&T::property_changes, "propertyChanges"),
      json::field(&T::column_widths, "columnWidths"),
      json::field(&T::rows, "rows"));
}

}  // namespace qmd::docx

namespace qmd::json {

namespace detail {

// The first "type" member of an object, when it holds a string.
inline const std::string* string_type_of(const Content& c) {
  // Anything but an object has no members to search and gives null, like an object without a
  // "type".
  if (c.kind != Content::Kind::object) return nullptr;
  for (const ContentMember& m : c.members) {
    // The search ends at the first "type" even if it is not a string, so a later duplicate is
    // ignored. The pointer refers into c and must not outlive it.
    if (m.key == "type") return m.value.kind == Content::Kind::string ? &m.value.text : nullptr;
  }
  return nullptr;
}

// Writes the held alternative with its own codec and adds no marker of which one it was.
template <class Variant, class Sink>
bool write_held(Sink& s, const Variant& v) {
  // The decay strips the const reference from the visited type, so that the Codec specialization
  // of the alternative itself is found.
  return std::visit([&](const auto& alt) { return Codec<std::decay_t<decltype(alt)>>::write(s, alt); },
                    as_std_variant(v));
}

// Makes the same choice as write_held but builds a Value; keep the two in step, or the two JSON
// forms of a union would differ.
template <class Variant>
Value held_to_value(const Variant& v) {
  return std::visit([](const auto& alt) { return Codec<std::decay_t<decltype(alt)>>::to_value(alt); },
                    as_std_variant(v));
}

}  // namespace detail

// Its members are compiled once, in story_inline_json.cpp: inline, each unit that included this
// header compiled the reader and writer of every paragraph item and inline node.
template <>
struct Codec<docx::ParagraphContentItem> {
  using Item = docx::ParagraphContentItem;
  static std::string_view expecting() { return "paragraph content"; }
  static bool write(ByteSink& s, const Item& v);
  static Value to_value(const Item& v);
  // Makes a single attempt: "moveToRangeEnd" maps to index 3 and reads a RangeEnd, while
  // "hyperlink" is not in the table, stays at 0 and reads an InlineNode. Without a string "type"
  // it fails before trying any record.
  static ReadStatus read(const Content& c, ReadContext& ctx, Item& out);

 private:
  // Reads into a fresh T and assigns out only on success, so a failed read leaves out as it was.
  template <class T>
  static ReadStatus read_as(const Content& c, ReadContext& ctx, Item& out);
};

// Tried in the order paragraph, table, block content control, raw XML, as an untagged union;
// but an object whose "type" is "blockSdt" is offered to the content-control reader first. A
// control whose content also reads as paragraph content (an empty one, or one holding only raw
// XML) would otherwise come back as a paragraph and lose its properties.
// Its members are compiled once, in story_content_json.cpp, as the paragraph content's are.
template <>
struct Codec<docx::BlockContent> {
  using Block = docx::BlockContent;
  static std::string expecting();
  static bool write(ByteSink& s, const Block& v);
  static Value to_value(const Block& v);
  // Incomplete input is reported as interrupted before any attempt. Otherwise up to four readers
  // are tried, and if all refuse, one error naming the union replaces their separate ones.
  static ReadStatus read(const Content& c, ReadContext& ctx, Block& out);

 private:
  // Each attempt adds one to ctx.steps, and none starts once steps exceeds the limit: with a limit
  // of 10, the attempt that finds 10 still runs and the next returns false. Running out therefore
  // looks like a refusal to the caller.
  template <class T>
  static bool try_as(const Content& c, ReadContext& ctx, Block& out);
};

}  // namespace qmd::json

// Lowered once: the inline level in story_inline_json.cpp, blocks in story_content_json.cpp.
#define QMD_STORY_CONTENT_JSON_RECORDS(X) \
  X(::qmd::docx::StructuredFieldContent) \
  X(::qmd::docx::StructuredFieldTree) \
  X(::qmd::docx::SimpleField) \
  X(::qmd::docx::ComplexField) \
  X(::qmd::docx::Hyperlink) \
  X(::qmd::docx::InlineSdt) \
  X(::qmd::docx::InlineNode) \
  X(::qmd::docx::TrackedInline) \
  X(::qmd::docx::Paragraph) \
  X(::qmd::docx::BlockSdt) \
  X(::qmd::docx::TableCell) \
  X(::qmd::docx::TableRow) \
  X(::qmd::docx::Table)
// ParagraphContentItem and BlockContent are left out because their codecs are specialized by hand
// above. A record added to the list also needs a QMD_DEFINE_JSON_CODEC line in one of the two
// source files.
QMD_STORY_CONTENT_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
