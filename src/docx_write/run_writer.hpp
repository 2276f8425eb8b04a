// The w:r of a run: the rendered page breaks its paragraphs still owe, its properties with their
// tracked changes, and every content item in model order. Pictures and shapes go to the drawing
// writer; stored drawings, rules and charts are checked and copied as they are.
//
// The content writers (runs, inline items, paragraphs, blocks, drawings) call one another down
// the model and all append to the one writer of the outermost call, so nested content is never
// built apart and copied up. Their `append_` forms leave a failed writer holding part of the
// markup: whoever started it drops it, as the `write_` forms do, so no partial text ever leaves.
#pragma once

#include <string>

#include "base/result.hpp"
#include "docx_model/run.hpp"
#include "docx_write/serializer_context.hpp"
#include "docx_write/xml_writer.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// A text with a leading or trailing space, or two in a row, which xml:space="preserve" keeps.
inline bool wants_preserved_space(std::string_view text) {
  return !text.empty() && (text.front() == ' ' || text.back() == ' ' || text.find("  ") != std::string_view::npos);
}

// An element without attributes or content.
inline void append_empty(XmlWriter& w, std::string_view name) {
  w.start_element(name);
  w.end_element();
}

inline constexpr std::string_view kChartWithoutDrawing = "chart run carries no drawing to replay";

// The element names a text item is written with: a run patched in a part whose WordprocessingML
// prefix is not "w" writes its own. They must outlive the writer.
struct TextElementNames {
  std::string_view text = "w:t";
  std::string_view page_break = "w:br";
  std::string_view break_type = "w:type";
};

// A text item as text elements, split around page breaks where it holds form feeds.
void append_text_item(XmlWriter& w, const TextItem& item, const TextElementNames& names = {});

Status<opc::PackageError> append_run(XmlWriter& w, const Run& run, SerializerContext& ctx);
Result<std::string, opc::PackageError> write_run(const Run& run, SerializerContext& ctx);

// The text of a complete writer whose content writers succeeded.
Result<std::string, opc::PackageError> finished_markup(XmlWriter&& w, Status<opc::PackageError> written);

}  // namespace qmd::docx
