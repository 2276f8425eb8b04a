// The codecs of the run-level formatting records (run formatting, its colours, text effects and
// borders, and its tracked changes), lowered once here for every user of them; the paragraph,
// table, row, cell and section formatting are lowered in block_formatting_json.cpp.

#include "docx_model/text_formatting_json.hpp"
#include "docx_model/run_property_change_json.hpp"
#include "docx_model/borders_json.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "docx_model/text_effects_json.hpp"
#include "docx_model/tracked_change_info_json.hpp"

QMD_TEXT_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_RUN_PROPERTY_CHANGE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_BORDERS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_RUN_FORMATTING_COLORS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_TEXT_EFFECTS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_TRACKED_CHANGE_INFO_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::docx {

size_t match_text_formatting_key(std::string_view key) { return json::description_of<TextFormatting>().match(key); }

size_t match_modern_effects_key(std::string_view key) { return json::description_of<TextModernEffects>().match(key); }

}  // namespace qmd::docx
