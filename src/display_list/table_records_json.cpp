// The codecs of the table, cell and frame records, lowered once here.

#include "display_list/table_records_json.hpp"

QMD_TABLE_RECORDS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::display {

QMD_COMPARISON_DEFINED(TableCellRef)

}  // namespace qmd::display
