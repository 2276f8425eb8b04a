// JSON written in the table seeding tests, read and compared as compact sorted text.
#pragma once

#include <string>

#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "json_values.hpp"

namespace qmd::seeding {

using testing::parsed;
using testing::text_of;
inline std::string text_of(const json::Object& o) { return json::value_to_text(json::Value(o)); }

}  // namespace qmd::seeding
