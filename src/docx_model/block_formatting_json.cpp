// The codecs of the paragraph, table, row, cell and section formatting records and their tracked
// changes, lowered once here for every user of them (apart from the run-level ones of
// formatting_json.cpp, so that neither unit compiles the whole family).

#include "docx_model/paragraph_formatting_json.hpp"
#include "docx_model/table_formatting_json.hpp"
#include "docx_model/row_cell_formatting_json.hpp"
#include "docx_model/section_properties_json.hpp"
#include "docx_model/property_changes_json.hpp"
#include "docx_model/paragraph_parts_json.hpp"
#include "docx_model/section_parts_json.hpp"
#include "docx_model/note_properties_json.hpp"

QMD_PARAGRAPH_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_TABLE_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_ROW_CELL_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_SECTION_PROPERTIES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_PROPERTY_CHANGES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_PARAGRAPH_PARTS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_SECTION_PARTS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_NOTE_PROPERTIES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::json {

bool Codec<docx::StoryReferenceList>::write(ByteSink& s, const docx::StoryReferenceList& list) {
  if (!s.put('[')) return false;
  bool ok = true;
  bool first = true;
  list.for_each([&](const docx::StoryReference& r) {
    if (!ok) return;
    if (!first) ok = s.put(',');
    first = false;
    ok = ok && Codec<docx::StoryReference>::write(s, r);
  });
  return ok && s.put(']');
}

Value Codec<docx::StoryReferenceList>::to_value(const docx::StoryReferenceList& list) {
  Array a;
  list.for_each([&](const docx::StoryReference& r) { a.push_back(Codec<docx::StoryReference>::to_value(r)); });
  return Value(std::move(a));
}

ReadStatus Codec<docx::StoryReferenceList>::read(const Content& c, ReadContext& ctx, docx::StoryReferenceList& out) {
  std::vector<docx::StoryReference> refs;
  QMD_TRY(Codec<std::vector<docx::StoryReference>>::read(c, ctx, refs));
  out = docx::StoryReferenceList(std::move(refs));
  return Ok{};
}

}  // namespace qmd::json
