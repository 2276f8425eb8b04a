// The codecs of the table records, lowered once here beside the block and measure unions their
// cells hold.

#include "build_input/measured_blocks_json.hpp"
#include "build_input/table_records_json.hpp"

QMD_BUILD_TABLE_RECORDS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
