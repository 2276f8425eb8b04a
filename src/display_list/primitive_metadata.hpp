// The optional facts every primitive may carry besides its drawing fields: where its content sits
// in the document, tables and cells, comments, fields, notes, tracked changes, links, content
// controls, accessibility, clipping, leaders, pass-through drawing properties. Its keys stand flat
// in the primitive's own object. Texts, records and free-form values are held out of line, since
// most primitives carry a few keys or none.
// The bundle's and its leading keys' copies, moves, destruction and comparison are compiled once,
// in the codec's source: instantiated inline, the sixty members' cost every unit that holds a
// primitive.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "base/special_members.hpp"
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
  OutOfLine<StructuralRevision> structuralRevision;
  Text href;
  Text tooltip;
  Text linkTitle;
  Text linkTarget;
  Text linkDocLocation;
  OutOfLine<SdtAttrs> sdt;
  std::vector<SdtAttrs> sdtPath;
  OutOfLine<InlineSdtWidgetAttrs> inlineSdtWidget;
  OutOfLine<ChartA11yAttrs> chart;
  std::optional<uint64_t> logicalOrder;
  Text lang;
  Text ariaLabel;
  Text ariaDescription;
  Text groupId;
  OutOfLine<CommentMetadata> comment;
  OutOfLine<ClipGroupMetadata> clipGroup;
  OutOfLine<LeaderGlyphMetadata> leaderGlyphs;
  OutOfLine<HighlightSliceMetadata> highlightSlice;
  OptionalNumber opacity;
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
  // The one- and two-byte members together, where they share eight-byte words.
  std::optional<bool> listMarker;
  std::optional<RevisionKind> listMarkerRevision;
  std::optional<bool> linkHistory;
  std::optional<uint8_t> bidiLevel;
  std::optional<bool> decorative;
  std::optional<bool> hiddenObject;
  std::optional<BorderLineStyle> style;
  std::optional<bool> flipH;
  std::optional<bool> flipV;
  std::optional<bool> inlineShapeAtom;

  // No key present: what a primitive holds as no metadata at all.
  bool empty() const;
  QMD_RECORD_MEMBERS_DECLARED(PrimitiveMetadata);
};

// The bundle's leading keys: where a primitive's content sits in the document, its table cell,
// comments, field, note reference and tracked change. What most primitives that carry metadata
// carry alone, held at their own size instead of the whole bundle's.
struct LeadingMetadata {
  std::optional<int64_t> docStart;
  std::optional<int64_t> docEnd;
  std::optional<int64_t> fragmentDocStart;
  std::optional<int64_t> fragmentDocEnd;
  std::optional<uint64_t> fromLine;
  std::optional<uint64_t> toLine;
  std::optional<uint64_t> lineIndex;
  OptionalNumber blockId;
  Text blockKey;
  Text paraId;
  OutOfLine<TableCellRef> cell;
  OutOfLine<std::vector<std::string>> commentIds;
  OutOfLine<FieldMetadata> field;
  OutOfLine<NoteRefMetadata> noteRef;
  OutOfLine<Revision> revision;
  QMD_RECORD_MEMBERS_DECLARED(LeadingMetadata);
};

// The metadata as a primitive holds it: none, the leading keys alone, or the whole bundle, in one
// pointer whose low bit says which form it points to. Made from a bundle, it takes the smallest
// form that holds every present key, so two equal bundles are held alike. A held form is never
// changed once made, so copies share it, counted: a painter that stamps one bundle on every
// primitive of a figure (a chart's thousands of items) pays for the bundle once, not per primitive.
// The count is atomic, as pages built on workers may share a bundle with the caller's thread.
class HeldMetadata {
 public:
  HeldMetadata() noexcept = default;
  HeldMetadata(PrimitiveMetadata metadata);  // NOLINT: converts as an optional bundle does
  HeldMetadata(const HeldMetadata& other) noexcept : held_(other.held_) {
    if (Count* count = holders()) count->fetch_add(1, std::memory_order_relaxed);
  }
  HeldMetadata(HeldMetadata&& other) noexcept : held_(std::exchange(other.held_, 0)) {}
  HeldMetadata& operator=(const HeldMetadata& other) noexcept {
    if (this != &other) *this = HeldMetadata(other);
    return *this;
  }
  HeldMetadata& operator=(HeldMetadata&& other) noexcept {
    std::swap(held_, other.held_);
    return *this;
  }
  ~HeldMetadata() { release(); }

  // `base` changed by `edit`, held whole at once: for a painter that adds a key past the leading
  // ones (so the whole form is the smallest that holds it) to a copy of a bundle, the copy made in
  // place instead of searched for its smallest form and moved there.
  template <class Edit>
  static HeldMetadata whole_edited(const PrimitiveMetadata& base, Edit&& edit) {
    auto* shared = new Shared<PrimitiveMetadata>(base);
    HeldMetadata out;  // owns it before the edit runs, which may throw
    out.held_ = reinterpret_cast<uintptr_t>(shared) | kWhole;
    edit(shared->form);
    return out;
  }

  bool has_value() const { return held_ != 0; }
  explicit operator bool() const { return has_value(); }
  // The bundle itself, made whole.
  PrimitiveMetadata value() const;
  const LeadingMetadata* leading() const {
    return (held_ && !(held_ & kWhole)) ? &reinterpret_cast<const Shared<LeadingMetadata>*>(held_)->form : nullptr;
  }
  const PrimitiveMetadata* whole() const {
    return (held_ & kWhole) ? &reinterpret_cast<const Shared<PrimitiveMetadata>*>(held_ & ~kWhole)->form : nullptr;
  }
  friend bool operator==(const HeldMetadata& a, const HeldMetadata& b) {
    if (a.held_ == b.held_) return true;
    if (a.leading() || b.leading()) return a.leading() && b.leading() && *a.leading() == *b.leading();
    if (a.whole() || b.whole()) return a.whole() && b.whole() && *a.whole() == *b.whole();
    return true;
  }

 private:
  using Count = std::atomic<size_t>;
  template <class Form>
  struct Shared {
    explicit Shared(Form f) : form(std::move(f)) {}
    Count holders{1};
    Form form;
  };
  static constexpr uintptr_t kWhole = 1;
  static_assert(alignof(Shared<LeadingMetadata>) > kWhole && alignof(Shared<PrimitiveMetadata>) > kWhole);

  Count* holders() const noexcept {
    if (held_ & kWhole) return &reinterpret_cast<Shared<PrimitiveMetadata>*>(held_ & ~kWhole)->holders;
    return held_ ? &reinterpret_cast<Shared<LeadingMetadata>*>(held_)->holders : nullptr;
  }
  void release() noexcept {
    Count* count = holders();
    if (!count || count->fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (held_ & kWhole) {
      delete reinterpret_cast<Shared<PrimitiveMetadata>*>(held_ & ~kWhole);
    } else {
      delete reinterpret_cast<Shared<LeadingMetadata>*>(held_);
    }
  }

  uintptr_t held_ = 0;
};

// A primitive's bundle as its painters read it: the one it holds whole, or one made from its
// leading keys for the time the primitive is painted; null when it holds none.
class WholeMetadata {
 public:
  explicit WholeMetadata(const HeldMetadata& held);
  WholeMetadata(const WholeMetadata&) = delete;
  WholeMetadata& operator=(const WholeMetadata&) = delete;
  const PrimitiveMetadata* get() const { return bundle_; }

 private:
  std::optional<PrimitiveMetadata> made_;
  const PrimitiveMetadata* bundle_ = nullptr;
};

// Reads the metadata from the entries of a primitive's object that its kind left (in object
// order, repeats kept): the entries of its 57 keys are taken, the others left alone. A refusal
// carries no position: the primitive's reader places it at the end of the primitive's object.
Result<PrimitiveMetadata, json::ReadError> read_primitive_metadata(std::span<const json::ContentMember* const> entries);

}  // namespace qmd::display
