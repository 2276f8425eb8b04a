// What a save is asked to write, and the small selection records its steps share.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "docx_model/document_body.hpp"
#include "docx_model/notes_headers.hpp"
#include "docx_model/numbering.hpp"
#include "opc/relationship.hpp"

namespace qmd::docx {

// A changed paragraph addressed by its place in the source main part: element-child indexes
// from the root, the body's position first.
struct SourceParagraphAddress {
  std::vector<uint32_t> path;
  uint64_t body_index = 0;
};

struct SourceParagraphs {
  std::string main_part_digest;  // SHA-256 of the main part the addresses refer to, in hex
  std::vector<SourceParagraphAddress> paragraphs;
};

struct SaveSelection {
  std::vector<std::string> changed_paragraph_ids;
  std::optional<SourceParagraphs> source_paragraphs;
};

// The paragraph of `part`'s model story whose source ordinal is `source_ordinal` carries `para_id`.
struct StoryParaIdAssignment {
  std::string part;
  std::string para_id;
  uint32_t source_ordinal = 0;
};

// Identities for w:p start tags of a part kept from its source bytes, by ordinal.
struct PartParaIdAssignments {
  std::string part;
  std::vector<std::pair<uint32_t, std::string>> assignments;
};

struct ParaIdPlan {
  std::vector<StoryParaIdAssignment> story_assignments;
  std::vector<PartParaIdAssignments> part_assignments;
};

struct SaveRequest {
  DocumentBody body;
  std::string determinism_seed;
  std::string now;
  std::vector<std::pair<std::string, HeaderFooter>> header_entries;
  std::vector<std::pair<std::string, HeaderFooter>> footer_entries;
  std::vector<Note> footnotes;
  std::vector<Note> endnotes;
  std::vector<Note> footnote_separators;
  std::vector<Note> endnote_separators;
  std::vector<std::pair<std::string, opc::Relationship>> relationship_entries;
  std::optional<NumberingDefinitions> numbering;
  std::optional<std::string> modified_by;
  bool update_modified_date = false;
  std::optional<SaveSelection> selection;  // absent: the full save
  std::optional<ParaIdPlan> para_id_plan;

  // Compiled once (save_request.cpp): the request holds a whole document's stories.
  SaveRequest();
  SaveRequest(const SaveRequest&);
  SaveRequest(SaveRequest&&) noexcept;
  SaveRequest& operator=(const SaveRequest&);
  SaveRequest& operator=(SaveRequest&&) noexcept;
  ~SaveRequest();
};

using ChangedParaIdSet = std::unordered_set<std::string>;

// A paragraph as the comment passes meet it.
struct FilteredParagraph {
  std::optional<std::string> para_id;
  uint64_t body_index = 0;  // of its top-level body block
  bool nested = false;      // inside a table cell or a block content control
};

// Which paragraphs a comment pass treats as rewritten.
struct ParagraphFilter {
  struct None {};
  struct Whole {};
  struct ByParaId {
    ChangedParaIdSet ids;
  };
  struct ByBodyIndex {
    std::set<uint64_t> indexes;
  };
  std::variant<None, Whole, ByParaId, ByBodyIndex> kind;

  bool selects(const FilteredParagraph& p) const;
};

}  // namespace qmd::docx
