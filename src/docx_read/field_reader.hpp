// Fields: a w:fldSimple element, and the complex fields that runs spell out with begin,
// separate and end characters, assembled while the inline content of a container is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_model/story_content.hpp"
#include "opc/package_error.hpp"
#include "docx_read/inline_content_reader.hpp"

namespace qmd::docx {

// Complex fields open at once in one container; the next begin fails with "fieldDepth".
inline constexpr size_t kMaxOpenFields = 32;

// The most a field may hold, copies of nested fields included, before the read fails with
// "fieldDepth". Each nesting level copies the inner field into the outer one's structured
// content and tree, so a few dozen nested fields in a small part would otherwise need memory
// that doubles with every level.
inline constexpr uint64_t kMaxFieldWeight = uint64_t{64} << 20;

// The type word of a field instruction ("PAGE", "REF", ...): its first word after white space
// and one backslash, upper-cased, when it is one of the known field types; else "UNKNOWN".
std::string_view field_type_token(std::string_view instruction);

// A w:fldSimple whose content is read at `depth` (one deeper than its container).
Result<SimpleField, opc::PackageError> read_simple_field(const xml::XmlElement& field, const InlineReadContext& ctx,
                                                    uint64_t depth);

// One open complex field while its container is read.
struct FieldFrame {
  std::optional<TextFormatting> formatting;
  std::string instruction;
  bool in_result = false;
  bool fld_lock = false;
  bool dirty = false;
  std::vector<Run> code_runs;
  std::vector<Run> result_runs;
  std::vector<InlineNode> code_nodes;
  std::vector<InlineNode> result_nodes;
  std::vector<StructuredFieldTree> child_trees;
  // What the finished field will hold, estimated in bytes: nested fields are copied into their
  // enclosing field's structured content and tree, so the size can grow with every level.
  uint64_t flat_weight = 0;
  uint64_t structured_weight = 0;
  uint64_t tree_weight = 0;
};

// The open fields of one container, innermost last, and where finished outer fields go.
struct FieldAssembly {
  std::vector<FieldFrame> frames;
  InlineItems* output = nullptr;
  std::string_view part_name;

  bool open() const { return !frames.empty(); }

  // Consumes the run (field characters, or content of the innermost open field) or appends it
  // to the output as a run node.
  Status<opc::PackageError> apply_run_to_fields(Run run);
  // Adds a node to the innermost open field's code or result, with the runs it contributes to
  // the flat run lists (a run itself, a hyperlink's runs, a simple field's content).
  void push_into_open_field(InlineNode node, std::vector<Run> flat_runs);
  // Finishes the fields still open, innermost first, at the end of the container.
  Status<opc::PackageError> close_open_fields();

 private:
  Status<opc::PackageError> finish_innermost_field();
};

// Rough size of what a node holds, in bytes; bounds the copies that nested fields make.
uint64_t inline_weight(const InlineNode& node);
uint64_t run_weight(const Run& run);

}  // namespace qmd::docx
