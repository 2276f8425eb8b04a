// The codecs of the story content's block level (paragraphs, block controls and tables), lowered
// once here for every user of them. The inline level has its own unit (story_inline_json.cpp), as
// have runs (run_json.cpp) and the items and properties paragraphs hold (story_items_json.cpp):
// one unit for them all took the compiler half a minute.
#include "docx_model/story_content_json.hpp"

QMD_DEFINE_JSON_CODEC(::qmd::docx::Paragraph)
QMD_DEFINE_JSON_CODEC(::qmd::docx::BlockSdt)
QMD_DEFINE_JSON_CODEC(::qmd::docx::TableCell)
QMD_DEFINE_JSON_CODEC(::qmd::docx::TableRow)
QMD_DEFINE_JSON_CODEC(::qmd::docx::Table)
