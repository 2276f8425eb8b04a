// Table seeding driven from a JSON text, so that tables built by another program can be checked
// against the attribute maps the engine gives them.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "docx_document/engine_error.hpp"

namespace qmd::document {

// `request` is {"table", "styles" (style objects), "defaultTableStyle", "theme",
// "compatibilityMode"}, all but "table" optional. Gives the seeded table as compact JSON text:
// {"attributes", "rows": [{"attributes", "cells": [{"attributes", "conditionalFormat", "content"}]}]}.
// A text the JSON reader refuses is InvalidInput "invalid table seeding input: {}".
Result<std::string, EngineError> seeded_table_json(std::string_view request);

}  // namespace qmd::document
