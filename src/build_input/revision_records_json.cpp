// The codecs of the tracked-change records, lowered once here.

#include "build_input/revision_records_json.hpp"

QMD_BUILD_REVISION_RECORDS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
