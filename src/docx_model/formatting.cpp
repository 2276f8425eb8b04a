// The copies, moves, destruction and comparisons of the formatting records, compiled here once:
// each walks dozens of optional members, and every unit that held, copied or compared a run's,
// paragraph's, table's, row's or cell's formatting compiled them again. The boxes that hold the
// formatting records are copied, filled and destroyed here too.
#include "docx_model/borders.hpp"
#include "docx_model/font_table.hpp"
#include "docx_model/list_rendering.hpp"
#include "docx_model/numbering.hpp"
#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/paragraph_parts.hpp"
#include "docx_model/property_changes.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/run_formatting_colors.hpp"
#include "docx_model/run_property_change.hpp"
#include "docx_model/style_sheet.hpp"
#include "docx_model/table_formatting.hpp"
#include "docx_model/text_effects.hpp"
#include "docx_model/text_formatting.hpp"
#include "docx_model/tracked_change_info.hpp"

namespace qmd::docx {

QMD_SPECIAL_MEMBERS_DEFINED(TextFormatting)
QMD_COMPARISON_DEFINED(TextFormatting)
QMD_SPECIAL_MEMBERS_DEFINED(ParagraphFormatting)
QMD_COMPARISON_DEFINED(ParagraphFormatting)
QMD_SPECIAL_MEMBERS_DEFINED(TableFormatting)
QMD_COMPARISON_DEFINED(TableFormatting)
QMD_SPECIAL_MEMBERS_DEFINED(TableRowFormatting)
QMD_COMPARISON_DEFINED(TableRowFormatting)
QMD_SPECIAL_MEMBERS_DEFINED(TableCellFormatting)
QMD_COMPARISON_DEFINED(TableCellFormatting)

// The numbering level, the style and the font entry, which the definitions hold in lists.
QMD_SPECIAL_MEMBERS_DEFINED(ListLevel)
QMD_COMPARISON_DEFINED(ListLevel)
QMD_SPECIAL_MEMBERS_DEFINED(Style)
QMD_COMPARISON_DEFINED(Style)
QMD_SPECIAL_MEMBERS_DEFINED(FontTableEntry)
QMD_COMPARISON_DEFINED(FontTableEntry)

NumberingDefinitions::NumberingDefinitions() = default;
QMD_SPECIAL_MEMBERS_DEFINED(NumberingDefinitions)
QMD_COMPARISON_DEFINED(NumberingDefinitions)

QMD_BOX_MEMBERS_DEFINED(ColorValue)
QMD_BOX_MEMBERS_DEFINED(ShadingProperties)
QMD_BOX_MEMBERS_DEFINED(FontFamily)
QMD_BOX_MEMBERS_DEFINED(RunLanguage)
QMD_BOX_MEMBERS_DEFINED(UnderlineValue)
QMD_BOX_MEMBERS_DEFINED(BorderSpec)
QMD_BOX_MEMBERS_DEFINED(Borders)
QMD_BOX_MEMBERS_DEFINED(TextModernEffects)
QMD_BOX_MEMBERS_DEFINED(TextFormatting)
QMD_BOX_MEMBERS_DEFINED(ParagraphFrame)
QMD_BOX_MEMBERS_DEFINED(ParagraphFormatting)
QMD_BOX_MEMBERS_DEFINED(CellMargins)
QMD_BOX_MEMBERS_DEFINED(FloatingTableProperties)
QMD_BOX_MEMBERS_DEFINED(TableFormatting)
QMD_BOX_MEMBERS_DEFINED(TableRowFormatting)
QMD_BOX_MEMBERS_DEFINED(TableCellFormatting)
QMD_BOX_MEMBERS_DEFINED(ListRendering)
QMD_BOX_MEMBERS_DEFINED(TrackedChangeInfo)
QMD_BOX_MEMBERS_DEFINED(TableStructuralChangeInfo)
QMD_BOX_MEMBERS_DEFINED(std::vector<ParagraphPropertyChange>)
QMD_BOX_MEMBERS_DEFINED(std::vector<TableRowPropertyChange>)
QMD_BOX_MEMBERS_DEFINED(std::vector<TableCellPropertyChange>)
QMD_BOX_MEMBERS_DEFINED(std::vector<RunPropertyChange>)

}  // namespace qmd::docx
