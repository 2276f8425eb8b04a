// The codecs of the revision, field and note-reference records, lowered once here.

#include "display_list/revision_records_json.hpp"

QMD_REVISION_RECORDS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
