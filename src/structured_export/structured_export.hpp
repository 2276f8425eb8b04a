// The structured export: `export_structured_content` checks the options, seeds a fresh editing
// document from the model, opens its export session and assembles the result in one pass. A pass
// that ends truncated must leave room for the truncation notice; the pass watches where a pass
// keeping that room would have stopped and cuts its own result there, so a truncated export is
// assembled once. Only when a read-budget check before that point would have gone otherwise
// does a second pass keep the room from the start.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "docx_edit/editing_doc.hpp"
#include "docx_source/part_index.hpp"
#include "opc/package_entry.hpp"
#include "structured/content.hpp"
#include "structured/export_failure.hpp"
#include "structured_export/export_options.hpp"
#include "structured_export/story_projection.hpp"
#include "structured_export/walk_context.hpp"

namespace qmd::docx {
struct ParsedDocument;
}  // namespace qmd::docx

namespace qmd::structured_export {

// A seeding or session step that failed, with its message.
struct StepFailure {
  std::string message;
};

using ExportError = std::variant<structured::ExportFailure, StepFailure>;

// The package's entries are read by the seeding alone and let go before the result is assembled.
// With a drain, the result's stories and blocks go to it in order as they settle, and the result
// returned keeps its stories without their blocks; what the drain was handed is the result
// returned without one. With `bytes_again` (the package's parts read again by name), the main
// part's bytes are let go while the body is seeded, when the part holds no content control, and
// read again only if the source map needs its tree after all; a caller that knows the part holds
// none may hand its entry without bytes, to the same effect.
Result<structured::DocxStructuredContent, ExportError> export_structured_content(
    docx::ParsedDocument model, std::vector<opc::PackageEntry> entries, const ExportRequest& request,
    ResultDrain* drain = nullptr, source::PartBytesAgain bytes_again = {});

// What a pass watched of the pass that keeps the notice's room (see WalkContext::notice_room).
struct NoticeRoomWatch {
  std::optional<ResultMark> cut;
  bool room_decides = false;
};

// One pass over an editing document with its session (or none); never fails, a limit ends it as
// truncated. With `drain`, the blocks that settle during the pass go to it (the rest stay for the
// caller to drain). A pass with `keep_notice_room` keeps room for the truncation notice; one without
// it fills `watch`, when given. The projections are shared by the passes of one export.
structured::DocxStructuredContent assemble_export(edit::EditingDoc& doc, const ExportOptions& options,
                                                  bool keep_notice_room, ProjectionCache& projections,
                                                  NoticeRoomWatch* watch = nullptr,
                                                  RecordMeasure measure = RecordMeasure::hand_written,
                                                  DrainState* drain = nullptr);

// The structured content in its compact JSON form.
std::string structured_content_json(const structured::DocxStructuredContent& content);

}  // namespace qmd::structured_export
