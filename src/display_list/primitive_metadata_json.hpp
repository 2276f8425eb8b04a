// The JSON description of display_list/primitive_metadata.hpp, and its writer into a primitive's
// open object: included only where the metadata is written or read.
#pragma once

#include "display_list/annotation_records_json.hpp"
#include "display_list/content_control_records_json.hpp"
#include "display_list/display_number_json.hpp"
#include "display_list/primitive_metadata.hpp"
#include "display_list/revision_records_json.hpp"
#include "display_list/shape_parts_json.hpp"
#include "display_list/table_records_json.hpp"
#include "json/record.hpp"

namespace qmd::display {

// The leading keys of the bundle, in this order: all that its short form writes.
#define QMD_LEADING_METADATA_FIELDS(M)                                                                         \
  json::field(&M::docStart, "docStart"), json::field(&M::docEnd, "docEnd"), json::field(&M::blockId, "blockId"), \
      json::field(&M::blockKey, "blockKey"), json::field(&M::fragmentDocStart, "fragmentDocStart"),          \
      json::field(&M::fragmentDocEnd, "fragmentDocEnd"), json::field(&M::paraId, "paraId"),                  \
      json::field(&M::fromLine, "fromLine"), json::field(&M::toLine, "toLine"),                              \
      json::field(&M::lineIndex, "lineIndex"), json::field(&M::cell, "cell"),                               \
      json::field(&M::commentIds, "commentIds"), json::field(&M::field, "field"),                            \
      json::field(&M::noteRef, "noteRef"), json::field(&M::revision, "revision")

// Describes the short form for the codec. The constraint admits the tag of this one type, so the
// overloads in this namespace never compete for it, and the body is instantiated only where the
// description is asked for.
template <std::same_as<json::type_tag<LeadingMetadata>> Tag>
constexpr auto describe_json(Tag) {
  using M = json::described_t<Tag>;
  // Uses the same field list as the whole bundle, with M standing for this struct, so a member
  // named in the list must exist under the same name in both structs.
  return json::record<M>("LeadingMetadata", QMD_LEADING_METADATA_FIELDS(M));
}

// Keys in the order the reader matches and the writer emits them.
template <std::same_as<json::type_tag<PrimitiveMetadata>> Tag>
constexpr auto describe_json(Tag) {
  using M = json::described_t<Tag>;
  // The shared list comes first, which keeps the output of the short and whole forms the same for
  // a primitive with leading keys alone. A new leading key must go into that list, both structs
  // and move_leading_keys, with a reset there if it is a plain number; any other new key needs its
  // member and a line below. The plain vectors sdtPath and effects cannot tell absent from empty,
  // so an empty one writes no key: an effects of [] that is read and written again disappears,
  // whereas commentIds, held out of line, keeps that difference.
  return json::record<M>("PrimitiveMetadata",
      QMD_LEADING_METADATA_FIELDS(M),
      json::field(&M::listMarker, "listMarker"),
      json::field(&M::listMarkerRevision, "listMarkerRevision"),
      json::field(&M::structuralRevision, "structuralRevision"),
      json::field(&M::href, "href"),
      json::field(&M::tooltip, "tooltip"),
      json::field(&M::linkTitle, "linkTitle"),
      json::field(&M::linkTarget, "linkTarget"),
      json::field(&M::linkHistory, "linkHistory"),
      json::field(&M::linkDocLocation, "linkDocLocation"),
      json::field(&M::sdt, "sdt"),
      json::field(&M::sdtPath, "sdtPath").defaulted().left_out_when_empty(),
      json::field(&M::inlineSdtWidget, "inlineSdtWidget"),
      json::field(&M::chart, "chart"),
      json::field(&M::logicalOrder, "logicalOrder"),
      json::field(&M::bidiLevel, "bidiLevel"),
      json::field(&M::lang, "lang"),
      json::field(&M::decorative, "decorative"),
      json::field(&M::ariaLabel, "ariaLabel"),
      json::field(&M::ariaDescription, "ariaDescription"),
      json::field(&M::hiddenObject, "hiddenObject"),
      json::field(&M::groupId, "groupId"),
      json::field(&M::comment, "comment"),
      json::field(&M::clipGroup, "clipGroup"),
      json::field(&M::leaderGlyphs, "leaderGlyphs"),
      json::field(&M::highlightSlice, "highlightSlice"),
      json::field(&M::style, "style"),
      json::field(&M::opacity, "opacity"),
      json::field(&M::flipH, "flipH"),
      json::field(&M::flipV, "flipV"),
      json::field(&M::shapeType, "shapeType"),
      json::field(&M::contentFrame, "contentFrame"),
      json::field(&M::effects, "effects").defaulted().left_out_when_empty(),
      json::field(&M::border, "border"),
      json::field(&M::fillPaint, "fillPaint"),
      json::field(&M::strokePaint, "strokePaint"),
      json::field(&M::effectExtent, "effectExtent"),
      json::field(&M::drawingScene, "drawingScene"),
      json::field(&M::textBodyProperties, "textBodyProperties"),
      json::field(&M::fallbackFont, "fallbackFont"),
      json::field(&M::modernEffects, "modernEffects"),
      json::field(&M::table, "table"),
      json::field(&M::inlineShapeAtom, "inlineShapeAtom"));
}

// Writes the present keys into the primitive's object, after its kind and the kind's own keys.
bool write_primitive_metadata(const PrimitiveMetadata& metadata, json::OpenObject<json::ByteSink>& object);
// Writes whichever form is held, and nothing when none is. The overload for a plain bundle matters
// too: a PrimitiveMetadata converts implicitly to HeldMetadata, so with this one alone each such
// call would copy the bundle and search for its smallest form before writing.
bool write_primitive_metadata(const HeldMetadata& metadata, json::OpenObject<json::ByteSink>& object);

}  // namespace qmd::display

// Its codec is lowered once, in primitive_metadata_json.cpp.
#define QMD_PRIMITIVE_METADATA_JSON_RECORDS(X) X(::qmd::display::LeadingMetadata) X(::qmd::display::PrimitiveMetadata)
// Declares the codecs here, while the source file expands the same list with the defining macro,
// so one entry in the list gives a type both. The list names its types from the global namespace
// because it is expanded outside qmd::display.
QMD_PRIMITIVE_METADATA_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
