// The codecs of a relationship and its target mode, lowered once here for every user of them.
#include "opc/relationship_json.hpp"

QMD_RELATIONSHIP_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
