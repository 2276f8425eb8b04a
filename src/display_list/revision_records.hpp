// What drawn content is in the document beyond how it looks: the tracked change on it, a tracked
// change of a paragraph mark, table, row or cell, the field it belongs to, a note reference.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qmd::display {

enum class RevisionKind : uint8_t { ins, del };

struct Revision {
  std::string author;
  std::string date;        // as text, never parsed
  std::string revisionId;  // as text
  RevisionKind kind = RevisionKind::ins;
  friend bool operator==(const Revision&, const Revision&) = default;
};

enum class StructuralRevisionScope : uint8_t { pmark, table, row, cell };
enum class StructuralRevisionKind : uint8_t { ins, del, merge };

struct StructuralRevision {
  StructuralRevisionScope scope = StructuralRevisionScope::pmark;
  std::string author;
  std::optional<std::string> date;
  std::string revisionId;
  StructuralRevisionKind kind = StructuralRevisionKind::ins;
  std::optional<uint64_t> rowIndex;
  std::optional<uint64_t> colIndex;
  friend bool operator==(const StructuralRevision&, const StructuralRevision&) = default;
};

struct FieldMetadata {
  std::optional<std::string> category;
  std::optional<std::string> type;
  std::optional<std::string> instruction;
  friend bool operator==(const FieldMetadata&, const FieldMetadata&) = default;
};

struct NoteRefMetadata {
  std::optional<std::string> kind;  // any text; the builder writes "footnote" or "endnote"
  std::optional<int64_t> id;
  friend bool operator==(const NoteRefMetadata&, const NoteRefMetadata&) = default;
};

}  // namespace qmd::display
