// Reading paragraph blocks, runs, shapes and text boxes from the buffered values the block union
// hands over, and writing paragraphs, runs and shapes back in the form the layout result repeats
// them. Reading recurses as deep as the records nest, which the text reader's depth limit bounds;
// writing cannot fail.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/boxed.hpp"
#include "json/content.hpp"
#include "json/json_error.hpp"
#include "layout_input/paragraph_block.hpp"

namespace qmd::layout {

Result<ParagraphBlock, json::ReadError> read_paragraph_block(const json::Content& value);
Result<ParagraphAttrs, json::ReadError> read_paragraph_attrs(const json::Content& value);
// Null gives none; anything else is read as the attributes.
Result<std::optional<ParagraphAttrs>, json::ReadError> read_buffered_paragraph_attrs(const json::Content& value);

// A paragraph's "runs": an array of runs, each tagged by "kind" (a name, or a position in buffered
// content); an unknown kind reads as an unsupported run whatever it holds.
Result<std::vector<Run>, json::ReadError> read_layout_run(const json::Content& value);
// The formatting among the members of a run object that are not its own; others are dropped.
// A refusal stands at `end`, the run object's end.
Result<RunFormatting, json::ReadError> read_run_formatting(std::span<const json::ContentMember* const> members,
                                                           size_t end = 0);
// A formatting key's position in declaration order (0 to 42), 43 for any other key.
size_t match_run_formatting_field(std::string_view key);

// An image run's members or values, without its kind.
Result<ImageRun, json::ReadError> read_image_run(const json::Content& value);
// An image run key's position in declaration order (0 to 39), 40 for any other key.
size_t match_image_run_field(std::string_view key);
// Null gives none; anything else is read as a shape.
Result<json::Boxed<ShapeBlock>, json::ReadError> read_buffered_inline_shape(const json::Content& value);

Result<ShapeBlock, json::ReadError> read_shape_block(const json::Content& value);
// A text box's "content" is an array of paragraph blocks, without their kind.
Result<TextBoxBlock, json::ReadError> read_text_box_block(const json::Content& value);

// Compact objects, members in declaration order, none left out but those absent: "kind" first in
// a run, the formatting before a run's own members, an unknown run as {"kind":"unsupported"}.
void write_paragraph_block(std::string& out, const ParagraphBlock& paragraph);
void write_layout_run(std::string& out, const Run& run);
// The present formatting members, each after a comma, into an object the caller has opened and
// written a member of.
void write_run_formatting(std::string& out, const RunFormatting& formatting);
void write_shape_block(std::string& out, const ShapeBlock& shape);

}  // namespace qmd::layout
