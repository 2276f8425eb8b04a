// Complex fields whose code or result runs past the paragraph where they begin: the field
// characters of each block of a container are tallied, and once the container is read each
// such field gets the later blocks it spans as its structured code or result.
//
// Linking shares blocks instead of copying them, and a block may sit in the lists of every
// field open around it, including fields of the containers around a table cell or content
// control. So that neither memory nor the size of the JSON form can grow faster than the
// document, at most kMaxLinkedFields fields are open for linking at once along a chain of
// containers; a field that begins while that many are open stays as read.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "docx_model/story_content.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

inline constexpr size_t kMaxLinkedFields = 3;

// The field characters of one block element's subtree.
struct FieldCharTally {
  uint64_t orphan_ends = 0;        // "end" characters closing fields of earlier blocks
  bool orphan_separate = false;    // a "separate" of a field of an earlier block
  uint64_t still_open = 0;         // fields begun here and not ended here
  // The in-result flags of the first of those, outermost first.
  std::array<bool, kMaxLinkedFields> first_in_result{};
};

// Walks the subtree with a stack of its own, so deep markup costs no call stack.
FieldCharTally tally_field_chars(const xml::XmlElement& block);

// The working state of one container's read.
class SpanningFields {
 public:
  // `open_around`: fields open for linking in the containers around this one.
  explicit SpanningFields(size_t open_around) : capacity_(kMaxLinkedFields - std::min(open_around, kMaxLinkedFields)) {}

  // Fields of this container open for linking now; a nested container gets this plus its own
  // `open_around`.
  size_t linked_open() const { return linked_.size(); }

  // Whether a table's or content control's tally can change anything: only fields already open
  // for linking take note of blocks other than paragraphs, so their subtrees need no walk
  // otherwise. This keeps nested tables from being walked once per level.
  bool tracking() const { return !linked_.empty(); }

  // Notes block `index` of the container with its tally; `paragraph` when the block is one
  // (after its closing runs were removed).
  void note_block(size_t index, const FieldCharTally& tally, const Paragraph* paragraph);

  // Gives every linked field its spanned blocks, innermost-begun first, so a field that begins
  // inside another's span appears in it already amended.
  void link(std::vector<BlockContent>& blocks) const;

 private:
  struct Record {
    size_t begin_block = 0;
    size_t item = 0;  // of the ComplexField in the begin paragraph's content
    std::vector<size_t> code_blocks;
    std::vector<size_t> result_blocks;
  };
  struct OpenField {
    size_t record = 0;
    bool in_result = false;
  };

  size_t capacity_;
  std::vector<Record> records_;
  // The open fields, outermost first: the linked ones, then those begun while the linked were
  // full, which are only counted so that their ends do not close linked fields (none of the
  // linked is ever above them). Without capacity nothing is tracked at all.
  std::vector<OpenField> linked_;
  uint64_t unlinked_open_ = 0;
};

}  // namespace qmd::docx
