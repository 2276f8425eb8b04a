// The JSON entry points of the model's large record families, compiled here once for every user:
// the formatting records (run, paragraph, table, row, cell and section formatting, their tracked
// changes, styles, numbering, settings), the story content (runs, content-control properties,
// inline nodes, paragraphs, tables, blocks) and the document-level records (body, sections,
// comments, notes, headers and footers, the package). One file, because each family's codecs
// contain the ones before it.
#include "docx_parse/model/text_formatting.hpp"
#include "docx_parse/model/paragraph_formatting.hpp"
#include "docx_parse/model/table_formatting.hpp"
#include "docx_parse/model/row_cell_formatting.hpp"
#include "docx_parse/model/section_properties.hpp"
#include "docx_parse/model/property_changes.hpp"
#include "docx_parse/model/run_property_change.hpp"
#include "docx_parse/model/style_sheet.hpp"
#include "docx_parse/model/numbering.hpp"
#include "docx_parse/model/document_settings.hpp"
#include "docx_parse/model/story_content.hpp"
#include "docx_parse/model/document_body.hpp"
#include "docx_parse/model/notes_headers.hpp"
#include "docx_parse/model/parsed_document.hpp"

// These lines stand at file scope, outside every namespace, so each type is spelled from the
// global namespace.
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::TextFormatting);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::ParagraphFormatting);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::TableFormatting);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::TableRowFormatting);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::TableCellFormatting);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::SectionProperties);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::ParagraphPropertyChange);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::TablePropertyChange);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::TableRowPropertyChange);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::TableCellPropertyChange);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::RunPropertyChange);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::Style);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::StyleSheet);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::NumberingDefinitions);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::DocumentSettings);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::StructuredFieldContent);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::StructuredFieldTree);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::SimpleField);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::ComplexField);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::Hyperlink);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::InlineSdt);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::InlineNode);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::TrackedInline);
// A paragraph's content is a vector of these items. CommentRange is one of the alternatives and
// has no line of its own in this list.
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::ParagraphContentItem);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::Paragraph);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::BlockSdt);
// Cells hold blocks, so the table records are recursive: a table has rows, a row has cells, and a
// cell's content is a vector of BlockContent, which may hold a table again.
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::TableCell);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::TableRow);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::Table);
// One block is a paragraph, a table or a BlockSdt, each held through json::Shared. The last two
// contain further blocks, so handling one value can descend through all the block records above.
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::BlockContent);
// A vector is a separate type from its element, so the line for InlineNode does not cover this
// one. Vectors are named one by one, here and further down; one that is not named, such as a
// vector of TableRow, gets nothing from this file.
QMD_DEFINE_JSON_ENTRY_POINTS(std::vector<::qmd::docx_parse::InlineNode>);
QMD_DEFINE_JSON_ENTRY_POINTS(std::vector<::qmd::docx_parse::ParagraphContentItem>);
QMD_DEFINE_JSON_ENTRY_POINTS(std::vector<::qmd::docx_parse::BlockContent>);
// Boxed forms of these records need no line either: the codec in boxed.hpp forwards to the codec
// of the record inside.
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::Run);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::RunContent);
QMD_DEFINE_JSON_ENTRY_POINTS(std::vector<::qmd::docx_parse::Run>);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::SdtProperties);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::Comment);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::SectionContentRange);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::Section);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::ParsedDocumentBody);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::DocumentBody);
// The document-level lists follow the same rule as the story vectors: the element has its line and
// the vector has another.
QMD_DEFINE_JSON_ENTRY_POINTS(std::vector<::qmd::docx_parse::Comment>);
QMD_DEFINE_JSON_ENTRY_POINTS(std::vector<::qmd::docx_parse::Section>);
QMD_DEFINE_JSON_ENTRY_POINTS(std::vector<::qmd::docx_parse::SectionContentRange>);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::Note);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::HeaderFooter);
QMD_DEFINE_JSON_ENTRY_POINTS(std::vector<::qmd::docx_parse::Note>);
QMD_DEFINE_JSON_ENTRY_POINTS(::qmd::docx_parse::HeaderFooterEntries);
// This record and the next use the writers macro instead of the one used by all the lines above,
// so a change that needs to read either of them from JSON has to start here.
QMD_DEFINE_JSON_WRITERS(::qmd::docx_parse::DocumentPackage);
QMD_DEFINE_JSON_WRITERS(::qmd::docx_parse::ParsedDocument);
