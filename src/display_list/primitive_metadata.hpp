// The optional facts every primitive may carry besides its drawing fields: where its content sits
// in the document, tables and cells, comments, fields, notes, tracked changes, links, content
// controls, accessibility, clipping, leaders, pass-through drawing properties. Its keys stand flat
// in the primitive's own object. Texts, records and free-form values are held out of line, since
// most primitives carry a few keys or none.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "display_list/annotation_records.hpp"
#include "display_list/content_control_records.hpp"
#include "display_list/display_number.hpp"
#include "display_list/out_of_line.hpp"
#include "display_list/revision_records.hpp"
#include "display_list/shape_parts.hpp"
#include "display_list/table_records.hpp"
#include "json/content.hpp"
#include "json/json_error.hpp"
#include "json/value.hpp"

namespace qmd::display {

// Free-form values hold their objects sorted by key, the last of a repeated key kept.
using FreeValue = OutOfLine<json::Value>;
using Text = OutOfLine<std::string>;

struct PrimitiveMetadata {
  std::optional<int64_t> docStart;
  std::optional<int64_t> docEnd;
  OptionalNumber blockId;
  Text blockKey;
  std::optional<int64_t> fragmentDocStart;
  std::optional<int64_t> fragmentDocEnd;
  Text paraId;
  std::optional<uint64_t> fromLine;
  std::optional<uint64_t> toLine;
  std::optional<uint64_t> lineIndex;
  OutOfLine<TableCellRef> cell;
  OutOfLine<std::vector<std::string>> commentIds;  // absent and empty differ
  OutOfLine<FieldMetadata> field;
  OutOfLine<NoteRefMetadata> noteRef;
  OutOfLine<Revision> revision;
  std::optional<bool> listMarker;
  std::optional<RevisionKind> listMarkerRevision;
  OutOfLine<StructuralRevision> structuralRevision;
  Text href;
  Text tooltip;
  Text linkTitle;
  Text linkTarget;
  std::optional<bool> linkHistory;
  Text linkDocLocation;
  OutOfLine<SdtAttrs> sdt;
  std::vector<SdtAttrs> sdtPath;
  OutOfLine<InlineSdtWidgetAttrs> inlineSdtWidget;
  OutOfLine<ChartA11yAttrs> chart;
  std::optional<uint64_t> logicalOrder;
  std::optional<uint8_t> bidiLevel;
  Text lang;
  std::optional<bool> decorative;
  Text ariaLabel;
  Text ariaDescription;
  std::optional<bool> hiddenObject;
  Text groupId;
  OutOfLine<CommentMetadata> comment;
  OutOfLine<ClipGroupMetadata> clipGroup;
  OutOfLine<LeaderGlyphMetadata> leaderGlyphs;
  OutOfLine<HighlightSliceMetadata> highlightSlice;
  std::optional<BorderLineStyle> style;
  OptionalNumber opacity;
  std::optional<bool> flipH;
  std::optional<bool> flipV;
  Text shapeType;
  OutOfLine<ContentFrame> contentFrame;
  std::vector<json::Value> effects;
  FreeValue border;
  FreeValue fillPaint;
  FreeValue strokePaint;
  FreeValue effectExtent;
  FreeValue drawingScene;
  FreeValue textBodyProperties;
  Text fallbackFont;
  FreeValue modernEffects;
  OutOfLine<TableMetadata> table;
  std::optional<bool> inlineShapeAtom;

  // No key present: what a primitive holds as no metadata at all.
  bool empty() const;
  friend bool operator==(const PrimitiveMetadata&, const PrimitiveMetadata&) = default;
};

// Reads the metadata from the entries of a primitive's object that its kind left (in object
// order, repeats kept): the entries of its 57 keys are taken, the others left alone. A refusal
// carries no position: the primitive's reader places it at the end of the primitive's object.
Result<PrimitiveMetadata, json::ReadError> read_primitive_metadata(std::span<const json::ContentMember* const> entries);

}  // namespace qmd::display
