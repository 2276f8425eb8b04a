// The codecs of the story content's inline level (fields, hyperlinks, inline controls, inline
// nodes and their tracked changes), lowered once here for every user of them. The header's list
// of the story content's records declares these and the block level's together.
#include "docx_model/story_content_json.hpp"

QMD_DEFINE_JSON_CODEC(::qmd::docx::StructuredFieldContent)
QMD_DEFINE_JSON_CODEC(::qmd::docx::StructuredFieldTree)
QMD_DEFINE_JSON_CODEC(::qmd::docx::SimpleField)
QMD_DEFINE_JSON_CODEC(::qmd::docx::ComplexField)
QMD_DEFINE_JSON_CODEC(::qmd::docx::Hyperlink)
QMD_DEFINE_JSON_CODEC(::qmd::docx::InlineSdt)
QMD_DEFINE_JSON_CODEC(::qmd::docx::InlineNode)
QMD_DEFINE_JSON_CODEC(::qmd::docx::TrackedInline)
