// One block of a story: a paragraph, a table with its column grid, rows and cells, a block
// content control, or a raw XML block copied after its check. Tables and controls hold blocks
// again, so the writer calls itself as deep as the model nests; the model's readers bound that.
#pragma once

#include <string>

#include "base/result.hpp"
#include "docx_model/story_content.hpp"
#include "docx_write/serializer_context.hpp"
#include "docx_write/xml_writer.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// The most grid columns one cell spans when the grid is derived from the cells: Word's own
// ceiling on a table's columns, so that a stored span cannot make a tiny part write millions of
// columns.
inline constexpr double kMaxDerivedGridSpan = 63;

Status<opc::PackageError> append_body_block(XmlWriter& w, const BlockContent& block, SerializerContext& ctx);
Result<std::string, opc::PackageError> write_body_blocks(const BlockContent& block, SerializerContext& ctx);

// The widths of a table's grid columns, whole twips each at least 1; empty for no grid.
std::vector<double> table_column_grid(const Table& table);

}  // namespace qmd::docx
